// Walking the records of a stack file that are kept as read.
//
// Each kind's walk mirrors the layout its own reader follows: fields that the object's flags
// or the file's version announce, then the nested records that end at the first tag of
// another kind. Lengths read from the file are read through the stream layer's record reader,
// which checks them against the bytes that remain (or grows with what a pipe delivers), so a
// damaged length fails the read instead of the memory.
#include "stacks/HXRawrecord.h"

#include <cstring>
#include <initializer_list>

#include "foundation/HXCipher.h"
#include "foundation/HXIO.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

namespace {

// Object flags and additional flags of the common object record that shape its layout.
const uint4 OBJ_FONT = 0x08;
const uint4 OBJ_SCRIPT = 0x10;

// A version compares as its first three characters do, as the readers of every kind test it.
int vcompare(const char *version, const char *fixed)
{
    return strncmp(version, fixed, 3);
}

} // namespace

// Reads fields of one record into it. The first failure sticks: later reads do nothing
// and the walk ends with that status.
class HXRawreader {
    IO_header *stream;
    HXRawrecord *record;
    HXStack *stack;     // whose font table fonts named in older records join; or none

public:
    const char *version;
    IO_stat stat = IO_NORMAL;

    HXRawreader(IO_header *s, HXRawrecord *r, const char *v, HXStack *st)
        : stream(s), record(r), stack(st), version(v) {}

    bool ok() const { return stat == IO_NORMAL; }
    void fail(IO_stat s) {
        if (stat == IO_NORMAL)
            stat = s == IO_NORMAL ? IO_ERROR : s;
    }

    // n bytes kept as they are; their value (big-endian) is returned for n <= 4.
    uint4 bytes(uint4 n) {
        if (!ok())
            return 0;
        char *b = nullptr;
        if (n != 0) {
            IO_stat s = IO_read_record(b, n, stream);
            if (s != IO_NORMAL) {
                fail(s);
                return 0;
            }
        }
        uint4 value = 0;
        for (uint4 i = 0; i < n && i < 4; i++)
            value = value << 8 | (uint1)b[i];
        record->append(HXRawrecord::RI_BYTES, n, b);
        return value;
    }
    uint4 u1() { return bytes(1); }
    uint4 u2() { return bytes(2); }
    uint4 u4() { return bytes(4); }

    // A string record; true when it holds a string.
    bool string(uint1 size) {
        if (!ok())
            return false;
        uint4 length = 0;
        IO_stat s;
        if (size == 1) {
            uint1 l = 0;
            s = IO_read_uint1(&l, stream);
            length = l;
        } else if (size == 2) {
            uint2 l = 0;
            s = IO_read_uint2(&l, stream);
            length = l;
        } else
            s = IO_read_uint4(&length, stream);
        if (s != IO_NORMAL) {
            fail(s);
            return false;
        }
        char *b = nullptr;
        if (length != 0) {
            if ((s = IO_read_record(b, length, stream)) != IO_NORMAL) {
                fail(s);
                return false;
            }
            b[length] = '\0';
            // As the stream layer's string reader does.
            if (HXstackkey != nullptr)
                HXX_passde(b, HXstackkey, length);
            if (HXisotranslate)
                IO_iso_to_mac(b, length);
        }
        HXRawrecord::Item_kind kind = size == 1   ? HXRawrecord::RI_STRING1
                                      : size == 2 ? HXRawrecord::RI_STRING2
                                                  : HXRawrecord::RI_STRING4;
        record->append(kind, length, b);
        return length != 0;
    }

    // The next tag byte: kept when wanted says so, else given back to the stream.
    bool peek(uint1 &tag) {
        if (!ok())
            return false;
        IO_stat s = IO_read_uint1(&tag, stream);
        if (s != IO_NORMAL) {
            fail(s);
            return false;
        }
        return true;
    }
    void keeptag(uint1 tag) {
        char *b = new char[1];
        b[0] = (char)tag;
        record->append(HXRawrecord::RI_BYTES, 1, b);
    }
    void giveback() {
        if (ok() && HXS_seek_cur(stream, -1) != IO_NORMAL)
            fail(IO_ERROR);
    }

    // Fields of an older layout are kept in the layout of this version, which the writer
    // writes: read as they are, then replaced from mark() on by what they turn into.
    uint4 mark() const { return record->nitems; }
    void drop(uint4 from) { record->truncate(from); }
    void put(uint4 value, uint4 n) {
        if (!ok())
            return;
        char *b = new char[n];
        for (uint4 i = 0; i < n; i++)
            b[i] = (char)(value >> (8 * (n - 1 - i)));
        record->append(HXRawrecord::RI_BYTES, n, b);
    }
    const char *textat(uint4 item) const {
        return item < record->nitems && record->items[item].data != nullptr
                   ? record->items[item].data : "";
    }
    // A font that older files name (name, size and style, read from at on) becomes the
    // index of its entry in the stack's font table.
    void fontindex(uint4 at, uint4 size, uint4 style) {
        if (!ok())
            return;
        uint2 index = stack != nullptr ? stack->loadfont(textat(at), (uint2)size, (uint2)style)
                                       : 0;
        drop(at);
        put(index, 2);
    }

    // The layouts.
    struct Objinfo {
        uint4 flags = 0;
        uint4 flagsitem = 0;    // where the flags word is kept
        uint2 ncolors = 0;
    };
    Objinfo object();
    void keys();
    void psets();
    void kind(uint1 tag);
    void image();
    void scrollbar();
    void graphic();
    void eps();
    void audioclip();
    void videoclip();
    void player();
};

// The common object record.
HXRawreader::Objinfo HXRawreader::object()
{
    Objinfo info;
    u4();                   // id
    string(2);              // name
    info.flagsitem = mark();
    info.flags = u4();
    if (info.flags & OBJ_FONT) {
        if (vcompare(version, "1.3") > 0) {
            u2();           // font index
            u2();           // text height
        } else {
            uint4 at = mark();
            string(2);      // font name
            uint4 height = u2();
            uint4 size = u2();
            uint4 style = u2();
            fontindex(at, size, style);
            put(height, 2);
        }
    }
    if (info.flags & OBJ_SCRIPT)
        string(2);
    u2();                   // slot mask
    info.ncolors = (uint2)u2();
    for (uint2 i = 0; i < info.ncolors && ok(); i++) {
        u2();
        u2();
        u2();
        string(2);
    }
    uint4 added = u2();
    for (uint4 i = 0; i < (added & 0xF) && ok(); i++)
        u4();               // pattern ids
    if (record->rectitem == HXRawrecord::NO_ITEM)
        record->rectitem = record->nitems;     // the record's own object comes first
    u2();                   // rectangle
    u2();
    u2();
    u2();
    if (added & 0x8000)
        keys();
    if (added & 0x4000)
        u1();               // border width
    if (added & 0x2000)
        u1();               // shadow offset
    if (added & 0x1000)
        string(2);          // tooltip
    if (added & 0x0800)
        u2();               // alternate id
    if (added & 0x0400)
        u1();               // ink
    if (added & 0x0100)
        string(4);          // long script
    return info;
}

// An array's keys and values: kept as stored, since their cipher is marked in the header.
void HXRawreader::keys()
{
    uint4 header = u4();
    uint4 count = header & 0x3FFFFFFF;
    for (uint4 i = 0; i < count && ok(); i++) {
        bytes(u1());
        bytes(header & 0x40000000 ? u4() : u2());
    }
}

void HXRawreader::psets()
{
    uint1 tag;
    while (peek(tag)) {
        if (tag != 24) {
            giveback();
            return;
        }
        keeptag(tag);
        string(2);
        keys();
    }
}

void HXRawreader::kind(uint1 tag)
{
    switch (tag) {
    case 14:
        image();
        break;
    case 15:
        scrollbar();
        break;
    case 16:
        object();   // a magnifier keeps no property sets
        break;
    case 17:
        object();
        psets();
        break;
    case 18:
        graphic();
        break;
    case 19:
        eps();
        break;
    case 20:
        audioclip();
        break;
    case 21:
        videoclip();
        break;
    case 23:
        player();
        break;
    default:
        fail(IO_ERROR);
    }
}

void HXRawreader::image()
{
    Objinfo info = object();
    uint4 f = info.flags;
    const uint4 truecolor = 0x8000;
    const uint4 compressed = 0x20000 | 0x40000 | 0x400000;
    if (f & 0x10000)
        string(2);          // file name
    else if (info.ncolors != 0 || (f & (truecolor | compressed))) {
        if ((f & (truecolor | compressed)) || info.ncolors > 8) {
            if (f & 0x100000)
                u2();       // repeat count
            bytes(u4());
        } else
            for (uint2 i = 0; i < info.ncolors && ok(); i++)
                bytes(u4());    // one plane per colour
        bytes(u4());            // mask
        if (f & 0x800000) {
            u2();
            u2();
        }
    }
    u2();                       // hot spot
    u2();
    if (f & 0x4000000)
        u2();                   // angle
    psets();
}

void HXRawreader::scrollbar()
{
    Objinfo info = object();
    if (info.flags & 0x4000) {
        for (int i = 0; i < 4; i++)
            u2();
        if (info.flags & 0x10000) {
            string(2);
            string(2);
            for (int i = 0; i < 3; i++)
                u2();
        }
    }
    psets();
}

void HXRawreader::graphic()
{
    Objinfo info = object();
    uint4 style = info.flags & 7;
    u2();                       // angle
    u2();                       // line size
    bool points = style == 2 || style == 3 || style == 6;
    if (style == 1 || style == 5)
        u2();                   // round radius or sides
    else if (style == 4) {
        u2();
        u2();
    } else if (points) {
        if (style == 2) {
            u2();               // marker line size
            bytes(u2() * 4);    // marker points
        }
        uint4 at = mark();
        u2();                   // arrow size: 3 in files up to "1.4"
        if (vcompare(version, "1.4") <= 0 && ok()) {
            drop(at);
            put(3, 2);
        }
        bytes(u2() * 4);        // points
    }
    if (info.flags & 0x100000)
        bytes(u2());            // dashes
    else if (points && vcompare(version, "1.4") < 0) {
        // Always there in older files: dashes set their flag, none go.
        uint4 at = mark();
        uint4 count = u2();
        bytes(count);
        if (count != 0) {
            info.flags |= 0x100000;
            record->setbytes(info.flagsitem, info.flags, 4);
        } else if (ok())
            drop(at);
    }
    if (info.flags & 0x2000000)
        string(2);              // label
    psets();
}

void HXRawreader::eps()
{
    Objinfo info = object();
    bytes(u4());                // the PostScript
    string(2);                  // prolog
    u4();                       // x scale
    if (info.flags & 0x10000)
        u4();                   // y scale
    for (int i = 0; i < 5; i++)
        u2();
    if (info.flags & 0x4000) {
        uint1 tag;
        if (peek(tag)) {
            keeptag(tag);
            if (tag == 14)
                image();
            else
                fail(IO_ERROR);
        }
    }
    if (vcompare(version, "1.3") > 0) {
        u2();                   // current page
        uint4 pages = u2();
        bytes(pages * 4);
    } else {
        put(1, 2);              // older files have no pages: page 1 of 0
        put(0, 2);
    }
    psets();
}

void HXRawreader::audioclip()
{
    Objinfo info = object();
    bytes(u4());
    for (int i = 0; i < 4; i++)
        u2();
    if (info.flags & 0x4000)
        u2();                   // loudness
    psets();
}

void HXRawreader::videoclip()
{
    Objinfo info = object();
    bytes(u4());
    if (info.flags & 0x4000)
        u2();                   // frame rate
    if (info.flags & 0x8000)
        u4();                   // scale
    psets();
}

void HXRawreader::player()
{
    object();
    string(2);                  // file name
    u4();                       // start and end time
    u4();
    u4();                       // rate
    string(2);                  // callbacks
    psets();
}

bool HX_is_control_tag(uint1 tag)
{
    switch (tag) {
    case 5:
    case 8:
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 23:
        return true;
    default:
        return false;
    }
}

HXRawrecord::HXRawrecord(uint1 t)
    : tag(t), items(nullptr), nitems(0), capacity(0), rectitem(NO_ITEM)
{
}

HXRawrecord::~HXRawrecord()
{
    for (uint4 i = 0; i < nitems; i++)
        delete[] items[i].data;
    delete[] items;
}

void HXRawrecord::append(Item_kind kind, uint4 length, char *data)
{
    // Doubling keeps a record of many fields linear to build.
    if (nitems == capacity) {
        uint4 grown = capacity == 0 ? 16 : capacity * 2;
        Item *n = new Item[grown];
        if (nitems != 0)
            memcpy(n, items, sizeof(Item) * nitems);
        delete[] items;
        items = n;
        capacity = grown;
    }
    items[nitems++] = Item{kind, length, data};
}

IO_stat HXRawrecord::load(IO_header *stream, const char *version, uint1 tag,
                          HXRawrecord *&record, HXStack *stack)
{
    record = nullptr;
    HXRawrecord *r = new HXRawrecord(tag);
    HXRawreader reader(stream, r, version, stack);
    reader.kind(tag);
    if (!reader.ok()) {
        delete r;
        return reader.stat;
    }
    record = r;
    return IO_NORMAL;
}

HXRawrecord *HXRawrecord::clone() const
{
    HXRawrecord *copy = new HXRawrecord(tag);
    copy->rectitem = rectitem;
    for (uint4 i = 0; i < nitems; i++) {
        const Item &item = items[i];
        char *data = nullptr;
        if (item.data != nullptr) {
            // Strings carry the terminator the reader added past their length.
            size_t size = item.kind == RI_BYTES ? item.length : (size_t)item.length + 1;
            data = new char[size];
            memcpy(data, item.data, size);
        }
        copy->append(item.kind, item.length, data);
    }
    return copy;
}

IO_stat HXRawrecord::save(IO_header *stream) const
{
    IO_stat stat = IO_write_uint1(tag, stream);
    for (uint4 i = 0; i < nitems && stat == IO_NORMAL; i++) {
        const Item &item = items[i];
        switch (item.kind) {
        case RI_BYTES:
            if (item.length != 0)
                stat = IO_write(item.data, 1, item.length, stream);
            break;
        case RI_STRING1:
            stat = IO_write_uint1((uint1)item.length, stream);
            break;
        case RI_STRING2:
            stat = IO_write_uint2((uint2)item.length, stream);
            break;
        case RI_STRING4:
            stat = IO_write_uint4(item.length, stream);
            break;
        }
        if (stat != IO_NORMAL || item.kind == RI_BYTES || item.length == 0)
            continue;
        // The stored length counts a last byte that is never enciphered (normally the NUL).
        if (HXstackkey != nullptr) {
            char *enciphered = HXX_passen(HXString(item.data, item.length - 1), HXstackkey);
            stat = IO_write(enciphered, 1, item.length - 1, stream);
            delete[] enciphered;
            if (stat == IO_NORMAL)
                stat = IO_write(item.data + item.length - 1, 1, 1, stream);
        } else
            stat = IO_write(item.data, 1, item.length, stream);
    }
    return stat;
}

uint4 HXRawrecord::getid() const
{
    if (nitems == 0 || items[0].length != 4)
        return 0;
    const uint1 *b = (const uint1 *)items[0].data;
    return (uint4)b[0] << 24 | (uint4)b[1] << 16 | (uint4)b[2] << 8 | b[3];
}

const char *HXRawrecord::getname() const
{
    return nitems < 2 ? nullptr : items[1].data;
}

uint4 HXRawrecord::getflags() const
{
    if (nitems < 3 || items[2].length != 4)
        return 0;
    const uint1 *b = (const uint1 *)items[2].data;
    return (uint4)b[0] << 24 | (uint4)b[1] << 16 | (uint4)b[2] << 8 | b[3];
}

void HXRawrecord::truncate(uint4 from)
{
    while (nitems > from)
        delete[] items[--nitems].data;
}

void HXRawrecord::setbytes(uint4 index, uint4 value, uint4 size)
{
    if (index >= nitems || items[index].kind != RI_BYTES || items[index].length != size)
        return;
    for (uint4 i = 0; i < size; i++)
        items[index].data[i] = (char)(value >> (8 * (size - 1 - i)));
}

void HXRawrecord::setid(uint4 id)
{
    setbytes(0, id, 4);
}

void HXRawrecord::setrect(const HXRectangle &r)
{
    if (rectitem == NO_ITEM)
        return;
    setbytes(rectitem, (uint2)r.x, 2);
    setbytes(rectitem + 1, (uint2)r.y, 2);
    setbytes(rectitem + 2, r.width, 2);
    setbytes(rectitem + 3, r.height, 2);
}
