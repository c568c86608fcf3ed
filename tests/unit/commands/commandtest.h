// Shared by the command tests: an object whose script a test sets, a variable's text and
// the parse errors of a handler body.
#ifndef HX_COMMANDTEST_H
#define HX_COMMANDTEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "tests/unit/testutil.h"

// The text of a variable, or "<none>" when there is no variable.
inline std::string value(HXVariable *v)
{
    if (v == nullptr)
        return "<none>";
    HXExecPoint ep;
    v->eval(ep, false);
    ep.tos();
    return text(ep.getsvalue());
}

// The codes that parsing body as handler "t" of obj adds to the parse-error list, which
// is cleared first; the parse's status must agree with the list.
inline std::vector<int> parsecodes(HXObject *obj, const std::string &body)
{
    HXperror->clear();
    HXHandlerlist list;
    std::string script = "on t\n" + body + "\nend t\n";
    Parse_stat stat = list.parse(obj, script.c_str());
    std::vector<int> got = codes(HXperror);
    EXPECT_EQ(stat == PS_ERROR, !got.empty()) << body;
    return got;
}

// parsecodes of the statement alone: without the codes that the handler and the handler
// list add after a statement that does not parse (165, 163).
inline std::vector<int> statementcodes(HXObject *obj, const std::string &body)
{
    std::vector<int> got = parsecodes(obj, body);
    if (got.size() >= 2 && got[got.size() - 2] == 165 && got.back() == 163)
        got.resize(got.size() - 2);
    return got;
}

// The error lists, the result and the message box that a command test starts with, and no
// globals; freeengine() frees them and every global the test made.
inline void makeengine()
{
    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("HXresult"));
    HXmsgvar = new HXVariable(HXString("msg"));
    HXglobals = nullptr;
    HXerrorlock = 0;
}

inline void freeengine()
{
    while (HXglobals != nullptr) {
        HXVariable *v = HXglobals;
        HXglobals = v->getnext();
        delete v;
    }
    delete HXperror;
    delete HXeerror;
    delete HXresult;
    delete HXmsgvar;
    HXperror = HXeerror = nullptr;
    HXresult = HXmsgvar = nullptr;
}

// A test of commands parsed in the script of an object with an owner, over the engine that
// makeengine() sets up.
class CommandTest : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;

    void SetUp() override
    {
        makeengine();
        obj.setparent(&root);
    }

    void TearDown() override { freeengine(); }
};

#endif
