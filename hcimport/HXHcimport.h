// The HyperCard importer's entry and the state one import keeps.
//
// hc_import turns a HyperCard stack file (plain, MacBinary or BinHex 4.0) into a new main
// stack. One import runs at a time, to completion, on the calling thread: the state below
// is engine-wide and reset at the start of each import, so no import depends on another.
// Its log is the global property "hcimportstat": the first line names the file, every
// later line is something the importer could not convert or had to mend.
#ifndef HX_HCIMPORT_H
#define HX_HCIMPORT_H

#include <vector>

#include "system/HXDefs.h"
#include "system/HXLimits.h"

class HXStack;
class IO_header;

// The state of the import that is running.
struct HXHcstate {
    uint1 version = 2;              // the stack's format version, 1 or 2, from its STAK block
    uint4 highest = 0;              // the highest object id seen: new objects number above it
    uint2 iconx = 0, icony = 0;     // where the next icon and the next cursor image go
    uint2 cursorx = 0, cursory = 0;
    uint64_t picturebytes = 0;      // the room the decoded picture planes may still take
    std::vector<uint4> kept;        // the ids icons and cursors keep, sorted: no new id
};

extern HXHcstate HXhcstate;

// The longest log line, its NUL included; longer texts (long resource names) are cut.
constexpr uint4 HX_HC_LOG_LINE = 256;

// Converts the HyperCard file open on stream, asked for as path, into a new main stack.
// IO_NORMAL with the stack; IO_ERROR without one (the log says why). The stream is read
// from its current position to its end and left open.
[[nodiscard]] IO_stat hc_import(const char *path, IO_header *stream, HXStack *&stack);

// Whether the file open on stream names itself a HyperCard stack (its first bytes, read
// and then gone back over, show the type "STAK"); a text that merely mentions BinHex is
// none. The stream is back at its start when it can go back.
bool hc_ishypercard(IO_header *stream);

// Starts the state and the log of a new import of path.
void hc_begin(const char *path);
// Makes the log as it stands "hcimportstat".
void hc_end();
// Appends a line to the import log.
void hc_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Whether the log holds more than its first line.
bool hc_logged();
// Raises the highest object id to id.
inline void hc_raiseid(uint4 id)
{
    if (id > HXhcstate.highest)
        HXhcstate.highest = id;
}
// Keeps an icon's or cursor's id from the new ids.
void hc_keepid(uint4 id);
// A new object id above the highest, none an icon or cursor keeps; it becomes the highest.
uint4 hc_newid();

#endif
