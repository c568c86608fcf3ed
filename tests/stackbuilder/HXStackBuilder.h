// A small writer of stack files for tests and examples, independent of the engine's own
// writer: it lays out the records byte by byte from the file format, so a test that reads
// its output checks the reader against the format rather than against the writer.
//
// Every record is built as a string of bytes: big-endian integers, string records with a
// 2-byte length that counts the NUL (0 for none). Nothing is enciphered.
#ifndef HX_STACKBUILDER_H
#define HX_STACKBUILDER_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace hxbuild {

// Bytes of a record under construction.
class Bytes {
public:
    std::string b;

    Bytes &u1(uint32_t v) { b.push_back((char)(v & 0xFF)); return *this; }
    Bytes &u2(uint32_t v) { u1(v >> 8); return u1(v); }
    Bytes &u4(uint32_t v) { u2(v >> 16); return u2(v); }
    Bytes &raw(const std::string &s) { b += s; return *this; }
    // A string record with a length field of size bytes; none writes length 0. A text
    // too long for its field is cut, as the engine's own save cuts it, to the most the
    // field counts (255 or 65535 bytes) and stored without its NUL.
    Bytes &str(const char *s, int size = 2) {
        if (s == nullptr) {
            for (int i = 0; i < size; i++)
                u1(0);
            return *this;
        }
        std::string t(s);
        size_t most = size == 1 ? 255 : size == 2 ? 65535 : 0xFFFFFFFF;
        bool cut = t.size() >= most;
        uint32_t l = cut ? (uint32_t)most : (uint32_t)t.size() + 1;
        if (size == 1)
            u1(l);
        else if (size == 2)
            u2(l);
        else
            u4(l);
        b.append(t, 0, cut ? most : t.size());
        if (!cut)
            b.push_back('\0');
        return *this;
    }
};

// An array in the stack-file form: (key, value) pairs, no cipher.
inline std::string keys(const std::vector<std::pair<std::string, std::string>> &elements)
{
    Bytes k;
    k.u4((uint32_t)elements.size());
    for (const auto &e : elements) {
        k.u1((uint32_t)e.first.size() + 1).raw(e.first).u1(0);
        k.u2((uint32_t)e.second.size()).raw(e.second);
    }
    return k.b;
}

// The common object record with the fields tests vary; the rest at their defaults
// (no font, no colours, no patterns, border 2, shadow 4, ink 3).
struct Object {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0x960;
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    // A colour slot (slot mask bit 0) when colorname is given.
    const char *colorname = nullptr;
    const char *tooltip = nullptr;
    uint16_t altid = 0;
    // A colour table in place of the named slot: red, green and blue of each entry, with
    // its slot mask (images keep their colours here).
    std::vector<std::vector<uint16_t>> table;
    uint16_t slots = 0;
    // The ink byte; none: the default.
    int ink = -1;
    // The default property set's elements.
    std::vector<std::pair<std::string, std::string>> props;
    // Named property sets follow the record: the default set is stored then, empty when
    // it has no elements.
    bool psets = false;
};

// The object record of a control's desc: its id, name, flags, script and rectangle.
template <class Desc> Object objectdesc(const Desc &s)
{
    Object o;
    o.id = s.id;
    o.name = s.name;
    o.flags = s.flags;
    o.script = s.script;
    o.x = s.x;
    o.y = s.y;
    o.width = s.width;
    o.height = s.height;
    return o;
}

inline std::string object(const Object &o)
{
    Bytes r;
    uint32_t flags = o.flags;
    bool longscript = o.script != nullptr && std::string(o.script).size() > 65534;
    if (o.script != nullptr && !longscript)
        flags |= 0x10;
    else
        flags &= ~0x10u;
    r.u4(o.id).str(o.name).u4(flags);
    if (o.script != nullptr && !longscript)
        r.str(o.script);
    if (o.colorname != nullptr) {
        r.u2(1).u2(1).u2(0x1111).u2(0x2222).u2(0x3333).str(o.colorname);
    } else if (!o.table.empty()) {
        r.u2(o.slots).u2((uint32_t)o.table.size());
        for (const auto &c : o.table)
            r.u2(c[0]).u2(c[1]).u2(c[2]).str(nullptr);
    } else
        r.u2(0).u2(0);
    uint32_t added = 0;
    if (!o.props.empty() || o.psets)
        added |= 0x8000;
    if (o.tooltip != nullptr)
        added |= 0x1000;
    if (o.altid != 0)
        added |= 0x0800;
    if (o.ink >= 0)
        added |= 0x0400;
    if (longscript)
        added |= 0x0100;
    r.u2(added);
    r.u2((uint16_t)o.x).u2((uint16_t)o.y).u2(o.width).u2(o.height);
    if (!o.props.empty() || o.psets)
        r.raw(keys(o.props));
    if (o.tooltip != nullptr)
        r.str(o.tooltip);
    if (o.altid != 0)
        r.u2(o.altid);
    if (o.ink >= 0)
        r.u1((uint32_t)o.ink);
    if (longscript)
        r.str(o.script, 4);
    return r.b;
}

// A named property set record (tag 24).
inline std::string pset(const char *name, const std::vector<std::pair<std::string, std::string>> &e)
{
    Bytes r;
    r.u1(24).str(name).raw(keys(e));
    return r.b;
}

// A card with references to controls by id.
inline std::string card(uint32_t id, const char *name, const std::vector<uint32_t> &refs,
                        const char *script = nullptr)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = 0x800;
    o.script = script;
    Bytes r;
    r.u1(4).raw(object(o));
    for (uint32_t ref : refs)
        r.u1(7).u4(ref);
    return r.b;
}

// A control's rectangle and whether it shows, for the group it lies in.
struct Place {
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    bool visible = true;
};

// The rectangle the engine gives a group of the default margins (4) without border, name,
// scrollbars or locked location when it fits the group to its children: the first visible
// child's rectangle, or the union of it and the next ones (a child of no width starting
// over), grown by the margins. Without a visible child: the margins alone at 0,0. With
// whole, the left, top, width and height before they are cut to their 16 bits go there.
inline Place fitgroup(const std::vector<Place> &children, int64_t *whole = nullptr)
{
    const int margin = 4;
    int x = margin, y = margin, w = 0, h = 0;
    for (const Place &c : children) {
        if (!c.visible)
            continue;
        if (w == 0) {
            x = c.x, y = c.y, w = c.width, h = c.height;
            continue;
        }
        int left = std::min<int>(x, c.x), top = std::min<int>(y, c.y);
        w = std::max<int>(x + w, c.x + c.width) - left;
        h = std::max<int>(y + h, c.y + c.height) - top;
        x = left, y = top;
    }
    if (whole != nullptr) {
        whole[0] = x - margin;
        whole[1] = y - margin;
        whole[2] = w + 2 * margin;
        whole[3] = h + 2 * margin;
    }
    Place g;
    g.x = (int16_t)(x - margin);
    g.y = (int16_t)(y - margin);
    g.width = (uint16_t)(w + 2 * margin);
    g.height = (uint16_t)(h + 2 * margin);
    return g;
}

// A group with background behaviour (flag 0x1000000 clear), a script when given, and the
// records of its children at a rectangle (fitgroup of the children's places, as the
// engine would have written it); flags add to visible.
inline std::string background(uint32_t id, const char *name, const char *script = nullptr,
                              const std::string &children = "", uint32_t flags = 0,
                              const Place &rect = Place())
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = 0x800 | flags;
    o.script = script;
    o.x = rect.x;
    o.y = rect.y;
    o.width = rect.width;
    o.height = rect.height;
    Bytes r;
    r.u1(5).raw(object(o)).raw(children).u1(6);
    return r.b;
}

// A button with a label and two per-card hilites (the second one "mixed", 2).
inline std::string button(uint32_t id, const char *name, const char *label)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = 0x960 | 0x200000 | 0x400000;  // label stored, default margins
    o.width = 80;
    o.height = 24;
    o.psets = true;
    Bytes r;
    r.u1(8).raw(object(o));
    r.str(label);                           // label
    r.str("Menu");                          // menu name
    r.u1(0x11).u1(8).u2(2);                 // family 1, button 1; option menu; history
    r.str(nullptr).u2(0).u1(0).u1(0);       // accelerator text, key, modifiers, mnemonic
    r.raw(pset("extra", {{"k", "v"}}));
    r.u1(9).u4(1002).u1(1);
    r.u1(9).u4(1003).u1(2);
    return r.b;
}

// A button as a stack written by a script would hold it, with the fields tests vary.
struct Buttondesc {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0xE005AB60;    // a new standard button: the control's and the button's
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    const char *label = nullptr;
    const char *menuname = nullptr;
    const char *menutext = nullptr;
    uint8_t family = 0, menubutton = 1, menumode = 0;
    uint16_t menuhistory = 1;
    const char *acceltext = nullptr;
    uint16_t accelkey = 0;
    uint8_t accelmods = 0, mnemonic = 0;
    // Hilite records: (card id, hilite) pairs, card id 0 for the shared one.
    std::vector<std::pair<uint32_t, uint8_t>> hilites;
    // Stored only when set: a label width, the four margins (left, right, top, bottom), the
    // menu lines, and the icon ids (five, or in files of 2.3 and older one or two).
    int labelwidth = -1;
    std::vector<int16_t> margins;
    int menulines = -1;
    std::vector<uint32_t> icons;
    // Named property sets after the record, each one element ("k", the set's name).
    std::vector<std::string> psets;
};

// The style words of buttons and the flags each sets among the style bits, showBorder,
// opaque, shadow and the alignment (mask 0x6E7); none for a word that is not a style.
inline bool buttonstyle(const std::string &word, uint32_t &flags)
{
    static const struct {
        const char *word;
        uint32_t set;
    } words[] = {
        {"standard", 0xE0000260},    {"menu", 0x20000265},      {"checkbox", 3},
        {"radiobutton", 4},          {"roundrect", 0x40000261}, {"oval", 0x40000006},
        {"transparent", 0x200},      {"shadow", 0xE00002E0},    {"opaque", 0x60000240},
        {"rectangle", 0xE0000267},
    };
    for (const auto &w : words)
        if (word == w.word) {
            flags = (flags & ~0x6E7u) | w.set;
            if (w.set == 4)
                flags &= ~0x10000u;     // a radio button keeps a hilite per card
            return true;
        }
    return false;
}

inline std::string button(const Buttondesc &b)
{
    Object o = objectdesc(b);
    uint32_t flags = b.flags | 0x400000;        // default margins, left out
    if (b.label != nullptr)
        flags |= 0x200000;
    if (b.menutext != nullptr)
        flags |= 0x800000;
    if (b.labelwidth >= 0)
        flags |= 0x1000000;
    if (!b.margins.empty())
        flags &= ~0x400000u;
    if (b.menulines >= 0)
        flags |= 0x4000000;
    // Two old-style ids say so by the flag; five ids always do.
    if (b.icons.size() == 5 || b.icons.size() == 2)
        flags |= 0x2000000;
    o.flags = flags;
    o.psets = !b.psets.empty();
    Bytes r;
    r.u1(8).raw(object(o));
    for (uint32_t id : b.icons)
        r.u4(id);
    if (b.label != nullptr)
        r.str(b.label);
    if (b.labelwidth >= 0)
        r.u2((uint32_t)b.labelwidth);
    for (int16_t m : b.margins)
        r.u2((uint16_t)m);
    r.str(b.menuname);
    if (b.menutext != nullptr)
        r.str(b.menutext);
    r.u1((uint32_t)((b.menubutton & 0xF) | (b.family << 4))).u1(b.menumode);
    if ((b.menumode == 8 || b.menumode == 1) && (b.menuname != nullptr || b.menutext != nullptr))
        r.u2(b.menuhistory);
    if (b.menulines >= 0)
        r.u2((uint32_t)b.menulines);
    r.str(b.acceltext).u2(b.accelkey).u1(b.accelmods).u1(b.mnemonic);
    for (const std::string &p : b.psets)
        r.raw(pset(p.c_str(), {{"k", p}}));
    for (const auto &h : b.hilites)
        r.u1(9).u4(h.first).u1(h.second);
    return r.b;
}

// A field with styled text on one card and plain text on another, and a vertical scrollbar.
inline std::string field(uint32_t id, const char *name)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = 0x960 | 0x800000 | 0x4000000;    // vertical scrollbar, tab stops
    Bytes r;
    r.u1(10).raw(object(o));
    r.u2(3).u2(5).u2(7).u2(9).u2(12);        // margins and first indent, none the default
    r.u2(2).u2(40).u2(80);                   // two tab stops
    r.u1(11).u4(1002);                        // paragraphs on card 1002
    r.u1(12).str("first line");             // one red run over the whole line
    r.u1(13).u4(0x4000 | 0x40000).u2(1).u2(2).u2(3).str("red").u2(0).u2(10);
    r.u1(12).str(nullptr);                   // an empty paragraph
    r.u1(11).u4(0x80000000u | 1003).str("one\ntwo", 1);
    Object s;                               // its own scrollbar, which has no id
    s.flags = 0x960 | 0x4000;
    r.u1(15).raw(object(s)).u2(0).u2(100).u2(10).u2(100);
    return r.b;
}

// The most characters a paragraph holds. The engine goes on with a longer line in the next
// paragraph, so the line reads back as lines of this many characters and the rest.
constexpr size_t PARAGRAPH_MAX = 65502;

// A text field at a rectangle: traversalOn and fixedLineHeight, margins 8, no tab stops,
// no scrollbar, plus the given flags and without the unset ones. With text it holds that
// text shared, one paragraph a line, a longer line in paragraphs and a NUL as a space, as
// the engine makes them when a script puts it into the field; without, no text: a card
// that the script fills gets a record then.
inline std::string textfield(uint32_t id, const char *name, int16_t x, int16_t y, uint16_t w,
                             uint16_t h, const std::string *text = nullptr, uint32_t flags = 0,
                             uint32_t unset = 0)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = (0x960 | 0x2000 | 0x20000 | flags | (text != nullptr ? 0x100000 : 0)) & ~unset;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    Bytes r;
    r.u1(10).raw(object(o));
    r.u2(8).u2(8).u2(8).u2(8).u2(0);        // margins, first indent; no tab stops
    if (text == nullptr)
        return r.b;
    r.u1(11).u4(0);                          // the shared text
    size_t start = 0;
    while (true) {
        size_t end = text->find('\n', start);
        std::string line = text->substr(start, end == std::string::npos ? std::string::npos
                                                                         : end - start);
        for (char &c : line)
            if (c == '\0')
                c = ' ';
        size_t at = 0;
        do {
            r.u1(12).str(line.substr(at, PARAGRAPH_MAX).c_str());
            at += PARAGRAPH_MAX;
        } while (at < line.size());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return r.b;
}

// A group holding a button and a nested group with an image, each at the rectangle the
// engine fits it to.
inline std::string group(uint32_t id, const char *name, uint32_t flags = 0x800)
{
    Place innerplace = fitgroup({Place()});     // the image: visible, of no size
    Place press;
    press.width = 80;
    press.height = 24;
    Place outer = fitgroup({press, innerplace});
    Object o;
    o.id = id;
    o.name = name;
    o.flags = flags | 0x200000;             // label stored
    o.x = outer.x;
    o.y = outer.y;
    o.width = outer.width;
    o.height = outer.height;
    Bytes r;
    r.u1(5).raw(object(o)).str("Group label");
    r.raw(button(id + 1, "Inner button", "Press"));
    Object inner;
    inner.id = id + 2;
    inner.flags = 0x800;
    inner.x = innerplace.x;
    inner.y = innerplace.y;
    inner.width = innerplace.width;
    inner.height = innerplace.height;
    r.u1(5).raw(object(inner));
    Object img;
    img.id = id + 3;
    img.flags = 0x800 | 0x20000;            // a compressed image: one block
    r.u1(14).raw(object(img)).u4(5).raw("GIF89").u4(0).u2(1).u2(1);
    r.u1(6);                                // end of the inner group
    r.u1(6);
    return r.b;
}

// A player as a stack holds it: the object record (the player's flags among its flags),
// the movie's file name, the selection (0xFFFFFFFF: none), the rate in tenths of the int32
// range and the callbacks text.
struct Playerdesc {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0x2800;            // visible, traversalOn
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 128, height = 128;
    const char *file = nullptr;
    uint32_t start = 0xFFFFFFFF, end = 0xFFFFFFFF;
    uint32_t rate = 214748364;          // 1
    const char *callbacks = nullptr;
    std::vector<std::pair<std::string, std::string>> props;
};

inline std::string player(const Playerdesc &p)
{
    Object o = objectdesc(p);
    o.props = p.props;
    Bytes r;
    r.u1(23).raw(object(o)).str(p.file).u4(p.start).u4(p.end).u4(p.rate).str(p.callbacks);
    return r.b;
}

// A scrollbar as a stack holds it: the object record (the scrollbar's flags among its
// flags), with flag 0x4000 the four values scaled to 16 bits over the range, with 0x10000
// also the range texts and the number format.
struct Scrollbardesc {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0x2800 | 1;        // visible, traversalOn, horizontal
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 128, height = 16;
    uint16_t values[4] = {0, 8192, 512, 8192};  // position, thumb size, line, page
    const char *start = nullptr, *end = nullptr;
    uint16_t format[3] = {0, 0, 0};
    std::vector<std::pair<std::string, std::string>> props;
};

inline std::string scrollbar(const Scrollbardesc &s)
{
    Object o = objectdesc(s);
    o.props = s.props;
    Bytes r;
    r.u1(15).raw(object(o));
    if (s.flags & 0x4000) {
        for (uint16_t v : s.values)
            r.u2(v);
        if (s.flags & 0x10000)
            r.str(s.start).str(s.end).u2(s.format[0]).u2(s.format[1]).u2(s.format[2]);
    }
    return r.b;
}

// A graphic as a stack holds it: the object record (the style and the graphic's flags among
// its flags), the angle and line size, then by style the round radius, the sides, the
// start and arc angles, or (polygon) the marker line size and points and (polygon, curve,
// line) the arrow size and points; the dashes with flag 0x100000, the label with 0x2000000.
struct Graphicdesc {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0x800 | 0x4000 | 0x200;    // visible, roundEnds, centred
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 100, height = 60;
    uint16_t angle = 0, linesize = 1;
    uint16_t radius = 15, sides = 4, start = 0, arc = 360;
    uint16_t markerlinesize = 1;
    std::vector<std::pair<int16_t, int16_t>> markers;
    uint16_t arrowsize = 3;
    std::vector<std::pair<int16_t, int16_t>> points;
    std::vector<uint8_t> dashes;
    const char *label = nullptr;
    std::vector<std::pair<std::string, std::string>> props;
};

inline std::string graphic(const Graphicdesc &g)
{
    Object o = objectdesc(g);
    if (!g.dashes.empty())
        o.flags |= 0x100000;
    if (g.label != nullptr)
        o.flags |= 0x2000000;
    o.props = g.props;
    Bytes r;
    r.u1(18).raw(object(o)).u2(g.angle).u2(g.linesize);
    auto pointlist = [&r](const std::vector<std::pair<int16_t, int16_t>> &list) {
        r.u2((uint32_t)list.size());
        for (const auto &p : list)
            r.u2((uint16_t)p.first).u2((uint16_t)p.second);
    };
    switch (g.flags & 7) {
    case 1:
        r.u2(g.radius);
        break;
    case 5:
        r.u2(g.sides);
        break;
    case 4:
        r.u2(g.start).u2(g.arc);
        break;
    case 2:
        r.u2(g.markerlinesize);
        pointlist(g.markers);
        // fall through
    case 3:
    case 6:
        r.u2(g.arrowsize);
        pointlist(g.points);
        break;
    default:
        break;
    }
    if (!g.dashes.empty()) {
        r.u2((uint32_t)g.dashes.size());
        for (uint8_t d : g.dashes)
            r.u1(d);
    }
    if (g.label != nullptr)
        r.str(g.label);
    return r.b;
}

// An image as a stack holds it: the object record (the colour table among its colours),
// then a file name, or the stored blocks with the mask and, with flag 0x800000, the pixel
// size; the hot spot, the angle with flag 0x4000000 and the property sets.
struct Imagedesc {
    uint32_t id = 0;
    const char *name = nullptr;
    uint32_t flags = 0x800;             // visible
    const char *script = nullptr;
    int16_t x = 0, y = 0;
    uint16_t width = 32, height = 32;
    std::vector<std::vector<uint16_t>> colors;
    uint16_t slots = 0;
    int ink = -1;
    const char *file = nullptr;         // with flag 0x10000
    int16_t repeat = 0;                 // one block and flag 0x100000
    std::vector<std::string> blocks;    // one, or one per colour
    std::string mask;
    uint16_t pixwidth = 0, pixheight = 0;
    int16_t xhot = 1, yhot = 1;
    uint16_t angle = 0;
    std::vector<std::pair<std::string, std::string>> props;
};

inline std::string image(const Imagedesc &i)
{
    Object o = objectdesc(i);
    o.table = i.colors;
    o.slots = i.slots;
    o.ink = i.ink;
    o.props = i.props;
    Bytes r;
    r.u1(14).raw(object(o));
    uint32_t kind = i.flags & 0x460000;
    bool truecolor = (i.flags & 0x8000) != 0;
    if (i.flags & 0x10000)
        r.str(i.file);
    else if (!i.colors.empty() || kind != 0 || truecolor) {
        bool single = kind != 0 || truecolor || i.colors.size() > 8;
        if (single && (i.flags & 0x100000))
            r.u2((uint16_t)i.repeat);
        for (const std::string &b : i.blocks)
            r.u4((uint32_t)b.size()).raw(b);
        r.u4((uint32_t)i.mask.size()).raw(i.mask);
        if (i.flags & 0x800000)
            r.u2(i.pixwidth).u2(i.pixheight);
    }
    r.u2((uint16_t)i.xhot).u2((uint16_t)i.yhot);
    if (i.flags & 0x4000000)
        r.u2(i.angle);
    return r.b;
}

// A magnifier as a stack holds it: the object record alone.
inline std::string magnifier(uint32_t id, const char *name, int16_t x, int16_t y, uint16_t w,
                             uint16_t h)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = 0x800;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    Bytes r;
    r.u1(16).raw(object(o));
    return r.b;
}

// One record of every other control and clip kind.
inline std::string others(uint32_t id)
{
    Bytes r;
    Object o;
    o.flags = 0x800;
    o.id = id;
    r.u1(16).raw(object(o));                // magnifier
    o.id = id + 1;
    r.u1(17).raw(object(o));                // colour palette
    o.id = id + 2;
    o.flags = 0x800 | 2 | 0x100000 | 0x2000000; // polygon with dashes and a label
    r.u1(18).raw(object(o)).u2(0).u2(1);
    r.u2(1).u2(1).u2(5).u2(5);              // marker line size, one marker point
    r.u2(3).u2(2).u2(0).u2(0).u2(10).u2(10); // arrow size, two points
    r.u2(2).u1(4).u1(4).str("a polygon");
    o.id = id + 3;
    o.flags = 0x800 | 0x4000 | 0x10000;     // EPS with a retained image and y scale
    r.u1(19).raw(object(o)).u4(4).raw("%!PS").str(nullptr).u4(65535).u4(65535);
    r.u2(0).u2(0).u2(0).u2(100).u2(100);
    Object img;
    img.id = id + 4;
    img.flags = 0x800;
    r.u1(14).raw(object(img)).u2(1).u2(1);  // an empty image
    r.u2(1).u2(1).u4(0);                    // current page, one page at offset 0
    o.id = id + 5;
    o.flags = 0x800;
    r.u1(23).raw(object(o)).str("movie.mov").u4(0xFFFFFFFF).u4(0xFFFFFFFF).u4(214748364);
    r.str(nullptr);
    o.id = id + 6;
    o.flags = 0x800 | 0x4000 | 0x10000;
    r.u1(15).raw(object(o)).u2(1).u2(2).u2(3).u2(4).str("0").str("10").u2(8).u2(2).u2(0);
    return r.b;
}

inline std::string clips(uint32_t id)
{
    Bytes r;
    Object o;
    o.id = id;
    o.name = "beep";
    o.flags = 0x800 | 0x4000;
    r.u1(20).raw(object(o)).u4(3).raw("abc").u2(0).u2(1).u2(1).u2(11000).u2(80);
    o.id = id + 1;
    o.name = "film";
    o.flags = 0x800 | 0x4000 | 0x8000;
    r.u1(21).raw(object(o)).u4(2).raw("MV").u2(24).u4(32767);
    return r.b;
}

// A stack: its record and the records inside it.
struct Stack {
    Object obj;
    bool password = false;              // tag 22 with this stored key (no cipher applied)
    const char *key = nullptr;
    uint32_t icon = 0;
    const char *title = nullptr;
    int decorations = -1;               // -1: not stored
    uint32_t windowshape = 0;
    uint16_t minw = 32, minh = 32, maxw = 65535, maxh = 65535;
    const char *externals = nullptr;
    std::vector<std::string> fonts;     // font names, size 12, style 0x55
    const char *stackfiles = nullptr;
    const char *menubar = nullptr;
    bool links = false;
    std::string records;                // property sets, cards, controls and clips
    std::vector<Stack> substacks;
};

// The stack record with its tag; version selects the older layouts.
inline std::string stackrecord(const Stack &s, const std::string &version = "2.4")
{
    Object o = s.obj;
    if (s.title != nullptr)
        o.flags |= 0x2000000;
    if (s.decorations >= 0)
        o.flags |= 0x200000;
    if (s.stackfiles != nullptr)
        o.flags |= 0x80000000u;
    if (s.menubar != nullptr)
        o.flags |= 0x20000;
    if (s.links)
        o.flags |= 0x20;
    Bytes r;
    if (s.password) {
        r.u1(22).str("QQQQQQQQ").str(s.key).raw(object(o));
    } else
        r.u1(3).raw(object(o)).str(nullptr).str(nullptr);
    r.u4(s.icon);
    if (s.title != nullptr)
        r.str(s.title);
    if (s.decorations >= 0) {
        r.u2((uint32_t)s.decorations);
        if ((s.decorations & 0x20) && !(s.decorations & 0x8000))
            r.u4(s.windowshape);
    }
    if (o.flags & 0x1000000)
        r.u2(s.minw).u2(s.minh).u2(s.maxw).u2(s.maxh);
    r.str(s.externals);
    if (version > "1.3") {
        r.u2((uint32_t)s.fonts.size());
        for (const std::string &f : s.fonts)
            r.u2(12).u2(0x55).str(f.c_str());
    }
    if (s.stackfiles != nullptr)
        r.str(s.stackfiles);
    if (s.menubar != nullptr)
        r.str(s.menubar);
    if (s.links) {
        // Every colour and the underline away from the engine's defaults.
        r.u2(0x1111).u2(0x2222).u2(0x3333).str(nullptr);
        r.u2(65535).u2(0).u2(0).str("red");
        r.u2(0x4444).u2(0x5555).u2(0x6666).str("visited");
        r.u1(0);
    }
    r.raw(s.records);
    for (const Stack &sub : s.substacks)
        r.raw(stackrecord(sub, version));
    return r.b;
}

// The 255-byte header that writers put first, with another version when asked.
inline std::string header(const std::string &version = "2.4")
{
    std::string h = "#!/bin/sh\n# Halvorix " + version
                    + " stack\n# The following is not ASCII text,\n"
                      "# so now would be a good time to q out of more\f\nexec hx $0 \"$@\"\n";
    h.resize(255, '\0');
    return h;
}

// A whole stack file: header, charset, kind, the empty string, the stack and the end byte.
inline std::string stackfile(const Stack &s, const std::string &version = "2.4",
                             uint8_t charset = 1, bool home = false)
{
    Bytes r;
    r.raw(header(version)).u1(charset).u1(home ? 1 : 2).str(nullptr);
    if (home)
        r.str("kept").str("HOMECRTR");
    r.raw(stackrecord(s, version)).u1(0);
    return r.b;
}

} // namespace hxbuild

#endif
