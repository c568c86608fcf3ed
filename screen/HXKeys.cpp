// Keys: the keysym tables, the characters keys type and the modifier translations.
#include "screen/HXKeys.h"

#include <cstring>
#include <strings.h>

namespace {

// code, unshifted keysym, shifted keysym: every key with a keysym. Codes not listed have none.
struct Keyrow {
    uint1 code;
    uint2 plain;
    uint2 shifted;
};

// Keysyms below 0xFF00 are the ASCII character itself; those from 0xFF00 up stand for keys such as
// return or the arrows, and the functions below use that border to tell the two apart. The order
// of the rows is free, but a code must stay below HX_NKEYCODES, as it becomes an array index.
const Keyrow keyrows[] = {
    {0, 'a', 'A'}, {1, 's', 'S'}, {2, 'd', 'D'}, {3, 'f', 'F'}, {4, 'h', 'H'}, {5, 'g', 'G'},
    {6, 'z', 'Z'}, {7, 'x', 'X'}, {8, 'c', 'C'}, {9, 'v', 'V'}, {11, 'b', 'B'}, {12, 'q', 'Q'},
    {13, 'w', 'W'}, {14, 'e', 'E'}, {15, 'r', 'R'}, {16, 'y', 'Y'}, {17, 't', 'T'},
    {18, '1', '!'}, {19, '2', '@'}, {20, '3', '#'}, {21, '4', '$'}, {22, '6', '^'},
    {23, '5', '%'}, {24, '=', '+'}, {25, '9', '('}, {26, '7', '&'}, {27, '-', '_'},
    {28, '8', '*'}, {29, '0', ')'}, {30, ']', '}'}, {31, 'o', 'O'}, {32, 'u', 'U'},
    {33, '[', '{'}, {34, 'i', 'I'}, {35, 'p', 'P'}, {36, 0xFF0D, 0xFF0D}, {37, 'l', 'L'},
    {38, 'j', 'J'}, {39, '\'', '"'}, {40, 'k', 'K'}, {41, ';', ':'}, {42, '\\', '|'},
    {43, ',', '<'}, {44, '/', '?'}, {45, 'n', 'N'}, {46, 'm', 'M'}, {47, '.', '>'},
    {48, 0xFF09, 0xFF09}, {49, ' ', ' '}, {50, '`', '~'}, {51, 0xFF08, 0xFF08},
    {52, 0xFF8D, 0xFF8D}, {53, 0xFF1B, 0xFF1B}, {56, 0xFFE1, 0xFFE1}, {57, 0xFFE5, 0xFFE5},
    {59, 0xFFE3, 0xFFE3}, {65, 0xFF9F, 0xFFAE}, {67, 0xFFAA, 0xFFAA}, {69, 0xFFAB, 0xFFAB},
    {71, 0xFF7F, 0xFF7F}, {75, 0xFFAF, 0xFFAF}, {76, 0xFF8D, 0xFF8D}, {78, 0xFFAD, 0xFFAD},
    {81, 0xFFD5, 0xFFD5}, {82, 0xFF9E, 0xFFB0}, {83, 0xFF9C, 0xFFB1}, {84, 0xFF99, 0xFFB2},
    {85, 0xFF9B, 0xFFB3}, {86, 0xFF96, 0xFFB4}, {87, 0xFF9D, 0xFFB5}, {88, 0xFF98, 0xFFB6},
    {89, 0xFF95, 0xFFB7}, {91, 0xFF97, 0xFFB8}, {92, 0xFF9A, 0xFFB9}, {96, 0xFFC2, 0xFFC2},
    {97, 0xFFC3, 0xFFC3}, {98, 0xFFC4, 0xFFC4}, {99, 0xFFC0, 0xFFC0}, {100, 0xFFC5, 0xFFC5},
    {101, 0xFFC6, 0xFFC6}, {103, 0xFFC8, 0xFFC8}, {105, 0xFF61, 0xFF62},
    {107, 0xFF14, 0xFF20}, {109, 0xFFC7, 0xFFC7}, {111, 0xFFC9, 0xFFC9},
    {113, 0xFF13, 0xFF6B}, {114, 0xFF6A, 0xFF63}, {115, 0xFF50, 0xFF50},
    {116, 0xFF55, 0xFF55}, {117, 0xFFFF, 0xFFFF}, {118, 0xFFC1, 0xFFC1},
    {119, 0xFF57, 0xFF57}, {120, 0xFFBF, 0xFFBF}, {121, 0xFF56, 0xFF56},
    {122, 0xFFBE, 0xFFBE}, {123, 0xFF51, 0xFF51}, {124, 0xFF53, 0xFF53},
    {125, 0xFF54, 0xFF54}, {126, 0xFF52, 0xFF52},
};

// The rows spread out by key code, so that a lookup is one index instead of a search.
struct Keytables {
    uint2 plain[HX_NKEYCODES];
    uint2 shifted[HX_NKEYCODES];
    Keytables()
    {
        // Codes without a row must read as 0, which callers take as no keysym.
        memset(plain, 0, sizeof plain);
        memset(shifted, 0, sizeof shifted);
        for (const Keyrow &r : keyrows) {
            plain[r.code] = r.plain;
            shifted[r.code] = r.shifted;
        }
    }
};

// Built on the first call, so code that runs during static initialisation can use the tables too.
const Keytables &tables()
{
    static const Keytables t;
    return t;
}

// Named keys: name, code, the character the key types (0: none).
struct Keyname {
    const char *name;
    uint1 code;
    uint1 character;
};

// HXS_keycode matches these names without regard to case. A name needs at least two characters,
// since a single one is looked up in the key tables instead. Where a code has two names, as 71 and
// 114 do, both rows carry the same character, so it doesn't matter which one HXS_keychar meets
// first.
const Keyname keynames[] = {
    {"return", 36, 13},     {"enter", 76, 3},        {"tab", 48, 9},
    {"space", 49, ' '},     {"backspace", 51, 8},    {"escape", 53, 27},
    {"delete", 117, 127},   {"left", 123, 28},       {"right", 124, 29},
    {"up", 126, 30},        {"down", 125, 31},       {"home", 115, 1},
    {"end", 119, 4},        {"pageup", 116, 11},     {"pagedown", 121, 12},
    {"help", 114, 5},       {"insert", 114, 5},      {"clear", 71, 27},
    {"numlock", 71, 27},    {"command", 55, 0},
    {"shift", 56, 0},       {"capslock", 57, 0},     {"option", 58, 0},
    {"control", 59, 0},     {"f1", 122, 16},         {"f2", 120, 16},
    {"f3", 99, 16},         {"f4", 118, 16},         {"f5", 96, 16},
    {"f6", 97, 16},         {"f7", 98, 16},          {"f8", 100, 16},
    {"f9", 101, 16},        {"f10", 109, 16},        {"f11", 103, 16},
    {"f12", 111, 16},       {"keypad0", 82, '0'},    {"keypad1", 83, '1'},
    {"keypad2", 84, '2'},   {"keypad3", 85, '3'},    {"keypad4", 86, '4'},
    {"keypad5", 87, '5'},   {"keypad6", 88, '6'},    {"keypad7", 89, '7'},
    {"keypad8", 91, '8'},   {"keypad9", 92, '9'},    {"keypaddecimal", 65, '.'},
    {"keypadmultiply", 67, '*'}, {"keypadplus", 69, '+'}, {"keypaddivide", 75, '/'},
    {"keypadenter", 76, 3}, {"keypadminus", 78, '-'}, {"keypadequals", 81, '='},
};

// platform bit, engine bit
struct Modrow {
    uint2 evbit;
    uint2 modbit;
};

// Read in both directions by the two translations below; a bit without a row is dropped.
const Modrow modrows[] = {
    {HX_EVM_SHIFT, HX_MOD_SHIFT},
    {HX_EVM_COMMAND, HX_MOD_COMMAND},
    {HX_EVM_OPTION, HX_MOD_OPTION},
    {HX_EVM_CONTROL, HX_MOD_CONTROL},
    {HX_EVM_CAPSLOCK, HX_MOD_CAPSLOCK},
};

} // namespace

uint2 HXS_keysym(uint2 code, bool shifted)
{
    // Keeps a code past the tables from reading outside the arrays.
    if (code >= HX_NKEYCODES)
        return 0;
    return shifted ? tables().shifted[code] : tables().plain[code];
}

uint4 HXS_eventkeysym(uint1 character, uint2 code, uint2 evmods)
{
    // A Mac Roman character past ASCII is its own keysym, whatever key typed it.
    if (character >= 0x80)
        return character;
    // Only 0 to 0x7F gets here, so the signed value is unchanged.
    int1 c = (int1)character;
    // A typed character wins unless the key has a keysym from 0xFF00 up: return types 13 but gives
    // 0xFF0D. A control character is moved up to its letter, so 1 from control-A gives 0x41, 'A'.
    if (c > 0 && c != 0x7F && HXS_keysym(code, false) < 0xFF00)
        return c >= 0x20 ? (uint4)c : (uint4)(c + 0x40);
    // Caps lock selects the shifted column here for keypad keys as well, while HXS_keychar lets it
    // act on letters alone.
    return HXS_keysym(code, (evmods & (HX_EVM_SHIFT | HX_EVM_CAPSLOCK)) != 0);
}

uint1 HXS_keychar(uint2 code, uint2 evmods)
{
    // Named keys type the same character whatever modifiers are held, so shift-tab is still 9.
    // Modifier keys have character 0 here and end up returning 0 below.
    for (const Keyname &k : keynames)
        if (k.code == code && k.character != 0 && code != 49)
            return k.character;
    uint2 plain = HXS_keysym(code, false);
    if (plain == 0 || plain >= 0xFF00)
        return 0;
    bool letter = plain >= 'a' && plain <= 'z';
    // Caps lock with key 18 still types '1'; it takes shift to get '!'.
    bool shifted = (evmods & HX_EVM_SHIFT) != 0 || (letter && (evmods & HX_EVM_CAPSLOCK) != 0);
    uint2 c = shifted ? HXS_keysym(code, true) : plain;
    // Control keeps the low five bits: 'a' (0x61) becomes 1 and '[' (0x5B) becomes 27. Digits and
    // other characters below 0x40 stay as they are.
    if ((evmods & HX_EVM_CONTROL) != 0 && c >= 0x40 && c < 0x80)
        c &= 0x1F;
    return (uint1)c;
}

// On failure code is left untouched, while shifted is always set.
bool HXS_keycode(const char *name, uint2 &code, bool &shifted)
{
    shifted = false;
    if (name == nullptr || *name == '\0')
        return false;
    if (name[1] == '\0') {
        // The cast keeps a byte from 0x80 up from turning into a large sign-extended value.
        uint2 c = (uint1)name[0];
        // The unshifted column goes first, so a space, which is in both, needs no shift. Keypad
        // keys can't match a digit, as their keysyms lie above 0xFF00: "1" finds key 18, and
        // "keypad1" finds 83.
        for (uint2 i = 0; i < HX_NKEYCODES; i++)
            if (tables().plain[i] == c && c < 0xFF00) {
                code = i;
                return true;
            }
        // Reached by characters that need shift: "!" gives key 18 with shifted true, which the
        // caller has to add to its modifiers.
        for (uint2 i = 0; i < HX_NKEYCODES; i++)
            if (tables().shifted[i] == c && c < 0xFF00) {
                code = i;
                shifted = true;
                return true;
            }
        return false;
    }
    for (const Keyname &k : keynames)
        if (strcasecmp(k.name, name) == 0) {
            code = k.code;
            return true;
        }
    return false;
}

uint2 HXS_evmodstomods(uint2 evmods)
{
    uint2 mods = 0;
    for (const Modrow &r : modrows)
        if ((evmods & r.evbit) != 0)
            mods |= r.modbit;
    return mods;
}

uint2 HXS_modstoevmods(uint2 mods)
{
    uint2 evmods = 0;
    for (const Modrow &r : modrows)
        if ((mods & r.modbit) != 0)
            evmods |= r.evbit;
    return evmods;
}

// The answer is in engine bits (HX_MOD_), not the platform's event bits, and 0 for a key that is
// no modifier.
uint2 HXS_modkeybit(uint2 code)
{
    switch (code) {
    case HX_KC_SHIFT:
        return HX_MOD_SHIFT;
    case HX_KC_COMMAND:
        return HX_MOD_COMMAND;
    case HX_KC_OPTION:
        return HX_MOD_OPTION;
    case HX_KC_CONTROL:
        return HX_MOD_CONTROL;
    case HX_KC_CAPSLOCK:
        return HX_MOD_CAPSLOCK;
    default:
        return 0;
    }
}
