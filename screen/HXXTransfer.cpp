// The X selection's transfers, apart from the display.
#include "screen/HXXTransfer.h"

#include <algorithm>
#include <cstring>

#include "system/HXS_text.h"

namespace {

// The largest piece sent in one property: bigger values go in INCR pieces, so one
// transfer never holds the server's request buffer for long.
const size_t PIECE_MAX = 256 * 1024;
// What a ChangeProperty request needs beside its data, with room to spare.
const size_t REQUEST_OVERHEAD = 1024;

size_t itemsize(int format)
{
    return format == 8 ? 1 : format == 16 ? sizeof(short) : format == 32 ? sizeof(long) : 0;
}

// The code points of UTF-8 text made from the engine's own conversion (always valid).
std::vector<unsigned int> codepoints(const std::string &utf8)
{
    std::vector<unsigned int> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = (unsigned char)utf8[i];
        size_t more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        unsigned int c = more == 0 ? b : b & (0x3F >> more);
        for (size_t k = 1; k <= more && i + k < utf8.size(); k++)
            c = c << 6 | ((unsigned char)utf8[i + k] & 0x3F);
        out.push_back(c);
        i += more + 1;
    }
    return out;
}

} // namespace

size_t HXX_propertybytes(int format, size_t nitems)
{
    return itemsize(format) * nitems;
}

HXXReceive::State HXXReceive::first(bool incr, int format, const unsigned char *bytes,
                                    size_t nitems)
{
    if (now != MORE)
        return now = FAILED;
    if (!incr)
        return now = take(format, bytes, nitems) == FAILED ? FAILED : DONE;
    if (format != 32 || (nitems != 0 && bytes == nullptr))
        return now = FAILED;
    // Some owners announce no size at all.
    long announced = 0;
    if (nitems != 0)
        memcpy(&announced, bytes, sizeof announced);
    // The announced size is a lower bound: a value that will not fit is refused now.
    if (announced < 0 || (unsigned long)announced > limit)
        return now = FAILED;
    // Room for what has come, not for what is promised: a lying owner costs nothing.
    data.reserve(std::min<size_t>((size_t)announced, HX_XSEL_FIRST_ROOM));
    incremental = true;
    return now;
}

HXXReceive::State HXXReceive::piece(int format, const unsigned char *bytes, size_t nitems)
{
    if (now != MORE || !incremental)
        return now = FAILED;
    if (nitems == 0)
        return now = DONE;
    return now = take(format, bytes, nitems);
}

HXXReceive::State HXXReceive::take(int format, const unsigned char *bytes, size_t nitems)
{
    // Text and pictures are bytes; a value of wider items is no value of these targets.
    if (format != 8 || (bytes == nullptr && nitems != 0) || nitems > limit - data.size())
        return FAILED;
    data.append(reinterpret_cast<const char *>(bytes), nitems);
    return MORE;
}

std::vector<unsigned long> HXX_atoms(int format, const unsigned char *data, size_t nitems)
{
    std::vector<unsigned long> out;
    if (format != 32 || data == nullptr)
        return out;
    size_t n = nitems < HX_XSEL_MAXTARGETS ? nitems : HX_XSEL_MAXTARGETS;
    out.resize(n);
    if (n != 0)
        memcpy(out.data(), data, n * sizeof(long));
    return out;
}

std::vector<std::string> HXX_flavours(const std::vector<unsigned long> &targets,
                                      const std::vector<HXXTarget> &known)
{
    std::vector<std::string> out;
    for (unsigned long atom : targets)
        for (const HXXTarget &k : known) {
            if (k.atom != atom || atom == 0)
                continue;
            bool seen = false;
            for (const std::string &f : out)
                seen = seen || f == k.flavour;
            if (!seen)
                out.push_back(k.flavour);
        }
    return out;
}

std::string HXX_utf8text(const std::string &text)
{
    std::string lines = text.substr(0, text.find('\0'));
    for (char &c : lines)
        if (c == '\r')
            c = '\n';
    return HXS_macromantoutf8(lines);
}

std::string HXX_latin1text(const std::string &text)
{
    std::string out;
    for (unsigned int c : codepoints(HXX_utf8text(text)))
        out += c < 0x100 ? (char)c : '?';
    return out;
}

std::string HXX_enginetext(const std::string &bytes, bool latin1)
{
    std::string utf8 = bytes.substr(0, bytes.find('\0'));
    if (latin1) {
        std::string widened;
        for (unsigned char b : utf8) {
            if (b < 0x80)
                widened += (char)b;
            else {
                widened += (char)(0xC0 | b >> 6);
                widened += (char)(0x80 | (b & 0x3F));
            }
        }
        utf8.swap(widened);
    }
    std::string text = HXS_utf8tomacroman(utf8), out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

size_t HXX_piecesize(long maxrequest)
{
    size_t bytes = maxrequest > 0 ? (size_t)maxrequest * 4 : 0;
    if (bytes <= REQUEST_OVERHEAD * 2)
        return REQUEST_OVERHEAD;
    bytes -= REQUEST_OVERHEAD;
    return bytes < PIECE_MAX ? bytes : PIECE_MAX;
}
