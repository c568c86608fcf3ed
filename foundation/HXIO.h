// The stream layer: every byte the engine reads or writes through a stream.
//
// Stack records, script file commands and the importers all go through these functions.
// On disk every integer and real is big-endian whatever the host; the typed readers and
// writers convert through the byte-swapped flag (HXswapped), so code that reads a
// little-endian format inverts that flag around its reads. A string record is a length
// field of 1, 2 or 4 bytes (chosen by the caller, not stored) that counts the stored NUL,
// then the bytes; length 0 is "no string", distinct from the empty string (length 1).
// The system layer (system/HXStream.h) keeps the streams themselves and does the
// actual reading, seeking and closing.
#ifndef HX_IO_H
#define HX_IO_H

#include <cstdio>
#include <cstring>

#include "system/HXDefs.h"
#include "foundation/HXUtil.h"
#include "system/HXProcess.h"
#include "system/HXStream.h"
#include "system/HXSysState.h"

class HXExecPoint;

// Open files, in order of opening; the array holds at least its count of entries and is
// grown and shrunk by the code that opens and closes. The open processes are the system
// layer's (system/HXProcess.h), the open sockets too (system/HXSocket.h).
extern Streamnode *HXfiles;
extern uint2 HXnfiles;

// The key of the password-protected stack being read or written (8 bytes), none otherwise;
// the stack reader and writer set and restore it.
extern const char *HXstackkey;
// Set while a stack file whose character-set byte is not 1 (ISO-8859-1 text) is read.
extern Boolean HXisotranslate;

// Reads up to n items of size bytes; n becomes the number of whole items read.
// IO_EOF when fewer were available.
IO_stat IO_read(void *ptr, uint4 size, uint4 &n, IO_header *stream);
IO_stat IO_write(const void *ptr, uint4 size, uint4 n, IO_header *stream);

// Reads from the current position to the end, whatever size the system reports (pipes,
// devices and /proc files report none), and ep's text becomes what was read. IO_ERROR,
// with ep unchanged, when a read fails, memory runs out or the rest is longer than
// MAXTOEOF.
IO_stat IO_read_to_eof(IO_header *stream, HXExecPoint &ep);

// Reads one line of at most size - 1 bytes into buffer, NUL-terminated, without its line
// feed; line feeds that open the text stay part of it. The stream is left just after the
// line. IO_EOF (and the empty string) when the stream held no byte at all.
IO_stat IO_fgets(char *buffer, uint4 size, IO_header *stream);

// One value of size bytes as it is stored, through the stream's general read; what the
// typed readers fall back on where no memory image serves.
IO_stat IO_read_value(void *dest, uint4 size, IO_header *stream);

// One big-endian value. A reader leaves the destination in file order only when the
// read fails with IO_ERROR. A stack is read a few bytes at a time from a memory image, so
// the image's bytes are taken inline; anything else goes through IO_read_value.
IO_stat IO_read_real8(real8 *dest, IO_header *stream);
IO_stat IO_read_real4(real4 *dest, IO_header *stream);

template <typename T> inline IO_stat IO_read_raw(T *dest, IO_header *stream)
{
    const char *at = stream != nullptr && !HXinterrupt ? HXS_imagebytes(stream, sizeof(T))
                                                       : nullptr;
    if (at == nullptr)
        return IO_read_value(dest, sizeof(T), stream);
    memcpy(dest, at, sizeof(T));
    return IO_NORMAL;
}
// One value read raw, then put into the host's order by swap.
template <typename T, T (*swap)(T *)> inline IO_stat IO_read_swapped(T *dest, IO_header *stream)
{
    IO_stat stat = IO_read_raw(dest, stream);
    if (stat != IO_ERROR)
        swap(dest);
    return stat;
}
inline IO_stat IO_read_uint4(uint4 *dest, IO_header *stream)
{
    return IO_read_swapped<uint4, swap_uint4>(dest, stream);
}
inline IO_stat IO_read_int4(int4 *dest, IO_header *stream)
{
    return IO_read_swapped<int4, swap_int4>(dest, stream);
}
inline IO_stat IO_read_uint2(uint2 *dest, IO_header *stream)
{
    return IO_read_swapped<uint2, swap_uint2>(dest, stream);
}
inline IO_stat IO_read_int2(int2 *dest, IO_header *stream)
{
    return IO_read_swapped<int2, swap_int2>(dest, stream);
}
inline IO_stat IO_read_uint1(uint1 *dest, IO_header *stream)
{
    return IO_read_raw(dest, stream);
}
inline IO_stat IO_read_int1(int1 *dest, IO_header *stream)
{
    return IO_read_raw(dest, stream);
}

IO_stat IO_write_real8(real8 value, IO_header *stream);
IO_stat IO_write_real4(real4 value, IO_header *stream);
IO_stat IO_write_uint4(uint4 value, IO_header *stream);
IO_stat IO_write_int4(int4 value, IO_header *stream);
IO_stat IO_write_uint2(uint2 value, IO_header *stream);
IO_stat IO_write_int2(int2 value, IO_header *stream);
IO_stat IO_write_uint1(uint1 value, IO_header *stream);
IO_stat IO_write_int1(int1 value, IO_header *stream);

// Reads a string record with a length field of size bytes (1, 2 or 4; any other size
// reads nothing). string becomes a new NUL-terminated array (delete[]) or none for no
// string; deciphered with HXstackkey and translated from ISO-8859-1 with HXisotranslate.
// A record whose length runs past the end of the stream gives none and IO_EOF without
// allocating for it.
IO_stat IO_read_string(char *&string, IO_header *stream, uint1 size);
// Reads a string record as IO_read_string does and appends its text, deciphered and
// translated, to buffer (new[], capacity bytes, grown by doubling) at used: the bytes up
// to its first NUL, then a NUL. A record of length 0 appends nothing and sets none. A
// length past what the stream holds gives IO_EOF with the buffer as it was.
IO_stat IO_append_string(char *&buffer, uint4 &used, uint4 &capacity, IO_header *stream,
                         uint1 size, bool &none);
// Reads length bytes into a new array of length + 1 (delete[]; the last byte is not set).
// A length past what a stream of known size holds gives IO_EOF without allocating for it;
// a stream that cannot tell its size (a pipe) is read in growing pieces, so a damaged
// length costs at most twice the bytes that arrive.
IO_stat IO_read_record(char *&bytes, uint4 length, IO_header *stream);
// Writes a string record: none stores length 0; a text longer than the field allows is
// cut and stored without its NUL (with a stack key: cut one byte shorter and stored with
// its NUL, so that the reader can decipher it).
IO_stat IO_write_string(const char *string, IO_header *stream, uint1 size);

// Translate length bytes in place.
void IO_iso_to_mac(char *bytes, uint4 length);
void IO_mac_to_iso(char *bytes, uint4 length);

// Appends an entry to the open files, which takes its name and streams; false (nothing
// taken) when the list is full.
[[nodiscard]] bool IO_addfile(const Streamnode &entry);
// The last open file whose name is exactly name (case-sensitive).
bool IO_findfile(const char *name, uint2 &index);
// Closes the open file called name and removes it from the list; a write-only file that
// was written and never positioned is first truncated at its current position.
// False when no file has that name. Otherwise the entry is gone and stat says whether the
// truncation and the close succeeded (IO_ERROR: written bytes may not have reached it).
[[nodiscard]] bool IO_closefile(const char *name, IO_stat &stat);
// IO_cleanprocesses, then the last open process called name.
bool IO_findprocess(const char *name, uint2 &index);
// The same for a script's text, which, as a C string, ends at its first NUL.
bool IO_findprocess(const HXString &name, uint2 &index);
// Reaps ended children, then drops every ended process whose output has been read to the
// end (or that has no input stream), closing its streams.
void IO_cleanprocesses();

#endif
