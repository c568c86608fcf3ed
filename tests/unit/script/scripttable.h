// Script lines over stacks built in memory: the tests of chunks over objects and of the
// properties objects answer through them.
//
// Each case is one expression, evaluated in a handler of an object after optional setup
// lines: its value, "error " and the codes of the execution-error list (innermost first,
// the failing statement's own code left out), or "parse " and the parse-error codes.
#ifndef HX_SCRIPTTABLE_H
#define HX_SCRIPTTABLE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/unit/objects/modeltest.h"

#include "fields/HXField.h"
#include "script/HXChunk.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "tests/unit/testutil.h"

namespace scripttable {

using namespace modeltest;

// A test button whose "text" property is a string of its own, as a button's menu text.
class TextButton : public Button {
public:
    std::string contents;
    uint2 history = 0;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override
    {
        if (which != P_TEXT)
            return Button::getprop(parid, which, ep, index, effective);
        ep.copysvalue(contents.data(), (uint4)contents.size());
        return ES_NORMAL;
    }
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override
    {
        if (which == P_MENU_HISTORY) {
            history = ep.getuint2();
            return ES_NORMAL;
        }
        if (which != P_TEXT)
            return Button::setprop(parid, which, ep, pname, index, effective);
        if (!ep.tos())
            return ES_ERROR;
        contents = text(ep.getsvalue());
        return ES_NORMAL;
    }
};

// "error 89,77" from the text of an error list: the first item of each line but the last,
// which is the code of the statement that failed.
inline std::string errorcodes(const std::string &list)
{
    std::vector<std::string> items;
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        items.push_back(line.substr(0, line.find(',')));
        start = end + 1;
    }
    std::string out = "error";
    for (size_t i = 0; i + 1 < items.size(); i++)
        out += (i == 0 ? " " : ",") + items[i];
    return out;
}

class ScriptTable : public Model {
protected:
    // A test button with a text, placed on a card or inside a group.
    TextButton *textbutton(HXCard *c, HXGroup *in, const char *name, const char *contents)
    {
        TextButton *b = new TextButton;
        b->setname(strclone(name));
        b->setid(stack->newid());
        b->setrect({0, 0, 10, 10});
        b->contents = contents;
        if (in != nullptr)
            in->appendcontrol(b);
        else {
            stack->appendcontrol(b);
            c->newcontrol(b, false);
        }
        recorder->names[b] = name;
        return b;
    }

    // A field placed on a card, or inside a group, with its text.
    HXField *field(HXCard *c, HXGroup *in, const char *name, const char *text)
    {
        HXField *f = newfield(name, text);
        if (in != nullptr)
            in->appendcontrol(f);
        else {
            stack->appendcontrol(f);
            c->newcontrol(f, false);
        }
        return f;
    }
    HXField *field(HXGroup *in, const char *name, const char *text)
    {
        HXField *f = newfield(name, text);
        in->appendcontrol(f);
        return f;
    }
    HXField *newfield(const char *name, const char *text)
    {
        HXField *f = new HXField;
        f->setname(strclone(name));
        f->setid(stack->newid());
        f->setrect({0, 0, 100, 100});
        (void)f->settext(0, HXString(text), false);
        recorder->names[f] = name;
        return f;
    }

    void SetUp() override
    {
        Model::SetUp();
        HXtemplatestack = new HXStack;
    }

    void TearDown() override
    {
        // What delete took waits for the main loop, which these tests do not run.
        freedeleted();
        delete HXtemplatestack;
        HXtemplatestack = nullptr;
        HXtargetptr = nullptr;
        Model::TearDown();
    }

    // What the main loop does after each wait: the deleted objects go.
    void freedeleted()
    {
        while (HXtodelete != nullptr) {
            HXObject *o = HXtodelete;
            o->remove(HXtodelete);
            delete o;
        }
    }

    // Runs setup lines then returns expr, in a handler of me.
    std::string run(HXObject *me, const std::string &setup, const std::string &expr)
    {
        HXperror->clear();
        HXeerror->clear();
        std::string script = "on t\n  try\n" + setup + "\n    return " + expr
            + "\n  catch e\n    return \"error:\" & e\n  end try\nend t\n";
        HXHandlerlist list;
        HXHandler *handler;
        if (list.parse(me, script.c_str()) != PS_NORMAL
            || list.findhandler(HT_MESSAGE, HXString("t"), handler) != PS_NORMAL) {
            std::string out = "parse";
            for (int code : codes(HXperror))
                out += " " + std::to_string(code);
            return out;
        }
        HXObject *oldtarget = HXtargetptr;
        HXtargetptr = me;
        Exec_stat stat;
        {
            HXExecPoint ep(me, &list, handler);
            stat = handler->exec(ep, nullptr);
        }
        HXtargetptr = oldtarget;
        if (stat != ES_NORMAL)
            return "failed";
        HXExecPoint ep;
        HXresult->eval(ep, false);
        std::string out = text(ep);
        if (out.compare(0, 6, "error:") == 0)
            return errorcodes(out.substr(6));
        return out;
    }
    std::string eval(const std::string &expr) { return run(stack, "", expr); }

    // An operation of a chunk parsed from text, run in the stack's context.
    template <class F> bool chunkop(const char *reference, F op)
    {
        HXScriptPoint sp(stack, nullptr, reference);
        HXChunk chunk(false);
        EXPECT_EQ(chunk.parse(sp, false), PS_NORMAL) << reference;
        HXExecPoint ep(stack, nullptr, nullptr);
        return op(chunk, ep);
    }

    struct Case {
        std::string setup;
        std::string expr;
        std::string expected;
    };
    void table(HXObject *me, std::initializer_list<Case> cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(run(me, c.setup, c.expr), c.expected) << c.setup << " | " << c.expr;
    }
};

} // namespace scripttable

#endif
