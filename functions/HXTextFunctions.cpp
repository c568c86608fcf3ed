// Text and chunk functions.
#include "functions/HXTextFunctions.h"

#include <cmath>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXScriptPoint.h"

namespace {

// Rounds half away from zero into [0, 4294967295]; negative values give 0.
uint4 touint4(real8 d)
{
    if (!(d > 0.0))
        return 0;
    d = floor(d + 0.5);
    return d >= 4294967295.0 ? 4294967295u : (uint4)d;
}

// The bytes of text after its first skip items or lines (delimited by delim).
HXString skipdelimited(const HXString &text, char delim, uint4 skip)
{
    const char *s = text.getstring();
    uint4 l = text.getlength();
    uint4 i = 0;
    while (skip > 0 && i < l) {
        if (s[i] == delim)
            skip--;
        i++;
    }
    if (skip > 0)
        i = l;  // fewer chunks than skipped: nothing remains
    return HXString(s + i, l - i);
}

// The bytes of text after its first skip words: a word starting with a double quote runs
// to the closing quote (included) or up to a line feed; any other to white space.
HXString skipwords(const HXString &text, uint4 skip)
{
    const char *s = text.getstring();
    uint4 l = text.getlength();
    uint4 i = 0;
    while (skip > 0) {
        while (i < l && HXU_isspace(s[i]))
            i++;
        if (i == l)
            break;
        if (s[i] == '"') {
            i++;
            while (i < l && s[i] != '"' && s[i] != '\n')
                i++;
            if (i < l && s[i] == '"')
                i++;
        } else
            while (i < l && !HXU_isspace(s[i]))
                i++;
        skip--;
    }
    return HXString(s + i, l - i);
}

} // namespace

HXLength::HXLength() : HXUnaryFunction(PE_LENGTH_BADPARAM, EE_LENGTH_BADSOURCE) {}

Exec_stat HXLength::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    ep.setnvalue(ep.getsvalue().getlength());
    return ES_NORMAL;
}

HXChunkOffset::~HXChunkOffset()
{
    delete part;
    delete whole;
    delete skip;
}

Parse_stat HXChunkOffset::parse(HXScriptPoint &sp, Boolean)
{
    if (get2or3params(sp, &part, &whole, &skip) != PS_NORMAL) {
        HXperror->add(PE_OFFSET_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXChunkOffset::eval(HXExecPoint &ep)
{
    uint4 count = 0;
    if (skip != nullptr) {
        if (skip->eval(ep) != ES_NORMAL || !ep.ton()) {
            HXeerror->add(EE_OFFSET_BADOFFSET, line, pos);
            return ES_ERROR;
        }
        count = touint4(ep.getnvalue());
    }
    if (part->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_OFFSET_BADPART, line, pos);
        return ES_ERROR;
    }
    // The string may view a variable that evaluating the text could change.
    if (!HXExpression::isquiet(whole) && !ep.grabsvalue()) {
        HXeerror->add(EE_OFFSET_BADWHOLE, line, pos);
        return ES_ERROR;
    }
    HXExecPoint tep(ep);
    if (whole->eval(tep) != ES_NORMAL) {
        HXeerror->add(EE_OFFSET_BADWHOLE, line, pos);
        return ES_ERROR;
    }
    const HXString &text = tep.getsvalue();

    if (kind == CT_CHARACTER) {
        uint4 result = 0;
        if (text.getlength() >= count) {
            HXString rest(text.getstring() + count, text.getlength() - count);
            uint4 offset;
            if (HXU_offset(ep.getsvalue(), rest, offset, ep.getcasesensitive()))
                result = offset + 1;
        }
        ep.setnvalue(result);
        return ES_NORMAL;
    }
    HXString rest;
    if (kind == CT_WORD)
        rest = skipwords(text, count);
    else
        rest = skipdelimited(text, kind == CT_LINE ? ep.getlinedel() : ep.getitemdel(), count);
    HXU_chunk_offset(ep, rest, ep.getwholematches(), kind);
    return ES_NORMAL;
}

HXToLower::HXToLower() : HXUnaryFunction(PE_TOLOWER_BADPARAM, EE_TOLOWER_BADSOURCE) {}

Exec_stat HXToLower::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    // The text is mapped in the exec point's own buffer, which may not take it.
    if (!ep.lower()) {
        HXeerror->add(EE_TOLOWER_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

HXToUpper::HXToUpper() : HXUnaryFunction(PE_TOUPPER_BADPARAM, EE_TOUPPER_BADSOURCE) {}

Exec_stat HXToUpper::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    // The text is mapped in the exec point's own buffer, which may not take it.
    if (!ep.upper()) {
        HXeerror->add(EE_TOUPPER_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

HXCharToNum::HXCharToNum() : HXUnaryFunction(PE_CHARTONUM_BADPARAM, EE_CHARTONUM_BADSOURCE) {}

Exec_stat HXCharToNum::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &s = ep.getsvalue();
    if (s.getlength() == 0)
        ep.setsvalue(HXString());
    else
        ep.setnvalue((uint4)(uint1)s.getstring()[0]);
    return ES_NORMAL;
}

HXNumToChar::HXNumToChar() : HXUnaryFunction(PE_NUMTOCHAR_BADPARAM, EE_NUMTOCHAR_BADSOURCE) {}

Exec_stat HXNumToChar::eval(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(EE_NUMTOCHAR_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // Only the low 8 bits count, so the rounded number is reduced modulo 256 as a real:
    // no value, however large, goes through an integer conversion it does not fit.
    real8 d = ep.getnvalue();
    uint1 byte = 0;
    if (std::isfinite(d)) {
        d = d < 0.0 ? -floor(-d + 0.5) : floor(d + 0.5);
        real8 low = fmod(d, 256.0);
        if (low < 0.0)
            low += 256.0;
        byte = (uint1)low;
    }
    char *b = ep.getbuffer(1);
    if (b == nullptr)
        return ES_ERROR;
    b[0] = (char)byte;
    ep.setlength(1);
    return ES_NORMAL;
}

HXIsNumber::HXIsNumber() : HXUnaryFunction(PE_ISNUMBER_BADPARAM, EE_ISNUMBER_BADPARAM) {}

Exec_stat HXIsNumber::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    real8 d;
    Boolean isnumber = HXU_stor8(ep.getsvalue(), d, false);
    ep.setsvalue(HXU_btos(isnumber));
    return ES_NORMAL;
}

HXBaseConvert::~HXBaseConvert()
{
    delete source;
    delete sourcebase;
    delete destbase;
}

Parse_stat HXBaseConvert::parse(HXScriptPoint &sp, Boolean)
{
    if (get2or3params(sp, &source, &sourcebase, &destbase) != PS_NORMAL
        || destbase == nullptr) {
        HXperror->add(PE_BASECONVERT_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// A base from 2 to 36 into b; false (nothing added) for anything else.
static bool getbase(HXExpression *exp, HXExecPoint &ep, uint2 &b)
{
    if (exp->eval(ep) != ES_NORMAL || !ep.ton())
        return false;
    real8 d = ep.getnvalue();
    if (!(d >= 2.0 && d <= 36.0))
        return false;
    b = (uint2)floor(d + 0.5);
    return true;
}

Exec_stat HXBaseConvert::eval(HXExecPoint &ep)
{
    uint2 dbase, sbase;
    if (!getbase(destbase, ep, dbase)) {
        HXeerror->add(EE_BASECONVERT_BADDESTBASE, line, pos);
        return ES_ERROR;
    }
    if (!getbase(sourcebase, ep, sbase)) {
        HXeerror->add(EE_BASECONVERT_BADSOURCEBASE, line, pos);
        return ES_ERROR;
    }
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_BASECONVERT_BADSOURCE, line, pos);
        return ES_ERROR;
    }

    // The accumulator wraps modulo 2^32; every byte multiplies it first, so a byte that
    // adds nothing still shifts the digits before it.
    const HXString &s = ep.getsvalue();
    uint4 value = 0;
    bool negative = false;
    for (uint4 i = 0; i < s.getlength(); i++) {
        value *= sbase;
        char c = s.getstring()[i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c >= '0' && c <= '9')
            value += (uint4)(c - '0');
        else if (c >= 'A' && c < 55 + sbase)
            value += (uint4)(c - 55);
        else if (c == '-' && sbase == 10)
            negative = true;
        else if (c != '+' && sbase == 10) {
            HXeerror->add(EE_BASECONVERT_NOTBASE10, line, pos, s);
            return ES_ERROR;
        }
    }
    // Base 10 reads a value above 2^31 - 1 as a signed 32-bit integer: its two's
    // complement, so FFFFFFFF is -1.
    if (dbase == 10 && !negative && value > 2147483647u) {
        negative = true;
        value = 0u - value;
    }

    char digits[34];    // 32 binary digits, a sign and a NUL
    char *d = digits + sizeof digits;
    *--d = '\0';
    do {
        uint4 digit = value % dbase;
        *--d = (char)(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= dbase;
    } while (value != 0);
    if (negative)
        *--d = '-';
    ep.copysvalue(d, (uint4)(digits + sizeof digits - 1 - d));
    return ES_NORMAL;
}
