// Binary templates.
#include "functions/HXBinaryFunctions.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXExpression.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

namespace {

// Indexed by a value from 0 to 15, so the hex items of binaryDecode give lowercase letters.
const char hexdigits[] = "0123456789abcdef";

// The packed result of binaryEncode. It grows by doubling, so that appends stay linear;
// a failed growth (no memory, or beyond what a value can hold) makes every later append
// fail too.
struct Packed {
    // Owned until eval hands it to the execution point. Null means that nothing has been appended
    // yet.
    char *data = nullptr;
    // Bytes written so far, while size is the room allocated. After an extend that succeeds,
    // length is at most size.
    uint4 length = 0;
    uint4 size = 0;

    Packed() = default;
    // Copying is off because two holders of one data pointer would both free it.
    Packed(const Packed &) = delete;
    Packed &operator=(const Packed &) = delete;
    ~Packed() { HXU_freetext(data); }

    // Room for n more bytes at the end; none on failure (past the value limit, or no
    // memory), with the error added.
    char *extend(uint64_t n)
    {
        // The sum is taken in 64 bits, so a huge count in a template cannot wrap round to a small
        // request.
        uint64_t want = (uint64_t)length + n;
        // The null test makes even a zero-byte append allocate, so a null return means failure and
        // not an empty item. A want of 100 asks for 256 bytes, a want of 300 for 600.
        if ((want > size || data == nullptr)
            && !HXU_grow(data, size, want, want < 128 ? 256 : want * 2, length))
            return nullptr;
        // This pointer holds only until the next extend, which may move the buffer. Callers fill
        // the bytes before they append again.
        char *at = data + length;
        length = (uint4)want;
        return at;
    }
    char *pad(char c, uint64_t n)
    {
        char *at = extend(n);
        if (at != nullptr && n != 0)
            memset(at, c, n);
        return at;
    }
};

// The byte width of a numeric letter, or 0 for the other letters.
uint4 numberwidth(char letter)
{
    switch (letter) {
    case 'c':
    case 'C':
        return 1;
    case 's':
    case 'S':
    case 'n':
        return 2;
    case 'i':
    case 'I':
    case 'N':
    case 'f':
        return 4;
    case 'd':
        return 8;
    default:
        return 0;
    }
}

// The low 32 bits of an integer-valued double; what is not finite gives 0.
uint4 lowbits(real8 r)
{
    // Needed before the cast, since converting an infinity or a NaN to an integer is undefined.
    if (!std::isfinite(r))
        return 0;
    // fmod keeps the sign of r, so one addition brings a negative remainder into range: -1 becomes
    // 4294967295, the two's complement pattern. The argument must be a whole number, as
    // packnumber's rounding ensures; a tiny negative fraction could round up to 2^32 itself, which
    // the cast cannot hold.
    real8 v = fmod(r, 4294967296.0);
    if (v < 0.0)
        v += 4294967296.0;
    return (uint4)v;
}

// Writes n as the big-endian bytes of a numeric letter.
void packnumber(char *d, char letter, real8 n)
{
    uint64_t bits;
    uint4 width = numberwidth(letter);
    switch (letter) {
    case 'f': {
        // Beyond the single range the rounding gives an infinity of the same sign.
        float f = std::isfinite(n) && fabs(n) > FLT_MAX ? (n > 0 ? HUGE_VALF : -HUGE_VALF)
                                                        : (float)n;
        uint4 b;
        memcpy(&b, &f, sizeof b);
        bits = b;
        break;
    }
    case 'd':
        // memcpy takes the bit pattern as it is; a cast would convert the number instead.
        memcpy(&bits, &n, sizeof bits);
        break;
    case 'C':
    case 'S':
    case 'I':
        // Unsigned: halves up, negative values 0.
        bits = lowbits(n < 0.0 ? 0.0 : floor(n + 0.5));
        break;
    default:
        // Signed: halves away from zero.
        bits = lowbits(n < 0.0 ? -floor(-n + 0.5) : floor(n + 0.5));
        break;
    }
    // Shifting the integer, not copying its memory, makes the order the same on every host. With
    // width 2 the shifts are 8 and 0, so 258 gives 01 02.
    for (uint4 i = 0; i < width; i++)
        d[i] = (char)(uint1)(bits >> (8 * (width - 1 - i)));
}

// Reads the big-endian bytes of a numeric letter.
real8 unpacknumber(const uint1 *s, char letter)
{
    uint64_t bits = 0;
    uint4 width = numberwidth(letter);
    for (uint4 i = 0; i < width; i++)
        bits = bits << 8 | s[i];
    switch (letter) {
    case 'c':
        // The cast to the unsigned type of the letter's own width comes first, so that the signed
        // cast sees the right top bit: FF gives -1 here, and FF FE gives -2 under 's'. The capital
        // letters fall to the default case and stay positive.
        return (int1)(uint1)bits;
    case 's':
    case 'n':
        return (int2)(uint2)bits;
    case 'i':
    case 'N':
        return (int4)(uint4)bits;
    case 'f': {
        uint4 b = (uint4)bits;
        float f;
        memcpy(&f, &b, sizeof f);
        return f;
    }
    case 'd': {
        real8 d;
        memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return (real8)bits;
    }
}

// A new[] copy of the text of the value in ep, NUL-terminated; *length is its length.
char *copyvalue(HXExecPoint &ep, uint4 *length = nullptr)
{
    const HXString &s = ep.getsvalue();
    if (length != nullptr)
        *length = s.getlength();
    return s.clone();
}

} // namespace

void HXU_gettemplate(const char *&cursor, char &letter, int &count)
{
    letter = *cursor++;
    // The letter was not NUL, so the cursor is at worst on the terminator here, which matches
    // neither test and gives the count 1.
    if (*cursor == '*') {
        count = -1;
        cursor++;
    } else if (*cursor >= '0' && *cursor <= '9') {
        count = 0;
        while (*cursor >= '0' && *cursor <= '9') {
            int digit = *cursor++ - '0';
            // The test runs before the multiplication, so the int cannot overflow. With a 32-bit
            // int, 214748364 followed by 7 still fits as 2147483647, while a following 8 gives the
            // largest int, and further digits leave it there.
            count = count > (INT_MAX - digit) / 10 ? INT_MAX : count * 10 + digit;
        }
    } else
        count = 1;
}

namespace {

// Frees a parameter list.
void freeparams(HXParameter *&params)
{
    while (params != nullptr) {
        // The link must be read before the delete. The loop leaves the caller's pointer null.
        HXParameter *next = params->getnext();
        delete params;
        params = next;
    }
}

// The list form, at least one parameter, else the function's parse error.
Parse_stat parselist(HXExpression *f, HXScriptPoint &sp, HXParameter *&params, Parse_errors code)
{
    // The list goes straight into the function's own field, so whatever was read before an error
    // is freed by the destructor. Success guarantees a first parameter, which is why both eval
    // methods use params without a null test.
    if (f->getparams(sp, &params) != PS_NORMAL || params == nullptr) {
        HXperror->add(code, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

} // namespace

HXBinaryEncode::~HXBinaryEncode()
{
    freeparams(params);
}

Parse_stat HXBinaryEncode::parse(HXScriptPoint &sp, Boolean)
{
    return parselist(this, sp, params, PE_BINARYENCODE_BADPARAM);
}

// Walks the template and the value list side by side, appending to result. Failures inside the
// loop set code or memory and fall out of it instead of returning, so that the template copy is
// freed in one place.
Exec_stat HXBinaryEncode::eval(HXExecPoint &ep)
{
    if (params->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_BINARYENCODE_BADTEMPLATE, line, pos);
        return ES_ERROR;
    }
    char *tmpl = copyvalue(ep);
    // Values are evaluated in a second execution point, which leaves ep to receive the finished
    // string.
    HXExecPoint vep(ep);
    Packed result;
    HXParameter *p = params->getnext();
    const char *cursor = tmpl;
    Exec_errors code = EE_NONE;
    bool memory = true;
    HXString token;
    bool withtoken = false;
    while (*cursor != '\0' && code == EE_NONE && memory) {
        char letter;
        int count;
        HXU_gettemplate(cursor, letter, count);
        if (count == 0) {
            if (p != nullptr)
                p = p->getnext();
            continue;
        }
        if (p == nullptr || p->eval(vep) != ES_NORMAL) {
            code = EE_BINARYENCODE_BADPARAM;
            break;
        }
        p = p->getnext();
        switch (letter) {
        case 'a':
        case 'A': {
            const HXString &s = vep.getsvalue();
            // For text the count is a length, not a repetition: "a5" with "abc" writes abc and two
            // NULs, "A5" pads with two spaces, and "a2" writes ab.
            uint64_t n = count < 0 ? s.getlength() : (uint64_t)count;
            uint64_t take = n < s.getlength() ? n : s.getlength();
            char *d = result.extend(n);
            if (d == nullptr) {
                memory = false;
                break;
            }
            if (take != 0)
                memcpy(d, s.getstring(), take);
            memset(d + take, letter == 'a' ? '\0' : ' ', n - take);
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H': {
            const HXString &s = vep.getsvalue();
            bool bits = letter == 'b' || letter == 'B';
            bool highfirst = letter == 'B' || letter == 'H';
            uint4 perbyte = bits ? 8 : 2;
            uint64_t n = count < 0 ? s.getlength() : (uint64_t)count;
            uint64_t used = n < s.getlength() ? n : s.getlength();
            // The bytes start at zero because the digits are ORed in below, and digits the value
            // does not supply stay 0. The size rounds up: "B10" takes (10 + 7) / 8 = 2 bytes.
            char *d = result.pad('\0', (n + perbyte - 1) / perbyte);
            if (d == nullptr) {
                memory = false;
                break;
            }
            for (uint64_t i = 0; i < used; i++) {
                char c = s.getstring()[i];
                uint1 &byte = (uint1 &)d[i / perbyte];
                // The slot is the digit's place within its byte, and the letter's case decides
                // which end comes first. "101" gives 0xA0 under 'B' and 0x05 under 'b'; "abc"
                // gives AB C0 under 'H' and BA 0C under 'h'.
                uint4 slot = (uint4)(i % perbyte);
                if (bits) {
                    if (c != '0' && c != '1') {
                        code = EE_BINARYENCODE_BADFORMAT;
                        token = s;
                        withtoken = true;
                        break;
                    }
                    if (c == '1')
                        byte |= (uint1)(highfirst ? 0x80 >> slot : 1 << slot);
                } else {
                    int v = HXU_hexvalue(c);
                    if (v < 0) {
                        code = EE_BINARYENCODE_BADFORMAT;
                        token = s;
                        withtoken = true;
                        break;
                    }
                    bool high = highfirst ? slot == 0 : slot == 1;
                    byte |= (uint1)(high ? v << 4 : v);
                }
            }
            break;
        }
        case 'c':
        case 'C':
        case 's':
        case 'S':
        case 'n':
        case 'i':
        case 'I':
        case 'N':
        case 'f':
        case 'd': {
            uint4 width = numberwidth(letter);
            // For numbers the count is a repetition: "i3" takes three values from the list, and
            // "*" means one. The first value was already evaluated above the switch, so the loop
            // fetches only the later ones.
            int reps = count < 0 ? 1 : count;
            for (int r = 0; r < reps; r++) {
                if (r > 0) {
                    if (p == nullptr || p->eval(vep) != ES_NORMAL) {
                        code = EE_BINARYENCODE_BADPARAM;
                        break;
                    }
                    p = p->getnext();
                }
                if (!vep.ton()) {
                    code = EE_BINARYENCODE_BADFORMAT;
                    token = vep.getsvalue();
                    withtoken = true;
                    break;
                }
                char *d = result.extend(width);
                if (d == nullptr) {
                    memory = false;
                    break;
                }
                packnumber(d, letter, vep.getnvalue());
            }
            break;
        }
        case 'x': {
            // The value supplies just a length, and only for "*". With a count it is evaluated and
            // passed over, so 'x' still takes a place in the list.
            uint64_t n = count < 0 ? vep.getsvalue().getlength() : (uint64_t)count;
            if (result.pad('\0', n) == nullptr)
                memory = false;
            break;
        }
        default:
            code = EE_BINARYENCODE_BADFORMAT;
            break;
        }
    }
    if (code != EE_NONE) {
        if (withtoken)
            HXeerror->add(code, line, pos, token);
        else
            HXeerror->add(code, line, pos);
    }
    delete[] tmpl;
    if (code == EE_NONE && !memory)
        HXeerror->add(EE_BINARYENCODE_BADPARAM, line, pos);
    if (code != EE_NONE || !memory)
        return ES_ERROR;
    // The packed bytes become the value without a copy.
    char *packed = result.data;
    uint4 size = result.size;
    // An empty template, or one whose counts are all 0, appends nothing, so a one-byte buffer is
    // made to carry the empty string.
    if (packed == nullptr && !HXU_grow(packed, size, 1, 1, 0))
        return ES_ERROR;
    // Ownership passes to ep. Without this the destructor of result would free the bytes that ep
    // now holds.
    result.data = nullptr;
    ep.takebuffer(packed, size, result.length);
    return ES_NORMAL;
}

HXBinaryDecode::~HXBinaryDecode()
{
    freeparams(params);
}

Parse_stat HXBinaryDecode::parse(HXScriptPoint &sp, Boolean)
{
    return parselist(this, sp, params, PE_BINARYDECODE_BADPARAM);
}

// The mirror of encoding: offset moves through the data while p moves through the variables, which
// are set as the items are read. Values stored before a later item fails therefore stay in their
// variables.
Exec_stat HXBinaryDecode::eval(HXExecPoint &ep)
{
    if (params->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_BINARYDECODE_BADTEMPLATE, line, pos);
        return ES_ERROR;
    }
    char *tmpl = copyvalue(ep);
    HXExecPoint dep(ep);
    HXParameter *p = params->getnext();
    if (p == nullptr || p->eval(dep) != ES_NORMAL) {
        delete[] tmpl;
        HXeerror->add(EE_BINARYDECODE_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // Our own copy: setting a variable must not change or free the bytes being read.
    uint4 length;
    char *data = copyvalue(dep, &length);
    const uint1 *bytes = (const uint1 *)data;
    p = p->getnext();
    uint4 offset = 0;
    uint4 converted = 0;
    Exec_errors code = EE_NONE;
    bool memory = true;
    const char *cursor = tmpl;
    // Running out of data ends the loop without an error. Empty data converts nothing, so the
    // variables are cleared below and the result is 0.
    while (*cursor != '\0' && offset < length && code == EE_NONE && memory) {
        char letter;
        int count;
        HXU_gettemplate(cursor, letter, count);
        if (count == 0)
            continue;
        HXVariable *var = nullptr;
        // 'x' stores nothing and so accepts a missing variable, but if one stands in its place the
        // step after the switch passes over it, as encoding does with a value.
        if (letter != 'x' && (p == nullptr || (var = p->getvar()) == nullptr)) {
            code = EE_BINARYDECODE_BADPARAM;
            break;
        }
        uint64_t remaining = length - offset;
        switch (letter) {
        case 'a':
        case 'A': {
            uint64_t n = count < 0 ? remaining : (uint64_t)count;
            // A count beyond the bytes left converts nothing: the variable keeps its value, offset
            // stays, and the next item reads from the same byte.
            if (n > remaining)
                break;
            uint4 l = (uint4)n;
            // Only the stored length shrinks. "A5" over "ab" and three spaces stores ab, yet
            // offset moves by the full 5.
            if (letter == 'A')
                while (l > 0 && (data[offset + l - 1] == '\0' || data[offset + l - 1] == ' '))
                    l--;
            if (!var->copysvalue(HXString(data + offset, l))) {
                memory = false;
                break;
            }
            offset += (uint4)n;
            converted++;
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H': {
            bool bits = letter == 'b' || letter == 'B';
            bool highfirst = letter == 'B' || letter == 'H';
            uint4 perbyte = bits ? 8 : 2;
            // Counts digits, not bytes, and in 64 bits, because eight digits for each remaining
            // byte can exceed 32 bits.
            uint64_t n = count < 0 ? remaining * perbyte : (uint64_t)count;
            if (n > remaining * perbyte)
                break;
            char *text = nullptr;
            uint4 textsize = 0;
            if (!HXU_grow(text, textsize, n, n, 0)) {
                memory = false;
                break;
            }
            for (uint64_t i = 0; i < n; i++) {
                // The same slot rule as in encoding, read backwards: 0xA0 gives "10100000" under
                // 'B', "00000101" under 'b', "a0" under 'H' and "0a" under 'h'.
                uint1 byte = bytes[offset + i / perbyte];
                uint4 slot = (uint4)(i % perbyte);
                if (bits)
                    text[i] = ((highfirst ? byte >> (7 - slot) : byte >> slot) & 1) ? '1' : '0';
                else {
                    bool high = highfirst ? slot == 0 : slot == 1;
                    text[i] = hexdigits[high ? byte >> 4 : byte & 0xF];
                }
            }
            if (!var->copysvalue(HXString(text, (uint4)n)))
                memory = false;
            HXU_freetext(text);
            // A partly used byte is consumed whole, so the next item starts on a byte boundary:
            // "B10" moves by 2.
            offset += (uint4)((n + perbyte - 1) / perbyte);
            converted++;
            break;
        }
        case 'c':
        case 'C':
        case 's':
        case 'S':
        case 'n':
        case 'i':
        case 'I':
        case 'N':
        case 'f':
        case 'd': {
            uint4 width = numberwidth(letter);
            int reps = count < 0 ? 1 : count;
            for (int r = 0; r < reps; r++) {
                if (length - offset < width) {
                    var->clear();
                    // Too few bytes for a whole number: the leftover bytes are given up, which
                    // ends the outer loop and lets the remaining variables be cleared.
                    offset = length;
                    break;
                }
                var->setnvalue(unpacknumber(bytes + offset, letter));
                offset += width;
                // Each number counts by itself, so a complete "i3" adds 3, while a text or digit
                // item adds 1 whatever its length.
                converted++;
                // Moves on only when another repetition follows. The last variable used stays
                // current, since the step after the switch passes it; moving here too would skip
                // one.
                if (r + 1 < reps) {
                    p = p->getnext();
                    if (p == nullptr || (var = p->getvar()) == nullptr) {
                        code = EE_BINARYDECODE_BADSOURCE;
                        break;
                    }
                }
            }
            break;
        }
        case 'x':
            // Skipping past the end is no error; it stops at the end of the data.
            if (count < 0 || (uint64_t)count > remaining)
                offset = length;
            else
                offset += (uint4)count;
            break;
        default:
            code = EE_BINARYDECODE_BADFORMAT;
            break;
        }
        if (code == EE_NONE && p != nullptr)
            p = p->getnext();
    }
    // The variables not reached are cleared.
    for (; code == EE_NONE && memory && p != nullptr; p = p->getnext()) {
        HXVariable *var = p->getvar();
        if (var == nullptr)
            code = EE_BINARYDECODE_BADSOURCE;
        else
            var->clear();
    }
    delete[] tmpl;
    delete[] data;
    if (code != EE_NONE)
        HXeerror->add(code, line, pos);
    if (code != EE_NONE || !memory)
        return ES_ERROR;
    ep.setnvalue(converted);
    return ES_NORMAL;
}
