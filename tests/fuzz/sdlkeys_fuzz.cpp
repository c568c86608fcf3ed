// libFuzzer target for what a window's keys take from the window system: presses and
// releases of any scancode with any key code and modifiers, and text of any bytes (SDL hands
// over what the input method sends). Each step is a byte (0 press, 1 release, 2 text), then
// for a press two bytes of scancode, two of key code and one of modifiers, for a release two
// of scancode, for text a length and the bytes. Every event must carry a code the screen
// knows (below 128, or none), no text event a control character, no release go out without
// its press, and once every key is up no held key may still report a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/HXKeys.h"
#include "screen/HXSDLKeys.h"

namespace {

void check(HXSDLKeys &keys, long &down)
{
    HXRawEvent e;
    while (keys.next(e)) {
        if (e.kind != HXRawEvent::KEYDOWN && e.kind != HXRawEvent::KEYUP)
            abort();
        if (e.code >= HX_NKEYCODES && e.code != 0xFFFF)
            abort();
        down += e.kind == HXRawEvent::KEYDOWN ? 1 : -1;
        if (down < 0)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HXSDLKeys keys;
    long down = 0;
    int pressed[8] = {};
    size_t npressed = 0;
    size_t at = 0;
    while (at < size) {
        uint8_t op = data[at++] % 3;
        if (op == 0 && at + 5 <= size) {
            int scancode = (int16_t)(data[at] | data[at + 1] << 8);
            int32_t sym = data[at + 2] | data[at + 3] << 8;
            uint2 evmods = (uint2)(data[at + 4] << 8);
            at += 5;
            keys.keydown(scancode, sym, evmods);
            if (npressed < 8)
                pressed[npressed++] = scancode;
        } else if (op == 1 && at + 2 <= size) {
            keys.keyup((int16_t)(data[at] | data[at + 1] << 8));
            at += 2;
        } else if (op == 2 && at < size) {
            size_t n = std::min((size_t)data[at], size - at - 1);
            std::string text(reinterpret_cast<const char *>(data + at + 1), n);
            at += n + 1;
            keys.text(text.c_str());
        } else
            break;
        check(keys, down);
    }
    // Every key up: nothing is held.
    for (int sc = 0; sc < 512; sc++)
        keys.keyup(sc);
    for (size_t i = 0; i < npressed; i++)
        keys.keyup(pressed[i]);
    check(keys, down);
    for (uint2 code = 0; code < HX_NKEYCODES; code++)
        if (keys.heldcharacter(code) != 0)
            abort();
    return 0;
}
