// The image record: tag 14, the object record, then a file name or the stored blocks with
// the mask and the pixel size, the hot spot, the angle and the property sets.
//
// The object record is written with a few fields changed for the image's sake and put back
// afterwards: images whose colours come from their data or file store no colour table, a
// blend level other than 50 rides in the ink byte, and a file's image stores no kind.
#include "images/HXImage.h"

#include <cstring>

#include "foundation/HXIO.h"

namespace {

const uint4 FILE_FLAGS_KEPT = 0xFFB17FFF;

IO_stat writeblock(const std::vector<uint1> &block, IO_header *stream)
{
    IO_stat stat = IO_write_uint4((uint4)block.size(), stream);
    if (stat == IO_NORMAL && !block.empty())
        stat = IO_write(block.data(), 1, (uint4)block.size(), stream);
    return stat;
}

// A block of a size the stream is asked for; a size past what the stream holds fails
// without allocating for it.
IO_stat readblock(std::vector<uint1> &block, IO_header *stream)
{
    uint4 size;
    IO_stat stat = IO_read_uint4(&size, stream);
    if (stat != IO_NORMAL)
        return stat;
    block.clear();
    if (size == 0)
        return IO_NORMAL;
    char *bytes = nullptr;
    if ((stat = IO_read_record(bytes, size, stream)) != IO_NORMAL)
        return IO_ERROR;
    block.assign((uint1 *)bytes, (uint1 *)bytes + size);
    delete[] bytes;
    return IO_NORMAL;
}

} // namespace

IO_stat HXImage::save(IO_header *stream)
{
    recompress();
    IO_stat stat = IO_write_uint1(HX_IMAGE_TAG, stream);
    if (stat != IO_NORMAL)
        return stat;
    uint4 kind = getcompression();
    bool fromfile = (flags & HXI_FROM_FILE) != 0;
    bool present = !fromfile && (ncolors != 0 || kind != 0 || (flags & HXI_TRUE_COLOR));
    bool single = kind != 0 || (flags & HXI_TRUE_COLOR) || ncolors > 8;
    if (kind == HXI_RLE && (rect.width != pixwidth || rect.height != pixheight))
        flags |= IF_PIXEL_SIZE;

    uint4 oldflags = flags;
    uint2 oldncolors = ncolors, olddflags = dflags;
    uint1 oldink = ink;
    if (fromfile || kind == HXI_GIF || kind == HXI_PNG) {
        ncolors = 0;
        dflags &= 0xFF00;
    }
    if (ink == HX_BLEND_INK && blendlevel != 50)
        ink = (uint1)(blendlevel | 0x80);
    if (fromfile)
        flags &= FILE_FLAGS_KEPT;
    stat = HXControl::save(stream);
    flags = oldflags;
    ncolors = oldncolors;
    dflags = olddflags;
    ink = oldink;
    if (stat != IO_NORMAL)
        return stat;

    if (fromfile) {
        if ((stat = IO_write_string(filename, stream, 2)) != IO_NORMAL)
            return stat;
    } else if (present) {
        if (single) {
            if ((flags & HXI_REPEAT_SET) && (stat = IO_write_int2(repeatcount, stream)) != IO_NORMAL)
                return stat;
            static const std::vector<uint1> none;
            if ((stat = writeblock(stored.blocks.empty() ? none : stored.blocks[0], stream))
                != IO_NORMAL)
                return stat;
        } else {
            for (uint2 i = 0; i < ncolors; i++) {
                static const std::vector<uint1> none;
                const std::vector<uint1> &b = i < stored.blocks.size() ? stored.blocks[i] : none;
                if ((stat = writeblock(b, stream)) != IO_NORMAL)
                    return stat;
            }
        }
        if ((stat = writeblock(stored.maskdata, stream)) != IO_NORMAL)
            return stat;
        if ((flags & IF_PIXEL_SIZE)
            && ((stat = IO_write_uint2(pixwidth, stream)) != IO_NORMAL
                || (stat = IO_write_uint2(pixheight, stream)) != IO_NORMAL))
            return stat;
    }
    if ((stat = IO_write_int2(xhot, stream)) != IO_NORMAL
        || (stat = IO_write_int2(yhot, stream)) != IO_NORMAL)
        return stat;
    if ((flags & IF_ANGLE) && (stat = IO_write_uint2(angle, stream)) != IO_NORMAL)
        return stat;
    return savepsets(stream);
}

IO_stat HXImage::load(IO_header *stream, const char *version)
{
    freeraw();
    delete[] filename;
    filename = nullptr;
    IO_stat stat = HXControl::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    if (ink & 0x80) {
        blendlevel = (uint2)(ink & 0x7F);
        ink = HX_BLEND_INK;
    }
    pixwidth = rect.width;
    pixheight = rect.height;
    uint4 kind = getcompression();
    if (flags & HXI_FROM_FILE) {
        if ((stat = IO_read_string(filename, stream, 2)) != IO_NORMAL)
            return stat;
    } else if (ncolors != 0 || kind != 0 || (flags & HXI_TRUE_COLOR)) {
        if (kind != 0 || (flags & HXI_TRUE_COLOR) || ncolors > 8) {
            if ((flags & HXI_REPEAT_SET) && (stat = IO_read_int2(&repeatcount, stream)) != IO_NORMAL)
                return stat;
            stored.blocks.resize(1);
            if ((stat = readblock(stored.blocks[0], stream)) != IO_NORMAL)
                return stat;
            if (strncmp(version, "1.4", 3) == 0 && (ncolors == 16 || ncolors == 256)) {
                // Files of that version count the colours without the black they hold.
                bool black = false;
                for (uint2 i = 0; i < ncolors && !black; i++)
                    black = colors[i].red == 0 && colors[i].green == 0 && colors[i].blue == 0;
                if (!black)
                    flags |= HXI_EXTRA_COLOR;
            }
        } else {
            stored.blocks.resize(ncolors);
            for (uint2 i = 0; i < ncolors; i++)
                if ((stat = readblock(stored.blocks[i], stream)) != IO_NORMAL)
                    return stat;
        }
        if ((stat = readblock(stored.maskdata, stream)) != IO_NORMAL)
            return stat;
        if ((flags & IF_PIXEL_SIZE)
            && ((stat = IO_read_uint2(&pixwidth, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&pixheight, stream)) != IO_NORMAL))
            return stat;
    }
    if ((stat = IO_read_int2(&xhot, stream)) != IO_NORMAL
        || (stat = IO_read_int2(&yhot, stream)) != IO_NORMAL)
        return stat;
    if ((flags & IF_ANGLE) && (stat = IO_read_uint2(&angle, stream)) != IO_NORMAL)
        return stat;
    repeatsleft = repeatcount;
    return loadpsets(stream);
}
