// Control structures and declarations, run through the real parser and message path.
//
// What a script does is observed by a front-script object written in C++ (Probe), which
// takes these commands before the target object does:
//   probe a, b ...      logs the values joined by "|"
//   assign v, value     stores value into the variable v names
//   makearray v         splits v's text at commas into an array (keys 1, 2 ...)
//   flaky               fails the first time it runs in a test, then succeeds
//   flakyf()            a function that does the same, with the value "true"
// Each case is a handler "t" of one script; c is its parameter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"

namespace {

class Probe : public HXObject {
public:
    std::vector<std::string> log;
    bool flakyfailed = false;

    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params, Boolean,
                     Boolean) override
    {
        std::string name = text(mname);
        HXExecPoint ep(nullptr, nullptr, nullptr);
        if (htype == HT_FUNCTION) {
            if (name != "flakyf")
                return ES_NOT_HANDLED;
            if (!flakyfailed) {
                flakyfailed = true;
                log.push_back("flakyf failed");
                return ES_ERROR;
            }
            ep.setsvalue(HXString("true"));
            EXPECT_TRUE(HXresult->set(ep, HXString(), false, false, false));
            return ES_NORMAL;
        }
        if (name == "probe") {
            std::string line;
            for (HXParameter *p = params; p != nullptr; p = p->getnext()) {
                if (p->eval(ep) != ES_NORMAL)
                    return ES_ERROR;
                line += (p == params ? "" : "|") + value(ep);
            }
            log.push_back(line);
            return ES_NORMAL;
        }
        if (name == "assign") {
            HXVariable *v = params->getvar();
            if (v == nullptr || params->getnext()->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            std::string s = value(ep);
            v->copysvalue(HXString(s.c_str(), (uint4)s.size()));
            return ES_NORMAL;
        }
        if (name == "makearray") {
            HXVariable *v = params->getvar();
            if (v == nullptr)
                return ES_ERROR;
            v->split(',', '\0');
            return ES_NORMAL;
        }
        if (name == "flaky") {
            if (!flakyfailed) {
                flakyfailed = true;
                log.push_back("flaky failed");
                HXeerror->add(Exec_errors{900}, 0, 0);
                return ES_ERROR;
            }
            log.push_back("flaky ok");
            return ES_NORMAL;
        }
        return ES_NOT_HANDLED;
    }
};

// A screen that reports the abort key from the given call on (0: never).
class AbortScreen : public HXUIDC {
public:
    int calls = 0;
    int abortat = 0;
    Boolean abortkey() override { return abortat != 0 && ++calls >= abortat; }
};

std::string joined(const std::vector<std::string> &log)
{
    std::string s;
    for (size_t i = 0; i < log.size(); i++)
        s += (i == 0 ? "" : " ") + log[i];
    return s;
}

class ControlTest : public ::testing::Test {
protected:
    ScriptObject root;
    ScriptObject obj;
    Probe probe;
    AbortScreen screen;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXmsgvar = new HXVariable(HXString("msg"));
        HXeachvar = new HXVariable(HXString("each"));
        HXglobals = nullptr;
        HXexitall = false;
        HXexplicitvariables = false;
        HXtrace = false;
        HXscreen = &screen;
        HXtruestring = "true";
        HXfalsestring = "false";
        obj.setparent(&root);
        probe.setparent(&root);
        HXObjectList::add(HXfrontscripts, &probe);
    }

    void TearDown() override
    {
        while (HXfrontscripts != nullptr) {
            HXObjectList *entry = HXfrontscripts;
            entry->remove(HXfrontscripts);
            delete entry;
        }
        obj.setscript("");
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        HXscreen = nullptr;
        HXtruestring = HXfalsestring = HXString();
        HXtrace = false;
        HXexitall = false;
        HXexplicitvariables = false;
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        delete HXmsgvar;
        delete HXeachvar;
        HXperror = HXeerror = nullptr;
        HXresult = HXmsgvar = HXeachvar = nullptr;
    }

    // Runs handler t of script with c as its parameter; the probe's log, joined by spaces.
    std::string run(const std::string &script, const std::string &c, Exec_stat *stat = nullptr)
    {
        probe.log.clear();
        probe.flakyfailed = false;
        screen.calls = 0;
        HXeerror->clear();
        HXperror->clear();
        obj.setscript(script.c_str());
        HXParameter p(HXString(c.c_str(), (uint4)c.size()));
        Exec_stat s = obj.handle(HT_MESSAGE, HXString("t"), &p, true, false);
        if (stat != nullptr)
            *stat = s;
        return joined(probe.log);
    }

    std::string body(const std::string &b)
    {
        return "on t c\n" + b + "\nend t\n";
    }

    // Parses script alone; PS_NORMAL or PS_ERROR with the parse errors in HXperror.
    Parse_stat parse(const std::string &script)
    {
        HXperror->clear();
        HXHandlerlist *hl = new HXHandlerlist;
        Parse_stat stat = hl->parse(nullptr, script.c_str());
        delete hl;
        return stat;
    }
};

struct RunCase {
    const char *body;
    const char *c;
    const char *log;
};

TEST_F(ControlTest, IfForms)
{
    const RunCase cases[] = {
        // One-line then; the next line is not part of the if.
        {"if c then probe 1\nprobe 2", "true", "1 2"},
        {"if c then probe 1\nprobe 2", "false", "2"},
        {"if c then probe 1 else probe 2", "true", "1"},
        {"if c then probe 1 else probe 2", "false", "2"},
        {"if c then probe 1\nelse probe 2\nprobe 3", "false", "2 3"},
        {"if c then probe 1\nelse\n probe 2\n probe 3\nend if\nprobe 4", "false", "2 3 4"},
        {"if c then probe 1\nelse\n probe 2\n probe 3\nend if\nprobe 4", "true", "1 4"},
        // Multi-line then, closed by end if or by a one-line else.
        {"if c then\n probe 1\n probe 2\nend if\nprobe 3", "true", "1 2 3"},
        {"if c then\n probe 1\n probe 2\nend if\nprobe 3", "false", "3"},
        {"if c then\n probe 1\nelse probe 2\nprobe 3", "false", "2 3"},
        {"if c then\n probe 1\nelse probe 2\nprobe 3", "true", "1 3"},
        {"if c then\n probe 1\nelse\n probe 2\n probe 3\nend if", "false", "2 3"},
        // "then" at the start of the next line.
        {"if c\nthen probe 1\nelse probe 2", "true", "1"},
        {"if c\nthen\n probe 1\n probe 2\nend if", "true", "1 2"},
        // Only "true", in any case, holds.
        {"if c then probe y else probe \"n\"", "TRUE", "y"},
        {"if c then probe y else probe \"n\"", "yes", "n"},
        {"if c then probe y else probe \"n\"", "1", "n"},
        // else if chains share the inner if's end if.
        {"if c = 1 then\n probe \"a\"\nelse if c = 2 then\n probe \"b\"\nelse\n probe \"z\"\nend if",
         "2", "b"},
        {"if c = 1 then\n probe \"a\"\nelse if c = 2 then\n probe \"b\"\nelse\n probe \"z\"\nend if",
         "3", "z"},
        {"if c then\n if c then\n  probe \"inner\"\n end if\n probe \"outer\"\nend if", "true",
         "inner outer"},
    };
    for (const RunCase &rc : cases) {
        Exec_stat stat;
        EXPECT_EQ(rc.log, run(body(rc.body), rc.c, &stat)) << rc.body << " with " << rc.c;
        EXPECT_EQ(ES_NORMAL, stat) << rc.body << ": " << text(HXperror->getsvalue())
                                   << text(HXeerror->getsvalue());
    }
}

TEST_F(ControlTest, RepeatForms)
{
    // A loop that never ends stops through the abort key and fails its case.
    screen.abortat = 10000;
    const RunCase cases[] = {
        {"repeat 3 times\n probe \"x\"\nend repeat", "", "x x x"},
        {"repeat 2\n probe \"x\"\nend repeat", "", "x x"},
        {"repeat for 2 times\n probe \"x\"\nend repeat", "", "x x"},
        {"repeat c times\n probe \"x\"\nend repeat", "0", ""},
        {"repeat c times\n probe \"x\"\nend repeat", "2.5", "x x x"},
        // A negative count runs no pass.
        {"repeat c times\n probe \"x\"\nend repeat\nprobe \"done\"", "-1", "done"},
        {"repeat with i = 1 to 3\n probe i\nend repeat\nprobe i", "", "1 2 3 3"},
        {"repeat with i = 5 to 1\n probe i\nend repeat", "", ""},
        {"repeat with i = 10 down to 8\n probe i\nend repeat\nprobe i", "", "10 9 8 8"},
        {"repeat with i = 1 to 2.5\n probe i\nend repeat", "", "1 2 3"},
        {"repeat with i = 0 to 1 step 0.5\n probe i\nend repeat", "", "0 0.5 1"},
        // The variable before the step decides, so a step past the end runs one pass more.
        {"repeat with i = 6 down to 1 step -2\n probe i\nend repeat", "", "6 4 2 0"},
        {"repeat with i = 1 to 6 step 2\n probe i\nend repeat", "", "1 3 5 7"},
        {"repeat with i = 1 relative 2\n probe i\nend repeat", "", "1 2"},
        // The body can steer the loop through the variable.
        {"repeat with i = 1 to 10\n probe i\n assign i, i + 4\nend repeat", "", "1 6"},
        {"local n = 0\nrepeat until n > 2\n assign n, n + 1\n probe n\nend repeat", "",
         "1 2 3"},
        {"local n = 5\nrepeat until n > 2\n probe n\nend repeat", "", ""},
        {"local n = 0\nrepeat while n < 2\n assign n, n + 1\n probe n\nend repeat", "",
         "1 2"},
        {"local n = 0\nrepeat\n assign n, n + 1\n if n = 3 then exit repeat\nend repeat\n"
         "probe n",
         "", "3"},
        {"local n = 0\nrepeat forever\n assign n, n + 1\n if n = 2 then exit repeat\n"
         "end repeat\nprobe n",
         "", "2"},
        {"repeat with i = 1 to 5\n if i mod 2 = 0 then next repeat\n probe i\nend repeat",
         "", "1 3 5"},
        // Nested loops: exit repeat leaves the inner one only.
        {"repeat with i = 1 to 2\n repeat with j = 1 to 3\n  if j = 2 then exit repeat\n"
         "  probe i & j\n end repeat\nend repeat",
         "", "11 21"},
    };
    for (const RunCase &rc : cases) {
        Exec_stat stat;
        EXPECT_EQ(rc.log, run(body(rc.body), rc.c, &stat)) << rc.body << " with " << rc.c;
        EXPECT_EQ(ES_NORMAL, stat) << rc.body << ": " << text(HXperror->getsvalue())
                                   << text(HXeerror->getsvalue());
    }
}

TEST_F(ControlTest, RepeatForEach)
{
    const RunCase cases[] = {
        {"line", "a\nb\n", "[a] [b]"},
        {"line", "a\n\nb", "[a] [] [b]"},
        {"line", "", ""},
        {"item", "a,b,,c,", "[a] [b] [] [c]"},
        {"items", "single", "[single]"},
        {"word", "  one \"two three\" four  ", "[one] [\"two three\"] [four]"},
        {"word", "a \"open\nb", "[a] [\"open\n] [b]"},
        {"char", "abc", "[a] [b] [c]"},
        {"characters", "x", "[x]"},
        {"token", "put \"x y\", 3\n+ z", "[put] [x y] [,] [3] [+] [z]"},
        {"token", "", ""},
        {"element", "not an array", ""},
    };
    for (const RunCase &rc : cases) {
        std::string b = std::string("repeat for each ") + rc.body
            + " p in c\n probe \"[\" & p & \"]\"\nend repeat";
        Exec_stat stat;
        EXPECT_EQ(rc.log, run(body(b), rc.c, &stat)) << rc.body << " in " << rc.c;
        EXPECT_EQ(ES_NORMAL, stat) << rc.body << ": " << text(HXeerror->getsvalue());
    }

    // Elements come in key order; the variable keeps the last one after the loop.
    EXPECT_EQ("a b c c",
              run(body("makearray c\nrepeat for each element e in c\n probe e\nend repeat\n"
                       "probe e"),
                  "a,b,c"));

    // The passes walk the container as it stood at the start, whatever the body does to it.
    EXPECT_EQ("a| b| c|",
              run(body("repeat for each item x in c\n assign c, empty\n probe x, c\n"
                       "end repeat"),
                  "a,b,c"));
    EXPECT_EQ("a b",
              run(body("makearray c\nrepeat for each element x in c\n assign c, empty\n"
                       " probe x\nend repeat"),
                  "a,b"));
}

TEST_F(ControlTest, Switch)
{
    const char *script = "switch c\n"
                         "case \"a\"\n"
                         " probe \"A\"\n"
                         "case \"b\"\n"
                         " probe \"B\"\n"
                         " break\n"
                         "case 3\n"
                         " probe \"three\"\n"
                         " exit switch\n"
                         "default\n"
                         " probe \"other\"\n"
                         "end switch\n"
                         "probe \"after\"";
    const RunCase cases[] = {
        {script, "a", "A B after"},   // falls through to the break
        {script, "B", "B after"},     // without case
        {script, "3", "three after"},
        {script, "zz", "other after"},
        {script, "", "other after"},
        // Without an expression each case is a condition.
        {"switch\ncase c > 3\n probe \"big\"\n break\ncase c > 1\n probe \"medium\"\nend switch",
         "5", "big"},
        {"switch\ncase c > 3\n probe \"big\"\n break\ncase c > 1\n probe \"medium\"\nend switch",
         "2", "medium"},
        {"switch\ncase c > 3\n probe \"big\"\nend switch\nprobe \"after\"", "0", "after"},
        // A default before the cases runs the statements after it, falling through.
        {"switch c\ndefault\n probe \"d\"\ncase 1\n probe \"one\"\nend switch", "7", "d one"},
        {"switch c\ndefault\n probe \"d\"\ncase 1\n probe \"one\"\nend switch", "1", "one"},
    };
    for (const RunCase &rc : cases) {
        Exec_stat stat;
        EXPECT_EQ(rc.log, run(body(rc.body), rc.c, &stat)) << rc.body << " with " << rc.c;
        EXPECT_EQ(ES_NORMAL, stat) << rc.body << ": " << text(HXeerror->getsvalue());
    }

    // break outside a switch leaves the loop and ends the handler.
    EXPECT_EQ("x", run(body("repeat 2\n probe \"x\"\n break\nend repeat\nprobe \"y\""), ""));
}

TEST_F(ControlTest, SwitchPastSixteenBits)
{
    // A default after more statements than a 16-bit index holds, and a case after more
    // cases than a 16-bit count holds.
    std::string many = "switch c\ncase 0\n";
    for (int i = 0; i < 33000; i++)
        many += " get 1\n";
    many += " break\ndefault\n probe \"d\"\nend switch";
    EXPECT_EQ("d", run(body(many), "7"));
    std::string cases = "switch c\n";
    for (int i = 0; i < 66000; i++)
        cases += "case " + std::to_string(i) + "\n";
    cases += " probe \"hit\"\nend switch";
    EXPECT_EQ("hit", run(body(cases), "65990"));
    EXPECT_EQ("", run(body(cases), "66000"));
}

TEST_F(ControlTest, TryCatchFinally)
{
    Exec_stat stat;
    // A failure: the rest of the try list is skipped, the catch variable gets the error
    // lines, finally runs and the error list is empty afterwards.
    run(body("try\n probe \"before\"\n nosuch\n probe \"skipped\"\ncatch e\n probe e\nfinally\n"
             " probe \"finally\"\nend try"),
        "", &stat);
    EXPECT_EQ(ES_NORMAL, stat);
    ASSERT_EQ(3u, probe.log.size());
    EXPECT_EQ("before", probe.log[0]);
    EXPECT_EQ(0u, probe.log[1].find("572,4,")) << probe.log[1];
    EXPECT_NE(std::string::npos, probe.log[1].find("nosuch"));
    EXPECT_EQ("finally", probe.log[2]);
    EXPECT_TRUE(HXeerror->isempty());

    // A throw puts the thrown text, not an error line, into the catch variable.
    EXPECT_EQ("oops", run(body("try\n throw \"oops\"\ncatch e\n probe e\nend try"), "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);
    EXPECT_TRUE(HXeerror->isempty());
    // A throw from a called handler travels up to the try.
    EXPECT_EQ("deep", run("on t\n try\n  u\n catch e\n  probe e\n end try\nend t\n"
                          "on u\n throw \"deep\"\nend u\n",
                          "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);

    // Uncaught, the thrown text is the whole error list: the list takes no more codes.
    run(body("throw \"bare\"\nprobe \"never\""), "", &stat);
    EXPECT_EQ(ES_ERROR, stat);
    EXPECT_EQ("bare", text(HXeerror->getsvalue()));

    // pass in catch rethrows the catch variable's current value, followed by 602.
    EXPECT_EQ("finally", run(body("try\n throw \"one\"\ncatch e\n assign e, \"two\"\n pass t\n"
                                  "finally\n probe \"finally\"\nend try"),
                             "", &stat));
    EXPECT_EQ(ES_ERROR, stat);
    EXPECT_EQ(0u, text(HXeerror->getsvalue()).find("two\n602,2,"));

    // Without catch lines the failure is dropped and finally runs.
    EXPECT_EQ("f after", run(body("try\n nosuch\nfinally\n probe \"f\"\nend try\nprobe \"after\""),
                             "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);
    EXPECT_TRUE(HXeerror->isempty());

    // A failure in catch or finally is 602 at the try's line, and ends it at once.
    run(body("probe 0\ntry\n nosuch\ncatch e\n nosuch\nfinally\n probe \"f\"\nend try"), "",
        &stat);
    EXPECT_EQ(ES_ERROR, stat);
    EXPECT_TRUE(probe.log.size() == 1);
    EXPECT_TRUE(hascode(HXeerror, 602));
    EXPECT_EQ(0u, text(HXeerror->getsvalue()).find("572,"));
    run(body("try\n probe 1\nfinally\n nosuch\nend try"), "", &stat);
    EXPECT_EQ(ES_ERROR, stat);
    EXPECT_TRUE(hascode(HXeerror, 602));

    // Control results leave through finally: exit repeat ends the loop after it.
    EXPECT_EQ("1 f end",
              run(body("repeat with i = 1 to 3\n try\n  probe i\n  exit repeat\n finally\n"
                       "  probe \"f\"\n end try\nend repeat\nprobe \"end\""),
                  "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);

    // A catch phase left by a control result keeps no stale errors behind it.
    EXPECT_EQ("caught",
              run(body("repeat 2\n try\n  nosuch\n catch e\n  probe \"caught\"\n  exit repeat\n"
                       " end try\nend repeat"),
                  "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);
    EXPECT_TRUE(HXeerror->isempty());

    // An empty try list still runs finally.
    EXPECT_EQ("f", run(body("try\nfinally\n probe \"f\"\nend try"), "", &stat));
}

TEST_F(ControlTest, ExitNextPass)
{
    Exec_stat stat;
    // exit handler ends the handler normally; exit to top stops every enclosing list.
    EXPECT_EQ("1", run(body("probe 1\nexit t\nprobe 2"), "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);
    EXPECT_EQ("", run("on t\n u\n probe \"after\"\nend t\n"
                      "on u\n repeat 3\n  if true then exit to top\n  probe \"in\"\n end repeat\n"
                      " probe \"u\"\nend u\n",
                      "", &stat));
    EXPECT_EQ(ES_NORMAL, stat);
    EXPECT_TRUE(HXexitall);
    HXexitall = false;
    EXPECT_EQ("", run(body("exit to halvorix\nprobe \"no\""), "", &stat));
    EXPECT_TRUE(HXexitall);
    HXexitall = false;

    // pass gives 7 (pass to top 8); the handler's caller sees it.
    obj.setscript("on t\n pass t\nend t\non u\n pass u to top\nend u\n");
    EXPECT_EQ(ES_PASS, obj.handle(HT_MESSAGE, HXString("t"), nullptr, false, false));
    EXPECT_EQ(ES_PASS_ALL, obj.handle(HT_MESSAGE, HXString("u"), nullptr, false, false));
}

TEST_F(ControlTest, AbortKey)
{
    // The user's abort ends a loop after the pass in which it came.
    // Each command call asks too, so the fourth question is the one after the second pass.
    screen.abortat = 4;
    Exec_stat stat;
    EXPECT_EQ("x x", run(body("repeat forever\n probe \"x\"\nend repeat"), "", &stat));
    EXPECT_EQ(ES_ERROR, stat);
    EXPECT_EQ(487, codes(HXeerror)[0]);
}

TEST_F(ControlTest, TraceRetriesFailures)
{
    // While the debugger traces, a failed statement or expression is handed to it and run
    // again; one that recovers leaves no error behind (no debugger stack is open here, so
    // the hooks return at once).
    const char *bodies[] = {
        "if true then flaky",
        "if flakyf() then probe \"yes\"",
        "repeat 1\n flaky\nend repeat",
        "switch 1\ncase 1\n flaky\nend switch",
        "try\n flaky\ncatch e\n probe \"caught\"\nend try",
    };
    for (const char *b : bodies) {
        HXtrace = true;
        Exec_stat stat;
        std::string log = run(body(b), "", &stat);
        HXtrace = false;
        EXPECT_EQ(ES_NORMAL, stat) << b << ": " << text(HXeerror->getsvalue());
        EXPECT_EQ(0u, log.find("flaky")) << b;
        EXPECT_EQ(std::string::npos, log.find("caught")) << b;
        EXPECT_TRUE(HXeerror->isempty()) << b;
    }
    // Without tracing the same failure stands, with the structure's code after it.
    run(body("if true then flaky"), "");
    EXPECT_EQ((std::vector<int>{900, 252, 240, 352}), codes(HXeerror));
}

struct ParseCase {
    const char *body;
    int code;   // 0: the parse fails without a code of its own
};

TEST_F(ControlTest, ParseErrors)
{
    const ParseCase cases[] = {
        {"if\nprobe 1", 183},
        {"if c probe 1", 188},
        {"if c then 5", 187},
        {"if c then\n probe 1\nend repeat", 189},
        {"if c then\n case 1", 189},
        {"if c then probe 1,", 185},
        {"repeat with", 337},
        {"repeat with 5 = 1 to 2\nend repeat", 329},
        {"repeat with empty = 1 to 2\nend repeat", 329},
        {"repeat with i\nend repeat", 331},
        {"repeat with i to 3\nend repeat", 334},
        {"repeat with i = 1\nend repeat", 336},
        {"repeat with i = 1 of 3\nend repeat", 335},
        {"repeat with i = 1 up 3\nend repeat", 336},
        {"repeat with i = 1 down 3\nend repeat", 330},
        {"repeat with i = 1 to\nend repeat", 326},
        {"repeat with i = 1 to 3 step\nend repeat", 327},
        {"repeat for each line l\nend repeat", 332},
        {"repeat for each foo l in c\nend repeat", 319},
        {"repeat for each line\nend repeat", 319},
        {"repeat until\nend repeat", 319},
        {"repeat 3\n else", 324},
        {"repeat 3\n 5\nend repeat", 333},
        {"repeat 3\nend if", 338},
        {"repeat 3\n probe 1,\nend repeat", 318},
        {"repeat step 3\nend repeat", 0},
        {"switch (\nend switch", 409},
        {"switch\ncase\nend switch", 408},
        {"switch\nelse\nend switch", 408},
        {"switch\n5\nend switch", 412},
        {"switch\nend if", 413},
        {"switch\n probe 1,\nend switch", 410},
        {"try\ncatch\nend try", 218},
        {"try\ncatch the\nend try", 218},
        {"try\ncatch e\ncatch f\nend try", 218},
        {"try\ncase\nend try", 424},
        {"try\n5\nend try", 426},
        {"try\nend if", 427},
        {"try\n probe 1,\nend try", 424},
        {"throw", 418},
        {"exit", 97},
        {"exit nosuch", 97},
        {"exit to", 98},
        {"exit to repeat", 97},
        {"next", 254},
        {"next switch", 255},
        {"pass", 268},
        {"pass u", 268},
        {"pass t to", 268},
    };
    for (const ParseCase &pc : cases) {
        std::string script = body(pc.body);
        testing::internal::CaptureStderr();
        Parse_stat stat = parse(script);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(PS_ERROR, stat) << pc.body;
        if (pc.code != 0)
            EXPECT_TRUE(hascode(HXperror, pc.code))
                << pc.body << " gave " << text(HXperror->getsvalue());
        else
            EXPECT_EQ("Repeat: ERROR bad control form\n", err) << pc.body;
    }

    // At the end of the script a repeat must be closed; a switch or try need not be.
    EXPECT_EQ(PS_ERROR, parse("on t\nrepeat 3\n probe 1\n"));
    EXPECT_TRUE(hascode(HXperror, 325));
    for (const char *text : {"switch 1\ncase 1\n x", "try\n x"}) {
        HXScriptPoint sp(nullptr, nullptr, text);
        Symbol_type type;
        const LT *te;
        ASSERT_EQ(PS_NORMAL, sp.next(type));
        ASSERT_EQ(PS_NORMAL, sp.lookup(SP_COMMAND, te));
        HXStatement *s = HXN_new_statement((int2)te->code);
        EXPECT_EQ(PS_NORMAL, s->parse(sp)) << text;
        delete s;
    }

    // The accepted forms parse.
    const char *good[] = {
        "exit repeat", "exit switch", "exit t", "exit to top", "exit to hypercard",
        "next repeat", "pass t", "pass t to top", "pass t relative x", "break",
    };
    for (const char *g : good)
        EXPECT_EQ(PS_NORMAL, parse(body(g))) << g << ": " << text(HXperror->getsvalue());
}

TEST_F(ControlTest, Declarations)
{
    const RunCase cases[] = {
        {"local x = 5, y\nprobe x, y", "", "5|"},
        {"local x = \"a b\"\nprobe x", "", "a b"},
        {"local x = word\nprobe x", "", "word"},
        {"constant k = -3\nprobe k", "", "-3"},
        {"constant k = - 3.5, j = \"q\"\nprobe k, j", "", "- 3.5|q"},
        {"local\nprobe 1", "", "1"},
        {"global g1, g2,\nassign g1, 4\nu\nprobe g1", "", "4"},
        // A handler made only of declarations returns normally.
        {"local a\nconstant b = 1\nglobal gg", "", ""},
    };
    for (const RunCase &rc : cases) {
        Exec_stat stat;
        EXPECT_EQ(rc.log, run(body(rc.body) + "on u\nend u\n", rc.c, &stat)) << rc.body;
        EXPECT_EQ(ES_NORMAL, stat) << rc.body << ": " << text(HXperror->getsvalue())
                                   << text(HXeerror->getsvalue());
    }

    // Globals are shared across handlers and declared once each.
    EXPECT_EQ("7", run("on t\n global a, b, c\n assign b, 7\n u\nend t\n"
                       "on u\n global b\n probe b\nend u\n",
                       ""));
    for (const char *name : {"a", "b", "c"}) {
        int n = 0;
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            n += v->getname() == HXString(name);
        EXPECT_EQ(1, n) << name;
    }

    // Script-level declarations reach every handler of the script.
    EXPECT_EQ("4|7|s", run("local s = 4\nconstant K = 7\nglobal G\n"
                           "on t\n assign G, \"s\"\n probe s, K, G\nend t\n",
                           ""));

    const ParseCase errors[] = {
        {"global a b", 398},
        {"global the", 147},
        {"global 5", 147},
        {"local x y", 398},
        {"local the", 218},
        {"local empty", 218},
        {"local x\nlocal x", 219},
        {"constant k = 1\nlocal k", 218},   // the constant hides the word first
        {"local x =", 217},
        {"local x = -", 217},
        {"constant k", 57},
        {"constant k =", 56},
        {"constant k = -a", 56},
    };
    for (const ParseCase &pc : errors) {
        EXPECT_EQ(PS_ERROR, parse(body(pc.body))) << pc.body;
        EXPECT_TRUE(hascode(HXperror, pc.code))
            << pc.body << " gave " << text(HXperror->getsvalue());
    }
    // Script level: the same errors, then the handler list's own 171.
    EXPECT_EQ(PS_ERROR, parse("local s\nlocal s\n"));
    EXPECT_EQ((std::vector<int>{219, 171}), codes(HXperror));
    EXPECT_EQ(PS_ERROR, parse("constant k = 1\nlocal k\n"));
    EXPECT_EQ((std::vector<int>{219, 171}), codes(HXperror));

    // explicitVariables: a local may not take the name of an existing global.
    HXHandlerlist::getglobal(HXString("shared"));
    EXPECT_EQ(PS_NORMAL, parse(body("local shared")));
    HXexplicitvariables = true;
    EXPECT_EQ(PS_ERROR, parse(body("local shared")));
    EXPECT_TRUE(hascode(HXperror, 219));
    EXPECT_EQ(PS_NORMAL, parse(body("local other")));
}

} // namespace
