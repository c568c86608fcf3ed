// What the X selection layer (HXXClipboard) makes of the bytes other programs send and
// of what it sends them: the target lists owners offer, a value read whole or in INCR
// pieces, and the text forms. Nothing here talks to a display, so all of it is tested and
// fuzzed without one.
//
// Xlib hands a property over as items of its format: bytes for 8, a short per item for
// 16, a long per item for 32 (eight bytes on this host, whatever the wire carried).
#ifndef HX_XTRANSFER_H
#define HX_XTRANSFER_H

#include <cstddef>
#include <string>
#include <vector>

#include "system/HXLimits.h"

// The bytes Xlib holds for nitems items of format; 0 for a format that is none of 8, 16
// and 32.
size_t HXX_propertybytes(int format, size_t nitems);

// A value coming from another owner: whole in one property, or announced by a property of
// type INCR and then sent in pieces, each read and deleted, until an empty one.
class HXXReceive {
public:
    enum State { MORE, DONE, FAILED };
    explicit HXXReceive(size_t limit = HX_MAX_FILE) : limit(limit) {}
    // The property the owner answered with. Its value must be bytes (format 8); an INCR
    // announcement is of format 32, its first item a lower bound of the size that must
    // itself be within the limit, or no item at all.
    State first(bool incr, int format, const unsigned char *data, size_t nitems);
    // The next piece of an INCR transfer; an empty piece ends it.
    State piece(int format, const unsigned char *data, size_t nitems);
    State state() const { return now; }
    // The value, complete once the state is DONE.
    const std::string &value() const { return data; }

private:
    State take(int format, const unsigned char *bytes, size_t nitems);
    size_t limit;
    State now = MORE;
    bool incremental = false;
    std::string data;
};

// The atoms of a target list (format 32), at most HX_XSEL_MAXTARGETS; none for any other
// format.
std::vector<unsigned long> HXX_atoms(int format, const unsigned char *data, size_t nitems);

// A target the layer knows, with the engine's flavour it carries.
struct HXXTarget {
    unsigned long atom;
    const char *flavour;
};

// The engine's flavours of a target list, each once, in the order the owner lists them.
std::vector<std::string> HXX_flavours(const std::vector<unsigned long> &targets,
                                      const std::vector<HXXTarget> &known);

// The engine's text (Mac Roman, a return between lines) as other programs take it: UTF-8
// or Latin-1 (ISO 8859-1, the STRING target) with a line feed between lines; a character
// Latin-1 has not becomes "?".
std::string HXX_utf8text(const std::string &text);
std::string HXX_latin1text(const std::string &text);
// Another program's text, UTF-8 or Latin-1, as the engine's: Mac Roman with returns
// whether its lines ended with line feeds, returns or both, cut at a NUL.
std::string HXX_enginetext(const std::string &bytes, bool latin1);

// The bytes sent in one property for a server taking requests of maxrequest four-byte
// units: a value no longer goes whole, a longer one in INCR pieces of this size.
size_t HXX_piecesize(long maxrequest);

#endif
