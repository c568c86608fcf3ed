// The stream layer: typed big-endian values, string records, the character tables and the
// lists of open files and processes (the open sockets are the system layer's,
// system/HXSocket.cpp).
//
// Lengths that come from a stream are checked against what the stream holds before
// anything is allocated for them; where the system cannot tell (a pipe), the buffer grows
// only with bytes that actually arrived.
#include "foundation/HXIO.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/HXCipher.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"

Streamnode *HXfiles = nullptr;
uint2 HXnfiles = 0;

const char *HXstackkey = nullptr;
Boolean HXisotranslate = 0;

namespace {

// ISO-8859-1 to Mac Roman and back. Positions 0x20-0x7F map to themselves; characters one
// set lacks are paired with control codes and the 0x80-0x9F block of the other, so all but
// nine bytes in each direction survive a round trip.
const uint1 isotomac[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xAD, 0xB0,
    0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0x1A, 0xC6, 0xD7, 0xDA, 0xDE, 0xDF,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xF0, 0xF5, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x01, 0xDC, 0xCE, 0xF9, 0xFA, 0xFB,
    0xFD, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x02, 0xDD, 0xCF, 0xFE, 0xFF, 0xD9,
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x03, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x04, 0xA8, 0xF8,
    0xA1, 0xB1, 0x05, 0x06, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x07, 0xBC, 0xC8, 0x0B, 0x0C, 0x0E, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x0F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x10, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x11, 0x12, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x13, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x14, 0x15, 0xD8,
};

const uint1 mactoiso[256] = {
    0x00, 0x8A, 0x9A, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0x08, 0x09, 0x0A, 0xBC, 0xBD, 0x0D, 0xBE, 0xD0,
    0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x0E, 0xC6, 0xD8,
    0x0F, 0xB1, 0x10, 0x11, 0xA5, 0xB5, 0x12, 0x13, 0x14, 0x15, 0x16, 0xAA, 0xBA, 0x17, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x18, 0x83, 0x19, 0x1B, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x1C, 0xFF, 0x9F, 0x1D, 0xA4, 0x8B, 0x9B, 0x1E, 0x1F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x80, 0xD2, 0xDA, 0xDB, 0xD9, 0x81, 0x88, 0x98, 0xAF, 0x8D, 0x8E, 0x8F, 0xB8, 0x90, 0x9D, 0x9E,
};

// A record of unknown size is read in pieces of at most this many bytes at first.
const uint4 RECORDCHUNK = 65536;
// IO_read_to_eof reads at most this much, so that the buffer size stays representable,
// in steps that start at TOEOF_CHUNK when the size is not known.
const int64_t MAXTOEOF = 0x7FFFFF00;
const uint4 TOEOF_CHUNK = 4096;

// Waits a moment for a descriptor stream that has nothing yet; false once the wait was
// interrupted.
bool waitfordescriptor(IO_header *stream)
{
    const real8 WAIT = 0.05;
    int4 old = HXreadfd;
    HXreadfd = HXS_waitfd(stream);
    bool interrupted = HXS_idle(WAIT);
    HXreadfd = old;
    return !interrupted && !HXinterrupt;
}

// Reverses a value's bytes between file and host order.
void swapbytes(void *value, size_t n)
{
    if (!HXswapped)
        return;
    uint1 *b = (uint1 *)value;
    for (size_t i = 0; i < n / 2; i++) {
        uint1 t = b[i];
        b[i] = b[n - 1 - i];
        b[n - 1 - i] = t;
    }
}

// Bytes between the position and the end, when the system can tell.
bool bytesleft(IO_header *stream, uint64_t &left)
{
    uint4 inimage;
    if (HXS_imageleft(stream, inimage)) {
        left = inimage;
        return inimage > 0 || stream->length > 0;
    }
    int64_t size = HXS_fsize(stream);
    int64_t at = HXS_tell(stream);
    if (size <= 0 || at < 0 || at > size)
        return false;
    left = (uint64_t)(size - at);
    return true;
}

// Reads a record's length bytes into a new array of length + 1 bytes.
IO_stat readrecord(char *&s, uint4 length, IO_header *stream)
{
    uint64_t left;
    if (bytesleft(stream, left)) {
        if (length > left)
            return IO_EOF;
        char *b = new char[(size_t)length + 1];
        uint4 n = length;
        IO_stat stat = IO_read(b, 1, n, stream);
        if (stat != IO_NORMAL) {
            delete[] b;
            return stat;
        }
        s = b;
        return IO_NORMAL;
    }
    // Doubling from one chunk: a damaged length costs at most twice the bytes present.
    uint4 capacity = length < RECORDCHUNK ? length : RECORDCHUNK;
    char *b = new char[(size_t)capacity + 1];
    uint4 got = 0;
    while (got < length) {
        if (got == capacity) {
            uint4 grown = capacity > length / 2 ? length : capacity * 2;
            char *nb = new char[(size_t)grown + 1];
            memcpy(nb, b, got);
            delete[] b;
            b = nb;
            capacity = grown;
        }
        uint4 n = capacity - got;
        IO_stat stat = IO_read(b + got, 1, n, stream);
        if (stat != IO_NORMAL) {
            delete[] b;
            return stat;
        }
        got += n;
    }
    s = b;
    return IO_NORMAL;
}

// Removes entry i of a list, moving the later entries down.
void removenode(Streamnode *list, uint2 &count, uint2 i)
{
    for (uint2 j = i; j + 1 < count; j++)
        list[j] = list[j + 1];
    count--;
}


// strequal inline, the first bytes first: a reader looks its stream up at every read.
inline bool samename(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a[0] == b[0] && strcmp(a, b) == 0;
}

bool findnode(const Streamnode *list, uint2 count, const char *name, uint2 &index)
{
    for (uint2 i = count; i-- > 0;)
        if (samename(list[i].name, name)) {
            index = i;
            return true;
        }
    return false;
}

} // namespace

IO_stat IO_read(void *ptr, uint4 size, uint4 &n, IO_header *stream)
{
    return HXS_read(ptr, size, n, stream);
}

IO_stat IO_write(const void *ptr, uint4 size, uint4 n, IO_header *stream)
{
    return HXS_write(ptr, size, n, stream);
}

IO_stat IO_read_to_eof(IO_header *stream, HXExecPoint &ep)
{
    // The reported size is only the first guess: one byte more, so that a file of that size
    // ends in the first read; otherwise the buffer doubles until the end is met.
    int64_t at = HXS_tell(stream);
    int64_t known = HXS_fsize(stream) - (at < 0 ? 0 : at);
    uint4 first = known > 0 && known < MAXTOEOF ? (uint4)known + 1 : TOEOF_CHUNK;
    // The buffer is an execution point's kind (HXU_grow), which holds the value limit: a
    // file that does not fit is an error, not a crash.
    char *b = nullptr;
    uint4 size = 0;
    if (!HXU_grow(b, size, first, first, 0))
        return IO_ERROR;
    uint4 used = 0;
    bool stop = !HXterminating;
    for (;;) {
        if (used == size) {
            uint4 newsize = size > MAXTOEOF / 2 ? (uint4)MAXTOEOF : size * 2;
            if (newsize <= size || !HXU_grow(b, size, newsize, newsize, used)) {
                HXU_freetext(b);
                return IO_ERROR;
            }
        }
        // A piece at a time: a termination signal that comes meanwhile is looked for
        // between them, where one read of a big file held the engine until its end.
        if (stop && HXterminating) {
            HXU_freetext(b);
            return IO_ERROR;
        }
        uint4 n = size - used < HXS_PIECE ? size - used : HXS_PIECE;
        IO_stat stat = IO_read(b + used, 1, n, stream);
        used += n;
        if (stat == IO_EOF)
            break;
        // A pipe's writer is still there: its end is waited for, the engine never held.
        if (stat == IO_ERROR && (stream->flags & IOF_PENDING) && waitfordescriptor(stream))
            continue;
        if (stat != IO_NORMAL) {
            HXU_freetext(b);
            return IO_ERROR;
        }
    }
    ep.takebuffer(b, size, used);
    return IO_NORMAL;
}

IO_stat IO_fgets(char *buffer, uint4 size, IO_header *stream)
{
    if (size == 0)
        return IO_ERROR;
    // One byte is kept for the NUL, so a last line without a line feed loses nothing.
    uint4 n = size - 1;
    IO_stat stat = IO_read(buffer, 1, n, stream);
    if (stat == IO_ERROR)
        return IO_ERROR;
    buffer[n] = '\0';
    if (n == 0)
        return stat == IO_EOF ? IO_EOF : IO_NORMAL;
    char *p = buffer;
    while (*p == '\n')
        p++;
    char *lf = strchr(p, '\n');
    if (lf != nullptr)
        *lf = '\0';
    uint4 length = (uint4)strlen(buffer);
    // The terminator (line feed, or a NUL read from the stream) is consumed with the line.
    uint4 used = length < n ? length + 1 : n;
    if (used < n && HXS_seek_cur(stream, -(int4)(n - used)) != IO_NORMAL)
        return IO_ERROR;
    return IO_NORMAL;
}

IO_stat IO_read_value(void *dest, uint4 size, IO_header *stream)
{
    uint4 n = 1;
    return IO_read(dest, size, n, stream);
}

IO_stat IO_read_real8(real8 *dest, IO_header *stream)
{
    IO_stat stat = IO_read_raw(dest, stream);
    if (stat != IO_ERROR)
        swapbytes(dest, sizeof *dest);
    return stat;
}

IO_stat IO_read_real4(real4 *dest, IO_header *stream)
{
    IO_stat stat = IO_read_raw(dest, stream);
    if (stat != IO_ERROR)
        swapbytes(dest, sizeof *dest);
    return stat;
}

IO_stat IO_write_real8(real8 value, IO_header *stream)
{
    swapbytes(&value, sizeof value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_real4(real4 value, IO_header *stream)
{
    swapbytes(&value, sizeof value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_uint4(uint4 value, IO_header *stream)
{
    swap_uint4(&value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_int4(int4 value, IO_header *stream)
{
    swap_int4(&value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_uint2(uint2 value, IO_header *stream)
{
    swap_uint2(&value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_int2(int2 value, IO_header *stream)
{
    swap_int2(&value);
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_uint1(uint1 value, IO_header *stream)
{
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_write_int1(int1 value, IO_header *stream)
{
    return IO_write(&value, sizeof value, 1, stream);
}

IO_stat IO_read_record(char *&bytes, uint4 length, IO_header *stream)
{
    bytes = nullptr;
    return readrecord(bytes, length, stream);
}

IO_stat IO_read_string(char *&string, IO_header *stream, uint1 size)
{
    string = nullptr;
    uint4 length = 0;
    IO_stat stat;
    switch (size) {
    case 1: {
        uint1 l;
        stat = IO_read_uint1(&l, stream);
        length = l;
        break;
    }
    case 2: {
        uint2 l;
        stat = IO_read_uint2(&l, stream);
        length = l;
        break;
    }
    case 4:
        stat = IO_read_uint4(&length, stream);
        break;
    default:
        return IO_NORMAL;
    }
    if (stat != IO_NORMAL)
        return stat;
    if (length == 0)
        return IO_NORMAL;
    char *s = nullptr;
    stat = readrecord(s, length, stream);
    if (stat != IO_NORMAL)
        return stat;
    s[length] = '\0';
    if (HXstackkey != nullptr)
        HXX_passde(s, HXstackkey, length);
    if (HXisotranslate)
        IO_iso_to_mac(s, length);
    string = s;
    return IO_NORMAL;
}

namespace {

// The room for more bytes after used: exactly what the first needs, then doubling, so that
// appending a text's records stays linear and a text of one record takes no spare room.
uint64_t growncapacity(uint4 used, uint64_t more, uint4 capacity)
{
    uint64_t need = (uint64_t)used + more;
    uint64_t doubled = (uint64_t)capacity * 2;
    return capacity == 0 || doubled < need ? need : doubled;
}

} // namespace

IO_stat IO_append_string(char *&buffer, uint4 &used, uint4 &capacity, IO_header *stream,
                         uint1 size, bool &none)
{
    none = true;
    uint4 length = 0;
    IO_stat stat;
    switch (size) {
    case 1: {
        uint1 l;
        stat = IO_read_uint1(&l, stream);
        length = l;
        break;
    }
    case 2: {
        uint2 l;
        stat = IO_read_uint2(&l, stream);
        length = l;
        break;
    }
    case 4:
        stat = IO_read_uint4(&length, stream);
        break;
    default:
        return IO_NORMAL;
    }
    if (stat != IO_NORMAL || length == 0)
        return stat;
    uint64_t left;
    bool known = bytesleft(stream, left);
    if (known && length > left)
        return IO_EOF;
    // A stream of unknown size: the record is read on its own first, so that a damaged
    // length costs only the bytes that arrive.
    char *record = nullptr;
    if (!known && (stat = readrecord(record, length, stream)) != IO_NORMAL)
        return stat;
    if ((uint64_t)used + length + 1 > capacity) {
        uint64_t grown = growncapacity(used, length + 1, capacity);
        if (grown > UINT32_MAX) {
            delete[] record;
            return IO_ERROR;
        }
        char *nb = new char[(size_t)grown];
        if (used > 0)
            memcpy(nb, buffer, used);
        delete[] buffer;
        buffer = nb;
        capacity = (uint4)grown;
    }
    char *s = buffer + used;
    const char *at = record == nullptr && !HXinterrupt ? HXS_imagebytes(stream, length) : nullptr;
    if (record != nullptr) {
        memcpy(s, record, length);
        delete[] record;
    } else if (at != nullptr)
        memcpy(s, at, length);
    else {
        uint4 n = length;
        if ((stat = IO_read(s, 1, n, stream)) != IO_NORMAL)
            return stat;
    }
    if (HXstackkey != nullptr)
        HXX_passde(s, HXstackkey, length);
    if (HXisotranslate)
        IO_iso_to_mac(s, length);
    const void *nul = memchr(s, '\0', length);
    uint4 text = nul != nullptr ? (uint4)((const char *)nul - s) : length;
    s[text] = '\0';
    used += text + 1;
    none = false;
    return IO_NORMAL;
}

IO_stat IO_write_string(const char *string, IO_header *stream, uint1 size)
{
    uint64_t limit;
    switch (size) {
    case 1:
        limit = 0xFF;
        break;
    case 2:
        limit = 0xFFFF;
        break;
    case 4:
        limit = 0xFFFFFFFF;
        break;
    default:
        return IO_NORMAL;
    }
    uint4 length = 0;
    if (string != nullptr) {
        uint64_t full = (uint64_t)strlen(string) + 1;
        length = (uint4)(full < limit ? full : limit);
    }
    IO_stat stat;
    if (size == 1)
        stat = IO_write_uint1((uint1)length, stream);
    else if (size == 2)
        stat = IO_write_uint2((uint2)length, stream);
    else
        stat = IO_write_uint4(length, stream);
    if (stat != IO_NORMAL || length == 0)
        return stat;
    if (HXstackkey != nullptr) {
        // The reader deciphers length - 1 bytes and takes the last as the NUL, so a cut
        // text gives up one more byte rather than its NUL.
        char *enciphered = HXX_passen(HXString(string, length - 1), HXstackkey);
        stat = IO_write(enciphered, 1, length, stream);
        delete[] enciphered;
        return stat;
    }
    return IO_write(string, 1, length, stream);
}

void IO_iso_to_mac(char *bytes, uint4 length)
{
    for (uint4 i = 0; i < length; i++)
        bytes[i] = (char)isotomac[(uint1)bytes[i]];
}

void IO_mac_to_iso(char *bytes, uint4 length)
{
    for (uint4 i = 0; i < length; i++)
        bytes[i] = (char)mactoiso[(uint1)bytes[i]];
}

bool IO_addfile(const Streamnode &entry)
{
    if (HXnfiles == UINT16_MAX)
        return false;
    // One entry more at a time: scripts keep a few files open, not thousands.
    Streamnode *grown = new Streamnode[HXnfiles + 1];
    for (uint2 i = 0; i < HXnfiles; i++)
        grown[i] = HXfiles[i];
    grown[HXnfiles] = entry;
    delete[] HXfiles;
    HXfiles = grown;
    HXnfiles++;
    return true;
}

bool IO_findfile(const char *name, uint2 &index)
{
    return findnode(HXfiles, HXnfiles, name, index);
}

bool IO_closefile(const char *name, IO_stat &stat)
{
    uint2 index;
    if (!IO_findfile(name, index))
        return false;
    Streamnode &f = HXfiles[index];
    stat = IO_NORMAL;
    if (f.ihandle != nullptr)
        stat = HXS_close(f.ihandle);
    else if (f.ohandle != nullptr) {
        // A file written from where it was opened ends where the writing stopped.
        if ((f.ohandle->flags & IOF_WRITTEN) && !(f.ohandle->flags & IOF_SEEKED))
            stat = HXS_trunc(f.ohandle);
        if (HXS_close(f.ohandle) != IO_NORMAL)
            stat = IO_ERROR;
    }
    delete[] f.name;
    removenode(HXfiles, HXnfiles, index);
    return true;
}

bool IO_findprocess(const char *name, uint2 &index)
{
    IO_cleanprocesses();
    return findnode(HXprocesses, HXnprocesses, name, index);
}

bool IO_findprocess(const HXString &name, uint2 &index)
{
    IO_cleanprocesses();
    const char *s = name.getstring();
    size_t l = s != nullptr ? strnlen(s, name.getlength()) : 0;
    for (uint2 i = HXnprocesses; i-- > 0;) {
        // Equal up to l bytes, so the name holds at least l bytes before its NUL.
        const char *a = HXprocesses[i].name;
        if (a != nullptr && (l == 0 || (a[0] == s[0] && strncmp(a, s, l) == 0)) && a[l] == '\0') {
            index = i;
            return true;
        }
    }
    return false;
}

void IO_cleanprocesses()
{
    HXS_checkprocesses();
    uint2 i = 0;
    while (i < HXnprocesses) {
        Streamnode &p = HXprocesses[i];
        if (p.pid == 0 && (p.ihandle == nullptr || HXS_eof(p.ihandle))) {
            // The process has ended and its output was read: a failing close loses nothing
            // that anyone could still read, and there is no caller to tell.
            if (p.ohandle != p.ihandle)
                (void)HXS_close(p.ohandle);
            (void)HXS_close(p.ihandle);
            delete[] p.name;
            removenode(HXprocesses, HXnprocesses, i);
        } else
            i++;
    }
}

