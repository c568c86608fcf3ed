// The function "format".
#include "functions/HXFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXScriptPoint.h"

namespace {

int hexvalue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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
        int v = hexvalue(*f);
        if (v < 0) {
            if (*f != '\0')
                f++;    // the character after the x goes too
            return '\0';
        }
        f++;
        int w = hexvalue(*f);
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
    std::string format(fs.getstring() != nullptr ? fs.getstring() : "", fl);
    HXExecPoint vep(ep);
    HXParameter *p = params->getnext();
    std::string result;
    std::string conversion(256, '\0');  // reused by every conversion, grown when needed
    const char *f = format.c_str();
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
            result.append(run, (size_t)(f - run));
            continue;
        }
        if (*f == '\\') {
            f++;
            result.push_back(escape(f));
            continue;
        }
        if (f[1] == '%') {
            result.push_back('%');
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
                    n = snprintf(&conversion[0], conversion.size(), pattern.text, (int)v);
                else
                    n = snprintf(&conversion[0], conversion.size(), pattern.text, (unsigned)v);
                if (n < 0 || (size_t)n < conversion.size())
                    break;
                conversion.resize((size_t)n + 1);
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
                n = snprintf(&conversion[0], conversion.size(), pattern.text, v);
                if (n < 0 || (size_t)n < conversion.size())
                    break;
                conversion.resize((size_t)n + 1);
            }
            break;
        }
        default: {
            const HXString &s = vep.getsvalue();
            uint4 l = s.getlength();
            const void *end = l != 0 ? memchr(s.getstring(), '\0', l) : nullptr;
            if (end != nullptr)
                l = (uint4)((const char *)end - s.getstring());
            std::string text(s.getstring() != nullptr ? s.getstring() : "", l);
            pattern.finish(false, 's');
            for (;;) {
                n = snprintf(&conversion[0], conversion.size(), pattern.text, text.c_str());
                if (n < 0 || (size_t)n < conversion.size())
                    break;
                conversion.resize((size_t)n + 1);
            }
            break;
        }
        }
        if (failed)
            break;
        if (n < 0) {
            failed = true;  // a width or precision beyond what the C library takes
            break;
        }
        result.append(conversion.c_str(), strlen(conversion.c_str()));
    }
    if (failed) {
        if (!reported)
            HXeerror->add(EE_FORMAT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    ep.copysvalue(result.data(), (uint4)result.size());
    return ES_NORMAL;
}
