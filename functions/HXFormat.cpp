// The function "format".
#include "functions/HXFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXExpression.h"
#include "script/HXScriptPoint.h"

namespace {

// Reads the escape at f (just past its backslash), moving past it; the byte it stands for.
char escape(const char *&f)
{
    char c = *f;
    if (c == '\0')
        return '\0';    // a backslash ends the format: the format ends with it
    f++;
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '\\':
    case '?':
    case '\'':
    case '"':
        return c;
    case 'x': {
        int v = HXU_hexvalue(*f);
        if (v < 0) {
            if (*f != '\0')
                f++;    // the character after the x goes too
            return '\0';
        }
        f++;
        int w = HXU_hexvalue(*f);
        if (w >= 0) {
            v = v * 16 + w;
            f++;
        }
        return (char)v;
    }
    default:
        if (c >= '0' && c <= '9') {
            // Up to three digits, 8 and 9 included, each times 8.
            uint4 v = (uint4)(c - '0');
            for (int i = 1; i < 3 && *f >= '0' && *f <= '9'; i++)
                v = (v * 8 + (uint4)(*f++ - '0')) & 0xFF;
            return (char)v;
        }
        return '\0';
    }
}

bool isflag(char c)
{
    return c == '-' || c == '#' || c == '0' || c == ' ' || c == '+';
}

// A conversion pattern under construction ("%" to its letter), always with room for the
// "h", the letter and the NUL that end it.
struct Pattern {
    char text[HX_FORMAT_PATTERN];
    uint4 length = 0;

    bool add(char c)
    {
        if (length >= HX_FORMAT_PATTERN - 3)
            return false;
        text[length++] = c;
        return true;
    }
    bool addnumber(long n)
    {
        char digits[24];
        int l = snprintf(digits, sizeof digits, "%ld", n);
        for (int i = 0; i < l; i++)
            if (!add(digits[i]))
                return false;
        return true;
    }
    void finish(bool half, char letter)
    {
        if (half)
            text[length++] = 'h';
        text[length++] = letter;
        text[length] = '\0';
    }
};

// A text that grows by doubling without throwing; a growth that fails (past the value
// limit, or no memory) has added the error and returns false.
struct Growing {
    char *data = nullptr;
    uint4 size = 0;
    uint4 length = 0;

    Growing() = default;
    Growing(const Growing &) = delete;
    Growing &operator=(const Growing &) = delete;
    ~Growing() { HXU_freetext(data); }

    // Room for n bytes in all; what is there is kept.
    bool reserve(uint64_t n)
    {
        return (n <= size && data != nullptr) || HXU_grow(data, size, n, n * 2, length);
    }
    bool add(const char *p, uint4 n)
    {
        if (n == 0)
            return true;
        if (!reserve((uint64_t)length + n))
            return false;
        memcpy(data + length, p, n);
        length += n;
        return true;
    }
    // A NUL after the text, not counted in its length.
    bool terminate()
    {
        if (!reserve((uint64_t)length + 1))
            return false;
        data[length] = '\0';
        return true;
    }
};

} // namespace

HXFormat::~HXFormat()
{
    while (params != nullptr) {
        HXParameter *next = params->getnext();
        delete params;
        params = next;
    }
}

Parse_stat HXFormat::parse(HXScriptPoint &sp, Boolean)
{
    // Escapes only inside this list: a failed parse must not leave them on for the rest
    // of the script, which would then read its literals differently.
    sp.allowescapes(1);
    Parse_stat stat = getparams(sp, &params);
    sp.allowescapes(0);
    if (stat != PS_NORMAL || params == nullptr) {
        HXperror->add(PE_FORMAT_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFormat::eval(HXExecPoint &ep)
{
    if (params->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    const HXString &fs = ep.getsvalue();
    uint4 fl = fs.getlength();
    const void *nul = fl != 0 ? memchr(fs.getstring(), '\0', fl) : nullptr;
    if (nul != nullptr)
        fl = (uint4)((const char *)nul - fs.getstring());
    // Every text here grows without throwing (Growing): its sizes are the script's.
    Growing format;
    if (!format.add(fs.getstring(), fl) || !format.terminate()) {
        HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    HXExecPoint vep(ep);
    HXParameter *p = params->getnext();
    Growing result;
    Growing conversion;     // reused by every conversion, grown when needed
    if (!conversion.reserve(256)) {
        HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // Whether a conversion of n bytes may join the result: a literal width or precision is
    // as long as the script makes it, so its size is checked before anything is allocated.
    auto fits = [&result](int n) { return HXU_checklength((uint64_t)result.length + n); };
    auto room = [&](int n) {
        return (uint64_t)result.length + n <= HXU_maxvalue() && conversion.reserve((uint64_t)n + 1);
    };
    const char *f = format.data;
    // A failure adds 217 at the end, unless a number reader added 619 and 217 already.
    bool failed = false;
    bool reported = false;
    auto next = [&]() -> bool {
        if (p == nullptr || p->eval(vep) != ES_NORMAL)
            return false;
        p = p->getnext();
        return true;
    };
    while (*f != '\0' && !failed) {
        if (*f != '\\' && *f != '%') {
            const char *run = f;
            while (*f != '\0' && *f != '\\' && *f != '%')
                f++;
            failed = !result.add(run, (uint4)(f - run));
            continue;
        }
        if (*f == '\\') {
            f++;
            char c = escape(f);
            failed = !result.add(&c, 1);
            continue;
        }
        if (f[1] == '%') {
            failed = !result.add("%", 1);
            f += 2;
            continue;
        }
        Pattern pattern;
        pattern.add(*f++);
        while (isflag(*f) && !failed)
            failed = !pattern.add(*f++);
        if (failed)
            break;
        if (*f == '*') {
            f++;
            int4 width;
            if (!next()) {
                failed = true;
                break;
            }
            if (!vep.getint4(width, line, pos, EE_FORMAT_BADSOURCE)) {
                failed = reported = true;
                break;
            }
            if (width > HX_FORMAT_MAXSTAR)
                width = HX_FORMAT_MAXSTAR;
            if (width < -HX_FORMAT_MAXSTAR)
                width = -HX_FORMAT_MAXSTAR;
            if (width != 0 && !pattern.addnumber(width)) {
                failed = true;
                break;
            }
        } else
            while (*f >= '0' && *f <= '9' && !failed)
                failed = !pattern.add(*f++);
        if (failed)
            break;
        if (*f == '.') {
            if (!pattern.add(*f++)) {
                failed = true;
                break;
            }
            if (*f == '*') {
                f++;
                uint4 precision;
                if (!next()) {
                    failed = true;
                    break;
                }
                if (!vep.getuint4(precision, line, pos, EE_FORMAT_BADSOURCE)) {
                    failed = reported = true;
                    break;
                }
                if (precision > HX_FORMAT_MAXSTAR)
                    precision = HX_FORMAT_MAXSTAR;
                if (precision != 0 && !pattern.addnumber((long)precision)) {
                    failed = true;
                    break;
                }
            } else
                while (*f >= '0' && *f <= '9' && !failed)
                    failed = !pattern.add(*f++);
            if (failed)
                break;
        }
        bool half = false;
        if (*f == 'l')
            f++;
        else if (*f == 'h') {
            half = true;
            f++;
        }
        char letter = *f;
        if (letter == '\0') {
            failed = true;
            break;
        }
        f++;
        if (strchr("diouxXceEfgGs", letter) == nullptr) {
            failed = true;
            break;
        }
        // The value, converted to the type the letter takes.
        int n = 0;
        if (!next()) {
            failed = true;
            break;
        }
        switch (letter) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c': {
            int4 v;
            if (!vep.getint4(v, line, pos, EE_FORMAT_BADSOURCE)) {
                failed = reported = true;
                break;
            }
            if (half)
                v = (int2)v;
            // The C library's h on c means nothing: the value has been cut already.
            pattern.finish(half && letter != 'c', letter == 'i' ? 'd' : letter);
            for (;;) {
                if (letter == 'd' || letter == 'i' || letter == 'c')
                    n = snprintf(conversion.data, conversion.size, pattern.text, (int)v);
                else
                    n = snprintf(conversion.data, conversion.size, pattern.text, (unsigned)v);
                if (n < 0 || (uint4)n < conversion.size || !room(n))
                    break;
            }
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            if (!vep.ton()) {
                failed = true;
                break;
            }
            real8 v = vep.getnvalue();
            pattern.finish(false, letter);
            for (;;) {
                n = snprintf(conversion.data, conversion.size, pattern.text, v);
                if (n < 0 || (uint4)n < conversion.size || !room(n))
                    break;
            }
            break;
        }
        default: {
            const HXString &s = vep.getsvalue();
            uint4 l = s.getlength();
            const void *end = l != 0 ? memchr(s.getstring(), '\0', l) : nullptr;
            if (end != nullptr)
                l = (uint4)((const char *)end - s.getstring());
            Growing text;
            if (!text.add(s.getstring(), l) || !text.terminate()) {
                failed = true;
                break;
            }
            pattern.finish(false, 's');
            for (;;) {
                n = snprintf(conversion.data, conversion.size, pattern.text, text.data);
                if (n < 0 || (uint4)n < conversion.size || !room(n))
                    break;
            }
            break;
        }
        }
        if (failed)
            break;
        if (n < 0 || !fits(n) || (uint4)n >= conversion.size) {
            failed = true;  // a width or precision beyond what the C library takes
            break;
        }
        failed = !result.add(conversion.data, (uint4)strlen(conversion.data));
    }
    if (failed) {
        if (!reported)
            HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    if (result.data == nullptr && !result.reserve(1)) {
        HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // The result becomes the value without a copy.
    ep.takebuffer(result.data, result.size, result.length);
    result.data = nullptr;
    return ES_NORMAL;
}
