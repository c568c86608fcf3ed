// Window and screen commands: show and hide objects and parts of the interface, lock and
// unlock engine-wide behaviour, and open a stack as a window of a given mode (toplevel,
// modeless, palette, modal, pulldown, popup, option: one class, HXSubwindow, whose
// subclasses differ only in the mode their constructor stores).
//
// A visual effect clause ("with visual ...") is the visual effect command: showing or
// hiding an object with one queues the effect and plays the queue over the object's
// rectangle; unlock screen with one plays it when the lock ends.
#ifndef HX_WINDOWCOMMANDS_H
#define HX_WINDOWCOMMANDS_H

#include "script/HXStatement.h"

class HXChunk;
class HXExpression;
class HXVisualEffect;

// The show and hide kinds (the show table's codes; 2 is a named object).
enum Show_kind {
    SK_ALL = 1,
    SK_OBJECT = 2,
    SK_BACKGROUND = 3,
    SK_BREAK = 4,
    SK_CARDS = 5,
    SK_GROUPS = 6,
    SK_MARKED = 7,
    SK_MENUBAR = 8,
    SK_MESSAGE = 9,
    SK_PATTERN = 10,
    SK_PICTURE = 11,
    SK_TITLEBAR = 12,
    SK_WINDOW = 13,
};

class HXShow : public HXStatement {
    uint1 kind;
    Boolean card;
    HXChunk *object;
    HXExpression *location;
    HXVisualEffect *effect = nullptr;

public:
    HXShow();
    ~HXShow() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXHide : public HXStatement {
    uint1 kind;
    HXChunk *object;
    Boolean card;
    HXVisualEffect *effect = nullptr;

public:
    HXHide();
    ~HXHide() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// lock <lock word> [<lock word>] and unlock, which also takes unlock screen with a
// visual effect.
class HXLock : public HXStatement {
    uint1 which;

public:
    HXLock() : which(0) {}
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXUnlock : public HXStatement {
    uint1 which;
    HXVisualEffect *visual = nullptr;   // queued when the screen is unlocked

public:
    HXUnlock() : which(0) {}
    ~HXUnlock() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// <mode word> <stack or button> [at <point>]
class HXSubwindow : public HXStatement {
protected:
    HXChunk *target;
    HXExpression *at;
    uint2 mode;

public:
    explicit HXSubwindow(uint2 m);
    ~HXSubwindow() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXTopLevel : public HXSubwindow {
public:
    HXTopLevel() : HXSubwindow(1) {}
};
class HXModeless : public HXSubwindow {
public:
    HXModeless() : HXSubwindow(3) {}
};
class HXPalette : public HXSubwindow {
public:
    HXPalette() : HXSubwindow(4) {}
};
class HXModal : public HXSubwindow {
public:
    HXModal() : HXSubwindow(5) {}
};
class HXPulldown : public HXSubwindow {
public:
    HXPulldown() : HXSubwindow(6) {}
};
class HXPopup : public HXSubwindow {
public:
    HXPopup() : HXSubwindow(7) {}
};
class HXOption : public HXSubwindow {
public:
    HXOption() : HXSubwindow(8) {}
};

#endif
