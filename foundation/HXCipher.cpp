// The stack cipher: the HXX_ family.
//
// A symmetric cipher over a text of n bytes: substitute (the byte at position i becomes
// table1[(i + b) mod A]), swap bytes at six fixed distances, combine with the key (keyed
// mode), substitute with table2, swap again. The keyed mode (A = 256) protects the strings
// of password-protected stacks; the printable mode (A = 95) maps the characters 32 to 126
// onto themselves. The tables and distances are part of the stored format: changing any
// of them makes every protected stack unreadable.
#include "foundation/HXCipher.h"

#include <cstring>

namespace {

// Substitutions, each a permutation of 0 to A - 1 (the printable ones in 96 bytes).
constexpr uint1 pretable[96] = {
     81,  14,  92,  26,  61,  51,  15,  72,   1,  60,  37,  50,  56,  17,   9,   6,
     90,  39,  30,  73,  55,  82,  67,  20,  77,  47,  70,  65,  93,  94,  80,  13,
     59,  71,  32,  88,  41,   3,  69,   5,  35,  27,  25,  76,  52,  79,  53,  45,
     89,  10,  31,   2,  68,  84,  85,  29,  46,  18,  34,  38,  43,  22,  62,  21,
     91,  64,  83,   0,  66,  42,  33,  48,  40,   4,  75,  12,  36,  44,   7,  49,
     87,  28,  19,  16,   8,  78,  57,  54,  63,  23,  74,  24,  86,  58,  11,   0,
};

constexpr uint1 posttable[96] = {
      9,  39,  45,  81,  63,  31,  64,  15,  67,  17,  20,  37,  75,  52,   8,   6,
     22,  93,  32,  16,  40,  36,  13,  50,  34,  38,  19,  89,  44,  82,  14,  66,
     49,  57,  53,  65,  56,  68,  11,  79,  87,  59,  12,   3,  86,  77,  35,  58,
     70,  28,  30,  51,   2,  24,  54,  27,   0,  43,  46,  91,  76,  73,   1,  74,
     92,   5,  23,  69,  48,  26,  61,  84,  90,  71,  21,  83,  78,  60,  55,  29,
     41,  85,  88,  62,   7,  18,  94,  47,  33,  42,  10,  25,  72,   4,  80,   0,
};

constexpr uint1 keypretable[256] = {
    170, 213,  86, 126,  38, 169,  49,  53, 171,  99, 191, 148, 111, 227, 207, 161,
    225, 107, 129,  89, 245,  23,  69,  33, 106, 128, 147, 243,  74,  79,  76,  61,
    175, 252, 221, 186, 204,  27, 124, 196,  20, 139, 130, 133, 153,  93, 112, 145,
     60, 174, 240, 167, 117, 164, 134, 155,  96,  42, 122, 192, 251,  95,  29,  82,
    226, 114,  88, 234, 250, 194,  71,  30, 144,   5, 228, 201,  35, 187,  48, 177,
     34, 179, 142,  94, 199, 156, 137,   0, 136, 168,  83, 216, 120,  87,  75,  43,
    200,  51,  92, 180,  78, 151,  19, 255, 115, 108,  26, 229,   3, 190, 118,  12,
     59, 254, 215, 236, 193, 103,  91, 214, 178, 233,  54,  63,  15, 113,  98,  46,
     40,  44, 237, 157, 209,  57,   2, 101,   4, 138, 232,   7,  13,   1, 140,  50,
    121, 218, 224, 205,  56, 223, 162, 100, 185, 235, 206, 241,  70,  36,  67,  84,
     90, 119,  39, 123, 198,  73, 176,  80,  62, 104,  45, 222, 149,  14, 105,  22,
    182,  66,  52, 247, 217, 183, 158, 219,  72,  64,  65, 181, 220, 110,  41, 253,
    210, 212, 246,   6,  21,  31, 173,  32,  68, 160,  77,   9, 230,  81,  16,  17,
     55, 238, 131, 197, 208, 116, 154, 143, 152,   8, 242, 202, 239, 231, 203, 141,
     47, 102,  25, 172,  10,  37, 244,  85, 159, 249, 211, 135, 189,  11, 248, 132,
    195,  24, 165,  28, 166, 163, 146, 188, 184, 150, 125,  58, 127, 109,  97,  18,
};

constexpr uint1 keyposttable[256] = {
    176,  81,  82, 114,  71,  37, 217, 169, 249, 186, 232, 192, 235,  63, 224, 215,
    242, 250, 221, 198, 180, 228, 216, 207,  49, 155,  97,   9,   6,  75,   7, 147,
     31, 190, 144,  55, 153,  70, 247, 172, 191, 161, 124, 236, 226,  25, 125, 101,
    231,  54,  29,  83,  62,  44, 204, 183, 105, 196,  12, 100, 209,  85, 126, 163,
      8,  48,   3, 253, 108,   4,  65,  72, 213, 111,  40, 252, 214,  28, 116, 230,
    134, 136, 112, 107, 121, 200,  79, 179,  24, 211, 146,  10,  90, 223,  95, 123,
    104,  14,  57, 120,  77, 177,  30,   1,  99, 181,   5, 239, 188, 135, 182,  11,
    138,  93, 159, 106,  15,  69,  47,  92, 240,  41, 129,  66, 254,  68, 220,  96,
    175, 158, 143, 119, 102, 154, 245,  74,  51, 178, 162, 109,  88,  32, 152,  73,
    165,  20, 113, 115,  76,  59, 130,  67, 219, 139,  36, 168, 166,  46,  60, 243,
     26, 246,  34,  94, 156, 157,  18, 193, 225, 206, 137, 184, 197, 185, 132,  16,
     13,  78, 150, 131, 251, 127, 142, 140, 195,   0,  91, 174,  80, 222, 173, 210,
     17,  21, 103, 141,  87, 244, 164,  64, 238,  19,  52,  39,  22, 149, 227,  27,
    170, 233,  86, 201, 241, 110, 205,  23, 248, 122, 229, 148,  38,  84, 171, 234,
     50, 199, 255,  43, 167,  61,  33, 187, 203, 160,  35, 212, 208, 117, 118, 202,
     53,   2,  45,  42, 128, 218,  98, 189, 194,  89,  58,  56, 133, 145, 237, 151,
};

// Swap distances, applied after the first and after the second substitution.
const uint1 swaps1[6] = {3, 1, 5, 2, 7, 4};
const uint1 swaps2[6] = {2, 6, 1, 4, 3, 5};

const uint4 KEYLENGTH = 8;

// Where each value stands in a substitution table: the inverse permutation.
struct Inverse {
    uint1 v[256];
    constexpr Inverse(const uint1 *table, uint4 size) : v()
    {
        for (uint4 k = 0; k < size; k++)
            v[table[k]] = (uint1)k;
    }
};
constexpr Inverse preinverse(pretable, 95);
constexpr Inverse postinverse(posttable, 95);
constexpr Inverse keypreinverse(keypretable, 256);
constexpr Inverse keypostinverse(keyposttable, 256);

struct Mode {
    const uint1 *pre;
    const uint1 *preinv;
    const uint1 *post;
    const uint1 *postinv;
    uint4 size;     // the alphabet: 95 printable, 256 keyed
};
const Mode printable = {pretable, preinverse.v, posttable, postinverse.v, 95};
const Mode keyed = {keypretable, keypreinverse.v, keyposttable, keypostinverse.v, 256};

// Byte i of the key is combined with text byte i mod 8. A key shorter than 8 bytes (a
// damaged stack can hand us one) counts as padded with zeros rather than read past its end.
void getkey(uint1 *k, const char *key)
{
    uint4 i = 0;
    for (; i < KEYLENGTH && key[i] != '\0'; i++)
        k[i] = (uint1)key[i];
    for (; i < KEYLENGTH; i++)
        k[i] = 0;
}

void substitute(uint1 *b, uint4 n, const uint1 *table, uint4 size)
{
    for (uint4 i = 0; i < n; i++)
        b[i] = table[(i % size + b[i] % size) % size];
}

void unsubstitute(uint1 *b, uint4 n, const uint1 *inverse, uint4 size)
{
    for (uint4 i = 0; i < n; i++) {
        uint4 k = inverse[b[i] % size];
        b[i] = (uint1)((k + size - i % size) % size);
    }
}

void swapforward(uint1 *b, uint4 n, const uint1 *distances)
{
    for (uint4 s = 0; s < 6; s++) {
        uint4 d = distances[s];
        for (uint4 i = 0; i + d < n; i++) {
            uint1 t = b[i];
            b[i] = b[i + d];
            b[i + d] = t;
        }
    }
}

void swapback(uint1 *b, uint4 n, const uint1 *distances)
{
    for (uint4 s = 6; s-- > 0;) {
        uint4 d = distances[s];
        if (n <= d)
            continue;
        for (uint4 i = n - d; i-- > 0;) {
            uint1 t = b[i];
            b[i] = b[i + d];
            b[i + d] = t;
        }
    }
}

void encipher(uint1 *b, uint4 n, const char *key)
{
    const Mode &m = key != nullptr ? keyed : printable;
    if (key == nullptr)
        for (uint4 i = 0; i < n; i++)
            b[i] = (uint1)(b[i] - 32);
    substitute(b, n, m.pre, m.size);
    swapforward(b, n, swaps1);
    if (key != nullptr) {
        uint1 k[KEYLENGTH];
        getkey(k, key);
        for (uint4 i = 0; i < n; i++)
            b[i] ^= k[i % KEYLENGTH];
    }
    substitute(b, n, m.post, m.size);
    swapforward(b, n, swaps2);
    if (key == nullptr)
        for (uint4 i = 0; i < n; i++)
            b[i] = (uint1)(b[i] + 32);
}

void decipher(uint1 *b, uint4 n, const char *key)
{
    const Mode &m = key != nullptr ? keyed : printable;
    if (key == nullptr)
        for (uint4 i = 0; i < n; i++)
            b[i] = (uint1)(b[i] - 32);
    swapback(b, n, swaps2);
    unsubstitute(b, n, m.postinv, m.size);
    if (key != nullptr) {
        uint1 k[KEYLENGTH];
        getkey(k, key);
        for (uint4 i = 0; i < n; i++)
            b[i] ^= k[i % KEYLENGTH];
    }
    swapback(b, n, swaps1);
    unsubstitute(b, n, m.preinv, m.size);
    if (key == nullptr)
        for (uint4 i = 0; i < n; i++)
            b[i] = (uint1)(b[i] + 32);
}

} // namespace

char *HXX_en(const HXString &text, const char *key)
{
    uint4 n = text.getlength();
    char *out = new char[n + 1];
    if (n != 0)
        memcpy(out, text.getstring(), n);
    out[n] = '\0';
    encipher((uint1 *)out, n, key);
    return out;
}

void HXX_de(char *buffer, const char *key, uint4 length)
{
    if (length == 0)
        return;
    decipher((uint1 *)buffer, length - 1, key);
}

char *HXX_passen(const HXString &text, const char *key)
{
    return HXX_en(text, key);
}

void HXX_passde(char *buffer, const char *key, uint4 length)
{
    HXX_de(buffer, key, length);
}

char *HXX_ccen(const char *text)
{
    return HXX_en(HXString(text), nullptr);
}

void HXX_ccde(char *text)
{
    HXX_de(text, nullptr, (uint4)strlen(text) + 1);
}

// Key derivation. The constants are part of the stored format, like the tables above.
char HXcipherkey[9] = "\x4B\x62\x79\x90\xA7\xBE\xD5\xEC";

namespace {

const uint4 CREATORSTEPS = 27;      // three turns of the 9 creator bytes
const uint4 PASSWORDSTEPS = 16;     // plus 3 steps for every password character
const uint1 PASSWORDFACTOR = 13;
const uint1 LOWERSTEP = 7;          // odd, so lowering reaches every byte value

// The class every key byte ends in: letters and digits, so a key is printable text
// and never holds a NUL.
bool inkeyclass(uint1 c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

char *HXX_pass(const HXString &password, const char *creator)
{
    uint1 k[KEYLENGTH];
    for (uint4 i = 0; i < KEYLENGTH; i++)
        k[i] = (uint1)((uint1)HXcipherkey[i] + i * 29);

    // The creator's 8 characters and its NUL; a damaged stack's shorter creator is not
    // read past its end.
    uint1 c[KEYLENGTH + 1] = {0};
    for (uint4 i = 0; creator != nullptr && i < KEYLENGTH && creator[i] != '\0'; i++)
        c[i] = (uint1)creator[i];
    for (uint4 s = 0; s < CREATORSTEPS; s++)
        k[s % KEYLENGTH] ^= c[s % (KEYLENGTH + 1)];

    const uint1 *p = (const uint1 *)password.getstring();
    uint4 n = password.getlength();
    if (n != 0) {
        uint4 steps = PASSWORDSTEPS + 3 * n;
        for (uint4 s = 0; s < steps; s++) {
            uint1 &b = k[s % KEYLENGTH];
            b = (uint1)(((b << 3) | (b >> 5)) + p[s % n] * PASSWORDFACTOR);
        }
    }

    char *key = new char[KEYLENGTH + 1];
    for (uint4 i = 0; i < KEYLENGTH; i++) {
        uint1 b = k[i];
        while (!inkeyclass(b))
            b = (uint1)(b - LOWERSTEP);
        key[i] = (char)b;
    }
    key[KEYLENGTH] = '\0';
    return key;
}
