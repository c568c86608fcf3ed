// The limits that files, peers and scripts can reach.
//
// Each bounds what outside bytes or a script can make the engine do: how much it reads,
// allocates, nests or counts. They live at the ground so that every layer sees the same
// figure; a check against one goes through the helper named beside it where there is one.
// Sizes a stored format fixes (a length field's width) are not here: they live with the
// record that has them.
#ifndef HX_LIMITS_H
#define HX_LIMITS_H

#include <cstddef>
#include <cstdint>

#include "system/HXDefs.h"

// Files and values

// The largest file the engine reads whole: a picture file, a HyperCard stack, the data a
// BinHex file decodes to, and a picture or text another program hands over on its
// clipboard. Real stacks and pictures stay far below it; a file past it, or a peer's
// lying size, is refused, and no more than this is read or kept.
constexpr uint4 HX_MAX_FILE = 512u << 20;

// The longest value a script can hold. Every growth of text checks against it (HXU_grow,
// HXS_maxvalue), so a sum of lengths never wraps and a script that goes past it gets an
// execution error it can catch.
constexpr uint4 HX_MAX_VALUE = 0xFFFFFF00;

// Pictures and memory

// The largest pixel buffer a pixmap may hold. Sizes come from scripts and files (image
// sizes, window sizes), so every allocation goes through HXS_pixmaprowbytes first.
constexpr uint4 HX_MAX_PIXMAP_BYTES = 256u << 20;

// The largest pixel count a decoder makes room for: a 32-bit bitmap of it stays within
// HX_MAX_PIXMAP_BYTES, so a file that claims more is refused before anything is allocated.
constexpr uint4 HXI_MAX_PIXELS = 64u << 20;

// The largest block the movie library may allocate: the largest picture the engine keeps,
// below which every frame of a movie it shows lies.
constexpr size_t HX_AV_MAX_ALLOC = HX_MAX_PIXMAP_BYTES;

// The most memory one PNG chunk may claim: the pixel data is streamed, and real ancillary
// chunks are far smaller, so a chunk length that says more is a lie.
constexpr uint4 HX_PNG_MAX_CHUNK = 32u << 20;

// The most span edges one region of a picture may hold, all its lines together: a region
// is at most 64K bytes, but its lines can repeat every edge of the lines above.
constexpr size_t HX_MAX_PICTURE_EDGES = 1u << 20;

// The farthest a mapped picture coordinate goes from the destination's origin. A tiny
// picture frame scaled up, or origins that add up, would otherwise leave the 32-bit range;
// this far out nothing shows, and sums of such coordinates still fit.
constexpr double HX_MAX_PICTURE_COORD = 1 << 24;

// The room for a HyperCard stack's decoded pictures, whatever the file: the pictures of a
// stack may take more, up to HX_HC_PICTURE_RATIO bytes for each byte of the file. A damaged
// block can make a few bytes decode to a whole plane, so without this a small file could
// take any amount of memory and time; real pictures stay far below it.
constexpr uint64_t HX_HC_PICTURE_ROOM = 64 << 20;
constexpr uint64_t HX_HC_PICTURE_RATIO = 1024;

// The largest side of a HyperCard picture plane: HyperCard's cards are far smaller, so a
// larger rectangle only comes from a damaged block and is refused before anything is
// allocated.
constexpr uint2 HX_HC_MAX_PLANE = 8192;

// The largest text size loaded; larger requests are drawn at this size.
constexpr uint2 HX_MAX_TEXT_SIZE = 512;

// Nesting

// The most levels one region of parsing or running a script may nest (foundation/HXDepth.h
// checks the machine stack beside the count).
constexpr uint4 HX_MAX_DEPTH = 2000;

// How deep groups may nest in a stack file: deeper nesting is taken for a damaged file
// rather than read until the machine stack runs out. Creating, grouping and pasting keep
// to it, and a stack that passes it is not saved, so no stack is saved that cannot be read.
constexpr uint2 HX_MAX_GROUP_DEPTH = 64;

// The deepest submenu a button's menu text can open.
constexpr uint2 HX_MAX_MENU_DEPTH = 30;

// The most menu levels the screen opens at once, the menu bar's included.
constexpr uint2 HX_MAX_MENU_LEVELS = 32;

// The html style levels kept above the base: a tag opened deeper adds no style of its own.
constexpr uint2 HX_HTML_DEPTH = 10;

// Counts

// The most parameters a call passes or a handler names, and the most locals, constants
// and globals one handler or script declares: the counts are 16-bit.
constexpr uint4 HX_MAX_PARAMS = UINT16_MAX;

// The most points a point list holds: its count is 16-bit.
constexpr int4 HX_MAXPOINTS = 65535;

// The most stacks in use at once: the count is 16-bit.
constexpr size_t HX_MAX_STACKS_IN_USE = 65535;

// The count of loaded external libraries is 16-bit, and a library's table holds at most
// this many entries before its end: a table without its end is not walked past them.
constexpr size_t HX_MAX_EXTERNAL_PACKAGES = 65535;
constexpr size_t HX_MAX_EXTERNAL_ENTRIES = 65535;

// The most characters one paragraph holds: a longer text goes on in the next paragraph,
// and a paragraph's buffer, grown past its text, still fits 16 bits.
constexpr uint2 HX_PARAGRAPH_MAX = 65502;

// The longest found text a field records.
constexpr uint4 HX_MAX_FOUND_LENGTH = 32767;

// The longest tag or entity name the html reader looks at.
constexpr uint2 HX_HTML_NAME_MAX = 72;

// A format width or precision taken from a value ("*") is capped at this, so that a wild
// value cannot ask for gigabytes of padding.
constexpr int4 HX_FORMAT_MAXSTAR = 1048576;

// The most tick marks a scale draws: one a pixel of the widest screen is already more.
constexpr uint2 HX_MAX_TICKS = 4096;

// The top-level menus a menu bar holds before its Help menu; their ids run from 2, below
// the first submenu's.
constexpr uint2 HX_MAX_MENUS = 31;

// The longest default answer ask takes.
constexpr uint4 HX_MAX_DEFAULT_ANSWER = 1023;

// Peers

// The most targets read from another program's clipboard target list.
constexpr size_t HX_XSEL_MAXTARGETS = 1024;

// The most room made at once for a value another program announces it will send in
// pieces: the rest is made as the pieces come, so a size it lies about reserves nothing.
constexpr size_t HX_XSEL_FIRST_ROOM = 1u << 20;

// How long a clipboard read waits for the owner's answer or its next INCR piece, and how
// long a transfer to another program waits for it to take a piece before it is dropped;
// and how long a read of another owner's value may take in all, pieces included.
constexpr double HX_XSEL_WAIT = 2.0;
constexpr double HX_XSEL_READ = 20.0;

// A datagram listener makes a socket for each new sender so that a script can answer it;
// past this many the datagrams of further senders still arrive, but without a socket of
// their own, so a flood of senders cannot fill the list.
constexpr size_t HXS_MAX_DATAGRAM_PEERS = 256;

// The most the buffers of all sockets hold together: what peers have sent and no read has
// taken yet, as much as the largest file read whole. A socket's buffer grows within the
// value limit and within what the other sockets leave of this (HXS_bufferroom, the one
// check); once it is reached, of the sockets whose reads cannot complete with what they
// hold, the one holding the most gives way, so that a few peers sending without end cannot
// take the engine's memory, nor the bytes that others have sent whole.
constexpr uint64_t HXS_MAX_HELD = HX_MAX_FILE;

// The most one pass takes from a socket, and the connections and datagrams one pass takes
// from a listener, so that one busy peer cannot hold the wait (and in pieces of this size
// an echo keeps both directions moving; a megabyte was slower).
constexpr uint4 HXS_MAX_PASS_BYTES = 1u << 18;
constexpr int HXS_MAX_PASS_ACCEPTS = 64;

// Links followed before a path counts as leading round in a circle, as the kernel's own
// limit on a path's links.
constexpr int HXS_MAX_LINKS = 40;

// Event scripts

// Event scripts are short. A line longer than HX_EVENT_MAX_LINE, a text longer than
// HX_EVENT_MAX_TEXT or HX_EVENT_MAX_ERRORS lines that cannot be read is no event script (a
// file of zeros, random bytes), and the reading stops there, with what was read before
// kept. This is the sign of a file that is not one, not a size the engine could not hold,
// so it stays far below HX_MAX_FILE.
constexpr size_t HX_EVENT_MAX_LINE = 4096;
constexpr size_t HX_EVENT_MAX_TEXT = 4 << 20;
constexpr int HX_EVENT_MAX_ERRORS = 100;
// The longest delay an event line may ask for: a day.
constexpr real8 HX_EVENT_MAX_DELAY = 86400.0;

#endif
