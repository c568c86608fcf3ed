// The execution point: value formats, conversions and the growable text buffer.
//
// Buffer growth rule, in one place (roundsize): the needed size + 256 with the low 8 bits
// cleared, so a buffer always has room for a terminating byte and repeated appends seldom
// reallocate. A grown buffer is freed only after every byte still needed was copied out of
// it, so a view into the old buffer (the value itself, or an argument) stays readable.
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"

#include <cassert>
#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXVariable.h"

static inline uint4 roundsize(uint4 n)
{
    return (n + 256) & ~(uint4)255;
}

// memmove that accepts a null pointer with a zero count.
static inline void copybytes(char *d, const char *s, uint4 n)
{
    if (n != 0)
        memmove(d, s, n);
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

static void adderror(uint2 code, uint2 line, uint2 pos, const HXString &token)
{
    if (HXeerror != nullptr)
        HXeerror->add(code, line, pos, token);
}

void HXExecPoint::init()
{
    curobj = nullptr;
    curhlist = nullptr;
    curhandler = nullptr;
    array = nullptr;
    buffer = nullptr;
    curobjname = nullptr;
    size = 0;
    svalue.set(nullptr, 0);
    nvalue = 0.0;
    format = VF_UNDEFINED;
    nffw = 8;
    nftrailing = 6;
    nfforce = 0;
    cutoff = 35;
    convertoctals = false;
    casesensitive = false;
    wholematches = false;
    usesystemdate = false;
    deletearray = false;
    itemdel = ',';
    columndel = '\t';
    linedel = '\n';
}

HXExecPoint::HXExecPoint()
{
    init();
}

HXExecPoint::HXExecPoint(HXObject *op, HXHandlerlist *hlp, HXHandler *hp)
{
    init();
    curobj = op;
    curhlist = hlp;
    curhandler = hp;
}

HXExecPoint::HXExecPoint(const HXExecPoint &ep)
    : curobj(ep.curobj), curhlist(ep.curhlist), curhandler(ep.curhandler), array(nullptr),
      buffer(nullptr), curobjname(ep.curobjname), size(0), svalue(ep.svalue),
      nvalue(ep.nvalue), format(ep.format), nffw(ep.nffw), nftrailing(ep.nftrailing),
      nfforce(ep.nfforce), cutoff(ep.cutoff), convertoctals(ep.convertoctals),
      casesensitive(ep.casesensitive), wholematches(ep.wholematches),
      usesystemdate(ep.usesystemdate), deletearray(false), itemdel(ep.itemdel),
      columndel(ep.columndel), linedel(ep.linedel)
{
    // The array stays with the source: the copy holds the empty text instead of an array
    // it could not reach.
    if (format == VF_ARRAY) {
        svalue.set(nullptr, 0);
        format = VF_STRING;
    }
}

HXExecPoint::~HXExecPoint()
{
    deleteownedarray();
    delete[] buffer;
}

void HXExecPoint::deleteownedarray()
{
    if (deletearray)
        delete array;
    deletearray = false;
}

char *HXExecPoint::getbuffer(uint4 newsize)
{
    if (newsize > size) {
        delete[] buffer;
        size = roundsize(newsize);
        buffer = new char[size];
    }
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

void HXExecPoint::copysvalue(const char *s, uint4 l)
{
    if (l > size) {
        uint4 newsize = roundsize(l);
        char *newbuffer = new char[newsize];
        copybytes(newbuffer, s, l);
        delete[] buffer;
        buffer = newbuffer;
        size = newsize;
    } else
        copybytes(buffer, s, l);
    svalue.set(buffer, l);
    format = VF_STRING;
}

void HXExecPoint::setstrlen()
{
    svalue.set(buffer, buffer == nullptr ? 0 : (uint4)strlen(buffer));
    format = VF_STRING;
}

void HXExecPoint::setint(int4 i)
{
    getbuffer(16);
    uint4 l = (uint4)snprintf(buffer, size, "%d", i);
    svalue.set(buffer, l);
    nvalue = i;
    format = VF_BOTH;
}

void HXExecPoint::setr8(real8 n, uint2 fw, uint2 trailing, uint2 force)
{
    getbuffer(384);
    int l = snprintf(buffer, size, "%0*.*f", (int)fw, (int)trailing, n);
    if (l >= 0 && (uint4)l >= size) {
        getbuffer((uint4)l + 1);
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

bool HXExecPoint::getreal8(real8 &d, uint2 line, uint2 pos, uint2 code)
{
    if (format == VF_STRING && !ston()) {
        adderror(EE_VALUE_NAN, line, pos, svalue);
        adderror(code, line, pos, svalue);
        return false;
    }
    d = nvalue;
    return true;
}

bool HXExecPoint::getuint2(uint2 &d, uint2 line, uint2 pos, uint2 code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = (uint2)(uint4)roundint4(n);
    return true;
}

bool HXExecPoint::getint4(int4 &d, uint2 line, uint2 pos, uint2 code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = roundint4(n);
    return true;
}

bool HXExecPoint::getuint4(uint4 &d, uint2 line, uint2 pos, uint2 code)
{
    real8 n;
    if (!getreal8(n, line, pos, code))
        return false;
    d = rounduint4(n);
    return true;
}

bool HXExecPoint::getboolean(Boolean &d, uint2 line, uint2 pos, uint2 code)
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

void HXExecPoint::grabsvalue()
{
    tos();
    const char *s = svalue.getstring();
    uint4 l = svalue.getlength();
    if (s != buffer) {
        // Text inside the buffer fits where it is; text elsewhere may get a fresh buffer.
        char *d = usingbuffer() ? buffer : getbuffer(l);
        copybytes(d, s, l);
        svalue.set(buffer, l);
    }
}

void HXExecPoint::growtext(uint4 newlength)
{
    const char *s = svalue.getstring();
    uint4 l = svalue.getlength();
    if (newlength > size) {
        uint4 newsize = roundsize(newlength);
        char *newbuffer = new char[newsize];
        copybytes(newbuffer, s, l);
        delete[] buffer;
        buffer = newbuffer;
        size = newsize;
    } else if (s != buffer)
        copybytes(buffer, s, l);
    svalue.set(buffer, l);
}

void HXExecPoint::concat(const HXString &s, Ep_concat sep, Boolean first)
{
    tos();
    uint4 oldlength = svalue.getlength();
    uint4 slength = s.getlength();
    Boolean withsep = !first && sep != EC_NONE;
    uint4 newlength = oldlength + slength + (withsep ? 1 : 0);
    const char *sptr = s.getstring();
    bool inbuffer = buffer != nullptr && sptr >= buffer && sptr < buffer + size;
    if (inbuffer) {
        // Appending part of our own buffer: moving the text into place could overwrite
        // it, so the result is put together in place of a fresh buffer.
        insert(s, oldlength, oldlength);
        if (withsep) {
            static const char seps[] = " ,\0\n";
            fill(oldlength, seps[sep - 1], 1);
        }
        format = VF_STRING;
        return;
    }
    growtext(newlength);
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
    copybytes(buffer + oldlength, sptr, slength);
    svalue.set(buffer, newlength);
    format = VF_STRING;
}

void HXExecPoint::concat(uint2 n, Ep_concat sep, Boolean first)
{
    char digits[8];
    int l = snprintf(digits, sizeof digits, "%d", (int)n);
    concat(HXString(digits, (uint4)l), sep, first);
}

void HXExecPoint::insert(const HXString &s, uint4 start, uint4 end)
{
    uint4 oldlength = svalue.getlength();
    assert(start <= end && end <= oldlength);
    uint4 ilength = s.getlength();
    uint4 newlength = oldlength - (end - start) + ilength;
    const char *sptr = svalue.getstring();
    const char *iptr = s.getstring();
    // In place is safe only when neither source starts in the part of the buffer that
    // the result is written to.
    bool fresh = newlength > size || buffer == nullptr
        || (sptr >= buffer && sptr < buffer + newlength)
        || (iptr >= buffer && iptr < buffer + newlength);
    if (fresh) {
        uint4 newsize = roundsize(newlength);
        char *newbuffer = new char[newsize];
        copybytes(newbuffer, sptr, start);
        copybytes(newbuffer + start, iptr, ilength);
        copybytes(newbuffer + start + ilength, sptr + end, oldlength - end);
        delete[] buffer;
        buffer = newbuffer;
        size = newsize;
    } else {
        copybytes(buffer, sptr, start);
        copybytes(buffer + start, iptr, ilength);
        copybytes(buffer + start + ilength, sptr + end, oldlength - end);
    }
    svalue.set(buffer, newlength);
    format = VF_STRING;
}

char *HXExecPoint::pad(char c, uint4 n)
{
    uint4 oldlength = svalue.getlength();
    growtext(oldlength + n);
    if (n != 0)
        memset(buffer + oldlength, c, n);
    svalue.set(buffer, oldlength + n);
    return buffer + oldlength;
}

void HXExecPoint::fill(uint4 at, char c, uint4 n)
{
    uint4 oldlength = svalue.getlength();
    assert(at <= oldlength);
    growtext(oldlength + n);
    copybytes(buffer + at + n, buffer + at, oldlength - at);
    if (n != 0)
        memset(buffer + at, c, n);
    svalue.set(buffer, oldlength + n);
}

void HXExecPoint::lower()
{
    tos();
    uint4 l = svalue.getlength();
    HXString s = svalue;
    HXU_lower(getbuffer(l), s);
    svalue.set(buffer, l);
}

void HXExecPoint::upper()
{
    tos();
    uint4 l = svalue.getlength();
    HXString s = svalue;
    HXU_upper(getbuffer(l), s);
    svalue.set(buffer, l);
}

void HXExecPoint::texttobinary()
{
    grabsvalue();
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
}

void HXExecPoint::binarytotext()
{
    grabsvalue();
    uint4 l = svalue.getlength();
    for (uint4 i = 0; i < l; i++)
        if (buffer[i] == '\n')
            buffer[i] = '\r';
    format = VF_STRING;
}
