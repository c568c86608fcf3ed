// A small writer of HyperCard stack files for the importer's tests: blocks with their
// header, part and contents records, pictures and resource forks, each field at the
// offset the file format gives it, so a test states only what it is about.
#ifndef HX_TEST_HCWRITER_H
#define HX_TEST_HCWRITER_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace hcw {

using Bytes = std::vector<uint8_t>;

inline void set8(Bytes &b, size_t at, uint8_t v)
{
    // insert, not resize: g++ 12 takes a resize here for a write past the end
    if (b.size() < at + 1)
        b.insert(b.end(), at + 1 - b.size(), 0);
    b[at] = v;
}
inline void set16(Bytes &b, size_t at, uint16_t v)
{
    set8(b, at, (uint8_t)(v >> 8));
    set8(b, at + 1, (uint8_t)v);
}
inline void set32(Bytes &b, size_t at, uint32_t v)
{
    set16(b, at, (uint16_t)(v >> 16));
    set16(b, at + 2, (uint16_t)v);
}
// A string and its NUL.
inline void setstr(Bytes &b, size_t at, const std::string &s)
{
    for (size_t i = 0; i < s.size(); i++)
        set8(b, at + i, (uint8_t)s[i]);
    set8(b, at + s.size(), 0);
}
inline void append(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}
// Makes the size word at the block's start its length.
inline Bytes &sized(Bytes &b)
{
    set32(b, 0, (uint32_t)b.size());
    return b;
}

// A block of at least size bytes: its size, type and id.
inline Bytes block(const char *type, uint32_t id, size_t size)
{
    Bytes b(size, 0);
    memcpy(b.data() + 4, type, 4);
    set32(b, 8, id);
    return sized(b);
}

inline Bytes stak(uint8_t version = 2, uint16_t width = 512, uint16_t height = 342,
                  const std::string &script = "")
{
    Bytes b = block("STAK", 0xFFFFFFFF, 2048);
    set8(b, 108, version);
    set16(b, 440, height);
    set16(b, 442, width);
    setstr(b, 1536, script);
    return sized(b);
}

// A LIST block: the size of a page's card entries and the table of page ids (with a card
// count of 0 each), which only the second format reads.
inline Bytes list(uint16_t entrysize, uint8_t version = 2, const std::vector<uint32_t> &pageids = {})
{
    Bytes b = block("LIST", 0x700, 64 + 6 * pageids.size());
    set16(b, version == 1 ? 24 : 28, entrysize);
    set32(b, 16, (uint32_t)pageids.size());
    for (size_t i = 0; i < pageids.size(); i++)
        set32(b, 48 + 6 * i, pageids[i]);
    return b;
}

// A PAGE block: card ids and their flag bytes, entrysize bytes apart from offset 24.
inline Bytes page(const std::vector<std::pair<uint32_t, uint8_t>> &entries, uint16_t entrysize,
                  size_t size = 0, uint32_t id = 0x800)
{
    Bytes b = block("PAGE", id, size != 0 ? size : 24 + entrysize * (entries.size() + 1));
    for (size_t j = 0; j < entries.size(); j++) {
        set32(b, 24 + j * entrysize, entries[j].first);
        set8(b, 24 + j * entrysize + 4, entries[j].second);
    }
    return b;
}

inline Bytes tail() { return block("TAIL", 0xFFFFFFFF, 12); }

inline Bytes ftbl(const std::vector<std::pair<uint16_t, std::string>> &fonts)
{
    Bytes b = block("FTBL", 0x900, 24);
    set16(b, 18, (uint16_t)fonts.size());
    size_t at = 24;
    for (const auto &f : fonts) {
        set16(b, at, f.first);
        setstr(b, at + 2, f.second);
        at += 2 * ((f.second.size() + 4) / 2);
    }
    b.resize(at);
    return sized(b);
}

struct Style {
    uint16_t id;
    uint16_t fontid;
    uint16_t hcstyle;
    uint16_t size;
};

inline Bytes stbl(const std::vector<Style> &styles)
{
    Bytes b = block("STBL", 0xA00, 24 + 24 * styles.size());
    set16(b, 18, (uint16_t)styles.size());
    for (size_t i = 0; i < styles.size(); i++) {
        size_t at = 24 + 24 * i;
        set16(b, at + 2, styles[i].id);
        set16(b, at + 12, styles[i].fontid);
        set16(b, at + 14, styles[i].hcstyle);
        set16(b, at + 16, styles[i].size);
    }
    return b;
}

// A part record; size 0 takes its length.
struct Part {
    uint16_t id = 1;
    int8_t type = 2;
    uint16_t flags = 0;
    int16_t top = 10, left = 20, bottom = 40, right = 120;
    int8_t style = 0;
    uint16_t titlewidth = 0;
    uint16_t iconid = 0;
    uint8_t align = 0;
    uint16_t fontid = 0xFFFF;
    uint16_t textsize = 12;
    uint16_t textstyle = 0;
    uint16_t textheight = 16;
    std::string name;
    std::string script;
    uint16_t size = 0;
};

inline Bytes partrecord(const Part &p)
{
    Bytes b(30, 0);
    set16(b, 2, p.id);
    set8(b, 4, (uint8_t)p.type);
    set8(b, 5, (uint8_t)(p.flags >> 8));
    set16(b, 6, (uint16_t)p.top);
    set16(b, 8, (uint16_t)p.left);
    set16(b, 10, (uint16_t)p.bottom);
    set16(b, 12, (uint16_t)p.right);
    set8(b, 14, (uint8_t)p.flags);
    set8(b, 15, (uint8_t)p.style);
    set16(b, 16, p.titlewidth);
    set16(b, 18, p.iconid);
    set8(b, 21, p.align);
    set16(b, 22, p.fontid);
    set16(b, 24, p.textsize);
    set16(b, 26, p.textstyle);
    set16(b, 28, p.textheight);
    setstr(b, 30, p.name);
    setstr(b, 30 + p.name.size() + 2, p.script);
    if (b.size() & 1)
        b.push_back(0);
    set16(b, 0, p.size != 0 ? p.size : (uint16_t)b.size());
    return b;
}

// A contents record: part id (negative for a card part), text, and style runs of
// {position, style id}.
struct Contents {
    int16_t id = 1;
    std::string text;
    std::vector<std::pair<uint16_t, uint16_t>> runs;
    int32_t declared = -1;      // the stored length, when it is to lie
    int32_t tablesize = -1;     // the stored style-table size, when it is to lie
};

inline Bytes contentsrecord(const Contents &c, uint8_t version = 2)
{
    Bytes b;
    set16(b, 0, (uint16_t)c.id);
    if (version == 1) {
        setstr(b, 2, c.text);
        return b;
    }
    Bytes body;
    if (c.declared == 0) {
        set16(b, 2, 0);
        return b;
    }
    if (c.runs.empty())
        body.push_back(0);
    else {
        set16(body, 0, (uint16_t)(0x8000 | (c.tablesize >= 0 ? c.tablesize : 2 + 4 * c.runs.size())));
        for (size_t r = 0; r < c.runs.size(); r++) {
            set16(body, 2 + 4 * r, c.runs[r].first);
            set16(body, 4 + 4 * r, c.runs[r].second);
        }
        body.resize(2 + 4 * c.runs.size());
    }
    body.insert(body.end(), c.text.begin(), c.text.end());
    set16(b, 2, (uint16_t)(c.declared >= 0 ? c.declared : body.size()));
    append(b, body);
    if (b.size() & 1)
        b.push_back(0);
    return b;
}

// A card or background block: its header, its parts, its contents, its name and script.
struct Layout {
    std::vector<Part> parts;
    std::vector<Contents> contents;
    std::string name;
    std::string script;
    uint32_t bitmap = 0;
    uint8_t flags = 0;
    uint16_t nparts = 0xFFFF;       // the stored counts, when they are to lie
    uint16_t ncontents = 0xFFFF;
};

inline Bytes layoutblock(const char *type, uint32_t id, uint32_t bkgd, const Layout &l,
                         uint8_t version)
{
    bool card = strcmp(type, "CARD") == 0;
    bool v1 = version == 1;
    size_t first = card ? (v1 ? 50 : 54) : (v1 ? 46 : 50);
    Bytes b = block(type, id, first);
    set32(b, v1 ? 12 : 16, l.bitmap);
    set8(b, v1 ? 18 : 20, l.flags);
    if (card)
        set32(b, v1 ? 32 : 36, bkgd);
    size_t nparts = card ? (v1 ? 36 : 40) : (v1 ? 32 : 36);
    set16(b, nparts, l.nparts != 0xFFFF ? l.nparts : (uint16_t)l.parts.size());
    set16(b, nparts + 8, l.ncontents != 0xFFFF ? l.ncontents : (uint16_t)l.contents.size());
    for (const Part &p : l.parts)
        append(b, partrecord(p));
    for (const Contents &c : l.contents)
        append(b, contentsrecord(c, version));
    Bytes tailbytes;
    setstr(tailbytes, 0, l.name);
    setstr(tailbytes, l.name.size() + 1, l.script);
    append(b, tailbytes);
    return sized(b);
}

inline Bytes card(uint32_t id, uint32_t bkgd, const Layout &l = Layout(), uint8_t version = 2)
{
    return layoutblock("CARD", id, bkgd, l, version);
}
inline Bytes bkgd(uint32_t id, const Layout &l = Layout(), uint8_t version = 2)
{
    return layoutblock("BKGD", id, 0, l, version);
}

struct Rect {
    int16_t top, left, bottom, right;
};

// A BMAP block with its two compressed planes.
inline Bytes bmap(uint32_t id, Rect mask, Rect image, const Bytes &maskdata,
                  const Bytes &imagedata, uint8_t version = 2)
{
    bool v1 = version == 1;
    Bytes b = block("BMAP", id, v1 ? 60 : 64);
    size_t m = v1 ? 28 : 32, i = v1 ? 36 : 40;
    for (auto [at, r] : {std::make_pair(m, mask), std::make_pair(i, image)}) {
        set16(b, at, (uint16_t)r.top);
        set16(b, at + 2, (uint16_t)r.left);
        set16(b, at + 4, (uint16_t)r.bottom);
        set16(b, at + 6, (uint16_t)r.right);
    }
    set32(b, v1 ? 52 : 56, (uint32_t)maskdata.size());
    append(b, maskdata);
    append(b, imagedata);
    return sized(b);
}

// The blocks one after another.
inline Bytes file(const std::vector<Bytes> &blocks)
{
    Bytes f;
    for (const Bytes &b : blocks)
        append(f, b);
    return f;
}

struct Resource {
    std::string type;
    uint16_t id;
    std::string name;       // empty: none
    Bytes data;
};

// A resource fork laid out as the Resource Manager writes one: data area from 256, map
// after it, reference lists after the type list in type order.
inline Bytes resourcefork(const std::vector<Resource> &resources)
{
    std::vector<std::string> types;
    for (const Resource &r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    Bytes data;
    std::vector<uint32_t> offsets;
    for (const Resource &r : resources) {
        offsets.push_back((uint32_t)data.size());
        set32(data, data.size(), (uint32_t)r.data.size());
        append(data, r.data);
    }
    Bytes map(30, 0);
    set16(map, 24, 28);
    set16(map, 28, (uint16_t)(types.size() - 1));
    size_t refs = 30 + 8 * types.size();
    Bytes names;
    for (size_t t = 0; t < types.size(); t++) {
        size_t entry = 30 + 8 * t;
        uint16_t count = 0;
        for (const Resource &r : resources)
            count += r.type == types[t];
        for (size_t k = 0; k < 4; k++)
            set8(map, entry + k, (uint8_t)types[t][k]);
        set16(map, entry + 4, (uint16_t)(count - 1));
        set16(map, entry + 6, (uint16_t)(refs - 28));
        for (size_t k = 0; k < resources.size(); k++) {
            const Resource &r = resources[k];
            if (r.type != types[t])
                continue;
            set16(map, refs, r.id);
            if (r.name.empty())
                set16(map, refs + 2, 0xFFFF);
            else {
                set16(map, refs + 2, (uint16_t)names.size());
                names.push_back((uint8_t)r.name.size());
                names.insert(names.end(), r.name.begin(), r.name.end());
            }
            set32(map, refs + 4, offsets[k]);
            set32(map, refs + 8, 0);
            refs += 12;
        }
    }
    map.resize(refs);
    set16(map, 26, (uint16_t)map.size());
    append(map, names);
    Bytes fork(256, 0);
    set32(fork, 0, 256);
    set32(fork, 4, (uint32_t)(256 + data.size()));
    set32(fork, 8, (uint32_t)data.size());
    set32(fork, 12, (uint32_t)map.size());
    append(fork, data);
    append(fork, map);
    return fork;
}

// A MacBinary file holding the two forks.
inline Bytes macbinary(const std::string &name, const Bytes &data, const Bytes &rsrc,
                       const char *type = "STAK")
{
    Bytes f(128, 0);
    set8(f, 1, (uint8_t)name.size());
    memcpy(f.data() + 2, name.data(), name.size());
    memcpy(f.data() + 65, type, 4);
    memcpy(f.data() + 69, "WILD", 4);
    set32(f, 83, (uint32_t)data.size());
    set32(f, 87, (uint32_t)rsrc.size());
    append(f, data);
    f.resize(128 + (data.size() + 127) / 128 * 128);
    append(f, rsrc);
    return f;
}

} // namespace hcw

#endif
