// Stack files: byte-exact round trips of stacks built by the test writer, the charsets and
// older versions, password stacks, broken files with their messages, and saving safely.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/allocations.h"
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
    s.icon = 1234;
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
    s.records = pset("named", {{"a", "1"}, {"b", "2"}})
                + card(1002, "one", {1004, 1006}, "on openCard\n  put 2\nend openCard")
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

    // The value of a global variable, empty when there is none.
    std::string global(const char *name)
    {
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            if (v->getname() == HXString(name))
                return value(v);
        return "";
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
        {P_ICON, "1234"},
        {P_ALT_ID, "7"},
        {P_MIN_WIDTH, "100"},
        {P_MIN_HEIGHT, "80"},
        {P_MAX_WIDTH, "1000"},
        {P_MAX_HEIGHT, "900"},
        {P_EXTERNALS, "ext1\next2"},
        {P_STACK_FILES, "Other,other.hx\n"},
        {P_MENUBAR, "Menu group"},
        {P_LINK_COLOR, "17,34,51"},
        {P_LINK_HILITE_COLOR, "red"},
        {P_LINK_VISITED_COLOR, "visited"},
        {P_UNDERLINE_LINKS, "false"},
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
    uint4 n;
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

TEST_F(StackfileTest, TheFieldsOfTheFieldRecord)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    HXControl *field = stack->getcontrolid(CT_FIELD, 1005);
    ASSERT_NE(field, nullptr);
    struct {
        Properties which;
        const char *expected;
    } cases[] = {
        {P_SHORT_NAME, "F"},
        {P_LEFT_MARGIN, "3"},
        {P_RIGHT_MARGIN, "5"},
        {P_TOP_MARGIN, "7"},
        {P_BOTTOM_MARGIN, "9"},
        {P_FIRST_INDENT, "12"},
        {P_TAB_STOPS, "40,80"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prop(field, c.which), c.expected) << c.which;
}

// The font table: entries read from the file and entries added later are found by name
// (as written), size and style, each at its first index, in a copy as well.
TEST_F(StackfileTest, TheFontTableFindsEveryEntry)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    EXPECT_EQ(stack->getnfonts(), 2);
    EXPECT_EQ(stack->loadfont("Courier", 12, 0x55), 1);
    EXPECT_EQ(stack->loadfont("Geneva", 12, 0x55), 0);
    EXPECT_EQ(stack->loadfont("geneva", 12, 0x55), 2);
    EXPECT_EQ(stack->loadfont("Geneva", 12, 0x57), 3);
    for (int i = 0; i < 1000; i++)
        EXPECT_EQ(stack->loadfont(("Face" + std::to_string(i)).c_str(), 10, 0x55), 4 + i);
    EXPECT_EQ(stack->loadfont("Face500", 10, 0x55), 504);
    EXPECT_EQ(stack->getnfonts(), 1004);
    const char *name;
    uint2 size, style;
    stack->getfontcache(504, name, size, style);
    EXPECT_STREQ(name, "Face500");
    EXPECT_EQ(size, 10);
    HXStack copy(*stack);
    EXPECT_EQ(copy.loadfont("Face999", 10, 0x55), 1003);
    EXPECT_EQ(copy.loadfont("Geneva", 12, 0x57), 3);
    EXPECT_EQ(copy.getnfonts(), 1004);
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

// The records of controls in the layout of version "1.3" and in the layout the writer
// writes, which they must take on reading.
struct Oldrecords {
    std::string old, now;
};

Oldrecords oldcontrols()
{
    // The common object record, with a font: named in old files, an index in new ones.
    auto obj = [](bool old, uint32_t id, uint32_t flags, const char *font, uint16_t index) {
        Bytes r;
        r.u4(id).str(nullptr).u4(flags);
        if (flags & 0x08) {
            if (old)
                r.str(font).u2(16).u2(12).u2(0x55);
            else
                r.u2(index).u2(16);
        }
        r.u2(0).u2(0).u2(0).u2(0).u2(0).u2(40).u2(20);
        return r.b;
    };
    Oldrecords r;
    for (bool old : {true, false}) {
        Bytes b;
        // A button with an icon and a hilited icon, which become two of five icons.
        uint32_t bflags = 0x800 | 0x08 | 0x2000000 | 0x400000;
        b.u1(8).raw(obj(old, 1003, bflags, "Geneva", 0));
        if (old)
            b.u4(0x77).u4(0x88);
        else
            b.u4(0).u4(0).u4(0x88).u4(0x77).u4(0);
        b.str(nullptr).u1(0x11).u1(0).str(nullptr).u2(0).u1(0).u1(0);
        // A button without icons: the old icon id goes.
        b.u1(8).raw(obj(old, 1004, 0x800 | 0x400000, nullptr, 0));
        if (old)
            b.u4(0);
        b.str(nullptr).u1(0x11).u1(0).str(nullptr).u2(0).u1(0).u1(0);
        // A polygon whose dashes old files always store; its arrow size reads as 3.
        b.u1(18).raw(obj(old, 1005, old ? 0x800 | 2 : 0x800 | 2 | 0x100000, nullptr, 0));
        b.u2(0).u2(1).u2(1).u2(0).u2(old ? 7 : 3).u2(1).u2(5).u2(5).u2(2).u1(4).u1(4);
        // A line without dashes: the old empty count goes.
        b.u1(18).raw(obj(old, 1006, 0x800 | 6, nullptr, 0));
        b.u2(0).u2(1).u2(old ? 7 : 3).u2(0);
        if (old)
            b.u2(0);
        // An EPS object without pages in old files.
        b.u1(19).raw(obj(old, 1007, 0x800, nullptr, 0)).u4(4).raw("%!PS").str(nullptr);
        b.u4(65535).u2(0).u2(0).u2(0).u2(100).u2(100);
        if (!old)
            b.u2(1).u2(0);
        (old ? r.old : r.now) = b.b;
    }
    return r;
}

TEST_F(StackfileTest, ControlsOfOlderVersionsAreSavedInTheNewLayout)
{
    Oldrecords controls = oldcontrols();
    Stack s;
    s.obj.id = 1010;
    s.obj.name = "Old";
    s.obj.flags = 0x800;
    s.records = card(1002, "c", {1003, 1005}) + controls.old;
    HXStack *stack = nullptr;
    ASSERT_EQ(read("old.hx", stackfile(s, "1.3"), stack), IO_NORMAL) << value(HXresult);
    EXPECT_EQ(prop(stack->getcontrolid(CT_BUTTON, 1003), P_RECTANGLE), "0,0,40,20");
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("new.hx").c_str())), IO_NORMAL);
    Stack now = s;
    now.fonts = {"Geneva"};
    now.records = card(1002, "c", {1003, 1005}) + controls.now;
    EXPECT_EQ(slurp("new.hx"), stackfile(now));
}

TEST_F(StackfileTest, BrokenFilesGiveTheirMessages)
{
    HXStack *keep = nullptr;
    ASSERT_EQ(read("keep.hx", stackfile(fullstack()), keep), IO_NORMAL);
    Stack small;
    small.obj.id = 1001;
    small.obj.name = "Small";
    small.obj.flags = 0x800;
    small.records = card(1002, "c", {1003, 1004}, "on openCard\nend openCard")
                    + button(1003, "b", "l")
                    + background(1004, "bg", "on x\nend x",
                                 button(1005, "in", "l") + background(1006, "nested"));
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
    // Groups nested one level deeper than a file may nest them; the outermost is 2000.
    auto nested = [](uint32_t levels) {
        std::string nest;
        for (uint32_t i = levels; i > 0; i--)
            nest = background(2000 + i - 1, nullptr, nullptr, nest);
        return card(1002, "c", {2000}) + nest;
    };
    Stack deep = small;
    deep.records = nested(HX_MAX_GROUP_DEPTH + 1);
    // A card whose slot mask names a colour that its record does not store.
    Stack badslot = small;
    badslot.records = Bytes().u1(4).u4(1002).str(nullptr).u4(0x800).u2(1).u2(0).u2(0)
                          .u2(0).u2(0).u2(10).u2(10).b;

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
        {"groups nested too deep", stackfile(deep), "stack is corrupted, check for ~ backup file"},
        {"a colour slot not stored", stackfile(badslot), "stack is corrupted, check for ~ backup file"},
    };
    for (const auto &c : cases) {
        HXStack *stack = nullptr;
        IO_stat stat = read("bad.hx", c.bytes, stack);
        EXPECT_EQ(stat, IO_ERROR) << c.what;
        EXPECT_EQ(stack, nullptr) << c.what;
        EXPECT_EQ(value(HXresult), c.message) << c.what;
    }
    // One home stack reads; a second one is refused.
    HXStack *stack = nullptr;
    EXPECT_EQ(read("home.hx", stackfile(small, "2.4", 1, true), stack), IO_NORMAL)
        << value(HXresult);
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
    // As deep as a file may nest them, groups read.
    deep.records = nested(HX_MAX_GROUP_DEPTH);
    ASSERT_EQ(read("deep.hx", stackfile(deep), stack), IO_NORMAL) << value(HXresult);
    HXdispatcher->destroystack(stack, true);
    // Versions that sort before ours pass.
    small.records = card(1002, "c", {});
    for (const char *version : {"2.4", "2.3", "1.4"}) {
        EXPECT_EQ(read("old.hx", stackfile(small, version), stack), IO_NORMAL) << version;
        HXdispatcher->destroystack(stack, true);
    }
}

// Groups nested past what a file may hold (made here around the deepest a file holds) are
// not saved: the save fails with its message before anything is written. One level less
// saves and reads back.
TEST_F(StackfileTest, GroupsNestedPastWhatAFileHoldsAreNotSaved)
{
    std::string nest;
    for (uint32_t i = HX_MAX_GROUP_DEPTH; i > 0; i--)
        nest = background(2000 + i - 1, nullptr, nullptr, nest);
    Stack deep;
    deep.obj.id = 3000;
    deep.obj.name = "Deep";
    deep.obj.flags = 0x800;
    deep.records = card(1002, "c", {2000}) + nest;
    HXStack *stack = nullptr;
    ASSERT_EQ(read("deep.hx", stackfile(deep), stack), IO_NORMAL) << value(HXresult);
    HXControl *top = stack->getcontrolid(CT_GROUP, 2000);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(HXGroup::nesting(top), HX_MAX_GROUP_DEPTH);
    EXPECT_EQ(stack->groupnesting(), HX_MAX_GROUP_DEPTH);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("again.hx").c_str())), IO_NORMAL);
    HXStack *again = nullptr;
    ASSERT_EQ(read("again.hx", slurp("again.hx"), again), IO_NORMAL) << value(HXresult);

    // The innermost group takes one more inside it, past what the commands allow.
    HXControl *inner = top;
    while (static_cast<HXGroup *>(inner)->peekcontrols() != nullptr)
        inner = static_cast<HXGroup *>(inner)->peekcontrols();
    EXPECT_EQ(inner->getid(), 2000u + HX_MAX_GROUP_DEPTH - 1);
    EXPECT_FALSE(HXGroup::fits(inner, 1));
    EXPECT_TRUE(HXGroup::fits(inner->getparent(), 1));
    HXGroup *more = new HXGroup;
    more->setid(stack->newid());
    static_cast<HXGroup *>(inner)->appendcontrol(more);
    EXPECT_EQ(stack->groupnesting(), HX_MAX_GROUP_DEPTH + 1);
    std::string before = slurp("deep.hx");
    EXPECT_EQ(HXdispatcher->savestack(stack, HXString()), IO_ERROR);
    EXPECT_EQ(value(HXresult), "can't save stack: groups nested too deeply");
    EXPECT_EQ(slurp("deep.hx"), before);
    EXPECT_EQ(files(), (std::vector<std::string>{"again.hx", "deep.hx"}));
}

// A record whose lengths claim more than the stream holds: nothing of that size is
// allocated, whether the stream can tell its size or not.
TEST_F(StackfileTest, RecordLengthsPastTheEnd)
{
    auto object = [] { return Bytes().u4(1).str(nullptr).u4(0).u2(0).u2(0).u2(0).u2(0).u2(0)
                                  .u2(40).u2(20); };
    struct {
        const char *what;
        uint1 tag;
        std::string bytes;
    } cases[] = {
        {"a sound of 4 GB", 20, object().u4(0xFFFFFF00).raw("abc").b},
        {"a video of 2 GB", 21, object().u4(0x80000000).b},
        {"a player's long file name", 23, object().u2(0xFFFF).raw("x").b},
    };
    // Each through the loader the stack reader hands its tag to.
    auto loadrecord = [](uint1 tag, IO_header *stream) {
        IO_stat stat;
        if (tag == 20) {
            HXAudioClip clip;
            stat = clip.load(stream, "2.4");
        } else if (tag == 21) {
            HXVideoClip clip;
            stat = clip.load(stream, "2.4");
        } else {
            HXControl *control = HXControl::newcontrol(tag);
            stat = control != nullptr ? control->load(stream, "2.4") : IO_ERROR;
            delete control;
        }
        return stat;
    };
    Allocations allocations;
    for (const auto &c : cases) {
        for (bool piped : {false, true}) {
            int fds[2];
            IO_header *stream;
            if (piped) {
                ASSERT_EQ(pipe(fds), 0);
                ASSERT_EQ(::write(fds[1], c.bytes.data(), c.bytes.size()),
                          (ssize_t)c.bytes.size());
                close(fds[1]);
                stream = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
            } else {
                std::string file = path("raw.rec");
                FILE *f = fopen(file.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                fwrite(c.bytes.data(), 1, c.bytes.size(), f);
                fclose(f);
                stream = new IO_header(fopen(file.c_str(), "rb"), 0, 0, nullptr, nullptr, 0, 0);
            }
            allocations.start();
            IO_stat stat = loadrecord(c.tag, stream);
            allocations.stop();
            EXPECT_NE(stat, IO_NORMAL) << c.what << (piped ? " (pipe)" : " (file)");
            // A pipe's reads take one chunk and stdio's own buffer.
            EXPECT_LT(allocations.largest, 70000u) << c.what << (piped ? " (pipe)" : " (file)");
            EXPECT_EQ(HXS_close(stream), IO_NORMAL);
        }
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
    EXPECT_EQ(bytes.find("openCard"), std::string::npos);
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
    // The engine's own signal handling keeps the process alive past the limit.
    HXS_initsignals();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    IO_stat stat = HXdispatcher->savestack(stack, HXString());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(stat, IO_ERROR);
    EXPECT_EQ(value(HXresult), "Error writing stack (disk full?)");
    EXPECT_EQ(slurp("full.hx"), original);
    EXPECT_EQ(files(), std::vector<std::string>{"full.hx"});

    // What is at the path and is not a regular file stays as it was, named or reached
    // through a link; the device is a node made here, never a real one.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path("socket").size(), sizeof address.sun_path);
    strcpy(address.sun_path, path("socket").c_str());
    ASSERT_EQ(bind(sock, (struct sockaddr *)&address, sizeof address), 0);
    ASSERT_EQ(symlink("pipe", path("pipelink").c_str()), 0);
    std::vector<std::string> kept = {"folder", "full.hx", "pipe", "pipelink", "socket"};
    struct Case {
        std::string name;
        const char *message;
        mode_t kind;    // of what is at the path, before and after; 0 for nothing
    };
    std::vector<Case> cases = {
        {"/nonexistent-folder/x.hx", "can't open stack file", 0},
        {"~nosuchuser/x.hx", "can't open stack file, bad path", 0},
        {path("pipe"), "can't open stack file", S_IFIFO},
        {path("folder"), "can't open stack file", S_IFDIR},
        {path("socket"), "can't open stack file", S_IFSOCK},
        {path("pipelink"), "can't open stack file", S_IFLNK},
    };
    if (geteuid() == 0 && mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        cases.push_back({path("full"), "can't open stack file", S_IFCHR});
        kept.insert(kept.begin() + 1, "full");
    } else
        fprintf(stderr, "not root: the device case is skipped\n");
    for (const auto &c : cases) {
        EXPECT_EQ(HXdispatcher->savestack(stack, HXString(c.name.c_str())), IO_ERROR) << c.name;
        EXPECT_EQ(value(HXresult), c.message) << c.name;
        struct stat st;
        if (c.kind != 0) {
            ASSERT_EQ(lstat(c.name.c_str(), &st), 0) << c.name;
            EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name;
        }
    }
    close(sock);
    struct stat st;
    ASSERT_EQ(lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(files(), kept);
    EXPECT_EQ(slurp("full.hx"), original);
    EXPECT_STREQ(stack->getfilename(), path("full.hx").c_str());
    // A link to a file is saved through: the file is written, the link stays.
    ASSERT_EQ(symlink("full.hx", path("filelink").c_str()), 0);
    EXPECT_EQ(HXdispatcher->savestack(stack, HXString(path("filelink").c_str())), IO_NORMAL);
    ASSERT_EQ(lstat(path("filelink").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(slurp("full.hx").find(std::string(20000, 'x')), std::string::npos);

    HXStack *nameless = new HXStack;
    nameless->setparent(HXdispatcher);
    HXdispatcher->appendstack(nameless);
    EXPECT_EQ(HXdispatcher->savestack(nameless, HXString()), IO_ERROR);
    EXPECT_EQ(value(HXresult), "stack does not have a filename");
}

// A save through a chain of links, with absolute and relative targets, writes the file at
// the chain's end, or makes it when the chain ends at a missing name, and keeps every
// link; a chain that loops or goes on too long is refused, one that ends at a pipe too.
TEST_F(StackfileTest, ASaveThroughAChainOfLinksWritesTheFileAtItsEnd)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("direct.hx").c_str())), IO_NORMAL);
    std::string saved = slurp("direct.hx");
    ASSERT_EQ(mkdir(path("d").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // A target that begins with "/" is made absolute in the test's folder.
    auto target = [this](const std::string &t) { return t[0] == '/' ? path(t.substr(1)) : t; };
    struct Case {
        std::vector<std::pair<std::string, std::string>> links;   // name, target
        std::string end;                                           // empty: refused
        const char *refusal;
    };
    std::vector<Case> cases = {
        {{{"a1", "/a2"}, {"a2", "real1"}}, "real1", nullptr},
        {{{"b1", "b2"}, {"b2", "/b3"}, {"b3", "/real2"}}, "real2", nullptr},
        {{{"c1", "/d/c2"}, {"d/c2", "../real3"}}, "real3", nullptr},
        {{{"m1", "/m2"}, {"m2", "missing1"}}, "missing1", nullptr},
        {{{"m3", "/missing2"}}, "missing2", nullptr},
        {{{"l1", "/l2"}, {"l2", "/l1"}}, "", "can't open stack file, bad path"},
        {{{"p1", "/p2"}, {"p2", "pipe"}}, "", "can't open stack file"},
    };
    Case longchain{{}, "", "can't open stack file, bad path"};
    for (int i = 0; i < 60; i++)
        longchain.links.push_back({"n" + std::to_string(i), "/n" + std::to_string(i + 1)});
    longchain.links.push_back({"n60", "real4"});
    cases.push_back(longchain);
    for (const Case &c : cases) {
        const std::string &start = c.links.front().first;
        for (const auto &l : c.links)
            ASSERT_EQ(symlink(target(l.second).c_str(), path(l.first).c_str()), 0) << l.first;
        for (const char *end : {"real1", "real2", "real3", "real4"})
            write(end, "old");
        IO_stat stat = HXdispatcher->savestack(stack, HXString(path(start).c_str()));
        if (c.refusal == nullptr) {
            EXPECT_EQ(stat, IO_NORMAL) << start;
            EXPECT_EQ(value(HXresult), "") << start;
            EXPECT_TRUE(slurp(c.end) == saved) << start << ": " << c.end << " is not the stack";
        } else {
            EXPECT_EQ(stat, IO_ERROR) << start;
            EXPECT_EQ(value(HXresult), c.refusal) << start;
            EXPECT_EQ(slurp("real4"), "old") << start;
        }
        for (const auto &l : c.links) {
            char buffer[4096];
            ssize_t n = readlink(path(l.first).c_str(), buffer, sizeof buffer);
            EXPECT_EQ(n < 0 ? std::string("<no link>") : std::string(buffer, (size_t)n),
                      target(l.second))
                << start << ": " << l.first;
            unlink(path(l.first).c_str());
        }
        for (const std::string &f : files())
            EXPECT_TRUE(f.find(".hxsave") == std::string::npos && f.back() != '~')
                << start << ": " << f;
    }
    struct stat st;
    ASSERT_EQ(lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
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

TEST_F(StackfileTest, ACopyKeepsItsObjectsAndIds)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    HXStack *copy = new HXStack(*stack);
    EXPECT_EQ(prop(copy, P_ID), "1100");
    EXPECT_EQ(prop(copy, P_CARD_IDS), "1002\n1003");
    EXPECT_EQ(prop(copy, P_SUBSTACKS), "");
    EXPECT_EQ(copy->getfilename(), nullptr);
    EXPECT_EQ(copy->getcurcard(), copy->getcards());
    // The children of a copied group keep their ids too, so the copy writes what the
    // original read, less its substacks.
    HXControl *group = copy->getcontrolid(CT_GROUP, 1006);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->findid(CT_IMAGE, 1009, true), nullptr);
    IO_header *out = HXS_open(path("copy.hx").c_str(), "wb", false, false, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(copy->save(out), IO_NORMAL);
    EXPECT_EQ(HXS_close(out), IO_NORMAL);
    Stack nosubs = fullstack();
    nosubs.substacks.clear();
    std::string record = stackrecord(nosubs);
    // Copying a card hands its hilite record to the button again, which appends it: the
    // first button's two records change places.
    const std::string read = std::string("\t\0\0\x3\xEA\x1\t\0\0\x3\xEB\x2", 12);
    const std::string copied = std::string("\t\0\0\x3\xEB\x2\t\0\0\x3\xEA\x1", 12);
    size_t at = record.find(read);
    ASSERT_NE(at, std::string::npos);
    record.replace(at, read.size(), copied);
    EXPECT_EQ(slurp("copy.hx"), record);
    HXStack *nameless = new HXStack;
    HXStack *named = new HXStack(*nameless);
    EXPECT_EQ(prop(named, P_SHORT_NAME).rfind("Stack ", 0), 0u);
    delete named;
    delete nameless;
    delete copy;
}

TEST_F(StackfileTest, CardsAndGroupsAreObjects)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    HXCard *one = stack->getcards();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(stack->getcurcard(), one);
    EXPECT_EQ(one->getid(), 1002u);
    EXPECT_EQ(one->next()->getid(), 1003u);
    EXPECT_EQ(one->next()->next(), one);
    EXPECT_STREQ(one->getscript(), "on openCard\n  put 2\nend openCard");
    // The background: a button, then a group holding an image kept as its record, in
    // layer order.
    HXControl *g = stack->getcontrolid(CT_GROUP, 1006);
    ASSERT_NE(g, nullptr);
    HXGroup *group = static_cast<HXGroup *>(g);
    EXPECT_TRUE(group->isbackground());
    HXControl *inner = group->peekcontrols();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->gettype(), CT_BUTTON);
    EXPECT_EQ(prop(inner, P_SHORT_NAME), "Inner button");
    HXControl *nested = inner->next();
    ASSERT_EQ(nested->gettype(), CT_GROUP);
    EXPECT_EQ(nested->getid(), 1008u);
    HXControl *image = static_cast<HXGroup *>(nested)->peekcontrols();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->gettype(), CT_IMAGE);
    EXPECT_EQ(image->getid(), 1009u);
    EXPECT_EQ(nested->next(), inner);

    // Counts and lookups by kind go through the current card's references.
    struct {
        Chunk_term kind;
        uint4 count;
    } counts[] = {
        {CT_CARD, 2}, {CT_BACKGROUND, 1}, {CT_BUTTON, 2}, {CT_GROUP, 2}, {CT_FIELD, 0},
        {CT_IMAGE, 1}, {CT_CONTROL, 5}, {CT_VIDEO_CLIP, 1},
    };
    for (const auto &c : counts) {
        uint4 n = 99;
        EXPECT_TRUE(stack->count(c.kind, CT_UNDEFINED, nullptr, n));
        EXPECT_EQ(n, c.count) << c.kind;
    }
    HXControl *b = one->getchild(CT_EXPRESSION, HXString("B"), CT_BUTTON, CT_UNDEFINED);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getid(), 1004u);
    EXPECT_EQ(prop(b, P_NAME), "button \"B\"");
    EXPECT_EQ(prop(stack, P_BACKGROUND_IDS), "1006");
    // A button is an object of its own: what scripts change of it is its own.
    HXeerror->clear();
    EXPECT_EQ(set(b, P_NAME, "other"), ES_NORMAL);
    EXPECT_EQ(codes(HXeerror), std::vector<int>{});
    EXPECT_EQ(prop(b, P_SHORT_NAME), "other");
}

TEST_F(StackfileTest, WhatChangesInTheObjectsIsSaved)
{
    std::string original = stackfile(fullstack());
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", original, stack), IO_NORMAL);
    HXCard *one = stack->getcards();
    ASSERT_EQ(set(one->next(), P_NAME, "second"), ES_NORMAL);
    // Moving the group moves its children.
    HXGroup *group = static_cast<HXGroup *>(stack->getcontrolid(CT_GROUP, 1006));
    HXControl *inner = group->peekcontrols();
    std::string before = prop(inner, P_RECTANGLE);
    ASSERT_EQ(set(group, P_RECTANGLE, "10,20,10,20"), ES_NORMAL);
    std::string moved = prop(inner, P_RECTANGLE);
    EXPECT_NE(moved, before);
    // A copy of a button, with an id of its own, on the first card.
    HXControl *b = stack->getcontrolid(CT_BUTTON, 1004);
    HXControl *copy = b->clone(false, OP_NONE);
    uint4 newid = stack->newid();
    copy->setid(newid);
    stack->appendcontrol(copy);
    one->newcontrol(copy, false);

    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("changed.hx").c_str())), IO_NORMAL);
    std::string changed = slurp("changed.hx");
    EXPECT_NE(changed, original);
    HXdispatcher->destroystack(stack, true);
    ASSERT_EQ(read("changed.hx", changed, stack), IO_NORMAL) << value(HXresult);
    EXPECT_EQ(prop(stack, P_CARD_NAMES), "one\nsecond");
    group = static_cast<HXGroup *>(stack->getcontrolid(CT_GROUP, 1006));
    EXPECT_EQ(prop(group->peekcontrols(), P_RECTANGLE), moved);
    HXControl *again = stack->getcontrolid(CT_BUTTON, newid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(prop(again, P_SHORT_NAME), "B");
    EXPECT_TRUE(stack->getcards()->checkid(newid));
    // Saved once more, the file does not change.
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("again.hx").c_str())), IO_NORMAL);
    EXPECT_EQ(slurp("again.hx"), changed);
}

TEST_F(StackfileTest, EditingABackground)
{
    HXStack *stack = nullptr;
    std::string original = stackfile(fullstack());
    ASSERT_EQ(read("full.hx", original, stack), IO_NORMAL);
    // Only an open stack edits a group; a closed one refuses without a code.
    HXeerror->clear();
    EXPECT_EQ(set(stack, P_EDIT_BACKGROUND, "true"), ES_ERROR);
    EXPECT_TRUE(HXeerror->isempty());
    HXlockmessages = true;
    stack->open();
    EXPECT_EQ(set(stack, P_EDIT_BACKGROUND, "maybe"), ES_ERROR);
    ASSERT_EQ(set(stack, P_EDIT_BACKGROUND, "true"), ES_NORMAL);
    EXPECT_EQ(prop(stack, P_EDIT_BACKGROUND), "true");
    // The group's controls alone, on a card of their own with the current card's id; the
    // stack's own cards and backgrounds meanwhile.
    HXCard *shown = stack->getcurcard();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getid(), 1002u);
    EXPECT_EQ(stack->getcards(), shown);
    EXPECT_EQ(shown->next(), shown);
    EXPECT_EQ(std::string(shown->getscript()).rfind("This is not the card script", 0), 0u);
    uint4 n;
    stack->count(CT_CONTROL, CT_UNDEFINED, nullptr, n);
    EXPECT_EQ(n, 3);    // the button, the nested group and its image
    EXPECT_EQ(prop(stack, P_CARD_IDS), "1002\n1003");
    EXPECT_EQ(prop(stack, P_BACKGROUND_NAMES), "G");
    // The inner button goes to the top while the group is edited.
    HXControl *inner = stack->getcontrols();
    ASSERT_EQ(inner->getid(), 1007u);
    EXPECT_TRUE(shown->relayer(inner, 2));
    // Saving ends the editing: the group has its controls back, in the card's order.
    ASSERT_EQ(HXdispatcher->savestack(stack, HXString(path("edited.hx").c_str())), IO_NORMAL);
    EXPECT_EQ(prop(stack, P_EDIT_BACKGROUND), "false");
    EXPECT_EQ(stack->getcurcard()->getid(), 1002u);
    EXPECT_EQ(prop(stack, P_CARD_IDS), "1002\n1003");
    HXGroup *group = static_cast<HXGroup *>(stack->getcontrolid(CT_GROUP, 1006));
    ASSERT_NE(group->peekcontrols(), nullptr);
    EXPECT_EQ(group->peekcontrols()->getid(), 1008u);
    EXPECT_EQ(group->peekcontrols()->next()->getid(), 1007u);
    HXStack *back = nullptr;
    HXdispatcher->destroystack(stack, true);
    ASSERT_EQ(read("edited.hx", slurp("edited.hx"), back), IO_NORMAL);
    group = static_cast<HXGroup *>(back->getcontrolid(CT_GROUP, 1006));
    EXPECT_EQ(group->peekcontrols()->getid(), 1008u);
    EXPECT_EQ(prop(back, P_EDIT_BACKGROUND), "false");
    HXlockmessages = false;
}

TEST_F(StackfileTest, CompactingDropsGroupsNoCardPlaces)
{
    Stack s;
    s.obj.id = 1010;
    s.obj.name = "Compact";
    s.obj.flags = 0x800;
    s.records = card(1002, "c", {1003}) + background(1003, "placed", nullptr, "", 0x1000000)
                + background(1004, "loose", nullptr, "", 0x1000000) + background(1005, "bg");
    HXStack *stack = nullptr;
    ASSERT_EQ(read("compact.hx", stackfile(s), stack), IO_NORMAL);
    stack->compact();
    EXPECT_NE(stack->getcontrolid(CT_GROUP, 1003), nullptr);
    EXPECT_EQ(stack->getcontrolid(CT_GROUP, 1004), nullptr);
    EXPECT_NE(stack->getcontrolid(CT_GROUP, 1005), nullptr);
}

TEST_F(StackfileTest, DissolvingAGroup)
{
    Stack s;
    s.obj.id = 1010;
    s.obj.name = "Groups";
    s.obj.flags = 0x800;
    // The group holds a button with the id of the button beside it.
    s.records = card(1002, "c", {1003, 1004}) + button(1003, "b", "l")
                + background(1004, "g", nullptr, button(1003, "dup", "l") + background(1005, "in"))
                + background(1006, "other");
    HXStack *stack = nullptr;
    ASSERT_EQ(read("groups.hx", stackfile(s), stack), IO_NORMAL);
    EXPECT_TRUE(stack->checkid(1002, 1004));
    EXPECT_TRUE(stack->checkid(9999, 1003));    // no such card: the current one
    EXPECT_FALSE(stack->checkid(1002, 1006));
    HXGroup *group = static_cast<HXGroup *>(stack->getcontrolid(CT_GROUP, 1004));
    testing::internal::CaptureStderr();
    stack->ungroup(group);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: found duplicate id 1003\n");
    // The controls are on the card, on top, and in the group's place among the stack's.
    EXPECT_FALSE(stack->checkid(1002, 1004));
    EXPECT_TRUE(stack->checkid(1002, 1011));
    EXPECT_TRUE(stack->checkid(1002, 1005));
    std::vector<uint4> ids;
    HXControl *c = stack->getcontrols();
    do {
        ids.push_back(c->getid());
        c = c->next();
    } while (c != stack->getcontrols());
    EXPECT_EQ(ids, (std::vector<uint4>{1003, 1011, 1005, 1006}));
    EXPECT_EQ(prop(stack->getcontrolid(CT_BUTTON, 1011), P_SHORT_NAME), "dup");
    // The emptied group waits to be made again.
    EXPECT_EQ(HXungroupedgroups, group);
    EXPECT_EQ(group->peekcontrols(), nullptr);
    group->remove(HXungroupedgroups);
    delete group;
}

TEST_F(StackfileTest, ANewStackIsACopy)
{
    HXStack *stack = nullptr;
    ASSERT_EQ(read("full.hx", stackfile(fullstack()), stack), IO_NORMAL);
    ASSERT_EQ(stack->setsprop(P_SCRIPT, HXString("on newStack\n  global g\n"
                                                 "  put the short id of me into g\n"
                                                 "end newStack")), ES_NORMAL);
    HXdefaultstackptr = stack;
    HXStack *copy = stack->clone();
    EXPECT_TRUE(HXdispatcher->ismainstack(copy));
    EXPECT_EQ(global("g"), "1100");
    EXPECT_EQ(prop(copy, P_CARD_IDS), "1002\n1003");
    // Centred on the default stack, then 32 pixels right and down.
    EXPECT_EQ(prop(copy, P_RECTANGLE), "32,32,432,332");
}

// A script of handlers that log their message with who took it to the global "g", passing
// the message on when pass is set.
std::string logger(const char *who, std::vector<const char *> messages, bool pass,
                   const char *extra = "")
{
    std::string script;
    for (const char *m : messages) {
        script += std::string("on ") + m + "\n  global g\n  put \"" + who + " " + m
                  + "\" && the short name of the target & return after g\n";
        if (pass)
            script += std::string("  pass ") + m + "\n";
        script += std::string("end ") + m + "\n";
    }
    return script + extra;
}

TEST_F(StackfileTest, OpeningAndClosingSendTheirMessagesToTheCurrentCard)
{
    std::string stackscript = logger("stack", {"preOpenStack", "preOpenBackground",
        "preOpenCard", "openStack", "openBackground", "openCard", "closeCard",
        "closeBackground", "closeStack"}, false);
    std::string cardscript = logger("card", {"preOpenCard", "closeCard"}, true);
    std::string bgscript = logger("bg", {"preOpenBackground", "openStack"}, true);
    Stack s;
    s.obj.id = 1010;
    s.obj.name = "Messages";
    s.obj.flags = 0x800;
    s.obj.script = stackscript.c_str();
    s.records = card(1002, "first", {1004}, cardscript.c_str()) + card(1003, "second", {1004})
                + background(1004, "bg", bgscript.c_str());
    HXStack *stack = nullptr;
    ASSERT_EQ(read("messages.hx", stackfile(s), stack), IO_NORMAL);
    stack->open();
    EXPECT_EQ(global("g"), "stack preOpenStack first\n"
                           "bg preOpenBackground first\n"
                           "stack preOpenBackground first\n"
                           "card preOpenCard first\n"
                           "stack preOpenCard first\n"
                           "bg openStack first\n"
                           "stack openStack first\n"
                           "stack openBackground first\n"
                           "stack openCard first\n");
    // Open already: opening again in the same mode sends nothing.
    stack->open();
    std::string log = global("g");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 9);
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
        if (v->getname() == HXString("g"))
            v->clear();
    stack->close();
    EXPECT_EQ(stack->getopened(), 0);
    EXPECT_EQ(global("g"), "card closeCard first\n"
                           "stack closeCard first\n"
                           "stack closeBackground first\n"
                           "stack closeStack first\n");

    // A "preOpenStack" that fails ends the series; the stack is open all the same.
    std::string failing = logger("stack", {"preOpenCard", "openCard"}, false,
                                 "on preOpenStack\n  put 1 + \"x\" into y\nend preOpenStack\n");
    s.obj.name = "Failing";
    s.obj.script = failing.c_str();
    ASSERT_EQ(read("failing.hx", stackfile(s), stack), IO_NORMAL);
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
        if (v->getname() == HXString("g"))
            v->clear();
    stack->open();
    EXPECT_EQ(global("g"), "");
    EXPECT_NE(stack->getopened(), 0);
    stack->close();
}

} // namespace
