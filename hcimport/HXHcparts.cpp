// HyperCard part and contents records, and the fields built from them.
#include "hcimport/HXHcparts.h"

#include <cstring>
#include <string>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcaccess.h"
#include "hcimport/HXHcconvert.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcstak.h"
#include "objects/HXCdata.h"
#include "stacks/HXStack.h"

namespace {

// A new[] copy of a view's bytes [offset, offset + length) as a string; none when empty.
char *copystring(HXHcbytes bytes, uint4 offset, uint4 length)
{
    // sub cuts the range to the view, so a length that runs too far gives a shorter copy.
    HXHcbytes s = bytes.sub(offset, length);
    if (s.size == 0)
        return nullptr;
    char *copy = new char[s.size + 1];
    memcpy(copy, s.data, s.size);
    copy[s.size] = '\0';
    return copy;
}

// The converted text of a view's bytes [offset, offset + length).
char *converted(HXHcbytes bytes, uint4 offset, uint4 length)
{
    HXHcbytes s = bytes.sub(offset, length);
    return convert_string((const char *)s.data, s.size);
}

// A rectangle's side from its two edges, both of which it covers; one inside out has no
// size.
uint2 side(int4 from, int4 to)
{
    // Both edges count: 10 to 19 is 10 wide, and 10 to 9 gives 0. The sum is done in 32 bits so
    // that 16-bit edges can't wrap in it.
    int4 n = to - from + 1;
    return n <= 0 ? 0 : (uint2)n;
}

// The paragraphs of a text cut at its line feeds, with where each begins in the text. A
// line longer than a paragraph holds goes on in the next paragraph.
HXParagraph *cutparagraphs(HXField *field, const char *text, std::vector<uint4> &starts)
{
    // Returns at least one paragraph: a null or empty text gives a single empty one starting at 0.
    HXParagraph *ring = nullptr;
    uint4 length = text != nullptr ? (uint4)strlen(text) : 0;
    uint4 start = 0;
    while (true) {
        uint4 end = start;
        while (end < length && text[end] != '\n' && end - start < HX_PARAGRAPH_MAX)
            end++;
        HXParagraph *pg = new HXParagraph;
        pg->setparent(field);
        char *line = new char[end - start + 1];
        if (end > start)
            memcpy(line, text + start, end - start);
        line[end - start] = '\0';
        // The length passed includes the NUL, so HX_PARAGRAPH_MAX plus one has to fit in 16 bits.
        pg->settext(line, (uint2)(end - start + 1));
        pg->appendto(ring);
        // One start per paragraph in ring order; buildf walks both together. The text "ab", line
        // feed, "cd" gives starts 0 and 3.
        starts.push_back(start);
        if (end == length)
            break;
        // A line feed ends its paragraph (a text ending in one ends in an empty paragraph);
        // a line too long for one goes on in the next.
        start = text[end] == '\n' ? end + 1 : end;
    }
    return ring;
}

} // namespace

// Contents.

HXHctext::~HXHctext()
{
    delete[] text;
}

// Returns the offset of the next record, which may lie past the block; parseparts checks it before
// reading on.
uint4 HXHctext::parse(HXHcbytes block, uint4 offset, uint4 card)
{
    cardid = card;
    int4 pid = block.s16(offset);
    // A negative id names a part of the card itself, a positive one a part of its background: -5
    // becomes part 5 with cardpart set.
    cardpart = pid < 0;
    partid = (uint2)(pid < 0 ? -pid : pid);
    if (HXhcstate.version == 1) {
        uint4 length = block.strlength(offset + 2);
        text = converted(block, offset + 2, length);
        // Two bytes of id and the closing NUL make the 3: a record at 100 holding "Hi" is followed
        // by one at 105.
        return offset + length + 3;
    }
    uint4 declared = block.u16(offset + 2);
    HXHcbytes body = block.sub(offset + 4, declared);
    // Steps by the declared length, not the clipped body, plus a pad byte after an odd one: offset
    // 100 with 7 bytes leads to 112. A record cut off by the block's end thus ends the caller's
    // loop.
    uint4 next = offset + 4 + declared + (declared & 1);
    if (body.size == 0)
        return next;
    // Without a style table a single byte precedes the text.
    uint4 textstart = 1;
    std::vector<uint4> positions;
    // The top bit of the first byte marks a style table. The other 15 bits of that word are the
    // table's length, its own two bytes included.
    if (body.u8(0) & 0x80) {
        // A style table first; it cannot hold more than the record does.
        uint4 tablesize = body.u16(0) & 0x7FFF;
        if (tablesize > body.size)
            tablesize = body.size;
        // An entry is a text position and a style number, two bytes each. A table of 10 bytes has
        // entries at 2 and 6; an incomplete last entry is left out.
        for (uint4 r = 2; r + 4 <= tablesize; r += 4) {
            positions.push_back(body.u16(r));
            // The position is filled in below, since it can be converted only once the text has
            // been read.
            runs.push_back({0, body.u16(r + 2)});
        }
        textstart = tablesize;
    }
    // Field text holds no NUL: one becomes a space, as in text a script puts there.
    HXHcbytes bytes = body.sub(textstart, body.size);
    std::string raw((const char *)bytes.data, bytes.size);
    for (char &c : raw)
        if (c == '\0')
            c = ' ';
    text = convert_string(raw.data(), (uint4)raw.size());
    // The stored positions count original bytes, and the converted text may be longer. Replacing
    // NULs one for one above did not move them.
    for (size_t k = 0; k < runs.size(); k++)
        runs[k].position = convert_position(raw.data(), (uint4)raw.size(), positions[k]);
    return next;
}

// Builds the field's text for one card. The paragraphs hold copies of the text, so the record can
// be deleted afterwards. The caller takes the returned data.
HXCdata *HXHctext::buildf(HXHcstak *stak, HXField *field)
{
    HXCdata *data = new HXCdata(cardid);
    std::vector<uint4> starts;
    HXParagraph *ring = cutparagraphs(field, text, starts);
    uint4 length = text != nullptr ? (uint4)strlen(text) : 0;
    for (size_t k = 0; k < runs.size(); k++) {
        // A run reaches to the start of the next one and the last to the end of the text; the
        // first is stretched back to 0. Positions 3 and 10 in 20 characters give 0 to 10 and 10 to
        // 20.
        uint4 from = k == 0 ? 0 : runs[k].position;
        uint4 to = k + 1 < runs.size() ? runs[k + 1].position : length;
        if (to > length)
            to = length;
        // Skips runs that are empty, out of order or past the end of the text.
        if (from >= to)
            continue;
        const char *font;
        uint2 size, style;
        // A null font, size 0xFFFF or the plain style means nothing to set; the tests below then
        // leave the field's own attribute in force.
        stak->getatts(runs[k].style, font, size, style);
        size_t p = 0;
        for (HXParagraph *pg : HXDL_ring(ring)) {
            uint4 pstart = starts[p];
            uint4 pend = pstart + pg->gettextlength();
            // A run may cross paragraphs, so it is cut to the part inside this one and made
            // relative to its start. Run 10 to 20 on a paragraph spanning 8 to 14 gives 2 to 6.
            if (from < pend && to > pstart) {
                uint2 si = (uint2)((from > pstart ? from : pstart) - pstart);
                uint2 ei = (uint2)((to < pend ? to : pend) - pstart);
                if (font != nullptr)
                    pg->setatts(si, ei, P_TEXT_FONT, font, 0, 0, nullptr, nullptr, 0);
                if (size != 0xFFFF)
                    pg->setatts(si, ei, P_TEXT_SIZE, nullptr, size, 0, nullptr, nullptr, 0);
                if (style != HC_PLAIN_STYLE)
                    pg->setatts(si, ei, P_TEXT_STYLE, nullptr, 0, style, nullptr, nullptr, 0);
            }
            p++;
        }
    }
    data->setparagraphs(ring);
    return data;
}

// Parts.

HXHcpart::~HXHcpart()
{
    // name and script are null here once build has passed them to the control.
    delete[] name;
    delete[] script;
    hc_freering(contents);
}

void HXHcpart::parse(HXHcbytes record)
{
    partid = record.u16(2);
    // The control gets a new id later, but raising the highest id here keeps new ids from matching
    // a part number.
    hc_raiseid(partid);
    // Joins two separate bytes into one word, which both builds test. Byte 5 as 0x80 and byte 14
    // as 0x03 give 0x8003: for a button, hidden and in family 3.
    flags = (uint2)(record.u8(5) << 8 | record.u8(14));
    // The file stores top before left and edges rather than sizes: left 10 and right 109 make a
    // width of 100.
    int4 top = record.s16(6), left = record.s16(8);
    int4 bottom = record.s16(10), right = record.s16(12);
    rect = {(int2)left, (int2)top, side(left, right), side(top, bottom)};
    style = record.s8(15);
    titlewidth = record.u16(16);
    iconid = record.u16(18);
    align = record.u8(21);
    fontid = record.u16(22);
    textsize = record.u16(24);
    hcstyle = record.u16(26);
    textstyle = convert_style(hcstyle);
    textheight = record.u16(28);
    uint4 namelength = record.strlength(HC_PART_FIXED);
    name = copystring(record, HC_PART_FIXED, namelength);
    // The script follows the name's NUL and one further byte, hence 2.
    uint4 scriptstart = HC_PART_FIXED + namelength + 2;
    script = converted(record, scriptstart, record.strlength(scriptstart));
}

// Fields.

HXField *HXHcfield::build(HXHcstak *stak, HXStack *stack)
{
    HXField *field = static_cast<HXField *>(HXtemplatefield->clone(false, OP_NONE));
    field->setparent(stack);
    field->setname(name);
    name = nullptr;
    // The part number is kept as the alternate id, because the control itself gets a new one on
    // the next line.
    HXHcaccess::setaltid(field, partid);
    field->setid(hc_newid());
    HXHcaccess::setscript(field, script);
    script = nullptr;
    HXHcaccess::setrect(field, rect);
    HXHcaccess::setheight(field, textheight);

    // Only an object with a font of its own keeps a line height: a field whose height is
    // not the one of its size takes one even in the stack's font.
    const char *font = stak->getfont(fontid);
    // A recorded height of 0 means none was given, so it doesn't count as the field's own.
    bool ownheight = textheight != 0 && textheight != HX_heightfromsize(textsize);
    if (font != nullptr || textsize != 12 || textstyle != HC_PLAIN_STYLE || ownheight)
        HXHcaccess::setfont(field, stack, font != nullptr ? font : "helvetica", textsize,
                            textstyle, textheight);

    // Clears what the template may have set, so that the flag table and style switch below start
    // from a known state.
    field->setflag(false, F_VGRID | F_HGRID | 0x4 | OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW
                              | F_AUTO_TAB | F_DONT_SEARCH | F_DONT_WRAP | F_LOCK_TEXT
                              | F_SHOW_LINES | F_SHARED_TEXT);
    (void)field->setsprop(P_MARGINS, HXString(flags & 0x0020 ? "14" : "8"));

    static const struct {
        uint2 part;
        uint4 on;
        uint4 off;
    } flagrows[] = {
        // part flag  turned on                         turned off
        {0x0010,      F_MULTIPLE_HILITES,               0},
        {0x0080,      F_LIST_BEHAVIOR | OF_TRAVERSAL_ON, 0},
        {0x0040,      F_SHOW_LINES,                     0},
        {0x0100,      F_LOCK_TEXT,                      0},
        {0x0200,      F_AUTO_TAB,                       0},
        {0x0400,      0,                                F_FIXED_HEIGHT},
        {0x0800,      F_SHARED_TEXT | F_LOCK_TEXT,      0},
        {0x1000,      F_DONT_SEARCH,                    0},
        {0x2000,      F_DONT_WRAP,                      0},
        {0x8000,      0,                                OF_VISIBLE},
    };
    // The rows add up: 0x0140 turns on both line display and the text lock.
    for (const auto &row : flagrows)
        if (flags & row.part) {
            field->setflag(true, row.on);
            field->setflag(false, row.off);
        }
    // Locked text takes no keyboard focus unless it selects lines, whether it was locked
    // itself or by sharing its text: a focused locked field would swallow the arrow keys
    // that change cards.
    if ((flags & (0x0100 | 0x0800)) && !(flags & 0x0080))
        field->setflag(false, OF_TRAVERSAL_ON);

    if (align == 1)
        field->setflag(true, F_ALIGN_CENTER);
    else if (align == 0xFF)
        field->setflag(true, F_ALIGN_RIGHT);

    // Other styles add no flags and keep the cleared border, shadow and opaque bits.
    switch (style) {
    case 0:
        field->setflag(true, OF_3D);
        break;
    case 1:
        field->setflag(true, OF_3D | OF_OPAQUE);
        break;
    case 2:
        field->setflag(true, OF_3D | OF_OPAQUE | OF_SHOW_BORDER);
        break;
    case 4:
        field->setflag(true, OF_SHADOW | OF_OPAQUE | OF_SHOW_BORDER);
        break;
    case 7:
        field->setflag(true, OF_3D | OF_OPAQUE | OF_SHOW_BORDER);
        // Undoes the line display that part flag 0x0040 may have turned on above, so the switch
        // has to follow the table.
        field->setflag(false, F_SHOW_LINES);
        if (!field->getflag(F_VSCROLLBAR))
            (void)field->setsprop(P_VSCROLLBAR, HXString("true"));
        break;
    default:
        break;
    }

    // Outlined text shows as white letters.
    if (hcstyle & HC_STYLE_OUTLINE)
        (void)field->setcolor(DI_FORE, HXString("255,255,255"));

    // One data record per contents record, tagged with its card id. Texts from cards were added by
    // HXHccard::build, so those cards must be built first.
    while (contents != nullptr) {
        HXHctext *t = contents;
        t->remove(contents);
        HXHcaccess::addcdata(field, t->buildf(stak, field));
        delete t;
    }
    return field;
}

// Buttons.

HXButton *HXHcbutton::build(HXHcstak *stak, HXStack *stack)
{
    HXButton *button = static_cast<HXButton *>(HXtemplatebutton->clone(false, OP_NONE));
    button->setparent(stack);
    button->setname(name);
    name = nullptr;
    HXHcaccess::setaltid(button, partid);
    button->setid(hc_newid());
    HXHcaccess::setscript(button, script);
    script = nullptr;
    HXHcaccess::setrect(button, rect);

    // The style bits are cleared because the style table further down only turns flags on.
    button->setflag(false, BF_STYLE | OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW | BF_ALIGN
                               | OF_TRAVERSAL_ON | BF_AUTO_HILITE | BF_SHARED_HILITE
                               | BF_SHOW_ICON | BF_SHOW_NAME | BF_ARM_FILL | BF_ARM_BORDER
                               | BF_HILITE_FILL | BF_HILITE_BORDER);
    // The low four bits hold the family number, 1 to 15, with 0 for none.
    uint2 family = flags & 0xF;
    if (family != 0)
        (void)button->setsprop(P_FAMILY, HXString(std::to_string(family).c_str()));
    // The file's bit means "not shared", so it is inverted.
    button->setflag(!(flags & 0x0010), BF_SHARED_HILITE);
    button->setflag(flags & 0x0080, BF_SHOW_NAME);
    // A button in a family highlights on click even if its own flag is off.
    button->setflag((flags & 0x0020) || family != 0, BF_AUTO_HILITE);
    if (flags & 0x8000)
        button->setflag(false, OF_VISIBLE);
    button->setflag(flags & 0x0100, OF_DISABLED);

    // The contents: hilites per card, or the button's text.
    bool shared = button->getflag(BF_SHARED_HILITE);
    // With unshared hilites, contents that carry a card id hold that card's hilite; otherwise they
    // are the button's text. This has to precede the popup step, which asks for the menu string.
    while (contents != nullptr) {
        HXHctext *t = contents;
        t->remove(contents);
        if (!shared && t->cardid != 0)
            button->getbptr(t->cardid)->setset(t->buildb());
        else
            (void)button->setsprop(P_TEXT, HXString(t->text != nullptr ? t->text : ""));
        delete t;
    }

    static const struct {
        int2 style;
        uint4 flags;
    } stylerows[] = {
        // HyperCard style  the button's flags
        {0,  BS_RECTANGLE | OF_3D},                                                 // transparent
        {1,  BS_RECTANGLE | OF_OPAQUE | OF_3D | BF_HILITE_FILL},                    // opaque
        {2,  BS_RECTANGLE | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER
                 | BF_HILITE_FILL | BF_HILITE_BORDER},                              // rectangle
        {3,  BS_ROUNDRECT | OF_SHOW_BORDER | OF_OPAQUE | BF_HILITE_FILL},           // roundrect
        {4,  BS_RECTANGLE | OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW | BF_HILITE_FILL
                 | BF_HILITE_BORDER},                                               // shadow
        {5,  BS_CHECKBOX | OF_3D},                                                  // checkbox
        {6,  BS_RADIO | OF_3D},                                                     // radio
        {8,  BS_STANDARD | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER
                 | BF_HILITE_FILL | BF_HILITE_BORDER},                              // standard
        {9,  BS_STANDARD | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER
                 | BF_HILITE_FILL | BF_HILITE_BORDER | BF_DEFAULT},                 // default
        {10, BS_OVAL | BF_HILITE_FILL},                                             // oval
        {11, BS_MENU | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ALIGN_CENTER
                 | BF_ARM_BORDER},                                                  // popup
    };
    // A style without a row, such as 7, gets no flags from the table.
    for (const auto &row : stylerows)
        if (row.style == style)
            button->setflag(true, row.flags);
    uint2 alignment = align;
    uint2 icon = iconid;
    // Checkboxes and radio buttons drop the recorded icon and alignment.
    if (style == 5 || style == 6)
        alignment = icon = 0;
    if (style == 11) {
        // A popup keeps its chosen item in the icon id and its title's width; one
        // without items has the first chosen, as every menu without lines.
        button->setmenumode(MM_OPTION);
        (void)button->setsprop(P_LABEL_WIDTH, HXString(std::to_string(titlewidth).c_str()));
        button->setmenuhistorydirect(button->getmenustring() != nullptr ? (int2)iconid : 1);
        // For a popup the icon id was the chosen item, so it is zeroed to keep it from being
        // looked up as an icon below.
        alignment = icon = 0;
        (void)button->resetlabel();
    }
    if (alignment == 1)
        button->setflag(true, BF_ALIGN_CENTER);
    else if (alignment == 0xFF)
        button->setflag(true, BF_ALIGN_RIGHT);

    // Turns the HyperCard icon number into the engine's image id, with 0 for none.
    uint2 engineicon = stak->geticon(icon);
    if (engineicon != 0) {
        (void)button->setsprop(P_ICON, HXString(std::to_string(engineicon).c_str()));
        button->setflag(true, BF_SHOW_ICON);
        // With an icon, the name is set in this fixed small font and the part's own font, size and
        // style are ignored.
        HXHcaccess::setfont(button, stack, "helvetica", 9, HC_PLAIN_STYLE, 12);
    } else {
        // Unlike a field, a button ignores the recorded line height and derives it from the text
        // size. The height alone therefore gives it no font of its own.
        uint2 height = HX_heightfromsize(textsize);
        HXHcaccess::setheight(button, height);
        const char *font = stak->getfont(fontid);
        if (font != nullptr || textsize != 12 || textstyle != HC_PLAIN_STYLE)
            HXHcaccess::setfont(button, stack, font != nullptr ? font : "helvetica", textsize,
                                textstyle, height);
    }

    if (hcstyle & HC_STYLE_OUTLINE)
        (void)button->setcolor(DI_FORE, HXString("255,255,255"));
    // A shared hilite is kept under card id 0; unshared ones were set per card from the contents
    // above.
    if (shared)
        button->getbptr(0)->setset(flags & 0x0040);
    return button;
}

// With duplicate ids the first in file order is found; null when none matches.
HXHcfield *findfield(HXHcfield *ring, uint2 id)
{
    for (HXHcfield *f : HXDL_ring(ring)) {
        if (f->partid == id)
            return f;
    }
    return nullptr;
}

HXHcbutton *findbutton(HXHcbutton *ring, uint2 id)
{
    for (HXHcbutton *b : HXDL_ring(ring)) {
        if (b->partid == id)
            return b;
    }
    return nullptr;
}
