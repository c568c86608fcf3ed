// The functions about objects and stacks: me, the target, the menu object, the top stack,
// the lists of main, open and all stacks, the moving controls, exists, within,
// intersect, the conversions of points between the screen and the default stack's
// window, and a field's text height.
//
// The naming ones answer a property of the object: the text of a field or button that
// runs the handler (me) or received the message (the target written alone), otherwise its
// name; the long name of a stack. Without the object the value is empty.
#ifndef HX_OBJECTFUNCTIONS_H
#define HX_OBJECTFUNCTIONS_H

#include "functions/HXFunction.h"

class HXChunk;

// "me": nothing may follow, and "the" may not come before it (parse error 241).
class HXMe : public HXFunction {
public:
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// "target" alone reads a field's text; "the target" and "target()" its name.
class HXTarget : public HXFunction {
    uint1 contents;

public:
    HXTarget() : contents(false) {}
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMenuObject : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "the topStack [of n]": the front stack, or the n-th open stack (parse error 420,
// execution error 597).
class HXTopStack : public HXFunction {
    HXExpression *which;

public:
    HXTopStack() : which(nullptr) {}
    ~HXTopStack() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// The lists, one per line: the short names of the main stacks, the short names and the
// file names of the open stacks, the long ids of the controls that move; the menus are
// always empty.
class HXMainStacks : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXOpenStacks : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXStacks : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMenus : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMovingControls : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// exists(<object>): whether the object can be found; never an error.
class HXExists : public HXFunction {
    HXChunk *object;

public:
    HXExists() : object(nullptr) {}
    ~HXExists() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// within(<object>, <point>): a control's visible shape, or the rectangle of a stack or
// card, whose left and top edges are inside and right and bottom edges outside.
class HXWithin : public HXFunction {
    HXChunk *object;
    HXExpression *point;

public:
    HXWithin() : object(nullptr), point(nullptr) {}
    ~HXWithin() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// intersect(<object>, <object>): whether the rectangles overlap by more than an edge.
class HXIntersect : public HXFunction {
    HXChunk *first;
    HXChunk *second;

public:
    HXIntersect() : first(nullptr), second(nullptr) {}
    ~HXIntersect() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// globalLoc(<point>) and localLoc(<point>): from the default stack's window to the
// screen and back, counting the window's scroll.
class HXGlobalLoc : public HXUnaryFunction {
public:
    HXGlobalLoc();
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXLocalLoc : public HXUnaryFunction {
public:
    HXLocalLoc();
    Exec_stat eval(HXExecPoint &ep) override;
};

// textHeightSum(<object>): its formatted height.
class HXTextHeightSum : public HXFunction {
    HXChunk *object;

public:
    HXTextHeightSum() : object(nullptr) {}
    ~HXTextHeightSum() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
