// Apple events and scripting languages on a host without them: no event arrives, so every
// read of the current event answers that there is none, whatever was replied before; no
// program receives one, and there is no scripting language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/HXSystem.h"

namespace {

std::string taken(char *s)
{
    std::string r = s != nullptr ? s : "<none>";
    delete[] s;
    return r;
}

TEST(AppleEvents, WithoutThePlatform)
{
    // A reply waits for an event, which never comes: the current event stays none.
    HXS_reply("done", 4, nullptr, false);
    HXS_reply("failed", 6, nullptr, true);
    HXS_reply("x", 1, "abcd", false);
    struct {
        const char *keyword;
        uint2 what;
    } reads[] = {{"", 2}, {"", 3}, {"----", 3}, {"evcl", 3}, {"", 4}, {"", 6}, {"", 7}};
    for (const auto &r : reads)
        EXPECT_EQ(taken(HXS_request_ae(r.keyword, (uint4)strlen(r.keyword), r.what)),
                  "No current Apple event")
            << r.what << " " << r.keyword;

    for (const char *program : {"Finder", "", "machine:program"}) {
        const char *result = nullptr;
        EXPECT_EQ(taken(HXS_request_program("1+1", 3, program, result)), "") << program;
        EXPECT_STREQ(result, "no such program") << program;
        EXPECT_STREQ(HXS_send("quit", 4, program, "aevtquit", true), "no such program");
    }
    EXPECT_STREQ(HXS_alternatelanguages(), "");
    EXPECT_STREQ(HXS_doalternatelanguage("return 1", 8, "applescript"),
                 "alternate language not found");
}

} // namespace
