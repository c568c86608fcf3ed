// Keys: the virtual key codes of the keyboard, their keysyms and characters, and the
// modifier bits of events and of the engine.
//
// A key event carries a virtual key code (0-127, the layout of the classic desktop
// keyboard) and a character. The keysym tables give, per code, the keysym reported to
// scripts unshifted and shifted: printable keys give their character, special keys the
// X Window System keysym values 0xFF00-0xFFFF, and 0 means no keysym. Event modifiers use
// the platform bits (HX_EVM_); the engine's modifier state uses its own (1 shift, 2 command,
// 4 option, 8 control, 0x80 caps lock).
#ifndef HX_KEYS_H
#define HX_KEYS_H

#include "system/HXDefs.h"

// Event modifier bits.
#define HX_EVM_BUTTONUP 0x0080      // set while no mouse button is down
#define HX_EVM_COMMAND 0x0100
#define HX_EVM_SHIFT 0x0200
#define HX_EVM_CAPSLOCK 0x0400
#define HX_EVM_OPTION 0x0800
#define HX_EVM_CONTROL 0x1000

// The engine's modifier state bits.
#define HX_MOD_SHIFT 0x01
#define HX_MOD_COMMAND 0x02
#define HX_MOD_OPTION 0x04
#define HX_MOD_CONTROL 0x08
#define HX_MOD_CAPSLOCK 0x80

// The keysyms the engine acts on: X Window System values, and the vendor ones of the
// editing keys that no keyboard here gives. Help is the one code the keysym tables give
// the Help key (Insert on other keyboards), so that the screen, the objects' key messages,
// the field's key tables and the accelerator names all see the same key.
enum Keysym : uint4 {
    XK_SPACE = 0x20,
    XK_BACKSPACE = 0xFF08,
    XK_TAB = 0xFF09,
    XK_RETURN = 0xFF0D,
    XK_SCROLL_DOWN = 0xFF1C,
    XK_SCROLL_UP = 0xFF1D,
    XK_ESCAPE = 0xFF1B,
    XK_HOME = 0xFF50,
    XK_LEFT = 0xFF51,
    XK_UP = 0xFF52,
    XK_RIGHT = 0xFF53,
    XK_DOWN = 0xFF54,
    XK_PAGE_UP = 0xFF55,
    XK_PAGE_DOWN = 0xFF56,
    XK_END = 0xFF57,
    XK_SELECT = 0xFF60,
    XK_INSERT = 0xFF63,
    XK_HELP = 0xFF6A,
    XK_KP_TAB = 0xFF89,
    XK_KP_ENTER = 0xFF8D,
    XK_F1 = 0xFFBE,
    XK_F2 = 0xFFBF,
    XK_F3 = 0xFFC0,
    XK_F4 = 0xFFC1,
    XK_F35 = 0xFFE0,
    XK_DELETE = 0xFFFF,
    XK_COPY = 0x1004FF02,
    XK_CUT = 0x1004FF03,
    XK_PASTE = 0x1004FF04,
    XK_UNDO = 0x1004FF65,
};

// The key codes past the last one with a keysym answer 0.
constexpr uint2 HX_NKEYCODES = 128;

// Virtual key codes of the modifier keys and a few others the engine names.
#define HX_KC_RETURN 36
#define HX_KC_TAB 48
#define HX_KC_ESCAPE 53
#define HX_KC_COMMAND 55
#define HX_KC_SHIFT 56
#define HX_KC_CAPSLOCK 57
#define HX_KC_OPTION 58
#define HX_KC_CONTROL 59

// The keysym of a code from the unshifted or the shifted table; 0 for none.
uint2 HXS_keysym(uint2 code, bool shifted);
// The keysym an event reports: the character for a printable character (a control
// character as its capital letter; a Mac Roman byte past ASCII as itself), else the
// table's by the shift and caps lock bits.
uint4 HXS_eventkeysym(uint1 character, uint2 code, uint2 evmods);
// The character a key types with the event modifiers: the table's printable character
// (shifted with shift or caps lock on letters), a control character with control, and
// the ASCII controls of return, tab, backspace, escape, enter and delete; 0 for none.
uint1 HXS_keychar(uint2 code, uint2 evmods);
// The code of a key named as a script writes it: one printable character (the key that
// types it; shifted reports whether shift is needed) or a name such as "return", "left",
// "f5", "shift", "keypad5". False for an unknown name.
bool HXS_keycode(const char *name, uint2 &code, bool &shifted);

// Event modifiers to the engine's modifier state and back.
uint2 HXS_evmodstomods(uint2 evmods);
uint2 HXS_modstoevmods(uint2 mods);
// The modifier bit of a modifier key's code (HX_MOD_), 0 for other keys.
uint2 HXS_modkeybit(uint2 code);

#endif
