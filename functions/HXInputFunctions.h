// Keyboard and mouse state functions: the modifier keys, the keys held down, the mouse
// buttons, the pointer and what lies under it, and the last click.
//
// They read the display interface and the engine's click record; none changes the
// engine's state, except "mouseclick", which takes the click it reports. What is missing
// (no stack under the pointer, no control, no click field) gives empty. The text under
// the pointer or the click comes from a field's location operations, and the click field
// from the field: until fields offer them those functions answer empty.
#ifndef HX_INPUTFUNCTIONS_H
#define HX_INPUTFUNCTIONS_H

#include "functions/HXFunction.h"

// "down" or "up" for one bit of the modifier word.
class HXModifierKey : public HXFunction {
    uint2 bit;

protected:
    explicit HXModifierKey(uint2 b) : bit(b) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXShiftKey : public HXModifierKey {
public:
    HXShiftKey() : HXModifierKey(0x01) {}
};
class HXCommandKey : public HXModifierKey {
public:
    HXCommandKey() : HXModifierKey(0x02) {}
};
class HXOptionKey : public HXModifierKey {
public:
    HXOptionKey() : HXModifierKey(0x04) {}
};
class HXControlKey : public HXModifierKey {
public:
    HXControlKey() : HXModifierKey(0x08) {}
};
class HXCapsLockKey : public HXModifierKey {
public:
    HXCapsLockKey() : HXModifierKey(0x80) {}
};

class HXKeysDown : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the mouse, mouse() or mouse(<button>): "down" or "up".
class HXMouse : public HXFunction {
    HXExpression *which = nullptr;

public:
    ~HXMouse() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMouseClick : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The pointer relative to the default stack's window: horizontal, vertical, or both.
class HXMousePosition : public HXFunction {
    uint1 part;         // 0 h, 1 v, 2 both

protected:
    explicit HXMousePosition(uint1 p) : part(p) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMouseH : public HXMousePosition {
public:
    HXMouseH() : HXMousePosition(0) {}
};
class HXMouseV : public HXMousePosition {
public:
    HXMouseV() : HXMousePosition(1) {}
};
class HXMouseLoc : public HXMousePosition {
public:
    HXMouseLoc() : HXMousePosition(2) {}
};

class HXMouseColor : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMouseStack : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// What lies under the pointer or where the last click fell, from the control with the
// mouse focus or the click field: the control, and a field's character, chunks, line and
// word.
class HXLocationFunction : public HXFunction {
    Functions which;

protected:
    explicit HXLocationFunction(Functions f) : which(f) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#define HX_LOCATION_FUNCTION(name, code)                                                      \
    class name : public HXLocationFunction {                                                  \
    public:                                                                                   \
        name() : HXLocationFunction(code) {}                                                  \
    };
HX_LOCATION_FUNCTION(HXMouseControl, F_MOUSE_CONTROL)
HX_LOCATION_FUNCTION(HXMouseChar, F_MOUSE_CHAR)
HX_LOCATION_FUNCTION(HXMouseCharChunk, F_MOUSE_CHAR_CHUNK)
HX_LOCATION_FUNCTION(HXMouseChunk, F_MOUSE_CHUNK)
HX_LOCATION_FUNCTION(HXMouseLine, F_MOUSE_LINE)
HX_LOCATION_FUNCTION(HXMouseText, F_MOUSE_TEXT)
HX_LOCATION_FUNCTION(HXClickField, F_CLICK_FIELD)
HX_LOCATION_FUNCTION(HXClickChar, F_CLICK_CHAR)
HX_LOCATION_FUNCTION(HXClickCharChunk, F_CLICK_CHAR_CHUNK)
HX_LOCATION_FUNCTION(HXClickChunk, F_CLICK_CHUNK)
HX_LOCATION_FUNCTION(HXClickLine, F_CLICK_LINE)
HX_LOCATION_FUNCTION(HXClickText, F_CLICK_TEXT)
#undef HX_LOCATION_FUNCTION

// The last click's position: horizontal, vertical, or both.
class HXClickPosition : public HXFunction {
    uint1 part;

protected:
    explicit HXClickPosition(uint1 p) : part(p) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXClickH : public HXClickPosition {
public:
    HXClickH() : HXClickPosition(0) {}
};
class HXClickV : public HXClickPosition {
public:
    HXClickV() : HXClickPosition(1) {}
};
class HXClickLoc : public HXClickPosition {
public:
    HXClickLoc() : HXClickPosition(2) {}
};

class HXClickStack : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Screen functions: size, centre, depth, colours, visual class, name and vendor.
class HXScreenFunction : public HXFunction {
    Functions which;

protected:
    explicit HXScreenFunction(Functions f) : which(f) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#define HX_SCREEN_FUNCTION(name, code)                                                        \
    class name : public HXScreenFunction {                                                    \
    public:                                                                                   \
        name() : HXScreenFunction(code) {}                                                    \
    };
HX_SCREEN_FUNCTION(HXScreenColors, F_SCREEN_COLORS)
HX_SCREEN_FUNCTION(HXScreenDepth, F_SCREEN_DEPTH)
HX_SCREEN_FUNCTION(HXScreenLoc, F_SCREEN_LOC)
HX_SCREEN_FUNCTION(HXScreenName, F_SCREEN_NAME)
HX_SCREEN_FUNCTION(HXScreenRect, F_SCREEN_RECT)
HX_SCREEN_FUNCTION(HXScreenType, F_SCREEN_TYPE)
HX_SCREEN_FUNCTION(HXScreenVendor, F_SCREEN_VENDOR)
#undef HX_SCREEN_FUNCTION

#endif
