// Shared fixture of the object-model tests: stacks with cards, groups and test buttons
// built in memory, a recorder of every message, and byte tables for records.
//
//   root ("dispatch") <- stack "S" (card 1 current)
// Buttons are a test-only kind: a control with a per-card hilite kept in HXCdata records,
// a style and a family, and a record of tag 8 followed by its tag-9 records.
#ifndef HX_MODELTEST_H
#define HX_MODELTEST_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../codenumber.h"
#include "foundation/HXColors.h"
#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCdata.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObjectList.h"
#include "objects/HXObjptr.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "system/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace modeltest {

typedef std::vector<std::string> Log;

// A value may have no buffer, and std::string must not be built from a null pointer, so an empty
// literal stands in. Passing the length keeps any zero bytes inside the value.
inline std::string text(HXExecPoint &ep)
{
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

// Bytes from a table text of hex pairs and quoted runs: "00 02 'Hi' 00".
inline std::string bytes(const char *table)
{
    // The sample "00 02 'Hi' 00" gives the five bytes 00 02 48 69 00. Spaces and newlines separate
    // pairs but are kept inside quotes, where there is no way to write a quote itself.
    std::string out;
    for (const char *p = table; *p != '\0';) {
        if (*p == ' ' || *p == '\n') {
            p++;
        } else if (*p == '\'') {
            for (p++; *p != '\0' && *p != '\''; p++)
                out += *p;
            if (*p == '\'')
                p++;
        } else {
            // Digits must come in pairs, since p moves on by two; the third character ends the
            // text for strtol.
            char pair[3] = {p[0], p[1], '\0'};
            out += (char)strtol(pair, nullptr, 16);
            p += 2;
        }
    }
    return out;
}

inline std::string hex(const std::string &b)
{
    std::string out;
    // Two digits, a space and the closing null fill the four characters exactly. Going through
    // unsigned char keeps bytes from 80 up from being sign-extended into longer numbers.
    char buffer[4];
    for (unsigned char c : b) {
        snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

// What a writer puts on a stream, with the IO status it answered.
template <class F> std::string written(F f, IO_stat *status = nullptr)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header *stream = new IO_header(file, 0, 0, nullptr, nullptr, 0, 0);
    IO_stat stat = f(stream);
    if (status != nullptr)
        *status = stat;
    // The buffer and size of a memory stream are settled only once it is flushed or closed, so
    // this has to come before they are read. The buffer then belongs to the caller and is freed
    // after the copy.
    fclose(file);
    delete stream;
    std::string out(buffer, size);
    free(buffer);
    return out;
}

// A stream over bytes; the bytes are kept by the reader.
class Reader {
    // The stream reads directly from this copy, so data must not change or move while the stream
    // lives. The destructor deletes the stream first, as members are destroyed after its body has
    // run.
    std::string data;

public:
    IO_header *stream;
    explicit Reader(const std::string &d) : data(d)
    {
        stream = new IO_header(nullptr, 0, 0, nullptr, &data[0], (uint4)data.size(),
                               IOF_BORROWED);
    }
    ~Reader() { delete stream; }
    // A copied reader would share the stream pointer, which would then be deleted twice and point
    // into the other reader's data.
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    // Counts the bytes consumed so far, which is how tests check that a load stopped at the right
    // place.
    uint4 offset() const { return (uint4)(stream->position - stream->buffer); }
    // Looks at the next byte without consuming it, so there must be one left.
    uint1 next() const { return (uint1)*stream->position; }
};

// Sees every message before its target, as a front script, and writes "target:message".
class Recorder : public HXObject {
public:
    Log log;
    // Keys are object addresses. The fixture's button, child and group helpers add their objects,
    // and SetUp adds the stack and the first card; a target without a name is logged as "?".
    std::map<const HXObject *, std::string> names;
    Exec_stat handle(Handler_type, const HXString &mname, HXParameter *params, Boolean,
                     Boolean) override
    {
        std::string entry;
        // Looks up the target and not this object, because a front script is asked about messages
        // meant for others.
        auto it = names.find(HXtargetptr);
        entry = it == names.end() ? "?" : it->second;
        entry += ":" + std::string(mname.getstring(), mname.getlength());
        std::string args;
        for (HXParameter *p = params; p != nullptr; p = p->getnext()) {
            HXExecPoint ep;
            if (p->eval(ep) == ES_NORMAL)
                args += (args.empty() ? "" : ",") + text(ep);
        }
        if (params != nullptr)
            entry += "(" + args + ")";
        log.push_back(entry);
        // Declining is what lets the message go on to its target, so recording does not change the
        // outcome.
        return ES_NOT_HANDLED;
    }
    // The entries whose message is one of these.
    Log only(std::initializer_list<const char *> messages) const
    {
        Log out;
        for (const std::string &e : log)
            for (const char *m : messages) {
                std::string suffix = std::string(":") + m;
                // The text after the message name must be the end or a parenthesis, so asking for
                // "open" finds "card:open" and "card:open(1)" but not "card:openCard".
                size_t at = e.find(suffix);
                if (at != std::string::npos
                    && (at + suffix.size() == e.size() || e[at + suffix.size()] == '('))
                    out.push_back(e);
            }
        return out;
    }
};

// A test-only button: a control with a per-card hilite.
class Button : public HXControl {
public:
    // A circular list owned by the button, with at most one record per card id as long as records
    // are made through record(). Loops therefore start at the head and stop on coming back to it,
    // after a check for an empty list.
    HXCdata *records = nullptr;
    uint2 family = 0;
    int draws = 0;

    Button() {}
    // Each record is copied in turn, so the copy's hilites can change without touching the
    // original's. The count of draws starts again at 0.
    Button(const Button &b) : HXControl(b), family(b.family)
    {
        if (b.records != nullptr) {
            HXCdata *r = b.records;
            do {
                (new HXCdata(*r))->appendto(records);
                r = r->next();
            } while (r != b.records);
        }
    }
    ~Button() override
    {
        // An object may have been opened more than once, so it is closed until the count is 0.
        // Doing it here, while the object is still a Button, lets virtual calls reach this class.
        while (opened != 0)
            close();
        while (records != nullptr) {
            HXCdata *r = records;
            // Taking out the head moves records on to the next one, or to null after the last,
            // which is what ends the loop.
            r->remove(records);
            delete r;
        }
    }
    Chunk_term gettype() const override { return CT_BUTTON; }
    const char *gettypestring() override { return HXbuttonstring; }
    // The style occupies the low three bits of flags and the others are kept. It is not masked, so
    // it must lie between 0 and 7 or it would spill into the neighbouring flags.
    void setstyle(uint2 style) { flags = (flags & ~7u) | style; }
    HXControl *clone(Boolean attach, Object_pos where) override
    {
        // An unattached copy has no owner, so whoever asked for it must delete it, as savecopy
        // does.
        Button *b = new Button(*this);
        if (attach)
            b->attach(where);
        return b;
    }
    void draw(HXDC *, const HXRectangle &) override { draws++; }
    // Finds the record of a card. Without one it returns null, or with make it appends a new one.
    // The result stays in the button's list, so callers must not delete it without removing it
    // first.
    HXCdata *record(uint4 cardid, bool make)
    {
        if (records != nullptr) {
            HXCdata *r = records;
            do {
                if (r->getid() == cardid)
                    return r;
                r = r->next();
            } while (r != records);
        }
        if (!make)
            return nullptr;
        HXCdata *r = new HXCdata(cardid);
        r->appendto(records);
        return r;
    }
    uint4 cardof(uint4 parid)
    {
        // A card id of 0 stands for the card the button is on at present; if there is none, 0
        // itself becomes the key.
        if (parid != 0)
            return parid;
        HXCard *card = getcard();
        return card == nullptr ? 0 : card->getid();
    }
    Boolean gethilite(uint4 parid) override
    {
        // Reading does not create a record: a card without one simply counts as not hilited. Only
        // resethilite adds it.
        HXCdata *r = record(cardof(parid), false);
        return r != nullptr && r->getset();
    }
    void resethilite(uint4 parid, Boolean on) override
    {
        record(cardof(parid), true)->setset(on);
    }
    uint2 getfamily() const override { return family; }
    // With clone the caller gets a copy and the button keeps its record. Without it the record
    // itself is detached, so the card's hilite reads as off until replacedata puts it back. In
    // both cases the caller owns the result.
    HXCdata *getdata(uint4 cardid, Boolean clone) override
    {
        HXCdata *r = record(cardid, false);
        if (r == nullptr)
            return nullptr;
        if (clone)
            return new HXCdata(*r);
        r->remove(records);
        return r;
    }
    void replacedata(HXCdata *&list, uint4 cardid) override
    {
        if (list == nullptr)
            return;
        HXCdata *r = list;
        do {
            // Each button takes the record of its own that was detached with the card.
            if (r->getid() == cardid && r->gethilite() != 0xFF) {
                // The record already held for this card is deleted first, so the list does not end
                // up with two for one id, of which record() would find only the first.
                HXCdata *old = record(cardid, false);
                if (old != nullptr) {
                    old->remove(records);
                    delete old;
                }
                r->remove(list);
                r->appendto(records);
                // Has to stop here: r now belongs to the button's list, and following its next
                // pointer would walk that one instead of the caller's. Taking a single record also
                // leaves the rest for the other buttons that share the list.
                return;
            }
            r = r->next();
        } while (list != nullptr && r != list);
    }
    Boolean mdown(uint2 which) override
    {
        // The state is set before the message goes out, so a handler already finds the button
        // focused.
        setstate(true, CS_MFOCUSED);
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    Boolean mup(uint2 which) override
    {
        // A radio button released over itself hilites, as buttons do.
        if (getstate(CS_MFOCUSED) && getstyle() == 4 && HXU_point_in_rect(rect, mx, my))
            resethilite(0, true);
        // The focus is cleared only after the test above has used it, and before the message, so a
        // mouseUp handler sees the button released and its hilite already changed.
        setstate(false, CS_MFOCUSED);
        (void)message(HXmouseupstring, (int4)which);
        return true;
    }
    IO_stat save(IO_header *stream) override
    {
        // Writes the tag 8, the common object part, then each hilite record under its tag 9, and
        // stops at the first failure. A button without records ends after the object part.
        IO_stat stat = IO_write_uint1(8, stream);
        if (stat == IO_NORMAL)
            stat = HXObject::save(stream);
        if (stat != IO_NORMAL || records == nullptr)
            return stat;
        HXCdata *r = records;
        do {
            if ((stat = r->save(stream, 9)) != IO_NORMAL)
                return stat;
            r = r->next();
        } while (r != records);
        return IO_NORMAL;
    }
    IO_stat load(IO_header *stream, const char *version) override
    {
        // The tag 8 has been read by the caller. There is no count of records, so the loop goes on
        // until it meets a tag other than 9.
        IO_stat stat = HXObject::load(stream, version);
        while (stat == IO_NORMAL) {
            uint1 tag;
            if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
                return stat;
            // That tag belongs to whatever follows, so the stream is moved back one byte for its
            // reader. It also means that a byte must follow the button: at the end of the data the
            // read above fails, and the load with it.
            if (tag != 9)
                return HXS_seek_cur(stream, -1);
            HXCdata *r = new HXCdata;
            if ((stat = r->load(stream, this, version)) != IO_NORMAL) {
                // A record that failed to load is not in the list yet, so nothing else would
                // delete it.
                delete r;
                return stat;
            }
            r->appendto(records);
        }
        return stat;
    }
};

// A stack of the tests; opened, it is an editable top-level window.
class Stack : public HXStack {
};

// A drawing context that writes down what it is asked to draw.
class RecordingDC : public HXDC {
public:
    Log calls;
    uint2 depth = 32;
    uint2 getdepth() override { return depth; }
    void setforeground(const HXColor &c) override
    {
        // Colour parts have 16 bits and are logged as 8: FFFF, 8000 and 0 become "fore 255,128,0".
        calls.push_back("fore " + std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8)
                        + "," + std::to_string(c.blue >> 8));
    }
    void setfillstyle(uint2 style, drawable *, int2, int2) override
    {
        calls.push_back("fill " + std::to_string(style));
    }
    void drawrect(const HXRectangle &r) override { calls.push_back("rect " + str(r)); }
    void fillrect(const HXRectangle &r) override { calls.push_back("fillrect " + str(r)); }
    void fillrects(HXRectangle *r, uint2 n) override
    {
        // One call makes one entry however many rectangles it has, so a test can tell a single
        // batch from several calls.
        std::string s = "fillrects";
        for (uint2 i = 0; i < n; i++)
            s += " " + str(r[i]);
        calls.push_back(s);
    }
    void drawlines(HXPoint *p, uint2 n) override
    {
        std::string s = "lines";
        for (uint2 i = 0; i < n; i++)
            s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
        calls.push_back(s);
    }
    void drawsegments(HXSegment *s, uint2 n) override
    {
        std::string out = "segments";
        for (uint2 i = 0; i < n; i++)
            out += " " + std::to_string(s[i].x1) + "," + std::to_string(s[i].y1) + "-"
                + std::to_string(s[i].x2) + "," + std::to_string(s[i].y2);
        calls.push_back(out);
    }
    void setclip(const HXRectangle &r) override { calls.push_back("clip " + str(r)); }
    void clearclip() override { calls.push_back("noclip"); }
    static std::string str(const HXRectangle &r)
    {
        return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width)
            + "," + std::to_string(r.height);
    }
    // The calls whose first word is one of these.
    Log only(const char *word) const
    {
        Log out;
        // The space after the word keeps "fill" from matching "fillrect 0,0,5,5"; the second
        // comparison catches calls without arguments, such as "noclip".
        std::string w = std::string(word) + " ";
        for (const std::string &c : calls)
            if (c.compare(0, w.size(), w) == 0 || c == word)
                out.push_back(c);
        return out;
    }
};

// A context that also writes down single lines and filled polygons.
class ShapeDC : public RecordingDC {
public:
    void drawline(int2 x1, int2 y1, int2 x2, int2 y2) override
    {
        calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " "
                        + std::to_string(x2) + "," + std::to_string(y2));
    }
    void fillpolygon(HXPoint *p, uint2 n) override
    {
        std::string s = "polygon";
        for (uint2 i = 0; i < n; i++)
            s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
        calls.push_back(s);
    }
};

// A row of a table of records: what it is, how it changes the test writer's desc, and the
// properties read back with their values.
template <class Desc> struct Recordrow {
    const char *what;
    std::function<void(Desc &)> make;
    std::vector<std::pair<Properties, const char *>> reads;
};

// Builds a small world for each test: SetUp puts the globals in a known state, then makes root,
// stack and a first card, and hangs the recorder in the front scripts. Helpers add buttons and
// groups and register their names with the recorder, save and load single records, and read or set
// properties. TearDown takes it all apart, objects before the error lists and the screen they may
// still use.
class Model : public ::testing::Test {
protected:
    HXObject *root = nullptr;
    Stack *stack = nullptr;
    HXCard *card = nullptr;
    Recorder *recorder = nullptr;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("result"));
        HXcmd = "hx";
        HXnoui = false;
        HXtruestring = HXtruetext;
        HXfalsestring = HXfalsetext;
        HXnullstring = HXemptytext;
        uint2 probe = 1;
        // Finds the byte order: on a little-endian machine the first byte of the number 1 is 1,
        // and HXswapped becomes true.
        HXswapped = *reinterpret_cast<uint1 *>(&probe) == 1;
        HXscreen = new HXUIDC;
        // These globals live as long as the process, so each is set again here, or a lock or
        // pointer left by one test would reach the next.
        HXlockmessages = false;
        HXexitall = false;
        HXerrorlock = 0;
        HXerrorptr = nullptr;
        HXerrordialogptr = nullptr;
        HXstackbase = nullptr;
        HXtargetptr = nullptr;
        HXlockscreen = 0;
        HXlockrecent = false;
        HXlook = LF_MAC;
        HXcurtool = T_BROWSE;
        HXbuttonstate = 0;
        HXmodifierstate = 0;
        HXrelayergrouped = false;
        HXselectgrouped = false;
        HXselectintersect = true;
        HXgrid = false;
        HXcentered = false;
        HXshowinvisibles = false;
        HXclipboard = new HXCliplist;
        HXundos = new HXUndolist;
        HXselected = new HXSellist;
        HXrecent = new HXCardlist;
        HXcstack = new HXCardlist;
        HXtemplatecard = new HXCard;
        HXtemplategroup = new HXGroup;

        root = new HXObject;
        stack = new Stack;
        stack->setparent(root);
        stack->setname(strclone("S"));
        stack->setrect({0, 0, 400, 300});
        HXdefaultstackptr = stack;
        card = newcard();
        recorder = new Recorder;
        recorder->names[card] = "card";
        recorder->names[stack] = "stack";
        // A front script is asked before the target, so a message is recorded even when the target
        // or one of its owners then takes it.
        HXObjectList::add(HXfrontscripts, recorder);
    }

    void TearDown() override
    {
        // Undo records name live objects and own deleted ones: they go first.
        delete HXundos;
        HXundos = nullptr;
        delete HXselected;
        HXselected = nullptr;
        delete HXclipboard;
        HXclipboard = nullptr;
        delete stack;
        delete root;
        while (HXungroupedgroups != nullptr) {
            // These groups are deleted separately from the stack. Each is unlinked first, which
            // moves the head of the list on and ends the loop.
            HXGroup *g = HXungroupedgroups;
            g->remove(HXungroupedgroups);
            delete g;
        }
        delete HXtemplatecard;
        delete HXtemplategroup;
        HXtemplatecard = nullptr;
        HXtemplategroup = nullptr;
        delete HXrecent;
        delete HXcstack;
        HXrecent = HXcstack = nullptr;
        while (HXfrontscripts != nullptr) {
            HXObjectList *entry = HXfrontscripts;
            entry->remove(HXfrontscripts);
            // Only the list entry is deleted here, not the object it names; the recorder goes
            // next, when no entry leads to it any more.
            delete entry;
        }
        delete recorder;
        delete HXscreen;
        HXscreen = nullptr;
        HXdefaultstackptr = nullptr;
        delete HXresult;
        HXresult = nullptr;
        delete HXeerror;
        HXeerror = nullptr;
        delete HXperror;
        HXperror = nullptr;
    }

    // A card with a new id, appended to the stack (the first becomes current).
    HXCard *newcard()
    {
        HXCard *c = new HXCard;
        c->setid(stack->newid());
        c->resize(400, 300);
        // Messages are locked so that adding a card leaves nothing in the log. The former value is
        // put back rather than false, so a test that had locked messages keeps its lock.
        Boolean oldlock = HXlockmessages;
        HXlockmessages = true;
        stack->appendcard(c);
        HXlockmessages = oldlock;
        return c;
    }

    // A button placed directly on a card, in the stack's controls.
    Button *button(HXCard *c, const char *name, int2 x, int2 y, uint2 w = 40, uint2 h = 20)
    {
        Button *b = new Button;
        b->setname(strclone(name));
        b->setid(stack->newid());
        b->setrect({x, y, w, h});
        // Placing takes two steps: the stack takes the control into its list, then the card is
        // told to show it. The id comes from the stack and is set before either.
        stack->appendcontrol(b);
        c->newcontrol(b, false);
        recorder->names[b] = name;
        return b;
    }

    // A button inside a group.
    Button *child(HXGroup *g, const char *name, int2 x, int2 y, uint2 w = 40, uint2 h = 20)
    {
        Button *b = new Button;
        b->setname(strclone(name));
        b->setid(stack->newid());
        b->setrect({x, y, w, h});
        // The group alone takes the button. There is no newcontrol call for the card, which
        // reaches the button through its group.
        g->appendcontrol(b);
        recorder->names[b] = name;
        return b;
    }

    // An empty group placed on a card; background makes it a background.
    HXGroup *group(HXCard *c, const char *name, bool background = false)
    {
        HXGroup *g = new HXGroup;
        g->setname(strclone(name));
        g->setid(stack->newid());
        // The flag says the opposite of the parameter, hence the negation: by default a group is
        // marked as not a background.
        g->setflag(!background, GF_NOT_BACKGROUND);
        g->setrect({0, 0, 10, 10});
        stack->appendcontrol(g);
        c->newcontrol(g, false);
        recorder->names[g] = name;
        return g;
    }

    // Reads a record (after its tag) into a new object on the card: the whole record and
    // nothing of the next, whose tag is next, is taken.
    template <class T>
    T *loadrecord(const std::string &record, char next, const char *version = "2.4")
    {
        // The leading tag is dropped because load expects it to have been read, and next is added
        // so that a loader looking ahead for more records finds a byte. A record of 20 bytes thus
        // gives 19 + 1, and the offset must end at 19.
        std::string bytes = record.substr(1) + next;
        T *o = new T;
        o->setparent(card);
        Reader r(bytes);
        EXPECT_EQ(o->load(r.stream, version), IO_NORMAL);
        EXPECT_EQ(r.offset(), bytes.size() - 1);
        // The object has the card as its parent but was not added to any list here, so the test
        // that asked for it must delete it.
        return o;
    }
    // The record an object writes; the write must succeed.
    template <class T> std::string saverecord(T *o)
    {
        IO_stat stat;
        std::string out = written([o](IO_header *s) { return o->save(s); }, &stat);
        EXPECT_EQ(stat, IO_NORMAL);
        return out;
    }

    // The record a copy of an object writes.
    template <class T> std::string savecopy(T *o)
    {
        // The copy is not attached to anything and can be deleted here. Comparing its record with
        // the original's shows whether cloning lost anything that is saved.
        T *copy = static_cast<T *>(o->clone(false, OP_NONE));
        std::string out = saverecord(copy);
        delete copy;
        return out;
    }

    // The stack opened with its current card, so that events reach controls.
    void openstack()
    {
        stack->open();
        stack->getcurcard()->open();
    }

    std::string get(HXObject *o, Properties which, bool effective = false,
                    const char *index = "")
    {
        HXExecPoint ep;
        EXPECT_EQ(o->getprop(0, which, ep, HXString(index), effective), ES_NORMAL)
            << "property " << which;
        return text(ep);
    }
    Exec_stat set(HXObject *o, Properties which, const char *value, const char *index = "")
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(index), false);
    }
    std::string custom(HXObject *o, const char *name, const char *index = "")
    {
        HXExecPoint ep;
        // When reading a custom property the name goes in through ep, and the value comes back in
        // the same ep. Setting one is different: ep carries the value there, so setcustom hands
        // over the name as an argument of its own.
        ep.setsvalue(HXString(name));
        EXPECT_EQ(o->getprop(0, P_CUSTOM, ep, HXString(index), false), ES_NORMAL)
            << std::string(HXeerror->getsvalue().getstring(), HXeerror->getsvalue().getlength())
            << "|" << std::string(HXperror->getsvalue().getstring(),
                                  HXperror->getsvalue().getlength());
        return text(ep);
    }
    Exec_stat setcustom(HXObject *o, const char *name, const char *value, const char *index = "")
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, P_CUSTOM, ep, HXString(name), HXString(index), false);
    }
    static void setscript(HXObject *o, const char *script)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(script));
        EXPECT_EQ(o->setprop(0, P_SCRIPT, ep, HXString(), HXString(), false), ES_NORMAL);
    }
    // Gives the leading number of each error line and empties the list, so a second call returns
    // nothing until there are new errors.
    std::vector<int> errors()
    {
        std::vector<int> result;
        std::string s = std::string(HXeerror->getsvalue().getstring(),
                                    HXeerror->getsvalue().getlength());
        for (size_t start = 0; start < s.size();) {
            size_t end = s.find('\n', start);
            if (end == std::string::npos)
                end = s.size();
            // Conversion stops at the first comma, so "572,2,3" followed by "352,0,0,button" gives
            // 572 and 352.
            result.push_back(atoi(s.substr(start, end - start).c_str()));
            start = end + 1;
        }
        HXeerror->clear();
        return result;
    }
};

} // namespace modeltest

#endif
