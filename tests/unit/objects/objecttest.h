// Shared fixture of the object tests: a small object tree with recording objects.
//
//   root ("dispatch") <- stack "S" <- card 2 <- group 3 <- button 7
//                                           <- button 8 (placed directly on the card)
// Every object records the handle() calls it gets ("tag:name", "/d" when direct).
#ifndef HX_OBJECTTEST_H
#define HX_OBJECTTEST_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace objtest {

inline std::string text(HXExecPoint &ep)
{
    // std::string must not be built from a null pointer, so a null string is read as "". Passing
    // the length means the text needs no terminating zero.
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

// Records every handle() call into the shared log, then runs the object's own handler.
class Probe : public HXObject {
public:
    Chunk_term kind;
    // Kept as a pointer, not copied, so the text must outlive the probe; the tests pass literals.
    const char *typestr;
    std::string tag;
    // Null means that nothing is recorded. SetUp points the probes of the tree at the fixture's
    // log, while probes made inside a test stay silent unless they are given one.
    std::vector<std::string> *log = nullptr;
    // When set, the answer of handle() instead of the message path (a stand-in for a
    // front script or owner whose handler passes or fails).
    bool fixed = false;
    Exec_stat fixedstat = ES_NOT_HANDLED;

    Probe(Chunk_term k, const char *t, const char *tg) : kind(k), typestr(t), tag(tg) {}

    Chunk_term gettype() const override { return kind; }
    const char *gettypestring() override { return typestr; }
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override
    {
        // The call is recorded before it is answered, so a fixed answer shows up too. An entry
        // reads "button:m", with the value of params in parentheses after it when that evaluates,
        // and "/d" last.
        if (log != nullptr) {
            std::string entry = tag + ":" + std::string(mname.getstring(), mname.getlength());
            if (params != nullptr) {
                HXExecPoint ep;
                if (params->eval(ep) == ES_NORMAL)
                    entry += "(" + text(ep) + ")";
            }
            if (direct)
                entry += "/d";
            log->push_back(entry);
        }
        if (fixed)
            return fixedstat;
        return HXObject::handle(htype, mname, params, passing, direct);
    }

    void setscript(const char *s)
    {
        // The old text is freed before the new one is cloned, so s must not point into this
        // object's own script.
        delete[] script;
        script = strclone(s);
        // A null script clears OF_SCRIPT, any other text sets it, even an empty one. hashandlers
        // is reset because it was worked out from the old text.
        setflag(s != nullptr, OF_SCRIPT);
        hashandlers = 0;
    }
    // Sets the count directly, without the effects of open(), such as drawing an id.
    void setopened(uint1 n) { opened = n; }
    void addprops(HXVariable *v)
    {
        // The set goes in front of the existing ones. Its next link is overwritten, so v must not
        // be part of another list.
        v->setnext(props);
        props = v;
    }
    void setdisplay(HXRectangle r) { rect = r; }
};

// A stack that ends long names and ids with its own name, as stacks do.
class TestStack : public HXStack {
public:
    std::vector<std::string> *log = nullptr;

    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override
    {
        if (which == P_LONG_ID || which == P_LONG_NAME) {
            // The 9 is the length of the text with both quotes: five letters, a space and three
            // characters for the quoted S. Longer forms end in it, as in "card id 2 of stack "S"".
            ep.copysvalue("stack \"S\"", 9);
            return ES_NORMAL;
        }
        return HXStack::getprop(parid, which, ep, index, effective);
    }
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override
    {
        // Logged under the fixed tag "stack", so messages that climb from a probe to the stack
        // appear in the same log in the order they arrive.
        if (log != nullptr)
            log->push_back("stack:" + std::string(mname.getstring(), mname.getlength())
                           + (direct ? "/d" : ""));
        return HXStack::handle(htype, mname, params, passing, direct);
    }
    void setscript(const char *s)
    {
        delete[] script;
        script = strclone(s);
    }
};

// The window-less screen, with its queue open to the tests.
class TestUIDC : public HXUIDC {
public:
    uint2 count() const { return nmessages; }
    // There is no range check: i must be below count().
    const HXMessageList &at(uint2 i) const { return messages[i]; }
    // The records of an object with a name of that text.
    int find(HXObject *optr, const char *name) const
    {
        // Returns the index of the first record that matches both object and exact name, or -1.
        // Index 0 is a hit, so the result must not be used as a truth value.
        for (uint2 i = 0; i < nmessages; i++)
            if (messages[i].object == optr && strcmp(messages[i].message, name) == 0)
                return i;
        return -1;
    }
};

// The test framework makes a new fixture for every test, so log starts empty, and SetUp and
// TearDown bracket each test body.
class ObjectTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Probe *root = nullptr;
    TestStack *stack = nullptr;
    Probe *card = nullptr;
    Probe *group = nullptr;
    Probe *button = nullptr;
    Probe *cardbutton = nullptr;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("result"));
        HXcmd = "hx";
        HXnoui = false;
        // Tests run without a screen by default. One that needs the message queue puts its own
        // TestUIDC here and leaves the deletion to TearDown.
        HXscreen = nullptr;
        HXlockmessages = false;
        HXexitall = false;
        HXerrorlock = 0;
        HXerrorptr = nullptr;
        HXerrordialogptr = nullptr;
        HXstackbase = nullptr;
        HXtargetptr = nullptr;

        root = new Probe(CT_UNDEFINED, "dispatch", "root");
        stack = new TestStack;
        card = new Probe(CT_CARD, "card", "card");
        group = new Probe(CT_GROUP, "group", "group");
        button = new Probe(CT_BUTTON, "button", "button");
        cardbutton = new Probe(CT_BUTTON, "button", "cardbutton");
        stack->setparent(root);
        card->setparent(stack);
        group->setparent(card);
        button->setparent(group);
        cardbutton->setparent(card);
        // Ids are given by hand, so the expected texts can name them without opening the objects.
        card->setid(2);
        group->setid(3);
        button->setid(7);
        cardbutton->setid(8);
        for (Probe *p : {root, card, group, button, cardbutton})
            p->log = &log;
        // The stack is no Probe, so it cannot join the loop above.
        stack->log = &log;
        // Objects without a parent fall back on this stack, both for getstack() and for the parent
        // of their copies.
        HXdefaultstackptr = stack;
    }

    void TearDown() override
    {
        // Owners go after the objects they hold, so no object is left with a deleted parent.
        delete cardbutton;
        delete button;
        delete group;
        delete card;
        delete stack;
        delete root;
        // Entries do not own their objects and outlive them as marked entries, so the rings are
        // emptied here, after the objects. remove() moves the head on and makes it null at the
        // last entry, which ends the loop; the entry is saved first because *ring changes.
        for (HXObjectList **ring : {&HXfrontscripts, &HXbackscripts})
            while (*ring != nullptr) {
                HXObjectList *entry = *ring;
                entry->remove(*ring);
                delete entry;
            }
        // Deleted after the objects, since a dying object still takes its queued messages out of
        // the screen.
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

    std::string name(HXObject *optr, Properties which)
    {
        HXExecPoint ep;
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a string.
        EXPECT_EQ(optr->getprop(0, which, ep, HXString(), false), ES_NORMAL);
        return text(ep);
    }
};

} // namespace objtest

#endif
