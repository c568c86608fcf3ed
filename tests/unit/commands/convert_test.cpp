// The convert command below the script level: the parse errors of its form lists, and the
// result it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"

namespace {

std::string codelist(HXError *list)
{
    const HXString &s = list->getsvalue();
    std::string text(s.getstring(), s.getlength()), out;
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        size_t n = eol == std::string::npos ? std::string::npos : eol - at;
        std::string entry = text.substr(at, n);
        out += (out.empty() ? "" : ",") + entry.substr(0, entry.find(','));
        if (eol == std::string::npos)
            break;
        at = eol + 1;
    }
    return out;
}

class ConvertTest : public ::testing::Test {
protected:
    HXError *savedperror = nullptr;
    HXError *savedeerror = nullptr;
    HXVariable *savedresult = nullptr;
    HXVariable *savedglobals = nullptr;
    std::string savedtz;
    bool hadtz = false;

    void SetUp() override
    {
        savedperror = HXperror;
        savedeerror = HXeerror;
        savedresult = HXresult;
        savedglobals = HXglobals;
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXglobals = nullptr;
        HXtruestring = "true";
        HXfalsestring = "false";
        const char *tz = getenv("TZ");
        hadtz = tz != nullptr;
        if (hadtz)
            savedtz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void TearDown() override
    {
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        HXperror = savedperror;
        HXeerror = savedeerror;
        HXresult = savedresult;
        HXglobals = savedglobals;
        if (hadtz)
            setenv("TZ", savedtz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The parse-error codes of the statement in a handler holding the line (without the
    // handler's own codes after them), or "ok".
    std::string parse(const std::string &line)
    {
        HXperror->clear();
        HXHandlerlist hl;
        std::string script = "on t\n" + line + "\nend t\n";
        if (hl.parse(nullptr, script.c_str()) == PS_NORMAL)
            return "ok";
        std::string list = codelist(HXperror);
        size_t handler = list.find(",165");
        return handler == std::string::npos ? list : list.substr(0, handler);
    }

    // Runs the body as handler t; the global g afterwards, or the error codes.
    std::string run(const std::string &body)
    {
        HXperror->clear();
        HXeerror->clear();
        HXHandlerlist hl;
        std::string script = "on t\nglobal g\n" + body + "\nend t\n";
        if (hl.parse(nullptr, script.c_str()) != PS_NORMAL)
            return "P:" + codelist(HXperror);
        HXHandler *h = nullptr;
        if (hl.findhandler(HT_MESSAGE, HXString("t"), h) != PS_NORMAL)
            return "no handler";
        HXExecPoint ep(nullptr, &hl, h);
        if (h->exec(ep, nullptr) != ES_NORMAL)
            return "E:" + codelist(HXeerror);
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            if (v->getname() == HXString("g")) {
                HXExecPoint vep;
                v->eval(vep, false);
                return text(vep.getsvalue());
            }
        return "no g";
    }

    std::string result()
    {
        HXExecPoint ep;
        HXresult->eval(ep, false);
        return text(ep.getsvalue());
    }
};

struct Case {
    const char *line;
    const char *expect;
};

// The form lists and their codes: 58 "and" where a form is missing, 60 the list ends
// early, 61 no form word, then 62 for a target list that failed or a missing "to".
TEST_F(ConvertTest, FormLists)
{
    static const Case cases[] = {
        {"convert x to seconds", "ok"},
        {"convert x to long date and long time", "ok"},
        {"convert x to english short date and system time", "ok"},
        {"convert x from internet date to dateitems", "ok"},
        {"convert x from short date and time to seconds", "ok"},
        {"convert x relative seconds", "ok"},
        {"convert x + 1 to seconds", "ok"},
        {"convert the seconds to long date", "ok"},
        {"convert x", "62"},
        {"convert x seconds", "62"},
        {"convert x to", "60,62"},
        {"convert x to long", "60,62"},
        {"convert x to english", "60,62"},
        {"convert x to long date and", "60,62"},
        {"convert x to and", "58,62"},
        {"convert x to long and long time", "58,62"},
        {"convert x to banana", "61,62"},
        {"convert x to long short date", "61,62"},
        {"convert x to long seconds", "61,62"},
        {"convert x from", "60"},
        {"convert x from long", "60"},
        {"convert x from banana to seconds", "61"},
        {"convert x from seconds", "62"},
        {"convert", "114,59"},
        {"convert to seconds", "59"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.line), c.expect) << c.line;
}

// The result is cleared first and says "invalid date" when the value is no date; the
// operand then keeps its value.
TEST_F(ConvertTest, Result)
{
    HXresult->copysvalue(HXString("stale"));
    EXPECT_EQ(run("put \"12/18/26\" into g\nconvert g to long date"), "Friday, December 18, 2026");
    EXPECT_EQ(result(), "");
    EXPECT_EQ(run("put \"banana\" into g\nconvert g to long date"), "banana");
    EXPECT_EQ(result(), "invalid date");
    EXPECT_EQ(run("put \"x\" into it\nconvert \"nodate\" to seconds\nput it into g"), "x");
    EXPECT_EQ(result(), "invalid date");
    EXPECT_EQ(run("convert 86400 to dateitems\nput it into g"), "1970,1,2,0,0,0,6");
    EXPECT_EQ(result(), "");
    // The handler adds its own code after the command's.
    EXPECT_EQ(run("convert nosuch() to seconds").substr(0, 9), "E:218,122");
}

} // namespace
