// The words a find text breaks into: at spaces for the normal, word and characters finds,
// the whole text for whole and string finds and whenever no word results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stacks/HXStack.h"

namespace {

std::vector<std::string> words(const std::string &text, Find_mode mode)
{
    HXString *list;
    uint2 count;
    HXStack::breakstring(HXString(text.data(), (uint4)text.size()), &list, count, mode);
    std::vector<std::string> got;
    for (uint2 i = 0; i < count; i++)
        got.emplace_back(list[i].getstring(), list[i].getlength());
    delete[] list;
    return got;
}

TEST(Breakstring, Words)
{
    struct {
        const char *text;
        Find_mode mode;
        std::vector<std::string> words;
    } cases[] = {
        {"the cat", FM_NORMAL, {"the", "cat"}},
        {"  the   cat ", FM_WORD, {"the", "cat"}},       // runs of spaces, at both ends
        {"a\tb c", FM_CHARACTERS, {"a\tb", "c"}},        // only a space separates
        {"cat", FM_NORMAL, {"cat"}},
        {"the cat", FM_WHOLE, {"the cat"}},
        {" the cat ", FM_STRING, {" the cat "}},
        {"   ", FM_NORMAL, {"   "}},                    // no word: the whole text
        {"   ", FM_WORD, {"   "}},
        {"", FM_NORMAL, {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(words(c.text, c.mode), c.words) << '"' << c.text << "\" " << c.mode;
}

} // namespace
