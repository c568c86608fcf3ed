// Recognising and unwrapping plain, MacBinary and BinHex 4.0 HyperCard files.
#include "hcimport/HXHcwrap.h"

#include <cctype>
#include <cstring>

#include "hcimport/HXHcimport.h"

namespace {

const char binhexalphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
const uint1 RUN_MARKER = 0x90;
// The MacBinary header, and the bytes that are zero in every version of it.
const uint4 MACBINARY_HEADER = 128;
const uint4 MACBINARY_TYPE = 65;
const uint4 MACBINARY_DATA_LENGTH = 83;
const uint4 MACBINARY_RSRC_LENGTH = 87;
// The BinHex header after its name: version, type, creator, flags, the two fork lengths
// and its check value.
const uint4 BINHEX_TYPE = 2;
const uint4 BINHEX_DATA_LENGTH = 12;
const uint4 BINHEX_RSRC_LENGTH = 16;
const uint4 BINHEX_HEADER = 22;
// The check value after each fork, not verified.
const uint4 BINHEX_CHECK = 2;

// Where the BinHex line starts among the first 255 bytes, before any NUL: the word
// "BinHex" in any case, or the line's own opening that some encoders word differently
// ("(This file must be converted; you knew that already.)"). -1 when neither is there.
long findbinhex(const uint1 *head, uint4 n)
{
    uint4 end = n < 255 ? n : 255;
    const void *nul = memchr(head, 0, end);
    if (nul != nullptr)
        end = (uint4)((const uint1 *)nul - head);
    static const char *const words[] = {"binhex", "(this file must be converted"};
    for (uint4 i = 0; i < end; i++)
        for (const char *word : words) {
            uint4 k = 0;
            while (word[k] != '\0' && i + k < end && tolower(head[i + k]) == word[k])
                k++;
            if (word[k] == '\0')
                return (long)i;
        }
    return -1;
}

// Where the encoded text starts: after the first colon from from on; -1 when a NUL byte
// or the end comes first.
long findcolon(const uint1 *bytes, size_t n, size_t from)
{
    for (size_t i = from; i < n; i++) {
        if (bytes[i] == ':')
            return (long)(i + 1);
        if (bytes[i] == 0)
            return -1;
    }
    return -1;
}

// The 6-bit value of each character; characters outside the alphabet count as 0.
struct Sixbits {
    uint1 value[256] = {};
    Sixbits()
    {
        for (uint1 i = 0; i < 64; i++)
            value[(uint1)binhexalphabet[i]] = i;
    }
};

// The run-length expansion, fed one decoded byte at a time. "b 0x90 n" is n copies of b
// in all, "0x90 0" one 0x90 (which a following run repeats like any byte).
class Expander {
    std::vector<uint1> &out;
    size_t limit;
    int last = -1;
    bool marker = false;

    void emit(uint1 b)
    {
        if (out.size() >= limit)
            return;
        out.push_back(b);
        // Once the header is there, nothing past its forks is wanted.
        size_t header = out.empty() ? 0 : (size_t)out[0] + BINHEX_HEADER;
        if (out.size() == header) {
            HXHcbytes h(out.data(), (uint4)out.size());
            uint4 base = out[0];
            uint64_t declared = (uint64_t)header + h.u32(base + BINHEX_DATA_LENGTH)
                                + BINHEX_CHECK + h.u32(base + BINHEX_RSRC_LENGTH)
                                + BINHEX_CHECK;
            if (declared < limit)
                limit = (size_t)declared;
        }
    }

public:
    Expander(std::vector<uint1> &o, size_t l) : out(o), limit(l) {}
    bool full() const { return out.size() >= limit; }
    void feed(uint1 b)
    {
        if (marker) {
            marker = false;
            if (b == 0) {
                emit(RUN_MARKER);
                last = RUN_MARKER;
            } else if (last >= 0)
                for (uint1 i = 1; i < b && !full(); i++)
                    emit((uint1)last);
        } else if (b == RUN_MARKER)
            marker = true;
        else {
            emit(b);
            last = b;
        }
    }
};

} // namespace

void hc_debinhex(const uint1 *text, size_t n, std::vector<uint1> &out, size_t limit)
{
    static const Sixbits sixbits;
    Expander expander(out, limit);
    uint1 group[4];
    int filled = 0;
    for (size_t i = 0; i < n && !expander.full(); i++) {
        uint1 c = text[i];
        if (c == ':')
            break;
        if (c == '\r' || c == '\n')
            continue;
        group[filled++] = sixbits.value[c];
        if (filled < 4)
            continue;
        filled = 0;
        expander.feed((uint1)(group[0] << 2 | group[1] >> 4));
        expander.feed((uint1)(group[1] << 4 | group[2] >> 2));
        expander.feed((uint1)(group[2] << 6 | group[3]));
    }
}

Hc_container hc_container(const uint1 *head, uint4 n, bool strict)
{
    if (n == 0)
        return HC_NOT_HYPERCARD;
    HXHcbytes h(head, n);
    if (h.istype(4, "STAK"))
        return HC_PLAIN;
    if (n >= MACBINARY_HEADER && head[0] == 0 && head[74] == 0 && head[82] == 0) {
        if (strict && !h.istype(MACBINARY_TYPE, "STAK"))
            return HC_NOT_HYPERCARD;
        return HC_MACBINARY;
    }
    long word = findbinhex(head, n);
    if (word < 0)
        return HC_NOT_HYPERCARD;
    if (!strict)
        return HC_BINHEX;
    long start = findcolon(head, n, (size_t)word);
    if (start < 0)
        return HC_NOT_HYPERCARD;
    std::vector<uint1> decoded;
    hc_debinhex(head + start, n - (size_t)start, decoded, 64 + BINHEX_HEADER);
    HXHcbytes d(decoded.data(), (uint4)decoded.size());
    return d.size > 0 && d.istype(d.u8(0) + BINHEX_TYPE, "STAK") ? HC_BINHEX : HC_NOT_HYPERCARD;
}

bool hc_unwrap(std::vector<uint1> file, HXHcforks &forks)
{
    forks = HXHcforks();
    uint4 size = (uint4)file.size();
    forks.kind = hc_container(file.data(), size < HX_HC_HEAD ? size : HX_HC_HEAD, false);
    uint64_t rsrcoffset = 0, rsrclength = 0;
    switch (forks.kind) {
    case HC_NOT_HYPERCARD:
        return false;
    case HC_PLAIN:
        forks.bytes = std::move(file);
        forks.data = HXHcbytes(forks.bytes.data(), (uint4)forks.bytes.size());
        return true;
    case HC_MACBINARY: {
        HXHcbytes h(file.data(), size);
        if (!h.istype(MACBINARY_TYPE, "STAK")) {
            hc_log("Error: the MacBinary file is not a stack");
            return false;
        }
        uint4 namelength = h.u8(1) < 63 ? h.u8(1) : 63;
        forks.name.assign((const char *)file.data() + 2, h.strlength(2) < namelength
                                                             ? h.strlength(2) : namelength);
        uint4 datalength = h.u32(MACBINARY_DATA_LENGTH);
        rsrclength = h.u32(MACBINARY_RSRC_LENGTH);
        rsrcoffset = MACBINARY_HEADER + ((uint64_t)datalength + 127) / 128 * 128;
        forks.bytes = std::move(file);
        HXHcbytes all(forks.bytes.data(), size);
        forks.data = all.sub(MACBINARY_HEADER, datalength);
        break;
    }
    case HC_BINHEX: {
        long start = findcolon(file.data(), size, (size_t)findbinhex(file.data(), size));
        if (start < 0) {
            hc_log("Error: no BinHex data after the BinHex line");
            return false;
        }
        hc_debinhex(file.data() + start, size - (size_t)start, forks.bytes, HX_MAX_FILE);
        HXHcbytes all(forks.bytes.data(), (uint4)forks.bytes.size());
        uint4 base = all.u8(0);
        if (!all.has(0, base + BINHEX_HEADER)) {
            hc_log("Error: the BinHex header is cut short");
            return false;
        }
        forks.name.assign((const char *)forks.bytes.data() + 1, base);
        uint4 datalength = all.u32(base + BINHEX_DATA_LENGTH);
        rsrclength = all.u32(base + BINHEX_RSRC_LENGTH);
        uint4 datastart = base + BINHEX_HEADER;
        rsrcoffset = (uint64_t)datastart + datalength + BINHEX_CHECK;
        forks.data = all.sub(datastart, datalength);
        break;
    }
    }
    if (rsrclength != 0) {
        if (rsrcoffset + rsrclength > forks.bytes.size()) {
            hc_log("Error: the resource fork runs past the end of the file");
            return false;
        }
        forks.rsrc = HXHcbytes(forks.bytes.data() + rsrcoffset, (uint4)rsrclength);
    }
    return true;
}
