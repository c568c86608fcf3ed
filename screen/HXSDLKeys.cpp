// The keys of a real window: scancodes to key codes, presses and text input to key events.
#include "screen/HXSDLKeys.h"

#include <string>

#include "screen/HXKeys.h"
#include "system/HXS_text.h"

namespace {

// scancode, virtual key code
struct Scanrow {
    int scancode;
    uint2 code;
};

// The keys of the standard layout by their SDL scancode numbers (letters 4-29, digits
// 30-39, then the rest in scancode order). Control (224, 228) is the command key, as are
// the Super keys (227, 231).
const Scanrow scanrows[] = {
    {4, 0},    {5, 11},   {6, 8},    {7, 2},    {8, 14},   {9, 3},    {10, 5},   {11, 4},
    {12, 34},  {13, 38},  {14, 40},  {15, 37},  {16, 46},  {17, 45},  {18, 31},  {19, 35},
    {20, 12},  {21, 15},  {22, 1},   {23, 17},  {24, 32},  {25, 9},   {26, 13},  {27, 7},
    {28, 16},  {29, 6},   {30, 18},  {31, 19},  {32, 20},  {33, 21},  {34, 23},  {35, 22},
    {36, 26},  {37, 28},  {38, 25},  {39, 29},  {40, 36},  {41, 53},  {42, 51},  {43, 48},
    {44, 49},  {45, 27},  {46, 24},  {47, 33},  {48, 30},  {49, 42},  {51, 41},  {52, 39},
    {53, 50},  {54, 43},  {55, 47},  {56, 44},  {57, 57},  {58, 122}, {59, 120}, {60, 99},
    {61, 118}, {62, 96},  {63, 97},  {64, 98},  {65, 100}, {66, 101}, {67, 109}, {68, 103},
    {69, 111}, {73, 114}, {74, 115}, {75, 116}, {76, 117}, {77, 119}, {78, 121}, {79, 124},
    {80, 123}, {81, 125}, {82, 126}, {83, 71},  {84, 75},  {85, 67},  {86, 78},  {87, 69},
    {88, 76},  {89, 83},  {90, 84},  {91, 85},  {92, 86},  {93, 87},  {94, 88},  {95, 89},
    {96, 91},  {97, 92},  {98, 82},  {99, 65},  {103, 81}, {224, 55}, {225, 56}, {226, 58},
    {227, 55}, {228, 55}, {229, 56}, {230, 58}, {231, 55},
};

// Whether a key's own press is its event: it types no text in the tables.
bool typesnotext(uint2 code)
{
    if (code == 0xFFFF)
        return false;
    uint2 plain = HXS_keysym(code, false);
    return plain == 0 || plain >= 0xFF00;
}

// The Mac Roman byte of one character, 0 when it has none.
uint1 macromanof(uint4 c)
{
    if (c < 0x80)
        return (uint1)c;
    std::string utf8;
    if (c < 0x800) {
        utf8 += (char)(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        utf8 += (char)(0xE0 | (c >> 12));
        utf8 += (char)(0x80 | ((c >> 6) & 0x3F));
    } else
        return 0;
    utf8 += (char)(0x80 | (c & 0x3F));
    std::string mac = HXS_utf8tomacroman(utf8, "");
    return mac.size() == 1 ? (uint1)mac[0] : 0;
}

// The code of the key that types a character in the tables; fallback when none does.
uint2 codeof(uint1 character, uint2 fallback)
{
    if (character < 0x20 || character >= 0x7F)
        return fallback;
    char name[2] = {(char)character, '\0'};
    uint2 code;
    bool shifted;
    return HXS_keycode(name, code, shifted) ? code : fallback;
}

} // namespace

uint2 HXS_sdlkeycode(int scancode)
{
    for (const Scanrow &r : scanrows)
        if (r.scancode == scancode)
            return r.code;
    return 0xFFFF;
}

void HXSDLKeys::post(HXRawEvent::Kind kind, uint2 code, uint1 character)
{
    HXRawEvent e;
    e.kind = kind;
    e.code = code;
    e.character = character;
    out.push_back(e);
}

void HXSDLKeys::keydown(int scancode, int32_t sym, uint2 evmods)
{
    // A key still waiting for its text brought none.
    pending = -1;
    droptext = false;
    if (scancode < 0 || scancode >= NSCANCODES)
        return;
    uint2 code = HXS_sdlkeycode(scancode);
    bool command = (evmods & HX_EVM_COMMAND) != 0;
    if (!typesnotext(code) && !command) {
        pending = scancode;
        return;
    }
    droptext = true;
    if (code == 0xFFFF && !command)
        return;
    uint1 character;
    if (HXS_modkeybit(code) != 0 || typesnotext(code)) {
        character = HXS_keychar(code, evmods);
    } else {
        // The layout's character names the combination: command-Z is the key that types z.
        uint1 c = sym > 0 ? macromanof((uint4)sym) : 0;
        code = codeof(c, code);
        if (c >= 0x20 && c < 0x7F && code != 0xFFFF)
            character = HXS_keychar(code, evmods);
        else
            character = c;
        if (code == 0xFFFF && character == 0)
            return;
    }
    Held &h = held[scancode];
    h.code = code;
    h.character = character;
    h.down = true;
    h.typed = false;
    post(HXRawEvent::KEYDOWN, code, character);
}

void HXSDLKeys::keyup(int scancode)
{
    // A press's text comes before any release: text after one is of no key (a character
    // sent with a key the window system has no scancode for).
    droptext = false;
    if (pending == scancode)
        pending = -1;
    if (scancode < 0 || scancode >= NSCANCODES || !held[scancode].down)
        return;
    Held &h = held[scancode];
    h.down = false;
    post(HXRawEvent::KEYUP, h.code, h.character);
}

void HXSDLKeys::text(const char *utf8)
{
    if (droptext) {
        droptext = false;
        return;
    }
    std::string mac = HXS_utf8tomacroman(utf8 != nullptr ? utf8 : "", "");
    std::string chars;
    for (char c : mac)
        if ((uint1)c >= 0x20 && (uint1)c != 0x7F)
            chars += c;
    uint2 pressed = pending >= 0 ? HXS_sdlkeycode(pending) : 0xFFFF;
    for (size_t i = 0; i < chars.size(); i++) {
        uint1 c = (uint1)chars[i];
        uint2 code = codeof(c, pressed);
        post(HXRawEvent::KEYDOWN, code, c);
        // The last character stays down with its key; the rest, and text that came of no
        // key (an input method's), go up at once.
        if (i + 1 == chars.size() && pending >= 0) {
            Held &h = held[pending];
            if (h.down && (h.code != code || h.character != c))
                post(HXRawEvent::KEYUP, h.code, h.character);
            h.code = code;
            h.character = c;
            h.down = true;
            h.typed = true;
        } else
            post(HXRawEvent::KEYUP, code, c);
    }
    pending = -1;
}

bool HXSDLKeys::next(HXRawEvent &event)
{
    if (out.empty())
        return false;
    event = out.front();
    out.pop_front();
    return true;
}

uint1 HXSDLKeys::heldcharacter(uint2 code) const
{
    for (const Held &h : held)
        if (h.down && h.typed && h.code == code)
            return h.character;
    return 0;
}
