// Stack files: byte-exact round trips of stacks built by the test writer, the charsets and
// older versions, password stacks, broken files with their messages, and saving safely.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "platform/host/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/testutil.h"

using namespace hxbuild;

namespace {

std::string value(HXVariable *v)
{
    HXExecPoint ep;
    v->eval(ep, false);
    ep.tos();
    return text(ep.getsvalue());
}

// A stack that holds one record of every kind, two substacks and every optional field.
Stack fullstack()
{
    Stack s;
    s.obj.id = 1100;
    s.obj.name = "Full";
    s.obj.flags = 0x1000800;
    s.obj.width = 400;
    s.obj.height = 300;
    s.obj.script = "on openStack\n  put 1\nend openStack";
    s.obj.props = {{"colour", "blue"}};
    s.obj.tooltip = "tip";
    s.obj.altid = 7;
    s.title = "A title";
    s.decorations = 0x20 | 0x1 | 0x10;
    s.windowshape = 1020;
    s.minw = 100;
    s.minh = 80;
    s.maxw = 1000;
    s.maxh = 900;
    s.externals = "ext1\next2";
    s.fonts = {"Geneva", "Courier"};
    s.stackfiles = "Other,other.hx\n";
    s.menubar = "Menu group";
    s.links = true;
    s.records = pset("named", {{"a", "1"}, {"b", "2"}}) + card(1002, "one", {1004, 1006})
                + card(1003, "two", {1006}) + button(1004, "B", "Press") + field(1005, "F")
                + group(1006, "G") + others(1010) + clips(1020);
    Stack sub;
    sub.obj.id = 1010;
    sub.obj.name = "Sub one";
    sub.obj.flags = 0x800;
    sub.obj.script = "on mouseUp\nend mouseUp";
    sub.records = card(1002, nullptr, {});
    Stack sub2 = sub;
    sub2.obj.name = "Sub two";
    s.substacks = {sub, sub2};
    return s;
}

class StackfileTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXglobals = nullptr;
        HXcmd = "hx";
        HXswapped = byte_swapped();
        HXnoui = true;
        HXscreen = nullptr;
        HXerrorlock = 0;
        HXlockmessages = false;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        HXstacks = new HXStacklist;
        HXtodestroy = new HXStacklist;
        HXdispatcher = new HXDispatch;
        char pattern[] = "/tmp/hxstackfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        delete HXdispatcher;
        HXdispatcher = nullptr;
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        delete HXstacks;
        delete HXtodestroy;
        HXstacks = HXtodestroy = nullptr;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        delete HXscreen;
        HXscreen = nullptr;
        HXnoui = false;
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        HXperror = HXeerror = nullptr;
        HXresult = nullptr;
    }

    std::string path(const std::string &name) { return dir + "/" + name; }

    void write(const std::string &name, const std::string &content)
    {
        FILE *f = fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }

    std::string slurp(const std::string &name)
    {
        FILE *f = fopen(path(name).c_str(), "rb");
        if (f == nullptr)
            return "<missing>";
        std::string s;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            s.append(buffer, n);
        fclose(f);
        return s;
    }

    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads bytes as the file name; answers the reader's status, the stack and the result.
    IO_stat read(const std::string &name, const std::string &bytes, HXStack *&stack)
    {
        write(name, bytes);
        HXresult->clear();
        IO_header *stream = HXS_open(path(name).c_str(), "rb", false, false, 0);
        EXPECT_NE(stream, nullptr);
        IO_stat stat = HXdispatcher->readfile(path(name).c_str(), name.c_str(), stream, stack);
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
        return stat;
    }

    std::string prop(HXObject *o, Properties which, bool effective = false)
    {
        HXExecPoint ep;
        EXPECT_EQ(o->getprop(0, which, ep, HXString(), effective), ES_NORMAL) << which;
        ep.tos();
        return text(ep.getsvalue());
    }

    Exec_stat set(HXObject *o, Properties which, const char *v)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(v));
        return o->setprop(0, which, ep, HXString(), HXString(v), false);
    }

    int mainstacks()
    {
        int n = 0;
        HXStack *s = HXdispatcher->gethome();
        if (s != nullptr)
            do {
                n++;
                s = s->next();
            } while (s != HXdispatcher->gethome());
        return n;
    }
};

TEST_F(StackfileTest, ARoundTripIsByteExact)
{
    std::string original = stackfile(fullstack());
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", original, stack), IO_NORMAL) << value(HXresult);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(HXdispatcher->savestack(stack, HXString(path("again.hx").c_str())), IO_NORMAL)
        << value(HXresult);
    EXPECT_EQ(slurp("again.hx"), original);
    EXPECT_EQ(stack->getfilename(), path("again.hx"));
    // Saving into its own file again changes nothing and leaves no backup behind.
    EXPECT_EQ(HXdispatcher->savestack(stack, HXString()), IO_NORMAL);
    EXPECT_EQ(slurp("again.hx"), original);
    EXPECT_EQ(files(), (std::vector<std::string>{"again.hx", "full.hx"}));
    EXPECT_FALSE(HXisotranslate);
    EXPECT_EQ(HXstackkey, nullptr);
}

TEST_F(StackfileTest, ManyCustomPropertiesKeepTheirOrder)
{
    // Enough keys that several share a bucket: the file keeps the order they were read in.
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 40; i++)
        many.push_back({"key" + std::to_string(i), std::to_string(i * i)});
    Stack s;
    s.obj.id = 1001;
    s.obj.name = "Props";
    s.obj.flags = 0x800;
    s.obj.props = many;
    s.records = pset("named", many);
    std::string original = stackfile(s);
    HXStack *stack = nullptr;
    ASSERT_EQ(read("props.hx", original, stack), IO_NORMAL);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("once.hx").c_str())), IO_NORMAL);
    HXdispatcher->destroystack(stack, true);
    ASSERT_EQ(read("once.hx", slurp("once.hx"), stack), IO_NORMAL);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("twice.hx").c_str())), IO_NORMAL);
    EXPECT_EQ(slurp("twice.hx"), slurp("once.hx"));
}

TEST_F(StackfileTest, TheFieldsOfTheStackRecord)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    struct {
        Properties which;
        const char *expected;
    } cases[] = {
        {P_SHORT_NAME, "Full"},
        {P_ID, "1100"},
        {P_LABEL, "A title"},
        {P_DECORATIONS, "title,close"},
        {P_WINDOW_SHAPE, "1020"},
        {P_MIN_WIDTH, "100"},
        {P_MAX_HEIGHT, "900"},
        {P_EXTERNALS, "ext1\next2"},
        {P_STACK_FILES, "Other,other.hx\n"},
        {P_MENUBAR, "Menu group"},
        {P_LINK_HILITE_COLOR, "red"},
        {P_UNDERLINE_LINKS, "true"},
        {P_CHARSET, "MacOS"},
        {P_SUBSTACKS, "Sub one\nSub two"},
        {P_CARD_NAMES, "one\ntwo"},
        {P_CARD_IDS, "1002\n1003"},
        {P_BACKGROUND_NAMES, "G"},
        {P_PASSWORD, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prop(stack, c.which), c.expected) << c.which;
    EXPECT_TRUE(stack->iskeyed());
    uint2 n;
    stack->count(CT_CARD, CT_UNDEFINED, nullptr, n);
    EXPECT_EQ(n, 2);
    stack->count(CT_AUDIO_CLIP, CT_UNDEFINED, nullptr, n);
    EXPECT_EQ(n, 1);
    HXStack *sub = stack->findsubstackname(HXString("2"));
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->getname(), "Sub two");
    EXPECT_EQ(prop(sub, P_MAIN_STACK), "Full");
    EXPECT_EQ(prop(sub, P_NUMBER), "2");
    EXPECT_EQ(prop(sub, P_FILE_NAME, true), path("full.hx"));
    EXPECT_EQ(prop(sub, P_FILE_NAME), "");
    EXPECT_EQ(std::string(sub->getscript()), "on mouseUp\nend mouseUp");
}

TEST_F(StackfileTest, VersionsAndCharsets)
{
    // A "1.0" file has no title, decorations or font table: their flags are dropped.
    Stack old;
    old.obj.id = 1001;
    old.obj.name = "Old";
    old.obj.flags = 0x800 | 0x2000000 | 0x200000 | 0x20;
    hxbuild::Bytes b;
    b.raw(header("1.0")).u1(1).u1(2).str(nullptr);
    b.u1(3).raw(object(old.obj)).str(nullptr).str(nullptr).u4(0).str(nullptr).u1(0).u1(0);
    HXStack *stack = nullptr;
    ASSERT_EQ(read("old.hx", b.b, stack), IO_NORMAL) << value(HXresult);
    EXPECT_EQ(prop(stack, P_DECORATIONS), "default");
    EXPECT_EQ(prop(stack, P_LABEL), "");
    EXPECT_EQ(prop(stack, P_LINK_COLOR), "");

    // An old maximum of 1280 by 1024 means no limit.
    Stack sized;
    sized.obj.id = 1001;
    sized.obj.name = "Sized";
    sized.obj.flags = 0x1000800;
    sized.maxw = 1280;
    sized.maxh = 1024;
    ASSERT_EQ(read("sized.hx", stackfile(sized), stack), IO_NORMAL);
    EXPECT_EQ(prop(stack, P_MAX_WIDTH), "65535");
    EXPECT_EQ(prop(stack, P_MAX_HEIGHT), "65535");

    // ISO 8859-1: every string of the file is turned into Mac Roman, and only this file.
    Stack iso;
    iso.obj.id = 1001;
    iso.obj.name = "caf\xE9";
    iso.obj.flags = 0x800;
    iso.records = card(1002, "\xE9t\xE9", {});
    ASSERT_EQ(read("iso.hx", stackfile(iso, "2.4", 0), stack), IO_NORMAL);
    EXPECT_STREQ(stack->getname(), "caf\x8E");
    EXPECT_EQ(prop(stack, P_CHARSET), "ISO");
    EXPECT_EQ(prop(stack, P_CARD_NAMES), "\x8Et\x8E");
    EXPECT_FALSE(HXisotranslate);
    HXStack *mac = nullptr;
    ASSERT_EQ(read("mac.hx", stackfile(fullstack()), mac), IO_NORMAL);
    EXPECT_EQ(prop(mac, P_CHARSET), "MacOS");
    // Saved in Mac Roman, it reads back the same in any charset.
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("iso2.hx").c_str())), IO_NORMAL);
    std::string saved = slurp("iso2.hx");
    EXPECT_EQ(saved[255], '\x01');
    EXPECT_NE(saved.find("\x8Et\x8E"), std::string::npos);
}

TEST_F(StackfileTest, BrokenFilesGiveTheirMessages)
{
    HXStack *keep = nullptr;
    ASSERT_EQ(read("keep.hx", stackfile(fullstack()), keep), IO_NORMAL);
    Stack small;
    small.obj.id = 1001;
    small.obj.name = "Small";
    small.obj.flags = 0x800;
    small.records = card(1002, "c", {1003}) + button(1003, "b", "l");
    std::string good = stackfile(small);
    std::string crlf = good;
    crlf.replace(9, 1, "\r\n");
    crlf.resize(good.size());
    std::string badend = good;
    badend.back() = 1;
    std::string longname = good;
    // The stack's name length (after id) claims more bytes than the file holds.
    longname[255 + 1 + 1 + 2 + 1 + 4] = '\x7F';
    std::string badtag = good;
    badtag[255 + 1 + 1 + 2] = 9;
    std::string toolong = stackfile(small, "2.5");

    struct {
        const char *what;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"newer version", toolong, "stack was produced by a newer version"},
        {"CR LF before the marker", crlf, "stack was corrupted by a non-binary file transfer"},
        {"marker at the very start", "# Halvorix 2.4" + good.substr(14), "stack was corrupted by a non-binary file transfer"},
        {"wrong end byte", badend, "stack is corrupted, check for ~ backup file"},
        {"length past the end", longname, "stack is corrupted, check for ~ backup file"},
        {"not a stack tag", badtag, "stack is corrupted, check for ~ backup file"},
        {"a second home stack", stackfile(small, "2.4", 1, true), nullptr},
    };
    for (const auto &c : cases) {
        HXStack *stack = nullptr;
        IO_stat stat = read("bad.hx", c.bytes, stack);
        if (c.message == nullptr)
            continue;
        EXPECT_EQ(stat, IO_ERROR) << c.what;
        EXPECT_EQ(stack, nullptr) << c.what;
        EXPECT_EQ(value(HXresult), c.message) << c.what;
    }
    HXStack *stack = nullptr;
    EXPECT_EQ(read("bad.hx", stackfile(small, "2.4", 1, true), stack), IO_ERROR);
    EXPECT_EQ(value(HXresult), "home stack already loaded");

    // Cut at every offset past the header: the message, nothing half read left behind,
    // the stacks already loaded untouched.
    int before = mainstacks();
    for (size_t cut = 256; cut < good.size(); cut++) {
        stack = nullptr;
        EXPECT_EQ(read("cut.hx", good.substr(0, cut), stack), IO_ERROR) << cut;
        EXPECT_EQ(value(HXresult), "stack is corrupted, check for ~ backup file") << cut;
        EXPECT_EQ(mainstacks(), before) << cut;
        EXPECT_EQ(HXstackkey, nullptr);
        EXPECT_FALSE(HXisotranslate);
    }
    EXPECT_STREQ(prop(keep, P_SHORT_NAME).c_str(), "Full");
    // Versions that sort before ours pass.
    small.records = card(1002, "c", {});
    for (const char *version : {"2.4", "2.3", "1.4"}) {
        EXPECT_EQ(read("old.hx", stackfile(small, version), stack), IO_NORMAL) << version;
        HXdispatcher->destroystack(stack, true);
    }
}

TEST_F(StackfileTest, ASameNamedStackFromAnotherPathSendsReloadStack)
{
    Stack s;
    s.obj.id = 1001;
    s.obj.name = "Twin";
    s.obj.flags = 0x800;
    s.obj.script = "on reloadStack n, p\n  global g\n  put n & \"|\" & p into g\nend reloadStack";
    HXStack *first = nullptr;
    ASSERT_EQ(read("a.hx", stackfile(s), first), IO_NORMAL);
    HXdefaultstackptr = first;
    HXStack *again = nullptr;
    ASSERT_EQ(read("a.hx", stackfile(s), again), IO_NORMAL);
    EXPECT_EQ(again, first);
    HXStack *other = nullptr;
    ASSERT_EQ(read("b.hx", stackfile(s), other), IO_NORMAL);
    EXPECT_EQ(other, first);
    EXPECT_EQ(mainstacks(), 1);
    HXVariable *g = nullptr;
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
        if (v->getname() == HXString("g"))
            g = v;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(value(g), "Twin|" + path("b.hx"));
}

TEST_F(StackfileTest, PasswordStacks)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    ASSERT_EQ(set(stack, P_PASSWORD, "secret"), ES_NORMAL);
    std::string key = prop(stack, P_PASSWORD);
    EXPECT_EQ(key.size(), 8u);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("locked.hx").c_str())), IO_NORMAL);
    std::string bytes = slurp("locked.hx");
    EXPECT_EQ(bytes[259], 22);
    // Scripts and names are enciphered: none is stored in the clear.
    EXPECT_EQ(bytes.find("openStack"), std::string::npos);
    EXPECT_EQ(bytes.find("Sub one"), std::string::npos);
    EXPECT_EQ(bytes.find("Press"), std::string::npos);
    HXdispatcher->destroystack(stack, true);

    ASSERT_EQ(read("locked.hx", bytes, stack), IO_NORMAL) << value(HXresult);
    EXPECT_FALSE(stack->iskeyed());
    EXPECT_EQ(std::string(stack->getscript()), "on openStack\n  put 1\nend openStack");
    EXPECT_EQ(prop(stack, P_SUBSTACKS), "Sub one\nSub two");
    // The stored key is answered only once the password was given.
    EXPECT_EQ(prop(stack, P_PASSWORD), "");
    EXPECT_EQ(prop(stack, P_PASSKEY), "aaaaaaaa");
    EXPECT_EQ(set(stack, P_PASSWORD, "other"), ES_ERROR);
    EXPECT_EQ(set(stack, P_PASSKEY, "wrong"), ES_ERROR);
    EXPECT_EQ(codes(HXeerror), (std::vector<int>{563, 557}));
    EXPECT_EQ(set(stack, P_PASSKEY, "secret"), ES_NORMAL);
    EXPECT_TRUE(stack->iskeyed());
    EXPECT_EQ(prop(stack, P_PASSKEY), key);
    // Saved again under the same key, the file is the same; without a password, clear.
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("relocked.hx").c_str())), IO_NORMAL);
    EXPECT_EQ(slurp("relocked.hx"), bytes);
    ASSERT_EQ(set(stack, P_PASSWORD, ""), ES_NORMAL);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("open.hx").c_str())), IO_NORMAL);
    EXPECT_EQ(slurp("open.hx"), stackfile(fullstack()));
}

TEST_F(StackfileTest, AFailedSaveLeavesTheOldFile)
{
    HXStack *stack = nullptr;
    std::string original = stackfile(fullstack());
    ASSERT_EQ(read("full.hx", original, stack), IO_NORMAL);
    // Make the new file bigger than the file-size limit allows: the write fails part-way.
    ASSERT_EQ(set(stack, P_EXTERNALS, std::string(20000, 'x').c_str()), ES_NORMAL);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    IO_stat stat = HXdispatcher->savestack(stack, HXString());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(stat, IO_ERROR);
    EXPECT_EQ(value(HXresult), "Error writing stack (disk full?)");
    EXPECT_EQ(slurp("full.hx"), original);
    EXPECT_EQ(files(), std::vector<std::string>{"full.hx"});

    struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"/nonexistent-folder/x.hx", "can't open stack file"},
        {"~nosuchuser/x.hx", "can't open stack file, bad path"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HXdispatcher->savestack(stack, HXString(c.name)), IO_ERROR) << c.name;
        EXPECT_EQ(value(HXresult), c.message) << c.name;
    }
    HXStack *nameless = new HXStack;
    nameless->setparent(HXdispatcher);
    HXdispatcher->appendstack(nameless);
    EXPECT_EQ(HXdispatcher->savestack(nameless, HXString()), IO_ERROR);
    EXPECT_EQ(value(HXresult), "stack does not have a filename");
}

TEST_F(StackfileTest, AStandaloneDoesNotSaveIntoItself)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    char saved = HXstandalone[8];
    HXstandalone[8] = '9';
    IO_stat stat = HXdispatcher->savestack(stack, HXString(path("copy.hx").c_str()));
    HXstandalone[8] = saved;
    EXPECT_EQ(stat, IO_ERROR);
    EXPECT_EQ(value(HXresult), "can't save into standalone");
}

TEST_F(StackfileTest, ACopyKeepsItsRecords)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    HXStack *copy = new HXStack(*stack);
    EXPECT_EQ(prop(copy, P_ID), "1100");
    EXPECT_EQ(prop(copy, P_CARD_IDS), "1002\n1003");
    EXPECT_EQ(prop(copy, P_SUBSTACKS), "");
    EXPECT_EQ(copy->getfilename(), nullptr);
    HXStack *nameless = new HXStack;
    HXStack *named = new HXStack(*nameless);
    EXPECT_EQ(prop(named, P_SHORT_NAME).rfind("Stack ", 0), 0u);
    delete named;
    delete nameless;
    delete copy;
}

} // namespace
