// The execution point: value formats, conversions and the growable text buffer.
//
// Buffer growth rule, in one place (roundsize): the needed size + 256 with the low 8 bits
// cleared, so a buffer always has room for a terminating byte and repeated appends seldom
// reallocate; every growth goes through HXU_grow, which holds the value limit. A grown
// buffer is freed only after every byte still needed was copied out of it, so a view into
// the old buffer (the value itself, or an argument) stays readable. An operation that
// cannot grow returns false and leaves the value as it was.
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"

#include <cassert>
#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXVariable.h"

static inline uint64_t roundsize(uint64_t n)
{
    return (n + 256) & ~(uint64_t)255;
}

static inline bool inside(const char *p, const char *b, uint4 size)
{
    return b != nullptr && p >= b && p < b + size;
}

static int4 roundint4(real8 n)
{
    if (n != n)
        return 0;
    real8 r = n < 0.0 ? n - 0.5 : n + 0.5;
    if (r <= -2147483648.0)
        return INT32_MIN;
    if (r >= 2147483648.0)
        return INT32_MAX;
    return (int4)r;
}

static uint4 rounduint4(real8 n)
{
    real8 r = n < 0.0 ? n - 0.5 : n + 0.5;
    if (!(r > 0.0))      // negative or NaN
        return 0;
    if (r >= 4294967296.0)
        return UINT32_MAX;
    return (uint4)r;
}

static void adderror(Exec_errors code, uint2 line, uint2 pos, const HXString &token)
{
    if (HXeerror != nullptr)
        HXeerror->add(code, line, pos, token);
}



void HXExecPoint::deleteownedarray()
{
    if (deletearray)
        delete array;
    deletearray = false;
}

char *HXExecPoint::getbuffer(uint4 newsize)
{
    if ((newsize > size || buffer == nullptr)
        && !HXU_grow(buffer, size, newsize, roundsize(newsize), 0))
        return nullptr;
    return buffer;
}

void HXExecPoint::clear()
{
    deleteownedarray();
    array = nullptr;
    svalue.set(buffer, 0);
    format = VF_STRING;
}

void HXExecPoint::setarray(HXVariable *v, Boolean owned)
{
    if (v == array)
        deletearray = false;   // handing over the array we hold must not delete it
    clear();
    array = v;
    deletearray = owned;
    format = VF_ARRAY;
}

bool HXExecPoint::copysvalue(const char *s, uint4 l)
{
    // Text from the buffer itself fits where it is and is moved there.
    if (!HXU_checklength(l))
        return false;
    if (l > size && !HXU_grow(buffer, size, l, roundsize(l), 0))
        return false;
    HXU_copybytes(buffer, s, l);
    svalue.set(buffer, l);
    format = VF_STRING;
    return true;
}

void HXExecPoint::setstrlen()
{
    svalue.set(buffer, buffer == nullptr ? 0 : (uint4)strlen(buffer));
    format = VF_STRING;
}

void HXExecPoint::setint(int4 i)
{
    // Without room for the digits the number alone is kept.
    if (getbuffer(16) == nullptr) {
        setnvalue(i);
        return;
    }
    uint4 l = (uint4)snprintf(buffer, size, "%d", i);
    svalue.set(buffer, l);
    nvalue = i;
    format = VF_BOTH;
}

void HXExecPoint::setr8(real8 n, uint2 fw, uint2 trailing, uint2 force)
{
    if (getbuffer(384) == nullptr) {
        setnvalue(n);
        return;
    }
    int l = snprintf(buffer, size, "%0*.*f", (int)fw, (int)trailing, n);
    if (l >= 0 && (uint4)l >= size) {
        if (getbuffer((uint4)l + 1) == nullptr) {
            setnvalue(n);
            return;
        }
        snprintf(buffer, size, "%0*.*f", (int)fw, (int)trailing, n);
    }
    svalue.set(buffer, l < 0 ? 0 : HXU_strip(buffer, trailing, force));
    nvalue = n;
    format = VF_BOTH;
}

bool HXExecPoint::ntos()
{
    if (nvalue == HX_MAXREAL8)
        return false;
    uint4 l = HXU_r8tos(buffer, size, nvalue, nffw, nftrailing, nfforce);
    if (buffer == nullptr)
        return false;      // no memory for the digits
    svalue.set(buffer, l);
    format = VF_BOTH;
    return true;
}

bool HXExecPoint::ston()
{
    real8 n = 0.0;
    if (svalue.getlength() != 0 && !HXU_stor8(svalue, n, convertoctals))
        return false;
    nvalue = n;
    format = VF_BOTH;
    return true;
}

uint4 HXExecPoint::getuint4() const
{
    return rounduint4(nvalue);
}

int4 HXExecPoint::getint4() const
{
    return roundint4(nvalue);
}

uint2 HXExecPoint::getuint2() const
{
    return (uint2)rounduint4(nvalue);
}

bool HXExecPoint::getreal8(real8 &d, uint2 line, uint2 pos, Exec_errors code)
{
    if (format == VF_STRING && !ston()) {
        adderror(EE_VALUE_NAN, line, pos, svalue);
        adderror(code, line, pos, svalue);
        return false;
    }
    d = nvalue;
    return true;
}

bool HXExecPoint::getuint2(uint2 &d, uint2 line, uint2 pos, Exec_errors code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = (uint2)(uint4)roundint4(n);
    return true;
}

bool HXExecPoint::getint4(int4 &d, uint2 line, uint2 pos, Exec_errors code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = roundint4(n);
    return true;
}

bool HXExecPoint::getuint4(uint4 &d, uint2 line, uint2 pos, Exec_errors code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = rounduint4(n);
    return true;
}

bool HXExecPoint::getboolean(Boolean &d, uint2 line, uint2 pos, Exec_errors code)
{
    switch (format) {
    case VF_UNDEFINED:
        clear();
        break;
    case VF_NUMBER:
        ntos();
        break;
    default:
        if (HXU_stob(svalue, d))
            return true;
        break;
    }
    adderror(code, line, pos, svalue);
    return false;
}

// One byte of text, else error 618.
static bool onebyte(HXExecPoint &ep, char &d, uint2 line, uint2 pos)
{
    if (!ep.tos() || ep.getsvalue().getlength() != 1) {
        adderror(EE_PROPERTY_BADDELIMITER, line, pos, HXString());
        return false;
    }
    d = ep.getsvalue().getstring()[0];
    return true;
}

bool HXExecPoint::setitemdel(uint2 line, uint2 pos)
{
    return onebyte(*this, itemdel, line, pos);
}

bool HXExecPoint::setcolumndel(uint2 line, uint2 pos)
{
    return onebyte(*this, columndel, line, pos);
}

bool HXExecPoint::setlinedel(uint2 line, uint2 pos)
{
    return onebyte(*this, linedel, line, pos);
}

bool HXExecPoint::setcutoff(uint2 line, uint2 pos)
{
    return getuint2(cutoff, line, pos, EE_PROPERTY_BADCENTURYCUTOFF);
}

bool HXExecPoint::setconvertoctals(uint2 line, uint2 pos)
{
    return getboolean(convertoctals, line, pos, EE_PROPERTY_NAB);
}

bool HXExecPoint::setcasesensitive(uint2 line, uint2 pos)
{
    return getboolean(casesensitive, line, pos, EE_PROPERTY_NAB);
}

bool HXExecPoint::setwholematches(uint2 line, uint2 pos)
{
    return getboolean(wholematches, line, pos, EE_PROPERTY_NAB);
}

bool HXExecPoint::setusesystemdate(uint2 line, uint2 pos)
{
    return getboolean(usesystemdate, line, pos, EE_PROPERTY_NAB);
}

void HXExecPoint::setnumberformat()
{
    // A number's text may be stale until formatted.
    tos();
    HXU_setnumberformat(svalue, nffw, nftrailing, nfforce);
}

bool HXExecPoint::grabsvalue()
{
    if (!tos())
        return true;        // the not-a-number mark: no text to move
    const char *s = svalue.getstring();
    uint4 l = svalue.getlength();
    if (s != buffer) {
        if (usingbuffer())
            HXU_copybytes(buffer, s, l);    // text inside the buffer fits where it is
        else {
            // Text elsewhere gets a fresh buffer; the old one may be freed first since
            // the text does not lie in it.
            if (l > size && !HXU_grow(buffer, size, l, roundsize(l), 0))
                return false;
            HXU_copybytes(buffer, s, l);
        }
        svalue.set(buffer, l);
    }
    return true;
}

bool HXExecPoint::growtext(uint64_t newlength)
{
    const char *s = svalue.getstring();
    uint4 l = svalue.getlength();
    // The limit holds for the length, whatever room the buffer has.
    if (!HXU_checklength(newlength))
        return false;
    if (newlength > size || buffer == nullptr) {
        if (s == buffer) {
            // The text is at the buffer's start already: realloc keeps it.
            if (!HXU_grow(buffer, size, newlength, roundsize(newlength), l))
                return false;
        } else {
            // The text (perhaps inside the old buffer) is copied before that is freed.
            char *newbuffer = nullptr;
            uint4 newsize = 0;
            if (!HXU_grow(newbuffer, newsize, newlength, roundsize(newlength), 0))
                return false;
            HXU_copybytes(newbuffer, s, l);
            HXU_freetext(buffer);
            buffer = newbuffer;
            size = newsize;
        }
    } else if (s != buffer)
        HXU_copybytes(buffer, s, l);
    svalue.set(buffer, l);
    return true;
}

bool HXExecPoint::concat(const HXString &s, Ep_concat sep, Boolean first)
{
    if (!tos())
        svalue.set(buffer, 0);      // the not-a-number mark has no text: nothing to keep
    uint4 oldlength = svalue.getlength();
    uint4 slength = s.getlength();
    Boolean withsep = !first && sep != EC_NONE;
    uint64_t newlength = (uint64_t)oldlength + slength + (withsep ? 1 : 0);
    const char *sptr = s.getstring();
    if (slength != 0 && inside(sptr, buffer, size)) {
        // Appending part of our own buffer: moving the text into place could overwrite
        // it, so the result is put together in place of a fresh buffer.
        if (!HXU_checklength(newlength) || !insert(s, oldlength, oldlength))
            return false;
        if (withsep) {
            static const char seps[] = " ,\0\n";
            if (!fill(oldlength, seps[sep - 1], 1))
                return false;
        }
        format = VF_STRING;
        return true;
    }
    if (!growtext(newlength))
        return false;
    if (withsep) {
        char c = ' ';
        switch (sep) {
        case EC_COMMA:
            c = ',';
            break;
        case EC_NULL:
            c = '\0';
            break;
        case EC_RETURN:
            c = '\n';
            break;
        default:
            break;
        }
        buffer[oldlength++] = c;
    }
    HXU_copybytes(buffer + oldlength, sptr, slength);
    svalue.set(buffer, (uint4)newlength);
    format = VF_STRING;
    return true;
}

bool HXExecPoint::concat(uint2 n, Ep_concat sep, Boolean first)
{
    char digits[8];
    int l = snprintf(digits, sizeof digits, "%d", (int)n);
    return concat(HXString(digits, (uint4)l), sep, first);
}

bool HXExecPoint::insert(const HXString &s, uint4 start, uint4 end)
{
    uint4 oldlength = svalue.getlength();
    assert(start <= end && end <= oldlength);
    uint4 ilength = s.getlength();
    uint64_t newlength = (uint64_t)oldlength - (end - start) + ilength;
    if (!HXU_checklength(newlength))
        return false;
    const char *sptr = svalue.getstring();
    const char *iptr = s.getstring();
    // In place is safe only when neither source starts in the part of the buffer that
    // the result is written to.
    bool fresh = newlength > size || buffer == nullptr
        || (sptr >= buffer && sptr < buffer + newlength)
        || (iptr >= buffer && iptr < buffer + newlength);
    if (fresh) {
        char *newbuffer = nullptr;
        uint4 newsize = 0;
        if (!HXU_grow(newbuffer, newsize, newlength, roundsize(newlength), 0))
            return false;
        HXU_copybytes(newbuffer, sptr, start);
        HXU_copybytes(newbuffer + start, iptr, ilength);
        HXU_copybytes(newbuffer + start + ilength, sptr + end, oldlength - end);
        HXU_freetext(buffer);
        buffer = newbuffer;
        size = newsize;
    } else {
        HXU_copybytes(buffer, sptr, start);
        HXU_copybytes(buffer + start, iptr, ilength);
        HXU_copybytes(buffer + start + ilength, sptr + end, oldlength - end);
    }
    svalue.set(buffer, (uint4)newlength);
    format = VF_STRING;
    return true;
}

char *HXExecPoint::pad(char c, uint4 n)
{
    uint4 oldlength = svalue.getlength();
    if (!growtext((uint64_t)oldlength + n))
        return nullptr;
    if (n != 0)
        memset(buffer + oldlength, c, n);
    svalue.set(buffer, oldlength + n);
    return buffer + oldlength;
}

bool HXExecPoint::fill(uint4 at, char c, uint4 n)
{
    uint4 oldlength = svalue.getlength();
    assert(at <= oldlength);
    if (!growtext((uint64_t)oldlength + n))
        return false;
    HXU_copybytes(buffer + at + n, buffer + at, oldlength - at);
    if (n != 0)
        memset(buffer + at, c, n);
    svalue.set(buffer, oldlength + n);
    return true;
}

// Maps the text through map into the buffer; the text may already lie in it.
static bool mapcase(HXExecPoint &ep, void (*map)(char *, const HXString &))
{
    if (!ep.grabsvalue())
        return false;
    uint4 l;
    char *b = ep.ownedtext(l);
    map(b, HXString(b, l));
    ep.setlength(l);
    return true;
}

bool HXExecPoint::lower()
{
    return mapcase(*this, HXU_lower);
}

bool HXExecPoint::upper()
{
    return mapcase(*this, HXU_upper);
}

bool HXExecPoint::texttobinary()
{
    if (!grabsvalue())
        return false;
    uint4 l = svalue.getlength();
    uint4 j = 0;
    for (uint4 i = 0; i < l; i++) {
        char c = buffer[i];
        if (c == '\r') {
            if (i + 1 < l && buffer[i + 1] == '\n')
                continue;
            c = '\n';
        } else if (c == '\0')
            c = ' ';
        buffer[j++] = c;
    }
    svalue.set(buffer, j);
    return true;
}

bool HXExecPoint::binarytotext()
{
    if (!grabsvalue())
        return false;
    uint4 l = svalue.getlength();
    for (uint4 i = 0; i < l; i++)
        if (buffer[i] == '\n')
            buffer[i] = '\r';
    format = VF_STRING;
    return true;
}
