// hxmkstack: writes a stack file from the command line, for the examples and the tests.
//
//   hxmkstack OUT [--home] STACK [--substack STACK]...
//   STACK: [--name NAME] [--size W,H] [--script FILE] [--menubar GROUP]
//          [--card NAME [--card-script FILE] [FIELD]...]...
//          [--background NAME [--background-script FILE] [FIELD]...]... [--controls]
//   FIELD: --field NAME [--field-rect X,Y,W,H] [--field-text FILE] [--field-flags HEX]
//          [--field-unset HEX]
//   PLAYER: --player NAME [--player-rect X,Y,W,H] [--player-flags HEX] [--player-file PATH]
//          [--player-times START,END] [--player-rate CODE] [--player-callbacks FILE]
//          [--player-script FILE]
//   IMAGE: --image NAME [--image-rect X,Y,W,H] [--image-flags HEX] [--image-kept FILE]
//          [--image-filename PATH] [--image-script FILE] [--image-id N]
//   MAGNIFIER: --magnifier NAME [--magnifier-rect X,Y,W,H]
//   BUTTON: --button NAME [--button-rect X,Y,W,H] [--button-style WORD] [--button-flags HEX]
//          [--button-unset HEX] [--button-script FILE] [--button-label TEXT] [--button-text FILE]
//          [--button-menu MODE] [--button-menuname NAME] [--button-family N]
//          [--button-hilite CARDNAME|0:VALUE] [--button-accel KEY,MODS]
//
// --size makes the stack W by H (256 by 256 without); --script takes its script from a
// file; --menubar names the group whose buttons are its menu bar; --card adds a card,
// --card-script gives the card before it a script; --background adds a group with
// background behaviour that every card of the stack places, --background-script gives it
// a script; --field adds a text field to the card or background before it (a
// background's field holds text per card), the fields of a stack one below the other
// unless --field-rect places it; --field-text gives it the lines of FILE as shared text
// (a line longer than a paragraph holds in paragraphs as a script's put makes them),
// --field-flags adds flag bits (0x40000 lockText, 0x200000 listBehavior, ...) and
// --field-unset takes bits away (0x20 showBorder, 0x2000 traversalOn); --controls adds
// one record of every control and clip kind, placed on no card. --button adds a button
// there in the same way, a standard one 100 by 24 placed one below the other unless
// --button-rect places it: --button-style sets a style word, --button-flags adds flag
// bits (0x80000 default, 0x4000 autoArm, 0x10000 sharedHilite...) and --button-unset
// takes them away, --button-text gives it the menu text of FILE, --button-menu its menu
// mode number (6 pulldown, 7 popup, 8 option, 9 cascade, 10 combo box, 1 tabbed),
// --button-hilite a hilite record for a card named so (0 the shared one), --button-accel
// an accelerator key code and modifier bits. --image adds an image in the same way:
// --image-kept keeps the bytes of a GIF, PNG or JPEG file as its data (the kind from the
// file's first bytes), --image-filename makes it refer to a file, --image-id gives it an
// id from 1 to 1001, below those the writer hands out, which no other image of its stack
// has (the engine makes its cursors from images of ids 1 to 25). --magnifier adds a
// magnifier, 256 by 256 at the card's corner unless --magnifier-rect places it.
//
// Every number must fit the field it is stored in, the tops of controls placed one below
// the other and a background's rectangle around its controls as well (status 2 naming the
// option otherwise), and a flags word may not hold the bits that say what a record holds;
// a text too long for its field is cut as the engine's own save cuts it. --help or -h
// prints the usage and writes nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "tests/stackbuilder/HXStackBuilder.h"

namespace {

// The first id the writer hands out: --image-id takes the ids below it.
const uint32_t FIRST_ID = 1002;

// A text field or a button of a card or a background; w 0 means the next place down the
// card.
struct Field {
    std::string name;
    uint32_t id;
    int x = 0, y = 0, w = 0, h = 0;
    bool hastext = false;
    std::string text;
    uint32_t flags = 0, unset = 0;
    bool isbutton = false;
    hxbuild::Buttondesc button;
    bool isplayer = false;
    hxbuild::Playerdesc player;
    bool isimage = false;
    bool ismagnifier = false;
    hxbuild::Imagedesc image;
    std::string kept;
    std::string file, callbacks;
    std::string script, label, menuname;
    // Hilite records by card name ("0" the shared record) until the cards have ids.
    std::vector<std::pair<std::string, uint8_t>> hilites;
};

// A card or a background: its name, script and fields.
struct Part {
    std::string name, script;
    uint32_t id;
    std::vector<Field> fields;
};

struct Built {
    hxbuild::Stack stack;
    std::string name, script, controls, clips, menubar;
    int width = 256, height = 256;
    std::vector<Part> cards, backgrounds;
    std::vector<Part> *last = nullptr;     // whose last entry a --field goes to
    Field *lastfield = nullptr;            // what --field-rect, -text and -flags change
    uint32_t nextid = FIRST_ID;
    int nfields = 0;
};

bool readfile(const char *path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

const char *orempty(const std::string &s)
{
    return s.empty() ? nullptr : s.c_str();
}

// A new control of the card or background before it: what follows on the line changes it.
Field &addfield(Built &cur, const char *name)
{
    Field f;
    f.name = name;
    f.id = cur.nextid++;
    cur.last->back().fields.push_back(f);
    cur.lastfield = &cur.last->back().fields.back();
    return *cur.lastfield;
}

// A whole number from low to high, in decimal or in hexadecimal with or without 0x.
bool readnumber(const std::string &v, bool hex, int64_t low, int64_t high, int64_t &n)
{
    size_t at = 0;
    bool negative = !hex && !v.empty() && v[0] == '-';
    if (negative)
        at = 1;
    else if (hex && (v.compare(0, 2, "0x") == 0 || v.compare(0, 2, "0X") == 0))
        at = 2;
    if (at == v.size())
        return false;
    uint64_t u = 0;
    for (; at < v.size(); at++) {
        char c = v[at];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 16;
        if (d >= (hex ? 16 : 10))
            return false;
        u = u * (hex ? 16 : 10) + (uint64_t)d;
        if (u > (uint64_t)1 << 40)
            return false;
    }
    n = negative ? -(int64_t)u : (int64_t)u;
    return n >= low && n <= high;
}

struct Range {
    int64_t low, high;
};

// Decimal numbers separated by commas, one in each range.
bool readnumbers(const char *v, std::initializer_list<Range> ranges, int64_t *n)
{
    std::string rest = v;
    size_t k = 0;
    for (const Range &r : ranges) {
        size_t comma = k + 1 < ranges.size() ? rest.find(',') : std::string::npos;
        if (k + 1 < ranges.size() && comma == std::string::npos)
            return false;
        if (!readnumber(rest.substr(0, comma), false, r.low, r.high, n[k++]))
            return false;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return true;
}

// A flags word in hexadecimal. The bits that say which parts a record holds are the
// writer's, set by what it writes: a word with one of them is refused.
bool readflags(const char *v, uint32_t recordbits, uint32_t &flags)
{
    int64_t n;
    if (!readnumber(v, true, 0, 0xFFFFFFFF, n) || ((uint32_t)n & recordbits) != 0)
        return false;
    flags = (uint32_t)n;
    return true;
}

// Record bits: the font that every record holds with 0x8; a field's tab stops; a button's
// label, menu text, label width, icons and menu lines; an image's kind of kept data.
const uint32_t FONT_BIT = 0x8;
const uint32_t FIELD_RECORD_BITS = FONT_BIT | 0x4000000;
const uint32_t BUTTON_RECORD_BITS = FONT_BIT | 0x200000 | 0x800000 | 0x1000000 | 0x2000000
                                    | 0x4000000;
const uint32_t IMAGE_RECORD_BITS = FONT_BIT | 0x8000 | 0x460000;

// A control's rectangle X,Y,W,H within the 16 bits of each; its width and height must be
// more than nothing.
bool readrect(const char *v, Field &f)
{
    int64_t n[4];
    if (!readnumbers(v, {{-32768, 32767}, {-32768, 32767}, {1, 32767}, {1, 32767}}, n))
        return false;
    f.x = (int)n[0];
    f.y = (int)n[1];
    f.w = (int)n[2];
    f.h = (int)n[3];
    return true;
}

// The option that added f, a control placed one below the other.
const char *kindoption(const Field &f)
{
    return f.isimage ? "--image" : f.isplayer ? "--player" : f.isbutton ? "--button" : "--field";
}

// Whether a place and a size fit the 16 bits a record keeps each in.
bool fits(int64_t x, int64_t y, int64_t w, int64_t h)
{
    return x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX && w >= 0
           && w <= UINT16_MAX && h >= 0 && h <= UINT16_MAX;
}

// Whether an option is one of the last control's own (--image-flags, --player-file, ...);
// a magnifier has its rectangle only.
bool ownsoption(const Field &f, const std::string &a)
{
    if (f.ismagnifier)
        return a == "--magnifier-rect";
    const char *kind = f.isimage    ? "--image-"
                       : f.isplayer ? "--player-"
                       : f.isbutton ? "--button-"
                                    : nullptr;
    return kind != nullptr && a.compare(0, strlen(kind), kind) == 0;
}

bool imageoption(const std::string &a, const char *v, Field &f)
{
    hxbuild::Imagedesc &m = f.image;
    bool ok = true;
    uint32_t bits = 0;
    if (a == "--image-rect")
        ok = readrect(v, f);
    else if (a == "--image-flags") {
        ok = readflags(v, IMAGE_RECORD_BITS, bits);
        m.flags |= bits;
    } else if (a == "--image-kept") {
        ok = readfile(v, f.kept) && f.kept.size() > 4;
        if (ok && f.kept.compare(0, 4, "GIF8") == 0)
            m.flags |= 0x20000;
        else if (ok && f.kept.compare(0, 4, "\x89PNG") == 0)
            m.flags |= 0x60000;
        else if (ok && f.kept.compare(0, 2, "\xFF\xD8") == 0)
            m.flags |= 0x40000;
        else
            ok = false;
    } else if (a == "--image-filename") {
        f.file = v;
        m.flags |= 0x10000;
    } else if (a == "--image-script")
        ok = readfile(v, f.script);
    else if (a == "--image-id") {
        int64_t n[1];
        ok = readnumbers(v, {{1, FIRST_ID - 1}}, n);
        if (ok)
            f.id = (uint32_t)n[0];
    } else
        ok = false;
    return ok;
}

bool playeroption(const std::string &a, const char *v, Field &f)
{
    hxbuild::Playerdesc &p = f.player;
    bool ok = true;
    uint32_t bits = 0;
    int64_t n[2] = {0, 0};
    if (a == "--player-rect")
        ok = readrect(v, f);
    else if (a == "--player-flags") {
        ok = readflags(v, FONT_BIT, bits);
        p.flags |= bits;
    } else if (a == "--player-file")
        f.file = v;
    else if (a == "--player-times") {
        ok = readnumbers(v, {{0, 0xFFFFFFFF}, {0, 0xFFFFFFFF}}, n);
        if (ok) {
            p.start = (uint32_t)n[0];
            p.end = (uint32_t)n[1];
        }
    } else if (a == "--player-rate") {
        // A signed 32-bit rate, stored as its bits.
        ok = readnumbers(v, {{INT32_MIN, INT32_MAX}}, n);
        if (ok)
            p.rate = (uint32_t)(int32_t)n[0];
    } else if (a == "--player-callbacks")
        ok = readfile(v, f.callbacks);
    else if (a == "--player-script")
        ok = readfile(v, f.script);
    else
        ok = false;
    return ok;
}

bool buttonoption(const std::string &a, const char *v, Field &f)
{
    hxbuild::Buttondesc &b = f.button;
    bool ok = true;
    uint32_t bits = 0;
    int64_t n[2] = {0, 0};
    if (a == "--button-rect")
        ok = readrect(v, f);
    else if (a == "--button-style")
        ok = hxbuild::buttonstyle(v, b.flags);
    else if (a == "--button-flags") {
        ok = readflags(v, BUTTON_RECORD_BITS, bits);
        b.flags |= bits;
    } else if (a == "--button-unset") {
        ok = readflags(v, 0, bits);
        b.flags &= ~bits;
    } else if (a == "--button-script")
        ok = readfile(v, f.script);
    else if (a == "--button-label")
        f.label = v;
    else if (a == "--button-text") {
        ok = readfile(v, f.text);
        while (ok && !f.text.empty() && f.text.back() == '\n')
            f.text.pop_back();
        f.hastext = ok;
    } else if (a == "--button-menu") {
        ok = readnumbers(v, {{0, 255}}, n);
        b.menumode = (uint8_t)n[0];
    } else if (a == "--button-menuname")
        f.menuname = v;
    else if (a == "--button-family") {
        // The family has the high 4 bits of its byte.
        ok = readnumbers(v, {{0, 15}}, n);
        b.family = (uint8_t)n[0];
    } else if (a == "--button-hilite") {
        // A card's name or id; which it is shows once every card is read.
        const char *colon = strrchr(v, ':');
        ok = colon != nullptr && colon != v && readnumbers(colon + 1, {{0, 255}}, n);
        if (ok)
            f.hilites.push_back({std::string(v, colon), (uint8_t)n[0]});
    } else if (a == "--button-accel") {
        ok = readnumbers(v, {{0, 65535}, {0, 255}}, n);
        b.accelkey = (uint16_t)n[0];
        b.accelmods = (uint8_t)n[1];
    } else
        ok = false;
    return ok;
}

// Gives the last control one of its own options with its value; false when either is bad.
bool controloption(const std::string &a, const char *v, Field &f)
{
    if (f.ismagnifier)
        return readrect(v, f);
    if (f.isimage)
        return imageoption(a, v, f);
    if (f.isplayer)
        return playeroption(a, v, f);
    return buttonoption(a, v, f);
}

void usage(FILE *to, const char *self)
{
    fprintf(to, "usage: %s OUT [--home] [--name N] [--size W,H] [--script FILE] "
                        "[--menubar GROUP] [--card N [--card-script FILE] [FIELD]...]... "
                        "[--background N [--background-script FILE] [FIELD]...]... "
                        "[--controls] [--substack N ...]...\n"
                        "FIELD: --field N [--field-rect X,Y,W,H] [--field-text FILE] "
                        "[--field-flags HEX] [--field-unset HEX]\n"
                        "PLAYER: --player N [--player-rect X,Y,W,H] [--player-flags HEX] "
                        "[--player-file P] [--player-times S,E] [--player-rate CODE] "
                        "[--player-callbacks FILE] [--player-script FILE]\n"
                        "IMAGE: --image N [--image-rect X,Y,W,H] [--image-flags HEX] "
                        "[--image-kept FILE] [--image-filename P] [--image-script FILE] "
                        "[--image-id N]\n"
                        "MAGNIFIER: --magnifier N [--magnifier-rect X,Y,W,H]\n"
                        "BUTTON: --button N [--button-rect X,Y,W,H] [--button-style W] "
                        "[--button-flags HEX] [--button-unset HEX] [--button-script FILE] "
                        "[--button-label T] [--button-text FILE] [--button-menu MODE] "
                        "[--button-menuname N] [--button-family N] [--button-hilite CARD:V] "
                        "[--button-accel K,M]\n"
                        "%s --help (or -h): this usage\n",
                self, self);
}

// Whether a hilite's card is a card of the stack or a card id.
bool knowncard(const Built &b, const std::string &name)
{
    for (const Part &c : b.cards)
        if (c.name == name)
            return true;
    int64_t id;
    return readnumber(name, false, 0, 0xFFFFFFFF, id);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        usage(stderr, argv[0]);
        return 2;
    }
    std::string out = argv[1];
    if (out == "--help" || out == "-h") {
        usage(stdout, argv[0]);
        return 0;
    }
    if (out[0] == '-') {
        fprintf(stderr, "%s: unknown option %s\n", argv[0], out.c_str());
        return 2;
    }
    bool home = false;
    std::vector<Built> stacks(1);
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        Built &cur = stacks.back();
        if (a == "--help" || a == "-h") {
            usage(stdout, argv[0]);
            return 0;
        }
        bool hasvalue = i + 1 < argc;
        std::string *scriptof = nullptr;
        if (a == "--script")
            scriptof = &cur.script;
        else if (a == "--card-script" && !cur.cards.empty())
            scriptof = &cur.cards.back().script;
        else if (a == "--background-script" && !cur.backgrounds.empty())
            scriptof = &cur.backgrounds.back().script;
        if (scriptof != nullptr && hasvalue) {
            if (!readfile(argv[++i], *scriptof)) {
                fprintf(stderr, "%s: %s: can't read %s\n", argv[0], a.c_str(), argv[i]);
                return 1;
            }
        } else if (a == "--home")
            home = true;
        else if (a == "--name" && hasvalue)
            cur.name = argv[++i];
        else if (a == "--size" && hasvalue) {
            int64_t n[2];
            if (!readnumbers(argv[++i], {{1, 32767}, {1, 32767}}, n)) {
                fprintf(stderr, "%s: bad --size %s\n", argv[0], argv[i]);
                return 2;
            }
            cur.width = (int)n[0];
            cur.height = (int)n[1];
        } else if (a == "--menubar" && hasvalue)
            cur.menubar = argv[++i];
        else if (a == "--card" && hasvalue) {
            cur.cards.push_back({argv[++i], "", cur.nextid++, {}});
            cur.last = &cur.cards;
            cur.lastfield = nullptr;
        } else if (a == "--background" && hasvalue) {
            cur.backgrounds.push_back({argv[++i], "", cur.nextid++, {}});
            cur.last = &cur.backgrounds;
            cur.lastfield = nullptr;
        } else if (a == "--field" && hasvalue && cur.last != nullptr)
            addfield(cur, argv[++i]);
        else if (a == "--field-rect" && hasvalue && cur.lastfield != nullptr) {
            if (!readrect(argv[++i], *cur.lastfield)) {
                fprintf(stderr, "%s: bad --field-rect %s\n", argv[0], argv[i]);
                return 2;
            }
        } else if (a == "--field-text" && hasvalue && cur.lastfield != nullptr) {
            Field &f = *cur.lastfield;
            if (!readfile(argv[++i], f.text)) {
                fprintf(stderr, "%s: --field-text: can't read %s\n", argv[0], argv[i]);
                return 1;
            }
            while (!f.text.empty() && f.text.back() == '\n')
                f.text.pop_back();
            f.hastext = true;
        } else if ((a == "--field-flags" || a == "--field-unset") && hasvalue
                   && cur.lastfield != nullptr) {
            bool set = a == "--field-flags";
            uint32_t bits;
            if (!readflags(argv[++i], set ? FIELD_RECORD_BITS : 0, bits)) {
                fprintf(stderr, "%s: bad %s %s\n", argv[0], a.c_str(), argv[i]);
                return 2;
            }
            (set ? cur.lastfield->flags : cur.lastfield->unset) |= bits;
        } else if (a == "--button" && hasvalue && cur.last != nullptr) {
            addfield(cur, argv[++i]).isbutton = true;
        } else if (a == "--player" && hasvalue && cur.last != nullptr) {
            addfield(cur, argv[++i]).isplayer = true;
        } else if (a == "--image" && hasvalue && cur.last != nullptr) {
            addfield(cur, argv[++i]).isimage = true;
        } else if (a == "--magnifier" && hasvalue && cur.last != nullptr) {
            addfield(cur, argv[++i]).ismagnifier = true;
        } else if (hasvalue && cur.lastfield != nullptr && ownsoption(*cur.lastfield, a)) {
            const char *v = argv[++i];
            if (!controloption(a, v, *cur.lastfield)) {
                fprintf(stderr, "%s: bad %s %s\n", argv[0], a.c_str(), v);
                return 2;
            }
        }
        else if (a == "--controls") {
            cur.controls += hxbuild::button(cur.nextid, "Button", "Label");
            cur.controls += hxbuild::field(cur.nextid + 1, "Field");
            cur.controls += hxbuild::group(cur.nextid + 2, "Group");
            cur.controls += hxbuild::others(cur.nextid + 6);
            cur.clips += hxbuild::clips(cur.nextid + 13);
            cur.nextid += 15;
        } else if (a == "--substack" && hasvalue) {
            stacks.emplace_back();
            stacks.back().name = argv[++i];
        } else {
            fprintf(stderr, "%s: bad argument %s\n", argv[0], a.c_str());
            return 2;
        }
    }
    for (const Built &b : stacks) {
        std::vector<uint32_t> given;
        for (const std::vector<Part> *parts : {&b.cards, &b.backgrounds})
            for (const Part &p : *parts)
                for (const Field &f : p.fields) {
                    if (f.id >= FIRST_ID)
                        continue;
                    for (uint32_t id : given)
                        if (id == f.id) {
                            fprintf(stderr, "%s: bad --image-id %u: another image has it\n",
                                    argv[0], f.id);
                            return 2;
                        }
                    given.push_back(f.id);
                }
    }
    for (const Built &b : stacks)
        for (const std::vector<Part> *parts : {&b.cards, &b.backgrounds})
            for (const Part &p : *parts)
                for (const Field &f : p.fields)
                    for (const auto &h : f.hilites)
                        if (!knowncard(b, h.first)) {
                            fprintf(stderr, "%s: bad --button-hilite %s:%u: no such card\n",
                                    argv[0], h.first.c_str(), h.second);
                            return 2;
                        }
    std::vector<hxbuild::Stack> built;
    for (Built &b : stacks) {
        b.stack.obj.id = b.nextid;
        b.stack.obj.name = orempty(b.name);
        b.stack.obj.flags = 0x1000800;
        b.stack.obj.width = (uint16_t)b.width;
        b.stack.obj.height = (uint16_t)b.height;
        b.stack.obj.script = orempty(b.script);
        b.stack.menubar = orempty(b.menubar);
        // In the order the engine writes them: cards, controls, clips.
        std::vector<uint32_t> placed;
        for (const Part &bg : b.backgrounds)
            placed.push_back(bg.id);
        auto cardid = [&b](const std::string &name) {
            for (const Part &c : b.cards)
                if (c.name == name)
                    return c.id;
            return (uint32_t)strtoul(name.c_str(), nullptr, 10);
        };
        // A control's own desc with the name, script and place it was given: its rectangle,
        // or the next place down the card at the size of its kind.
        auto settle = [&b](const Field &f, auto &desc) {
            desc.id = f.id;
            desc.name = f.name.c_str();
            desc.script = orempty(f.script);
            bool placed = f.w > 0;
            desc.x = (int16_t)(placed ? f.x : 8);
            desc.y = (int16_t)(placed ? f.y : 8 + 44 * b.nfields);
            if (placed) {
                desc.width = (uint16_t)f.w;
                desc.height = (uint16_t)f.h;
            }
        };
        // The records of a card's or background's controls; places gets where each lies.
        // A control placed one below the other past the 16 bits of its top leaves its
        // option in refused.
        std::string refused;
        auto fieldrecords = [&b, &cardid, &settle, &refused](const Part &p,
                                                             std::vector<hxbuild::Place> &places) {
            std::string r;
            auto place = [&places](int x, int y, int w, int h, uint32_t flags) {
                hxbuild::Place at;
                at.x = (int16_t)x;
                at.y = (int16_t)y;
                at.width = (uint16_t)w;
                at.height = (uint16_t)h;
                at.visible = (flags & 0x800) != 0;
                places.push_back(at);
            };
            for (const Field &f : p.fields) {
                bool placed = f.w > 0;
                int64_t down = 8 + 44 * (int64_t)b.nfields;
                if (!placed && !f.ismagnifier && !fits(8, down, 0, 0) && refused.empty())
                    refused = std::string(kindoption(f)) + " " + f.name
                              + ": its place down the card, " + std::to_string(down) + ",";
                if (f.ismagnifier) {
                    r += hxbuild::magnifier(f.id, f.name.c_str(), (int16_t)f.x, (int16_t)f.y,
                                            (uint16_t)(placed ? f.w : 256),
                                            (uint16_t)(placed ? f.h : 256));
                    place(f.x, f.y, placed ? f.w : 256, placed ? f.h : 256, 0x800);
                    continue;
                }
                if (f.isimage) {
                    hxbuild::Imagedesc desc = f.image;
                    settle(f, desc);
                    desc.file = orempty(f.file);
                    if (!f.kept.empty())
                        desc.blocks = {f.kept};
                    r += hxbuild::image(desc);
                    place(desc.x, desc.y, desc.width, desc.height, desc.flags);
                    b.nfields++;
                    continue;
                }
                if (f.isplayer) {
                    hxbuild::Playerdesc desc = f.player;
                    settle(f, desc);
                    desc.file = orempty(f.file);
                    desc.callbacks = orempty(f.callbacks);
                    r += hxbuild::player(desc);
                    place(desc.x, desc.y, desc.width, desc.height, desc.flags);
                    b.nfields++;
                    continue;
                }
                if (f.isbutton) {
                    hxbuild::Buttondesc desc = f.button;
                    desc.width = 100;
                    desc.height = 24;
                    settle(f, desc);
                    desc.label = orempty(f.label);
                    desc.menuname = orempty(f.menuname);
                    desc.menutext = f.hastext ? f.text.c_str() : nullptr;
                    for (const auto &h : f.hilites)
                        desc.hilites.push_back({cardid(h.first), h.second});
                    r += hxbuild::button(desc);
                    place(desc.x, desc.y, desc.width, desc.height, desc.flags);
                    b.nfields++;
                    continue;
                }
                r += hxbuild::textfield(f.id, f.name.c_str(), (int16_t)(placed ? f.x : 8),
                                        (int16_t)(placed ? f.y : 8 + 44 * b.nfields),
                                        (uint16_t)(placed ? f.w : 240),
                                        (uint16_t)(placed ? f.h : 36),
                                        f.hastext ? &f.text : nullptr, f.flags, f.unset);
                place(placed ? f.x : 8, placed ? f.y : 8 + 44 * b.nfields, placed ? f.w : 240,
                      placed ? f.h : 36, (0x800 | f.flags) & ~f.unset);
                b.nfields++;
            }
            return r;
        };
        std::string cardfields;
        for (const Part &c : b.cards) {
            std::vector<uint32_t> refs = placed;
            for (const Field &f : c.fields)
                refs.push_back(f.id);
            b.stack.records += hxbuild::card(c.id, c.name.c_str(), refs, orempty(c.script));
        }
        // A group is written at the rectangle the engine fits it to from its controls.
        for (const Part &bg : b.backgrounds) {
            std::vector<hxbuild::Place> places;
            std::string children = fieldrecords(bg, places);
            int64_t rect[4];
            hxbuild::Place fitted = hxbuild::fitgroup(places, rect);
            if (!fits(rect[0], rect[1], rect[2], rect[3]) && refused.empty())
                refused = "--background " + bg.name + ": the rectangle that holds its controls, "
                          + std::to_string(rect[0]) + "," + std::to_string(rect[1]) + ","
                          + std::to_string(rect[2]) + "," + std::to_string(rect[3]) + ",";
            b.stack.records += hxbuild::background(bg.id, bg.name.c_str(), orempty(bg.script),
                                                   children, 0, fitted);
        }
        for (const Part &c : b.cards) {
            std::vector<hxbuild::Place> unused;
            cardfields += fieldrecords(c, unused);
        }
        if (!refused.empty()) {
            fprintf(stderr, "%s: bad %s does not fit 16 bits\n", argv[0], refused.c_str());
            return 2;
        }
        b.stack.records += cardfields + b.controls + b.clips;
        built.push_back(b.stack);
    }
    hxbuild::Stack main = built[0];
    main.substacks.assign(built.begin() + 1, built.end());
    std::string bytes = hxbuild::stackfile(main, "2.4", 1, home);
    FILE *file = fopen(out.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()
        || fclose(file) != 0) {
        fprintf(stderr, "%s: can't write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
