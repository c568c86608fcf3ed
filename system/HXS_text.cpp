// Locale-aware text comparison over the C library's collation.
#include "system/HXS_text.h"

#include <cstring>

// strcoll needs NUL-terminated texts: short keys are copied onto the stack, longer ones
// onto the heap.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength)
{
    char abuf[256];
    char bbuf[256];
    char *ac = alength < sizeof abuf ? abuf : new char[alength + 1];
    char *bc = blength < sizeof bbuf ? bbuf : new char[blength + 1];
    if (alength != 0)
        memcpy(ac, a, alength);
    ac[alength] = '\0';
    if (blength != 0)
        memcpy(bc, b, blength);
    bc[blength] = '\0';
    int result = strcoll(ac, bc);
    if (ac != abuf)
        delete[] ac;
    if (bc != bbuf)
        delete[] bc;
    return result;
}

namespace {

// The Mac Roman capitals that have a small letter, with it.
const unsigned char accentedcapitals[][2] = {
    {0x80, 0x8A}, {0x81, 0x8C}, {0x82, 0x8D}, {0x83, 0x8E}, {0x84, 0x96}, {0x85, 0x9A},
    {0x86, 0x9F}, {0xAE, 0xBE}, {0xAF, 0xBF}, {0xCB, 0x88}, {0xCC, 0x8B}, {0xCD, 0x9B},
    {0xCE, 0xCF}, {0xD9, 0xD8}, {0xE5, 0x89}, {0xE6, 0x90}, {0xE7, 0x87}, {0xE8, 0x91},
    {0xE9, 0x8F}, {0xEA, 0x92}, {0xEB, 0x94}, {0xEC, 0x95}, {0xED, 0x93}, {0xEE, 0x97},
    {0xEF, 0x99}, {0xF1, 0x98}, {0xF2, 0x9C}, {0xF3, 0x9E}, {0xF4, 0x9D},
};

struct Lowertable {
    unsigned char map[256];
    Lowertable()
    {
        for (int i = 0; i < 256; i++)
            map[i] = (unsigned char)(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
        for (const auto &pair : accentedcapitals)
            map[pair[0]] = pair[1];
    }
};

const Lowertable lowertable;

} // namespace

void HXS_lowercasetext(char *text, uint4 length)
{
    for (uint4 i = 0; i < length; i++)
        text[i] = (char)lowertable.map[(unsigned char)text[i]];
}
