// The dispatcher: a plain script file read as the stack "script", the search path for
// files, and the stack's and the dispatcher's steps of the message path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectList.h"
#include "system/HXSystem.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "tests/unit/testutil.h"

namespace {

std::string value(HXVariable *v)
{
    HXExecPoint ep;
    v->eval(ep, false);
    ep.tos();
    return text(ep.getsvalue());
}

// The 255-byte header of a stack file as the writer makes it, then a few record bytes.
std::string stackheader(const char *marker)
{
    std::string h = std::string("#!/bin/sh\n") + marker + "2.4 stack\n";
    h.resize(255, '\0');
    return h + std::string("\x01\x02\x00\x00\x03", 5);
}

class DispatchTest : public ::testing::Test {
protected:
    std::string dir;        // a fresh folder for the test's files
    char *oldcwd = nullptr;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXmsgvar = new HXVariable(HXString("msg"));
        HXeachvar = new HXVariable(HXString("each"));
        HXglobals = nullptr;
        HXcmd = "hx";
        HXnoui = false;
        HXscreen = nullptr;
        HXerrorlock = 0;
        HXerrorptr = nullptr;
        HXstackbase = nullptr;
        HXlockmessages = false;
        HXexitall = false;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        HXdispatcher = new HXDispatch;
        char pattern[] = "/tmp/hxdispatchXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldcwd = HXS_getcurdir();
    }

    void TearDown() override
    {
        ASSERT_EQ(chdir(oldcwd), 0);
        delete[] oldcwd;
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        while (HXbackscripts != nullptr) {
            HXObjectList *entry = HXbackscripts;
            entry->remove(HXbackscripts);
            delete entry;
        }
        delete HXdispatcher;
        HXdispatcher = nullptr;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        delete HXscreen;
        HXscreen = nullptr;
        HXnoui = false;
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        delete HXmsgvar;
        delete HXeachvar;
        HXperror = HXeerror = nullptr;
        HXresult = HXmsgvar = HXeachvar = nullptr;
    }

    std::string write(const std::string &name, const std::string &content)
    {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
        return path;
    }
    void mkdir(const std::string &name) { ASSERT_EQ(::mkdir((dir + "/" + name).c_str(), 0700), 0); }

    // Reads content as a file; err receives standard error.
    IO_stat read(const std::string &content, HXStack *&stack, std::string &err)
    {
        std::string path = write("file", content);
        IO_header *stream = HXS_open(path.c_str(), "rb", false, false, 0);
        EXPECT_NE(stream, nullptr);
        testing::internal::CaptureStderr();
        IO_stat stat = HXdispatcher->readfile(path.c_str(), "file", stream, stack);
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
        return stat;
    }

    std::string global(const char *name) { return value(HXHandlerlist::getglobal(HXString(name))); }
};

TEST_F(DispatchTest, APlainScriptBecomesTheStackScript)
{
    const char *script = "on startUp\n  global g\n  put \"ran\" into g\nend startUp";
    HXStack *stack = nullptr;
    std::string err;
    ASSERT_EQ(read(script, stack, err), IO_NORMAL);
    EXPECT_EQ(err, "");
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->getname(), "script");
    EXPECT_EQ(stack->getparent(), HXdispatcher);
    EXPECT_EQ(HXdispatcher->gethome(), stack);
    EXPECT_EQ(HXdefaultstackptr, stack);
    EXPECT_EQ(HXtopstackptr, stack);
    EXPECT_TRUE(HXnoui);
    EXPECT_NE(HXscreen, nullptr);
    EXPECT_EQ(std::string(stack->getscript()), std::string(script) + "\n");

    EXPECT_EQ(stack->message("startUp"), ES_NORMAL);
    EXPECT_EQ(global("g"), "ran");
}

TEST_F(DispatchTest, FilesThatDoNotRun)
{
    struct {
        const char *what;
        std::string content;
        const char *err;
    } cases[] = {
        {"empty", "", "hx: Script has no handlers\n"},
        {"no handler", "put 1\n", "hx: Script has no handlers\n"},
        {"syntax", "on startUp\n  put 1 by 2\nend startUp\n",
         "hx: Script parsing error at line 2, column 7\n"},
        // The text of a script ends at its first NUL byte; a marker after it is not read.
        {"nul", std::string("\0# Halvorix 2.4\n", 16) + std::string(300, ' '),
         "hx: Script has no handlers\n"},
    };
    for (const auto &c : cases) {
        delete HXdispatcher;
        HXdispatcher = new HXDispatch;
        HXStack *stack = nullptr;
        std::string err;
        EXPECT_EQ(read(c.content, stack, err), IO_ERROR) << c.what;
        EXPECT_EQ(stack, nullptr) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_TRUE(HXperror->isempty()) << c.what;
    }
}

TEST_F(DispatchTest, AStackFileIsNotTakenForAScript)
{
    // The marker in the header, in any letter case, makes it a stack file, here one cut
    // short after its first record tag: it loads nothing and runs nothing.
    for (const char *marker : {"# Halvorix ", "# HALVORIX "}) {
        HXStack *stack = nullptr;
        std::string err;
        EXPECT_EQ(read(stackheader(marker), stack, err), IO_ERROR) << marker;
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(HXdispatcher->gethome(), nullptr);
        EXPECT_FALSE(HXnoui);
        EXPECT_EQ(err, "");
    }
    // Only the 255-byte header is searched: a script that names the marker later runs.
    std::string script = "on startUp\nend startUp\n" + std::string(300, '-') + "\n-- # Halvorix \n";
    HXStack *stack = nullptr;
    std::string err;
    EXPECT_EQ(read(script, stack, err), IO_NORMAL);
    EXPECT_NE(stack, nullptr);
}

TEST_F(DispatchTest, ASecondPlainFileIsNotAStack)
{
    HXStack *first = nullptr;
    std::string err;
    ASSERT_EQ(read("on startUp\nend startUp\n", first, err), IO_NORMAL);
    HXStack *second = nullptr;
    EXPECT_EQ(read("on other\nend other\n", second, err), IO_ERROR);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(value(HXresult), "file is not a stack");
    EXPECT_EQ(HXdispatcher->gethome(), first);
    EXPECT_EQ(first->next(), first);    // still the only main stack
}

TEST_F(DispatchTest, TheSearchPath)
{
    mkdir("cwd");
    mkdir("hxpath");
    mkdir("home");
    mkdir("home/stacks");
    write("cwd/c.hxs", "on c\nend c\n");
    write("hxpath/a.hxs", "on a\nend a\n");
    write("home/stacks/b.hxs", "on b\nend b\n");
    ASSERT_EQ(chdir((dir + "/cwd").c_str()), 0);
    const char *oldhxpath = getenv("HXPATH");
    std::string savedhxpath = oldhxpath != nullptr ? oldhxpath : "";
    const char *oldhome = getenv("HOME");
    std::string savedhome = oldhome != nullptr ? oldhome : "";
    setenv("HXPATH", (dir + "/nothing:" + dir + "/hxpath").c_str(), 1);
    setenv("HOME", (dir + "/home/").c_str(), 1);

    // The first file found becomes the stack "script"; every later one is found as well,
    // and refused as not a stack, which tells it apart from a name not found at all.
    struct {
        const char *name;
        bool found;
    } cases[] = {
        {"c.hxs", true},                    // in the current folder
        {"no/such/folder/c.hxs", true},     // by its last component
        {"elsewhere/a.hxs", true},          // in the second folder of HXPATH
        {"b.hxs", true},                    // in the home folder's "stacks"
        {"zzz.hxs", false},
    };
    for (const auto &c : cases) {
        HXresult->clear();
        HXStack *stack = nullptr;
        IO_stat stat = HXdispatcher->loadfile(c.name, stack);
        if (c.name == cases[0].name) {
            EXPECT_EQ(stat, IO_NORMAL);
            EXPECT_NE(stack, nullptr);
            continue;
        }
        EXPECT_EQ(stat, IO_ERROR) << c.name;
        EXPECT_EQ(value(HXresult), c.found ? "file is not a stack" : "") << c.name;
    }

    if (oldhxpath != nullptr)
        setenv("HXPATH", savedhxpath.c_str(), 1);
    else
        unsetenv("HXPATH");
    if (oldhome != nullptr)
        setenv("HOME", savedhome.c_str(), 1);
    else
        unsetenv("HOME");
}

// Two main stacks: A, the first (the home stack's place), and B under it.
class StackPath : public DispatchTest {
protected:
    HXStack *a = nullptr;
    HXStack *b = nullptr;

    void SetUp() override
    {
        DispatchTest::SetUp();
        a = new HXStack;
        a->setparent(HXdispatcher);
        HXdispatcher->appendstack(a);
        b = new HXStack;
        b->setparent(a);
        HXdispatcher->appendstack(b);
        ASSERT_TRUE(a->setscript(strclone("on ping\n global g\n put \"A\" after g\nend ping\n")));
    }
};

TEST_F(StackPath, AMainStackUnderAHomeStackNoFileGaveSkipsIt)
{
    EXPECT_EQ(b->message("ping"), ES_NOT_HANDLED);
    EXPECT_EQ(global("g"), "");
    HXdispatcher->setflag(true, HX_DISPATCH_HOME_LOADED);
    EXPECT_EQ(b->message("ping"), ES_NORMAL);
    EXPECT_EQ(global("g"), "A");
}

TEST_F(StackPath, ASubstackPassesToItsMainStack)
{
    HXdispatcher->removestack(b);
    EXPECT_EQ(b->message("ping"), ES_NORMAL);
    EXPECT_EQ(global("g"), "A");
    HXdispatcher->appendstack(b);
}

TEST_F(StackPath, TheBackScriptsEndThePath)
{
    HXStack back;
    back.setparent(HXdispatcher);
    ASSERT_TRUE(back.setscript(
        strclone("on ping\n global g\n put \"back\" after g\nend ping\n"
                 "on pong\n pass pong\nend pong\n")));
    HXObjectList::add(HXbackscripts, &back);
    ASSERT_TRUE(b->setscript(strclone("on ping\n global g\n put \"B\" into g\n pass ping\nend ping\n")));

    // B passes; A is skipped; the back script takes it.
    EXPECT_EQ(b->message("ping"), ES_NORMAL);
    EXPECT_EQ(global("g"), "Bback");
    // Passed on by the back script and then by nobody: not handled.
    EXPECT_EQ(b->message("pong"), ES_NOT_HANDLED);
    // A message passed by the stack and taken by nobody further stays passed.
    ASSERT_TRUE(b->setscript(strclone("on zap\n pass zap\nend zap\n")));
    EXPECT_EQ(b->message("zap"), ES_PASS);
    back.removefrom(HXbackscripts);
}

} // namespace
