// The keys of a real window as the engine sees them, from the window system's key presses
// and its text input (UTF-8, from the layout and the input method), kept apart from SDL so
// that it runs without a display.
//
// A key that types text waits for its text, which the window system sends after the press:
// each character Mac Roman has becomes a key event with that byte (one it lacks, none),
// under the code of the key that types it in the engine's tables, or of the key pressed
// for a character they lack. Keys that type no text (modifiers, arrows, function keys,
// Return, Tab, Escape, the keypad), and every key with the command key held, are taken as
// pressed: a command-key combination names the character of the layout's key, and the text
// the press brings is dropped. A press that brings no text (a dead key) makes no event.
//
// Both Control keys and both Super keys are the command key: this host's shortcuts are
// typed with Control. No key is the control key; the right button makes a control-click.
#ifndef HX_SDLKEYS_H
#define HX_SDLKEYS_H

#include <cstdint>
#include <deque>

#include "screen/HXEventSource.h"

// The virtual key code of an SDL scancode, 0xFFFF for a key the engine has no code for.
uint2 HXS_sdlkeycode(int scancode);

class HXSDLKeys {
public:
    // A key went down (SDL scancode, the layout's key code, event modifiers) or up.
    void keydown(int scancode, int32_t sym, uint2 evmods);
    void keyup(int scancode);
    // The text the window system made of the keys.
    void text(const char *utf8);
    // Takes the next event; false when there is none.
    bool next(HXRawEvent &event);
    bool empty() const { return out.empty(); }
    // The character a held key typed under that code (its Mac Roman byte) through the text
    // input, 0 when none did.
    uint1 heldcharacter(uint2 code) const;

private:
    static constexpr int NSCANCODES = 512;
    struct Held {
        uint2 code = 0xFFFF;    // the code its event went out with
        uint1 character = 0;
        bool down = false;      // an event went out and its release has not
        bool typed = false;     // the character came of the text input
    };
    Held held[NSCANCODES];
    int pending = -1;           // the scancode of a key whose text is still to come
    bool droptext = false;      // the last key was taken as pressed: its text goes
    std::deque<HXRawEvent> out; // waiting to be taken
    void post(HXRawEvent::Kind kind, uint2 code, uint1 character);
};

#endif
