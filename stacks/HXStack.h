// The stack: a window of cards, with its controls, clips and substacks.
//
// Only what start-up, the main loop and a plain script file need exists so far: a stack is
// an object, so it opens, closes and receives messages through HXObject's interface; its
// step of the message path runs its own script and then passes on to its owner.
#ifndef HX_STACK_H
#define HX_STACK_H

#include "foundation/HXNames.h"
#include "objects/HXObject.h"

#define HX_STACK_HC_ADDRESSING 0x400000

class HXStack : public HXObject {
    uint4 nextid = 1001;            // the last id given to an object of the stack
    drawable *window = nullptr;     // none while the stack is not open

public:
    HXStack();
    ~HXStack() override;

    Chunk_term gettype() const override { return CT_STACK; }
    const char *gettypestring() override { return HXstackstring; }
    HXStack *getstack() override { return this; }

    // A main stack's long name and long id are "stack" and its name in quotes; the rest
    // are the properties every object has.
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective) override;

    // The stack's step of the message path: its own handler, then (when passing) its owner,
    // skipping a home stack that was not read from a file.
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override;
    // Makes text (new[], owned from here on) the stack's script and parses it. False after
    // a diagnostic on standard error when the script does not parse or has no handler.
    [[nodiscard]] bool setscript(char *text);

    uint4 newid() { return ++nextid; }
    // "hcAddressing": the "card" and "bkgnd" prefixes of control names.
    Boolean hcaddress() const { return getflag(HX_STACK_HC_ADDRESSING); }
    // The tool in effect here: the engine's tool only in a stack open as an editable
    // top-level window, which no stack can be yet.
    Tool gettool() const { return T_BROWSE; }
    drawable *getwindow() const { return window; }

    // For the debugger and message-box hooks (script/HXDebug.cpp). Until stacks have cards,
    // substacks and windows: a stack finds only itself by its own name, has no children,
    // is never open (mode 0) and cannot be opened or raised.
    HXStack *findstackname(const HXString &sname)
    {
        return getname() != nullptr && sname.getlength() > 0 && sname == HXString(getname())
            ? this
            : nullptr;
    }
    HXObject *getchild(Chunk_term, const HXString &, Chunk_term) { return nullptr; }
    uint2 userlevel() const { return (uint2)(flags & 7); }
    uint2 getmode() const { return 0; }
    void raise() {}
    void openrect(const HXRectangle &, uint2) {}

    // For object moves and the tool chooser. No stack has an off-screen buffer, a menu bar
    // or a cursor of its own yet, so there is nothing to make, scroll, show or re-apply.
    void createpixmap(Boolean) {}
    uint2 getscroll() const { return 0; }
    void resetcursor(Boolean) {}
    void updatemenubar() {}
};

#endif
