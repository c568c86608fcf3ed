// Mac Roman as Unicode, and locale-aware text comparison over the C library's collation.
#include "system/HXS_text.h"

#include <cstring>

namespace {

// Mac Roman bytes 0x80-0xFF as Unicode.
const uint2 macroman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
    0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
    0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020,
    0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
    0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
    0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
    0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3,
    0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A,
    0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
    0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF,
    0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Three bytes are the longest form written: the largest value in macroman is 0xFB02, and a c above
// 0xFFFF would come out garbled. The euro, 0x20AC, becomes E2 82 AC.
void appendutf8(std::string &out, unsigned int c)
{
    if (c < 0x80)
        out += (char)c;
    else if (c < 0x800) {
        out += (char)(0xC0 | c >> 6);
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xE0 | c >> 12);
        out += (char)(0x80 | (c >> 6 & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// Appends the Mac Roman byte of c, or missing when it has none.
void appendmacroman(std::string &out, unsigned int c, const char *missing)
{
    if (c < 0x80) {
        out += (char)c;
        return;
    }
    // The index of the match gives the byte back: 0x00E9 is entry 14, so it is written as 0x8E.
    for (int i = 0; i < 128; i++)
        if (macroman[i] == c) {
            out += (char)(0x80 + i);
            return;
        }
    out += missing;
}

} // namespace

uint4 HXS_macromanunicode(uint1 byte)
{
    return byte < 0x80 ? byte : macroman[byte - 0x80];
}

// Every byte has a character, so this cannot fail; each gives one to three bytes, and
// HXS_utf8tomacroman turns the result back into the same text.
std::string HXS_macromantoutf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text)
        appendutf8(out, HXS_macromanunicode(b));
    return out;
}

std::string HXS_utf8tomacroman(const std::string &text, const char *missing)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char b = (unsigned char)text[i];
        if (b < 0x80) {
            out += (char)b;
            i++;
            continue;
        }
        // The lead byte's high bits tell how many continuation bytes follow; 0 marks a byte that
        // cannot lead, such as a stray continuation byte.
        size_t more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // invalid and never read past.
        bool valid = more != 0 && i + more < n;
        for (size_t k = 1; valid && k <= more; k++)
            valid = ((unsigned char)text[i + k] & 0xC0) == 0x80;
        // Only this one byte is used up, as Latin-1; the next is examined afresh, so E9 before
        // "ab" gives 0x8E and keeps both letters.
        if (!valid) {
            appendmacroman(out, b, missing);
            i++;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 more bytes. E2 82
        // AC starts as 2 and grows to 0x82, then 0x20AC.
        unsigned int c = b & (0x3F >> more);
        for (size_t k = 1; k <= more; k++)
            c = c << 6 | ((unsigned char)text[i + k] & 0x3F);
        // A character written longer than it needs (a NUL as C0 80) is no UTF-8.
        static const unsigned int shortest[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below 0x80: C0 is then taken alone as Latin-1 and gives 0xCB, and
        // 80, in its own turn, gives missing.
        if (c < shortest[more]) {
            appendmacroman(out, b, missing);
            i++;
            continue;
        }
        i += more + 1;
        appendmacroman(out, c, missing);
    }
    return out;
}

// strcoll needs NUL-terminated texts: short keys are copied onto the stack, longer ones
// onto the heap.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength)
{
    char abuf[256];
    char bbuf[256];
    // The strict comparison leaves a place for the NUL: 255 bytes still fit on the stack, 256 go
    // to the heap.
    char *ac = alength < sizeof abuf ? abuf : new char[alength + 1];
    char *bc = blength < sizeof bbuf ? bbuf : new char[blength + 1];
    // memcpy must not be given a null pointer even for no bytes, so an empty text may come with
    // one.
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

// Maps every byte to its small letter or to itself, independent of the locale.
struct Lowertable {
    unsigned char map[256];
    Lowertable()
    {
        for (int i = 0; i < 256; i++)
            map[i] = (unsigned char)(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
        // Must follow the loop above, which first maps these bytes to themselves.
        for (const auto &pair : accentedcapitals)
            map[pair[0]] = pair[1];
    }
};

// Filled during static initialisation, so constructors of globals in other files must not count on
// it.
const Lowertable lowertable;

} // namespace

void HXS_lowercasetext(char *text, uint4 length)
{
    // The index goes through unsigned char because a signed char would make 0x80 and above
    // negative.
    for (uint4 i = 0; i < length; i++)
        text[i] = (char)lowertable.map[(unsigned char)text[i]];
}
