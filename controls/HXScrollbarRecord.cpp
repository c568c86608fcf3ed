// The scrollbar record: tag 15, the object record, the four values scaled to 16 bits over
// the range, the range texts and number format, and the property sets.
#include "controls/HXScrollbar.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXIO.h"

namespace {

int vcompare(const char *version, const char *fixed)
{
    return strncmp(version != nullptr ? version : "", fixed, 3);
}

// The low 16 bits of a value truncated toward zero; what does not fit a 64-bit integer
// (or is not a number) gives 0.
uint2 low16(real8 v)
{
    // A value read from a record comes back within rounding of the integer it was.
    real8 nearest = std::round(v);
    v = std::fabs(v - nearest) < 1e-6 ? nearest : std::trunc(v);
    if (std::isnan(v) || v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return (uint2)(uint64_t)(int64_t)v;
}

} // namespace

IO_stat HXScrollbar::save(IO_header *stream)
{
    IO_stat stat = IO_write_uint1(HX_SCROLLBAR_TAG, stream);
    if (stat == IO_NORMAL)
        stat = HXControl::save(stream);
    if (stat != IO_NORMAL)
        return stat;
    if (flags & SBF_HAS_VALUES) {
        real8 range = endvalue - startvalue;
        real8 s = range == 0.0 ? 0.0 : HX_SB_DEFAULT_END / range;
        // A reversed range scales the thumb size negative: it is stored by magnitude.
        const real8 values[] = {(thumbpos - startvalue) * s, std::fabs(thumbsize * s),
                                lineinc * s, pageinc * s};
        for (real8 v : values)
            if ((stat = IO_write_uint2(low16(v), stream)) != IO_NORMAL)
                return stat;
        if (flags & SBF_CUSTOM_RANGE) {
            if ((stat = IO_write_string(startstring, stream, 2)) != IO_NORMAL
                || (stat = IO_write_string(endstring, stream, 2)) != IO_NORMAL
                || (stat = IO_write_uint2(nffw, stream)) != IO_NORMAL
                || (stat = IO_write_uint2(nftrailing, stream)) != IO_NORMAL
                || (stat = IO_write_uint2(nfforce, stream)) != IO_NORMAL)
                return stat;
        }
    }
    return savepsets(stream);
}

IO_stat HXScrollbar::load(IO_header *stream, const char *version)
{
    IO_stat stat = HXControl::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    if (flags & SBF_HAS_VALUES) {
        uint2 v[4];
        for (uint2 &one : v)
            if ((stat = IO_read_uint2(&one, stream)) != IO_NORMAL)
                return stat;
        thumbpos = v[0];
        thumbsize = v[1];
        lineinc = v[2];
        pageinc = v[3];
        if (flags & SBF_CUSTOM_RANGE) {
            delete[] startstring;
            delete[] endstring;
            startstring = endstring = nullptr;
            if ((stat = IO_read_string(startstring, stream, 2)) != IO_NORMAL)
                return stat;
            if (startstring != nullptr)
                startvalue = strtod(startstring, nullptr);
            if ((stat = IO_read_string(endstring, stream, 2)) != IO_NORMAL)
                return stat;
            if (endstring != nullptr)
                endvalue = strtod(endstring, nullptr);
            real8 f = (endvalue - startvalue) / HX_SB_DEFAULT_END;
            thumbpos = thumbpos * f + startvalue;
            thumbsize = std::fabs(thumbsize * f);
            lineinc *= f;
            pageinc *= f;
            if ((stat = IO_read_uint2(&nffw, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&nftrailing, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&nfforce, stream)) != IO_NORMAL)
                return stat;
        }
    }
    if (vcompare(version, "2.0") <= 0 && getflag(OF_TRAVERSAL_ON)) {
        rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
        if (getstyle() == SB_HORIZONTAL && getflag(SBF_SHOW_VALUE))
            rect = HXU_reduce_rect(rect, 4);
    }
    return loadpsets(stream);
}
