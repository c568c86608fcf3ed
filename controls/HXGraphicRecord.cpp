// The graphic record: tag 18, the object record, the angle and line size, then by style
// the round radius, the sides, the arc, or the markers, arrow size and points; the dashes,
// the label and the property sets.
#include "controls/HXGraphic.h"

#include <cstring>

#include "foundation/HXIO.h"

namespace {

// Only the first three characters count, so "1.4.2" equals "1.4". A null version compares as empty
// text and thus as older than any fixed one.
int vcompare(const char *version, const char *fixed)
{
    return strncmp(version != nullptr ? version : "", fixed, 3);
}

// The count goes first, then x and y of each point. Writing stops at the first failure, whose
// status is returned; a count of 0 writes the count alone and never touches pts.
IO_stat writepoints(const HXPoint *pts, uint2 count, IO_header *stream)
{
    IO_stat stat = IO_write_uint2(count, stream);
    for (uint2 i = 0; i < count && stat == IO_NORMAL; i++)
        if ((stat = IO_write_int2(pts[i].x, stream)) == IO_NORMAL)
            stat = IO_write_int2(pts[i].y, stream);
    return stat;
}

// A count and that many points into a new array, none for none.
IO_stat readpoints(HXPoint *&pts, uint2 &count, IO_header *stream)
{
    // The old array is dropped and the outputs cleared before anything is read, and the new array
    // is handed over only when complete. After a failure the caller therefore has null and 0,
    // never a half-read list. Both arguments must hold valid values on entry.
    delete[] pts;
    pts = nullptr;
    count = 0;
    uint2 n;
    IO_stat stat = IO_read_uint2(&n, stream);
    if (stat != IO_NORMAL || n == 0)
        return stat;
    HXPoint *read = new HXPoint[n];
    for (uint2 i = 0; i < n; i++)
        if ((stat = IO_read_int2(&read[i].x, stream)) != IO_NORMAL
            || (stat = IO_read_int2(&read[i].y, stream)) != IO_NORMAL) {
            delete[] read;
            return stat;
        }
    pts = read;
    count = n;
    return IO_NORMAL;
}

} // namespace

// The order and widths of the fields here must match load step by step, since nothing in the
// record marks where a field begins. load does not read the tag, so it must have been consumed
// before load is called.
IO_stat HXGraphic::save(IO_header *stream)
{
    IO_stat stat;
    if ((stat = IO_write_uint1(HX_GRAPHIC_TAG, stream)) != IO_NORMAL
        || (stat = HXControl::save(stream)) != IO_NORMAL
        || (stat = IO_write_uint2(angle, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(linesize, stream)) != IO_NORMAL)
        return stat;
    // Only the fields the current style uses are written. A round radius kept by an oval, for
    // instance, is not in the record, and a plain rectangle adds nothing here.
    switch (getgstyle()) {
    case GS_ROUNDRECT:
        stat = IO_write_uint2(roundradius, stream);
        break;
    case GS_REGULAR:
        stat = IO_write_uint2(nsides, stream);
        break;
    case GS_OVAL:
        if ((stat = IO_write_uint2(startangle, stream)) == IO_NORMAL)
            stat = IO_write_uint2(arcangle, stream);
        break;
    case GS_POLYGON:
        // A polygon's markers precede the arrow size and points it shares with curves and lines. A
        // failure here is carried through the fall-through by the stat checks, so nothing more is
        // written.
        if ((stat = IO_write_uint2(markerlsize, stream)) == IO_NORMAL)
            stat = writepoints(markerpoints, nmarkerpoints, stream);
        // fall through
    case GS_CURVE:
    case GS_LINE:
        if (stat == IO_NORMAL)
            stat = IO_write_uint2(arrowsize, stream);
        if (stat == IO_NORMAL)
            stat = writepoints(points, npoints, stream);
        break;
    default:
        break;
    }
    if (stat != IO_NORMAL)
        return stat;
    // No mark in the stream says whether dashes or a label follow; load decides by the same flags,
    // so each flag must agree with its data at this point.
    if (flags & GRF_DASHES) {
        if ((stat = IO_write_uint2(ndashes, stream)) != IO_NORMAL)
            return stat;
        for (uint2 i = 0; i < ndashes; i++)
            if ((stat = IO_write_uint1(dashes[i], stream)) != IO_NORMAL)
                return stat;
    }
    if ((flags & GRF_LABEL) && (stat = IO_write_string(label, stream, 2)) != IO_NORMAL)
        return stat;
    return savepsets(stream);
}

IO_stat HXGraphic::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    if ((stat = HXControl::load(stream, version)) != IO_NORMAL
        || (stat = IO_read_uint2(&angle, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&linesize, stream)) != IO_NORMAL)
        return stat;
    freebase();
    delpoints();
    // The style can be read only after HXControl::load has brought in the flags, and it decides
    // which fields come next.
    Graphic_style s = getgstyle();
    switch (s) {
    case GS_ROUNDRECT:
        stat = IO_read_uint2(&roundradius, stream);
        break;
    case GS_REGULAR:
        stat = IO_read_uint2(&nsides, stream);
        break;
    case GS_OVAL:
        if ((stat = IO_read_uint2(&startangle, stream)) == IO_NORMAL)
            stat = IO_read_uint2(&arcangle, stream);
        break;
    case GS_POLYGON:
        if ((stat = IO_read_uint2(&markerlsize, stream)) == IO_NORMAL)
            stat = readpoints(markerpoints, nmarkerpoints, stream);
        // fall through
    case GS_CURVE:
    case GS_LINE:
        if (stat == IO_NORMAL)
            stat = IO_read_uint2(&arrowsize, stream);
        if (stat == IO_NORMAL)
            stat = readpoints(points, npoints, stream);
        maxpoints = npoints;
        // Up to version 1.4 the stored arrow size is replaced by 3. It is still read above,
        // because the points follow it in the stream.
        if (vcompare(version, "1.4") <= 0)
            arrowsize = 3;
        break;
    default:
        break;
    }
    if (stat != IO_NORMAL)
        return stat;
    Boolean points = s == GS_POLYGON || s == GS_CURVE || s == GS_LINE;
    // Before 1.4 the styles with points always carry a dash count, whatever the flag says, so it
    // must be read to stay in step. A "1.3" line without GRF_DASHES reads the count; a "1.4" one
    // does not.
    if ((flags & GRF_DASHES) || (points && vcompare(version, "1.4") < 0)) {
        delete[] dashes;
        dashes = nullptr;
        if ((stat = IO_read_uint2(&ndashes, stream)) != IO_NORMAL) {
            // dashes is already null here, so the count must go to 0 with it.
            ndashes = 0;
            return stat;
        }
        if (ndashes > 0) {
            // The flag is set from the count, since an old record can hold dashes without it. A
            // count of 0 clears it.
            flags |= GRF_DASHES;
            dashes = new uint1[ndashes];
            for (uint2 i = 0; i < ndashes; i++)
                if ((stat = IO_read_uint1(&dashes[i], stream)) != IO_NORMAL)
                    return stat;
        } else
            flags &= ~GRF_DASHES;
    }
    if (flags & GRF_LABEL) {
        // The object may already have a label. The pointer is cleared before the read so that it
        // does not keep pointing to freed text.
        delete[] label;
        label = nullptr;
        if ((stat = IO_read_string(label, stream, 2)) != IO_NORMAL)
            return stat;
    }
    return loadpsets(stream);
}
