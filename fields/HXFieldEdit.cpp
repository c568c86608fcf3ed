// Editing a field from the keyboard: the key tables, inserting, deleting, new lines, tabs,
// moving the insertion point, scrolling, typing a string, undo of typing and deleting,
// and the field's side of the clipboard (copy, cut, paste, cut to the end of the line).
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXLine.h"
#include "text/HXParagraph.h"
#include "text/HXParagraphList.h"
#include "foundation/HXColors.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXUndolist.h"
#include "screen/HXKeys.h"
#include "stacks/HXStack.h"

namespace {

// Key numbers of the named keys.

// The editing actions.
enum Field_translations : uint1 {
    // The order matters: these numbers also go to the paragraph's fdelete and fmovefocus, and
    // fmove compares the latter's answer with plain numbers. Counting from FT_INSERT as 0,
    // FT_LEFTCHAR is 17, FT_LEFTWORD 18, FT_RIGHTCHAR 19, FT_RIGHTWORD 20, FT_BOS 28, FT_BOP 29,
    // FT_EOS 32 and FT_EOP 33. A value added in the middle would shift them and break those tests.
    FT_INSERT, FT_DELBCHAR, FT_DELBWORD, FT_DELFCHAR, FT_DELFWORD, FT_HELP, FT_UNDO, FT_CUT,
    FT_CUTLINE, FT_COPY, FT_PASTE, FT_TAB, FT_FOCUSFIRST, FT_FOCUSLAST, FT_FOCUSNEXT,
    FT_FOCUSPREV, FT_PARAGRAPH, FT_LEFTCHAR, FT_LEFTWORD, FT_RIGHTCHAR, FT_RIGHTWORD,
    FT_UP, FT_DOWN, FT_PAGEUP, FT_PAGEDOWN, FT_HOME, FT_END, FT_BOL, FT_BOS, FT_BOP, FT_BOF,
    FT_EOL, FT_EOS, FT_EOP, FT_EOF, FT_CENTER, FT_SCROLLUP, FT_SCROLLDOWN
};

struct Keytranslation {
    uint4 key;
    uint1 plain;        // column 0
    uint1 modified;     // column 1
};

// Used unless the control key is down: column 1 with the command key.
const Keytranslation plaintable[] = {
    { XK_HOME, FT_BOL, FT_BOF },
    { XK_LEFT, FT_LEFTCHAR, FT_LEFTWORD },
    { XK_UP, FT_UP, FT_BOF },
    { XK_RIGHT, FT_RIGHTCHAR, FT_RIGHTWORD },
    { XK_DOWN, FT_DOWN, FT_EOF },
    { XK_PAGE_UP, FT_PAGEUP, FT_PAGEUP },
    { XK_PAGE_DOWN, FT_PAGEDOWN, FT_PAGEDOWN },
    { XK_SELECT, FT_END, FT_FOCUSLAST },
    { XK_END, FT_EOL, FT_EOF },
    { XK_BACKSPACE, FT_DELBCHAR, FT_DELBWORD },
    { XK_DELETE, FT_DELFCHAR, FT_DELFWORD },
    { XK_INSERT, FT_PASTE, FT_COPY },
    { XK_TAB, FT_TAB, FT_TAB },
    { XK_RETURN, FT_PARAGRAPH, FT_FOCUSNEXT },
    { XK_KP_ENTER, FT_PARAGRAPH, FT_FOCUSNEXT },
    { 'C', FT_INSERT, FT_COPY },
    { 'c', FT_INSERT, FT_COPY },
    { 'V', FT_INSERT, FT_PASTE },
    { 'v', FT_INSERT, FT_PASTE },
    { 'X', FT_INSERT, FT_CUT },
    { 'x', FT_INSERT, FT_CUT },
    { 'Z', FT_INSERT, FT_UNDO },
    { 'z', FT_INSERT, FT_UNDO },
    { XK_HELP, FT_HELP, FT_HELP },
    { XK_F1, FT_UNDO, FT_UNDO },
    { XK_F2, FT_CUT, FT_CUT },
    { XK_F3, FT_COPY, FT_COPY },
    { XK_F4, FT_PASTE, FT_PASTE },
    { XK_CUT, FT_CUT, FT_CUT },
    { XK_COPY, FT_COPY, FT_COPY },
    { XK_PASTE, FT_PASTE, FT_PASTE },
    { XK_UNDO, FT_UNDO, FT_UNDO },
    { XK_SCROLL_UP, FT_SCROLLUP, FT_INSERT },
    { XK_SCROLL_DOWN, FT_SCROLLDOWN, FT_INSERT },
};

// Used while the control key is down: only column 1 is read.
const Keytranslation controltable[] = {
    { XK_HOME, 0, FT_FOCUSFIRST },
    { XK_LEFT, 0, FT_LEFTWORD },
    { XK_UP, 0, FT_FOCUSPREV },
    { XK_RIGHT, 0, FT_RIGHTWORD },
    { XK_DOWN, 0, FT_FOCUSNEXT },
    { XK_PAGE_UP, 0, FT_PAGEUP },
    { XK_PAGE_DOWN, 0, FT_PAGEDOWN },
    { XK_SELECT, 0, FT_FOCUSLAST },
    { XK_END, 0, FT_FOCUSLAST },
    { XK_BACKSPACE, 0, FT_DELBWORD },
    { XK_DELETE, 0, FT_DELBWORD },
    { XK_INSERT, 0, FT_COPY },
    { XK_TAB, 0, FT_TAB },
    { XK_KP_TAB, 0, FT_TAB },
    { XK_RETURN, 0, FT_FOCUSNEXT },
    { XK_KP_ENTER, 0, FT_FOCUSNEXT },
    { XK_HELP, 0, FT_HELP },
    { XK_CUT, 0, FT_CUT },
    { XK_COPY, 0, FT_COPY },
    { XK_PASTE, 0, FT_PASTE },
    { XK_UNDO, 0, FT_UNDO },
    { XK_F1, 0, FT_UNDO },
    { XK_F2, 0, FT_CUT },
    { XK_F3, 0, FT_COPY },
    { XK_F4, 0, FT_PASTE },
    { XK_SCROLL_UP, 0, FT_INSERT },
    { XK_SCROLL_DOWN, 0, FT_INSERT },
    { 'A', 0, FT_BOL }, { 'a', 0, FT_BOL },
    { 'B', 0, FT_LEFTCHAR }, { 'b', 0, FT_LEFTCHAR },
    { 'D', 0, FT_DELFCHAR }, { 'd', 0, FT_DELFCHAR },
    { 'E', 0, FT_EOL }, { 'e', 0, FT_EOL },
    { 'F', 0, FT_RIGHTCHAR }, { 'f', 0, FT_RIGHTCHAR },
    { 'H', 0, FT_DELBCHAR }, { 'h', 0, FT_DELBCHAR },
    { 'K', 0, FT_CUTLINE }, { 'k', 0, FT_CUTLINE },
    { 'L', 0, FT_CENTER }, { 'l', 0, FT_CENTER },
    { 'N', 0, FT_DOWN }, { 'n', 0, FT_DOWN },
    { 'P', 0, FT_UP }, { 'p', 0, FT_UP },
    { 'V', 0, FT_PAGEDOWN }, { 'v', 0, FT_PAGEDOWN },
    { 'Y', 0, FT_PASTE }, { 'y', 0, FT_PASTE },
    { '[', 0, FT_BOL },
    { ']', 0, FT_EOL },
};

template <size_t N> uint1 trans_lookup(const Keytranslation (&table)[N], uint4 key, uint2 column)
{
    // The first row with the key wins, and letters have a row for each case. A key without a row
    // gives FT_INSERT, so a plain 'q' comes back as text to type, and kdown decides whether it
    // really is text.
    for (const Keytranslation &row : table)
        if (row.key == key)
            return column == 0 ? row.plain : row.modified;
    return FT_INSERT;
}

// Bits of HXmodifierstate. They are tested one by one with &, so several keys may be down
// together, and kdown gives control precedence over command.
constexpr uint2 MOD_SHIFT = 0x1;
constexpr uint2 MOD_COMMAND = 0x2;
constexpr uint2 MOD_CONTROL = 0x8;

// Text on the clipboard keeps its fonts in a table of its own, so that it does not hang
// on the field or the stack it was copied from.
class Cliptable : public HXFontTable {
    struct Entry {
        char *name;
        uint2 size;
        uint2 style;
    };
    Entry *entries = nullptr;
    uint2 count = 0;

public:
    Cliptable() {}
    // The table owns its entries and their names, so a copy would free them twice.
    Cliptable(const Cliptable &) = delete;
    Cliptable &operator=(const Cliptable &) = delete;
    ~Cliptable() override
    {
        for (uint2 i = 0; i < count; i++)
            delete[] entries[i].name;
        delete[] entries;
    }
    uint2 loadfont(const char *name, uint2 size, uint2 style) override
    {
        // A font is looked up by name, size and style before it is added, so text copied again in
        // the same font adds no entry. Entries are neither moved nor removed while the table
        // lives, which keeps the indexes held by paragraphs valid.
        for (uint2 i = 0; i < count; i++)
            if (strcmp(entries[i].name, name) == 0 && entries[i].size == size
                && entries[i].style == style)
                return i;
        // count has 16 bits: at 65535 entries a further count++ would wrap to 0 and lose the whole
        // table. A new font then shares entry 0 instead.
        if (count == 0xFFFF)
            return 0;
        Entry *grown = new Entry[count + 1];
        for (uint2 i = 0; i < count; i++)
            grown[i] = entries[i];
        // The name is cloned because the caller's string may belong to a field or stack that goes
        // away before the clipboard's text does.
        grown[count] = { strclone(name), size, style };
        delete[] entries;
        entries = grown;
        return count++;
    }
    void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                      HXFontStruct *&font) override
    {
        // No loaded font is kept here, so font is null for every index. The name handed out stays
        // the table's own and must not be freed by the caller; an index out of range gets the same
        // default font as Cliphost reports for itself.
        font = nullptr;
        if (index < count) {
            name = entries[index].name;
            size = entries[index].size;
            style = entries[index].style;
        } else {
            name = "helvetica";
            size = 14;
            style = 0x55;
        }
    }
};

class Cliphost : public HXTextHost {
public:
    Cliptable table;
    HXFontTable *getfonttable() override { return &table; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font) override
    {
        name = "helvetica";
        size = 14;
        style = 0x55;
        font = nullptr;
    }
};

// One host serves all text kept outside a field: clipboard entries and the paragraphs in move
// records have it as their parent. Its table therefore has to outlive them all and is not emptied
// when the clipboard is cleared.
Cliphost cliphost;

// Moves a ring of paragraphs to another host, their font indexes into its table.
void rehost(HXParagraph *list, HXTextHost *to)
{
    // An empty ring is a null pointer, which has no first paragraph to walk from.
    if (list == nullptr)
        return;
    for (HXParagraph *pg : HXDL_ring(list)) {
        // The old parent is read before it is replaced, because its font table is needed to
        // translate the indexes. A paragraph that had no parent, or is already with this host,
        // keeps its indexes as they are.
        HXTextHost *from = pg->getparent();
        pg->setparent(to);
        if (from != to && from != nullptr)
            pg->resetfontindex(from->getfonttable());
    }
}

// Whether a key's text is text to type. The keys that are not (Escape, Clear, Help, the
// function keys) bring a control character, or nothing.
bool istext(const char *s)
{
    // The casts to uint1 matter where char is signed: a byte such as 0xE9 would be negative, thus
    // below 0x20, and accented text would be refused. A tab is refused as well, which is why ftab
    // hands "\t" straight to finsert.
    if (*s == '\0')
        return false;
    for (; *s != '\0'; s++)
        if ((uint1)*s < 0x20 || (uint1)*s == 0x7F)
            return false;
    return true;
}

_Ustruct *newtextundo(uint1 type)
{
    // The zeroes mean something to undo: old of 0 says that typing replaced no deleted text, data
    // of null stands for an empty text, and pasted of false lets later typing join the record.
    _Ustruct *us = new _Ustruct;
    memset(us, 0, sizeof(_Ustruct));
    us->type = type;
    return us;
}

} // namespace

// Keys.

Boolean HXField::kdown(const char *string, uint4 key)
{
    // From here on string can be compared and passed on without a null test.
    if (string == nullptr)
        string = "";
    char code[16];
    snprintf(code, sizeof code, "%d", (int)key);
    // Return, Enter and Tab do not go through HXObject::kdown. Their key number is sent as decimal
    // text, and a handler that takes the message ends the key there. Return and Enter then send a
    // second message of their own, where an error ends the key too; Tab sends its second one in
    // ftab.
    if (key == XK_RETURN || key == XK_KP_ENTER || key == XK_TAB) {
        if (message(HXrawkeydownstring, HXString(code)) == ES_NORMAL)
            return true;
        if (key != XK_TAB) {
            Exec_stat stat = message(key == XK_RETURN ? HXreturninfieldstring
                                                       : HXenterinfieldstring);
            if (stat == ES_NORMAL || stat == ES_ERROR)
                return true;
        }
    } else if ((key == XK_LEFT || key == XK_UP || key == XK_RIGHT || key == XK_DOWN)
               && !HXtextarrows)
        return HXObject::kdown(string, key);
    else if (HXObject::kdown(string, key))
        return true;
    // This is tested after the messages, since a handler may have closed the field, and everything
    // below works on the focused paragraph.
    if (focusparagraph == nullptr)
        return false;
    uint2 mods = HXmodifierstate;
    uint1 action;
    if (mods & MOD_CONTROL)
        action = trans_lookup(controltable, key, 1);
    else
        action = trans_lookup(plaintable, key, (mods & MOD_COMMAND) ? 1 : 0);
    // A command combination without an action is not typed as its letter: command with 'q' returns
    // false and is left to the caller.
    if (action == FT_INSERT && (mods & MOD_COMMAND))
        return false;
    // Locked text only tabs, scrolls and moves: every other key moves as well.
    if (getflag(F_LOCK_TEXT) && action != FT_TAB && action != FT_SCROLLUP
        && action != FT_SCROLLDOWN) {
        fmove(action);
        return true;
    }
    switch (action) {
    case FT_INSERT: {
        // A key with no editing action that types no text is not the field's: it goes on
        // to the stack, whose accelerators may want it.
        if (!istext(string))
            return false;
        HXStack *stack = getstack();
        if (stack != nullptr)
            stack->hidecursor();
        finsert(string);
        break;
    }
    case FT_DELBCHAR:
    case FT_DELBWORD:
    case FT_DELFCHAR:
    case FT_DELFWORD:
        fdel(action);
        break;
    case FT_HELP:
        (void)message(HXhelpstring);
        break;
    // The undo list is shared, so the step undone may belong to another object than this field.
    case FT_UNDO:
        if (HXundos != nullptr)
            HXundos->undo();
        break;
    case FT_CUT:
        cuttext();
        break;
    case FT_CUTLINE:
        fcutline();
        break;
    case FT_COPY:
        copytext();
        break;
    case FT_PASTE:
        fpaste();
        break;
    case FT_TAB:
        ftab(string);
        break;
    case FT_FOCUSFIRST:
    case FT_FOCUSLAST:
    case FT_FOCUSNEXT:
    case FT_FOCUSPREV: {
        HXCard *card = getcard();
        if (card != nullptr) {
            // The argument tells the far end from a single step: true for the first or last
            // control, false for the next or previous one.
            if (action == FT_FOCUSFIRST || action == FT_FOCUSNEXT)
                card->kfocusnext(action == FT_FOCUSFIRST);
            else
                card->kfocusprev(action == FT_FOCUSLAST);
        }
        break;
    }
    case FT_PARAGRAPH:
        freturn();
        break;
    case FT_CENTER:
        fcenter();
        break;
    case FT_SCROLLUP:
    case FT_SCROLLDOWN:
        fscroll(action);
        break;
    default:
        fmove(action);
        break;
    }
    return true;
}

void HXField::finsert(const char *string)
{
    if (string == nullptr || *string == '\0' || focusparagraph == nullptr)
        return;
    setstate(true, FS_CHANGED);
    // The comparison is made before the text changes, and keeptop gets the answer at the end.
    // Taken later, it would describe the state after this edit instead of before it.
    bool known = topchanges == HXParagraph::changes;
    removecursor();
    deleteselection(false);
    char one[2];
    // With the extend key down, just the first byte is typed, with its high bit set: 'a' (0x61)
    // becomes 0xE1. The rest of the string is dropped.
    uint2 extendbit = (uint2)(2 << HXextendkey);
    if (HXmodifierstate & extendbit) {
        one[0] = (char)(string[0] | 0x80);
        one[1] = '\0';
        string = one;
    }
    // The place is taken after the selection has gone, because deleting it moves the insertion
    // point. It counts from the start of the field, with one for each line break: in "abc" and
    // "de", a caret after the 'd' is at 4 + 1 = 5.
    int4 start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                 + focusparagraph->getfocusindex();
    uint4 length = (uint4)strlen(string);
    // This holds for a plain insertion. insertsplit replaces it when paragraphs were made, because
    // breaks added by the length limit make the text grow by more than the string's length.
    int4 grown = (int4)length;
    if (insertsplit(HXString(string, length), grown))
        redrawme(rect, false);
    else
        updateparagraph(true, false);
    selfirst = sellast = nullptr;
    clearfound();
    keeptop(known);
    replacecursor(true, true);
    recordtyping(start, grown);
}

bool HXField::insertsplit(const HXString &s, int4 &grown)
{
    // The paragraph after is remembered before the insertion, as the end mark for the walk below.
    // In a field with one paragraph it is the focused paragraph itself, so the loop has to take a
    // step before it tests.
    HXParagraph *after = focusparagraph->next();
    int4 before = focusparagraph->gettextsize();
    if (!focusparagraph->finsert(s))
        return false;
    // Line feeds or the length limit split the paragraph: the insertion point is where
    // the paragraph left it among those it made, which end where the one after began.
    HXParagraph *caret = focusparagraph;
    int4 size = 0;
    HXParagraph *pg = focusparagraph;
    do {
        if (pg->getstartindex() != HX_PG_NONE)
            caret = pg;
        size += pg->gettextsize();
        pg = pg->next();
    } while (pg != after);
    // Sizes include each paragraph's line break. Inserting "ab\ncd" in "x|y" turns a size of 3
    // into "xab" and "cdy", 4 + 4 = 8, so the text grew by 5.
    grown = size - before;
    focusparagraph = caret;
    recompute();
    // The caret may now be several paragraphs further down, so its y is looked up again after
    // recompute instead of being adjusted.
    focusy = paragraphtoy(focusparagraph);
    return true;
}

void HXField::recordtyping(int4 start, int4 length)
{
    // One typing record per run of typing at the same place: it keeps where the typing
    // began, so undo removes exactly the typed characters wherever the caret went since.
    if (HXundos == nullptr)
        return;
    // A record that belongs to another object is not continued, even when its numbers happen to
    // fit.
    _Ustruct *us = HXundos->getobject() == this ? HXundos->getstate() : nullptr;
    if (us != nullptr && us->type == UT_DELETE_TEXT && us->ud.text.index == start
        && us->ud.text.newchars == 0) {
        // Typing where text was just deleted turns the deletion's record into a typing record and
        // leaves old and data in it. Delete "cat" at 10 and type "d": undo takes out 10 to 11 and
        // then puts "cat" back.
        us->type = UT_TYPE_TEXT;
        us->ud.text.newchars = length;
        us->ud.text.pasted = false;
    } else if (us != nullptr && us->type == UT_TYPE_TEXT && !us->ud.text.pasted
               && us->ud.text.index + us->ud.text.newchars == start) {
        // Typing that starts where the run ends lengthens it: a run from 10 with 3 characters ends
        // at 13, so a character typed at 13 makes it 4. Typing anywhere else starts a new record.
        us->ud.text.newchars += length;
    } else {
        HXundos->freestate();
        us = newtextundo(UT_TYPE_TEXT);
        us->ud.text.index = start;
        us->ud.text.newchars = length;
        HXundos->savestate(this, us);
    }
}

void HXField::recordpaste(Boolean replaced, int4 start, int4 length)
{
    // A paste is a step of its own: it joins no typing before it and no typing after it
    // joins it, and a deletion it follows comes back only when it was the paste's own.
    if (HXundos == nullptr || length <= 0)
        return;
    // The record on hand is considered only if the caller has just deleted a selection. Otherwise
    // an older deletion that happens to lie at the same place would come back when the paste is
    // undone.
    _Ustruct *us = replaced && HXundos->getobject() == this ? HXundos->getstate() : nullptr;
    if (us == nullptr || us->type != UT_DELETE_TEXT || us->ud.text.index != start
        || us->ud.text.newchars != 0) {
        HXundos->freestate();
        us = newtextundo(UT_TYPE_TEXT);
        us->ud.text.index = start;
        HXundos->savestate(this, us);
    }
    // Both ways meet here: a new record, and the deletion's own record, whose old text stays in
    // it. The pasted mark is what keeps recordtyping from adding to it.
    us->type = UT_TYPE_TEXT;
    us->ud.text.newchars = length;
    us->ud.text.pasted = true;
}

Boolean HXField::deleteselection(Boolean force)
{
    // force skips the question whether there is a selection, but selectedmark below still has to
    // find a range. The result says whether text was removed; paste passes it on to recordpaste.
    if (focusparagraph == nullptr || (!force && !hasselection()))
        return false;
    if (getstate(FS_MOUSE_SELECTING))
        endselection();
    if (selfirst != nullptr && sellast != nullptr && selfirst != sellast) {
        // Work starts from the first selected paragraph, because that is the one that survives.
        // The caret may have been at the other end of the selection.
        focusparagraph = selfirst;
        focusy = selfirsty;
    }
    clearzeros();
    int4 si, ei;
    if (!selectedmark(false, si, ei, true))
        return false;
    // The range counts one for each line break between paragraphs, as the "\n" added below does.
    // Selecting "bc" of "abc", all of "de" and "f" of "fgh" gives 2 + 1 + 2 + 1 + 1 = 7.
    uint4 length = (uint4)(ei - si);
    char *deleted = new char[length + 1];
    uint4 n = 0;
    // The buffer is sized by the selected range; the paragraphs' parts are copied into it
    // only as far as it goes.
    auto collect = [deleted, length, &n](const char *part, uint4 l) {
        if (l > length - n)
            l = length - n;
        memcpy(deleted + n, part, l);
        n += l;
    };
    if (sellast == nullptr || sellast == focusparagraph || selfirst == nullptr) {
        char *t = focusparagraph->getselectiontext();
        collect(t, (uint4)strlen(t));
        delete[] t;
        focusparagraph->deleteselection();
    } else {
        // Over several paragraphs: the tail of the first, the middle ones and the head of
        // the last go, and the first is joined with what is left of the last.
        char *t = focusparagraph->getselectiontext();
        collect(t, (uint4)strlen(t));
        delete[] t;
        focusparagraph->deleteselection();
        collect("\n", 1);
        HXParagraph *pg = focusparagraph->next();
        // The second test stops the walk when the ring comes round to the first paragraph, in case
        // sellast is not met.
        while (pg != sellast && pg != paragraphs) {
            HXParagraph *gone = pg;
            pg = pg->next();
            collect(gone->gettext(), gone->gettextlength());
            collect("\n", 1);
            // Height and text are read while the paragraph still exists, and forget runs before
            // the delete so that the field keeps no pointer to it.
            contentheight -= gone->getflowheight(fixedheight);
            forget(gone, this);
            gone->remove(paragraphs);
            delete gone;
        }
        if (pg == sellast) {
            char *tail = pg->getselectiontext();
            collect(tail, (uint4)strlen(tail));
            delete[] tail;
            pg->deleteselection();
            contentheight -= pg->getflowheight(fixedheight);
            // joinfocus merges this paragraph into the focused one, so the top of the view must
            // not go on pointing to it.
            if (topparagraph == pg)
                topparagraph = focusparagraph;
            focusparagraph->setfocusindex(focusparagraph->gettextlength());
            // The length before the join is where the two parts will meet. After joinfocus,
            // gettextlength would give the end of the joined text, and the caret would land there.
            uint2 keep = focusparagraph->gettextlength();
            contentheight -= focusparagraph->getflowheight(fixedheight);
            joinfocus();
            focusparagraph->setfocusindex(keep);
        }
        selfirst = sellast = nullptr;
    }
    deleted[n] = '\0';
    if (HXundos != nullptr) {
        // The record takes over the buffer, so it is freed here only when there is no undo list.
        HXundos->freestate();
        _Ustruct *us = newtextundo(UT_DELETE_TEXT);
        us->ud.text.index = si;
        us->ud.text.old = (int4)n;
        us->ud.text.data = deleted;
        HXundos->savestate(this, us);
    } else
        delete[] deleted;
    updateparagraph(true, true);
    focusparagraph->clearselection();
    // si was found before the deletion, but the text in front of it has not changed, so it still
    // names the same place. With si at 12 in a paragraph that starts at 10, the caret goes to
    // index 2.
    focusparagraph->setfocusindex((uint2)(si - (int4)HXF_paragraphstart(paragraphs, focusparagraph)));
    unselect(false, true);
    return true;
}

// Drops the focused paragraph's empty runs. Its lines may hold one of them, and an edit
// that then changes nothing (a delete at the text's end) lays out nothing: lay it out now.
void HXField::clearzeros()
{
    if (focusparagraph->clearzeros())
        updateparagraph(true, false);
}

void HXField::fdel(uint2 action)
{
    // Shift with any of the four delete keys cuts the selection to the clipboard; without a
    // selection with text it does nothing.
    if (HXmodifierstate & MOD_SHIFT) {
        cuttext();
        return;
    }
    bool known = topchanges == HXParagraph::changes;
    removecursor();
    // The width is taken before either kind of deletion, so that the end of the method can tell
    // whether the paragraph shrank.
    int4 oldwidth = focusparagraph->getwidth();
    if (hasselection())
        deleteselection(false);
    else {
        clearzeros();
        char *deleted = nullptr;
        // The answer tells where the deletion leads: below zero back over the paragraph's start,
        // above zero over its end, and zero when it stayed inside and deleted holds the characters
        // removed. In the first two cases the line break is what goes, and the paragraphs are
        // joined here.
        int2 answer = focusparagraph->fdelete(action, deleted);
        int4 start;
        if (answer < 0) {
            // Before the first paragraph there is no break to delete, and likewise none after the
            // last one below. Both ways out show the caret again and leave the undo record and the
            // changed state alone.
            if (focusparagraph == paragraphs) {
                replacecursor(true, true);
                return;
            }
            focusparagraph = focusparagraph->prev();
            focusy -= focusparagraph->getheight(fixedheight);
            focusparagraph->setfocusindex(focusparagraph->gettextlength());
            start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                    + focusparagraph->gettextlength();
            // Backspace at the start of "cd" after "ab" keeps 2: the joined "abcd" has its caret
            // between 'b' and 'c', where the break was.
            uint2 keep = focusparagraph->gettextlength();
            joinparagraphs();
            focusparagraph->setfocusindex(keep);
            deleted = strclone("\n");
        } else if (answer > 0) {
            if (focusparagraph->next() == paragraphs) {
                replacecursor(true, true);
                return;
            }
            start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                    + focusparagraph->gettextlength();
            uint2 keep = focusparagraph->gettextlength();
            joinparagraphs();
            focusparagraph->setfocusindex(keep);
            deleted = strclone("\n");
        } else {
            // fdelete has already moved the caret to where the characters were, so the start is
            // simply its present place, for deleting backward and forward alike.
            start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                    + focusparagraph->getfocusindex();
            updateparagraph(true, false);
        }
        if (HXundos != nullptr) {
            HXundos->freestate();
            _Ustruct *us = newtextundo(UT_DELETE_TEXT);
            us->ud.text.index = start;
            us->ud.text.old = (int4)strlen(deleted);
            us->ud.text.data = deleted;
            HXundos->savestate(this, us);
        } else
            delete[] deleted;
    }
    // The text's width can shrink only if this paragraph was as wide as the widest and has become
    // narrower. With a widest count of 2, one other paragraph still has that width, and counting
    // down to 1 is enough.
    if (oldwidth == widths.width && focusparagraph->getwidth() < oldwidth) {
        // Another paragraph as wide keeps the width; without one the widest is found
        // from the lines as laid out, and only a text not laid out is laid out again.
        if (widths.widest > 1)
            widths.widest--;
        else if (!narrowed(focusparagraph, focusparagraph->getwidth()) && !findwidest()) {
            recompute();
            redrawme(rect, false);
        }
    }
    clearfound();
    keeptop(known);
    replacecursor(true, true);
    setstate(true, FS_CHANGED);
}

void HXField::freturn()
{
    if (getflag(F_AUTO_TAB)) {
        HXRectangle area = getfrect();
        HXRectangle caret = positioncursor(false, false, focusy);
        // With automatic tabbing, Return leaves the field when one more line would not fit. In an
        // area from 0 to 100 with a caret 20 high, a caret at 70 needs 70 + 40 = 110 and moves on,
        // while one at 50 needs 90 and gets its new line.
        if (area.y + area.height < caret.y + 2 * caret.height) {
            HXCard *card = getcard();
            if (card != nullptr)
                card->kfocusnext(false);
            return;
        }
    }
    bool known = topchanges == HXParagraph::changes;
    removecursor();
    if (!deleteselection(false))
        clearzeros();
    int4 start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                 + focusparagraph->getfocusindex();
    // The undivided paragraph's height comes off before the split; afterwards each half is laid
    // out and its height added. Leaving out a step would make contentheight drift with every
    // Return.
    contentheight -= focusparagraph->getflowheight(fixedheight);
    focusparagraph->split();
    focusparagraph->clearselection();
    flowparagraph(focusparagraph);
    contentheight += focusparagraph->getheight(fixedheight);
    // focusy moves on by the height of the first half, so this comes after its layout and before
    // focusparagraph goes to the second half.
    focusy += focusparagraph->getheight(fixedheight);
    focusparagraph = focusparagraph->next();
    focusparagraph->setfocusindex(0);
    selfirst = sellast = nullptr;
    flowparagraph(focusparagraph);
    contentheight += focusparagraph->getheight(fixedheight);
    updateparagraph(false, true);
    clearfound();
    keeptop(known);
    replacecursor(true, true);
    setstate(true, FS_CHANGED);
    // A new line is typing too: undo takes it out with the characters around it.
    recordtyping(start, 1);
}

void HXField::ftab(const char *string)
{
    // A script gets the first say: if it handles the message, no tab is typed and the focus stays.
    if (message(HXtabkeystring, HXString(string)) == ES_NORMAL)
        return;
    // A tab is typed only in a field that has tab stops and is not locked. In any other field the
    // key moves to the next control, or to the previous one with shift.
    if (ntabs != 0 && !getflag(F_LOCK_TEXT)) {
        finsert("\t");
        return;
    }
    HXCard *card = getcard();
    if (card == nullptr)
        return;
    if (HXmodifierstate & MOD_SHIFT)
        card->kfocusprev(false);
    else
        card->kfocusnext(false);
}

void HXField::fcenter()
{
    HXRectangle r = positioncursor(false, false, focusy);
    HXRectangle area = getfrect();
    int4 caret = r.y - rect.y;
    // vscroll takes a distance, not a position. With the caret 150 below the field's top and an
    // area 200 high it scrolls by 50; with the caret at 30 it asks for -70.
    vscroll(caret - area.height / 2, true);
    resetscrollbars(true);
}

void HXField::fscroll(uint2 action)
{
    HXRectangle area = getfrect();
    bool shift = (HXmodifierstate & MOD_SHIFT) != 0;
    // A step is 15 percent of the visible size, so 200 gives 30. Multiplying before dividing keeps
    // the integer division from giving 0. Shift turns the step sideways and takes it from the
    // width.
    int4 amount = (shift ? area.width : area.height) * 15 / 100;
    if (action == FT_SCROLLUP)
        amount = -amount;
    if (shift)
        hscroll(amount);
    else
        vscroll(amount, true);
    resetscrollbars(true);
    (void)message(HXscrollbardragstring, shift ? scrollx : scrolly);
}

void HXField::fmove(uint2 action)
{
    if (focusparagraph == nullptr)
        return;
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    HXRectangle area = getfrect();
    // In a list the movement keys move the hilite instead of a caret. Each case picks a y inside
    // the wanted line, and setfocus finds the line there. An action without a case returns before
    // the old hilite is cleared.
    if (getflag(F_LIST_BEHAVIOR)) {
        int4 y;
        switch (action) {
        case FT_LEFTCHAR:
        case FT_UP:
            y = focusy - 8;
            break;
        case FT_RIGHTCHAR:
        case FT_DOWN:
            y = focusy + focusparagraph->getheight(fixedheight) + 4;
            break;
        case FT_PAGEUP:
            y = focusy + height - area.height;
            break;
        case FT_PAGEDOWN:
            y = focusy + area.height - height;
            break;
        case FT_HOME:
            y = height;
            break;
        case FT_END:
            y = area.height - height;
            break;
        default:
            return;
        }
        unselect(false, true);
        clearhilites();
        HXfieldselecting.extend = HXfieldselecting.words = HXfieldselecting.lines = false;
        HXfieldselecting.hilitemode = true;
        // The state is on just for the setfocus call, and the modes set above it make this a fresh
        // choice of one line, not an extension of the last one.
        setstate(true, FS_MOUSE_SELECTING);
        setfocus(0, y + (int4)gettransient() + borderwidth - 6);
        setstate(false, FS_MOUSE_SELECTING);
        HXactivefield = this;
        replacecursor(false, false);
        (void)message(HXselectionchangedstring);
        return;
    }
    removecursor();
    bool shift = (HXmodifierstate & MOD_SHIFT) != 0;
    if (shift) {
        setstate(true, FS_MOUSE_SELECTING);
        HXfieldselecting.extend = true;
        // Shift starts a new selection when none spans several paragraphs: both ends are put on
        // the focused paragraph and, if nothing is selected in it, an empty range at the caret
        // becomes the anchor. A selection over several paragraphs keeps its ends and is extended.
        if (selfirst == nullptr || sellast == nullptr || selfirst == sellast) {
            selfirst = sellast = focusparagraph;
            selfirsty = focusy;
            if (!focusparagraph->isselection()) {
                uint2 f = focusparagraph->getfocusindex();
                focusparagraph->setselectionindex(f, f, false, false);
            }
        }
    } else
        unselect(false, true);
    HXCursorrect r = focusparagraph->getcursorrect(-1, flags, fixedheight, font);
    // x and y start as the caret's place relative to the focused paragraph. The cases change them
    // into a point to aim at, and setfocus at the end turns that point into the new caret place.
    int4 x = r.x, y = r.y;
    HXParagraph *target = focusparagraph;
    int4 targety = focusy;
    switch (action) {
    case FT_UP:
        y = r.y - 4;
        // Up and down aim at the remembered column, not at the caret's present x. Otherwise
        // passing through a short line would pull the caret to the left for good.
        x = HXcaret.goalx + scrollx - getalignoffset() - borderwidth + 2;
        break;
    case FT_DOWN:
        y = r.y + r.height + 4;
        x = HXcaret.goalx + scrollx - getalignoffset() - borderwidth + 2;
        break;
    case FT_PAGEUP:
        y = r.y + height - area.height;
        break;
    case FT_PAGEDOWN:
        y = r.y + area.height - height;
        break;
    case FT_HOME:
    case FT_BOL:
        x = firstindent < 0 ? firstindent - scrollx : -scrollx;
        break;
    case FT_END:
    case FT_EOL:
        // A point to the right of all text lands on the end of the line, however long the line is.
        // The start of a line uses a point at or before the left edge in the same way.
        x = widths.width + firstindent + leftmargin + rect.width;
        break;
    case FT_BOF:
        // Above the first line, from wherever the insertion point is.
        x = -scrollx - rect.width;
        y = -(contentheight + topmargin + rect.height);
        break;
    case FT_EOF:
        x = widths.width + leftmargin;
        y = contentheight + topmargin;
        break;
    default: {
        // fmovefocus moves within the paragraph, or answers with an action number when the move
        // has to go on in a neighbour. 17, 18, 28 and 29 go backward, 19, 20, 32 and 33 forward.
        uint2 answer = focusparagraph->fmovefocus(action);
        if (answer == 17 || answer == 18 || answer == 28 || answer == 29) {
            if (focusparagraph != paragraphs) {
                target = focusparagraph->prev();
                targety = focusy - target->getheight(fixedheight);
                // Stepping over the break is already the whole move for one character, so left
                // from the start of a paragraph stops at the end of the one before. Word, sentence
                // and paragraph moves go on from there with a second fmovefocus.
                target->setfocusindex(target->gettextlength());
                if (answer != 17)
                    target->fmovefocus(answer == 18 ? 18 : answer);
            }
        } else if (answer == 19 || answer == 20 || answer == 32 || answer == 33) {
            if (focusparagraph->next() != paragraphs) {
                target = focusparagraph->next();
                targety = focusy + focusparagraph->getheight(fixedheight);
                target->setfocusindex(0);
                if (answer != 19)
                    target->fmovefocus(answer);
            }
        }
        HXCursorrect tr = target->getcursorrect(-1, flags, fixedheight, font);
        x = tr.x;
        // The target's rectangle is relative to the target, while focusy, added below, belongs to
        // the old paragraph. The difference between the two corrects for that.
        y = tr.y + (targety - focusy);
        break;
    }
    }
    int4 t = (int4)gettransient();
    int4 fy = y + t + focusy + borderwidth - 6;
    int4 fx = x + t + getalignoffset() + borderwidth - scrollx - 2;
    if (!shift && target != focusparagraph) {
        // The move left this paragraph: the old one keeps no selection.
        focusparagraph->clearselection();
    }
    setfocus(fx, fy);
    if (action == FT_BOF && (scrollx != 0 || scrolly != 0)) {
        // The start of the text shows the text from its top: scrolled only as far as the
        // caret, the view would keep the margin above the first line hidden.
        vscroll(-scrolly, true);
        hscroll(-scrollx);
        resetscrollbars(true);
    }
    // Up and down pass false here: they are the two moves that aim by HXcaret.goalx.
    replacecursor(true, action != FT_UP && action != FT_DOWN);
    if (getstate(FS_MOUSE_SELECTING)) {
        // A selection extended from the keyboard ends here, and the undo record is dropped with
        // it.
        setstate(false, FS_MOUSE_SELECTING);
        if (HXundos != nullptr)
            HXundos->freestate();
        (void)message(HXselectionchangedstring);
    }
    HXfieldselecting.extend = HXfieldselecting.words = HXfieldselecting.lines = false;
    HXfieldselecting.hilitemode = true;
}

void HXField::typetext(char *s, Boolean replaced)
{
    if (s == nullptr)
        return;
    // This method owns s from the call on, so every way out below has to free it, including the
    // return after a handler has closed the field.
    if (focusparagraph == nullptr) {
        delete[] s;
        return;
    }
    if (HXactivefield == this)
        unselect(false, true);
    uint4 length = (uint4)strlen(s);
    // Text of up to 31 bytes is offered to the scripts as if typed, one key message per byte.
    // Longer text goes in without messages.
    if (length < 32) {
        uint4 out = 0;
        for (uint4 i = 0; i < length; i++) {
            char one[2] = { s[i], '\0' };
            if (message(HXkeydownstring, HXString(one, 1)) != ES_NORMAL)
                s[out++] = s[i];
            (void)message(HXkeyupstring, HXString(one, 1));
        }
        s[out] = '\0';
        length = out;
        // A handler may have closed the field (deleted it, gone to another card).
        if (focusparagraph == nullptr) {
            delete[] s;
            return;
        }
    }
    // The handlers may have moved the caret or changed the text, so the place is taken after them.
    int4 start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
                 + focusparagraph->getfocusindex();
    setstate(true, FS_CHANGED);
    int4 grown = (int4)length;
    // If the handlers took everything, nothing is inserted and grown stays 0. recordpaste then
    // leaves the record as it is, so a selection deleted before the paste can still be brought
    // back.
    if (length != 0) {
        if (insertsplit(HXString(s, length), grown))
            redrawme(rect, false);
        else
            updateparagraph(true, false);
        clearfound();
    }
    delete[] s;
    replacecursor(true, true);
    recordpaste(replaced, start, grown);
}

void HXField::undo(_Ustruct *us)
{
    HXStack *stack = getstack();
    auto takefocus = [this, stack]() {
        if (!getstate(CS_KFOCUSED) && stack != nullptr)
            stack->kfocusset(this);
    };
    // The record changes its type with each step. Undone typing becomes a deletion; a deletion put
    // back becomes UT_REPLACE_TEXT, and undoing that deletes the text again. Pressing undo
    // repeatedly thus switches between the last two.
    switch (us->type) {
    case UT_TYPE_TEXT: {
        takefocus();
        int4 size = gettextsize();
        int4 si = us->ud.text.index;
        int4 ei = si + us->ud.text.newchars;
        // The field may have become shorter since the record was made, so both ends are brought
        // into range. The last place is size - 1, because the size counts the final paragraph's
        // end as well.
        if (si > size - 1)
            si = size - 1;
        if (si < 0)
            si = 0;
        if (ei > size - 1)
            ei = size - 1;
        if (ei > si)
            settextindex(0, si, ei, HXString(), true);
        us->type = UT_DELETE_TEXT;
        us->ud.text.newchars = 0;
        // Typing that replaced nothing is finished here: there is no old text to put back, so just
        // the caret is placed.
        if (us->ud.text.old == 0) {
            seltext(si, si, true);
            setstate(true, FS_CHANGED);
            return;
        }
        // The typing replaced a deletion: put the deleted text back.
    }
    // fall through
    case UT_DELETE_TEXT: {
        takefocus();
        int4 start = us->ud.text.index;
        int4 size = gettextsize();
        if (start > size - 1)
            start = size - 1;
        if (start < 0)
            start = 0;
        // The place is stored after being brought into range, because the next undo takes the text
        // out again from index without checking it.
        us->ud.text.index = start;
        const char *data = us->ud.text.data != nullptr ? us->ud.text.data : "";
        settextindex(0, start, start, HXString(data), true);
        us->type = UT_REPLACE_TEXT;
        seltext(start, start + us->ud.text.old, true);
        break;
    }
    case UT_REPLACE_TEXT: {
        takefocus();
        int4 start = us->ud.text.index;
        settextindex(0, start, start + us->ud.text.old, HXString(), true);
        us->type = UT_DELETE_TEXT;
        seltext(start, start, true);
        break;
    }
    case UT_MOVE_TEXT: {
        // The moved text goes back where it came from; the record then holds the move
        // again, so that the next undo makes it anew.
        takefocus();
        // at is where the text is now and to is where it came from. Both count in the text without
        // the moved part: with a size of 20 and a length of 5 they must be below 15.
        int4 at = us->ud.text.index, to = us->ud.text.from, length = us->ud.text.old;
        int4 rest = gettextsize() - length;
        if (at < 0 || to < 0 || length <= 0 || at >= rest || to >= rest)
            return;
        movetext(static_cast<HXParagraph *>(us->ud.text.moved), at, length, to);
        // The two places change roles, so the same code makes the move in the other direction next
        // time.
        us->ud.text.index = to;
        us->ud.text.from = at;
        seltext(to, to + us->ud.text.newchars, true);
        break;
    }
    default:
        // Other kinds of record are not text, so they skip the layout and the changed state below.
        HXControl::undo(us);
        return;
    }
    updateparagraph(true, true);
    // The user changed the text back: leaving the field says so.
    setstate(true, FS_CHANGED);
}

// The clipboard.

HXParagraph *HXField::cloneselection()
{
    if (paragraphs == nullptr || focusparagraph == nullptr)
        return nullptr;
    HXParagraph *list = nullptr;
    if (getflag(F_LIST_BEHAVIOR)) {
        for (HXParagraph *pg : HXDL_ring(paragraphs)) {
            // In a list each hilited line is copied whole, wherever it stands. With none hilited
            // the list stays null, which callers take as nothing to copy.
            if (pg->gethilite()) {
                HXParagraph *copy = new HXParagraph(*pg);
                copy->appendto(list);
            }
        }
        return list;
    }
    if (!hasselection())
        return nullptr;
    // A selection inside one paragraph may have neither end set; the focused paragraph then serves
    // as both.
    HXParagraph *first = selfirst != nullptr ? selfirst : focusparagraph;
    HXParagraph *last = sellast != nullptr ? sellast : focusparagraph;
    HXParagraph *pg = first;
    while (true) {
        HXParagraph *copy = pg->copyselection();
        copy->appendto(list);
        if (pg == last || pg->next() == paragraphs)
            break;
        pg = pg->next();
    }
    uint2 si, ei;
    last->getselectionindex(si, ei);
    // When the last paragraph is selected whole and more text follows, an empty paragraph is added
    // to stand for its line break. Selecting "ab" and all of "cd" gives "ab", "cd" and "", so a
    // paste ends on a new line. A single paragraph also needs PS_BACK for this.
    if (last != first && si == 0 && ei >= last->gettextlength() && last->next() != paragraphs) {
        HXParagraph *empty = new HXParagraph;
        empty->setparent(this);
        empty->appendto(list);
    } else if (last == first && si == 0 && ei >= last->gettextlength()
               && (last->getstate() & PS_BACK) && last->next() != paragraphs) {
        HXParagraph *empty = new HXParagraph;
        empty->setparent(this);
        empty->appendto(list);
    }
    return list;
}

bool HXField::selectionhastext()
{
    if (!hasselection())
        return false;
    // Over two paragraphs there is at least the line break between them, which counts as text even
    // when both are empty.
    if (selfirst != nullptr && sellast != nullptr && selfirst != sellast)
        return true;
    uint2 si, ei;
    focusparagraph->getselectionindex(si, ei);
    return si < ei;
}

// Copy and cut take nothing from a selection without text (selecting all of an empty
// field makes one): the clipboard keeps what it holds, another program's text too.
void HXField::copytext()
{
    if (!getflag(F_LIST_BEHAVIOR) && !selectionhastext())
        return;
    HXParagraph *list = cloneselection();
    if (list == nullptr || HXclipboard == nullptr) {
        // The copies belong to this method until the clipboard takes them. remove moves list on to
        // the next paragraph, and makes it null after the last.
        while (list != nullptr) {
            HXParagraph *pg = list;
            pg->remove(list);
            delete pg;
        }
        return;
    }
    rehost(list, &cliphost);
    // The clipboard is emptied only once there is something to put in its place.
    HXclipboard->clear();
    HXStack *stack = getstack();
    HXclipboard->savetext(list, stack != nullptr ? stack->getwindow() : nullptr);
}

void HXField::cuttext()
{
    bool list = getflag(F_LIST_BEHAVIOR);
    if (list ? !hasselection() : !selectionhastext())
        return;
    // The copy comes first, because the deletion takes the selection with it.
    copytext();
    removecursor();
    // deleteselection works from selfirst and sellast, which hiliting does not set, so hilited
    // lines are first turned into an ordinary selection.
    if (list)
        selecthilites();
    deleteselection(true);
    replacecursor(true, true);
    setstate(true, FS_CHANGED);
}

void HXField::selecthilites()
{
    // The first run of hilited lines, as selectedmark finds it; hiliting cleared their
    // indexes, and each gets its whole text, still reading as hilited.
    HXParagraph *first = nullptr, *last = nullptr;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        // The comparison is with the whole mask, so a paragraph with just some of its bits does
        // not count.
        if ((pg->getstate() & PS_HILITED) == PS_HILITED) {
            if (first == nullptr)
                first = pg;
            last = pg;
        } else if (first != nullptr)
            break;
    }
    if (first == nullptr)
        return;
    for (HXParagraph *pg : HXDL_ring(first, paragraphs)) {
        pg->setselectionindex(0, pg->gettextlength(), true, true);
        if (pg == last)
            break;
    }
    selfirst = first;
    selfirsty = paragraphtoy(first);
    // The focus goes to the end of the run, as after selecting downward; deleteselection moves it
    // to selfirst.
    sellast = focusparagraph = last;
    focusy = paragraphtoy(last);
}

void HXField::chunkrange(int4 &si, int4 &ei)
{
    if (!getflag(F_LIST_BEHAVIOR) || paragraphs == nullptr)
        return;
    // A break is an index at or after the end of its paragraph's text. The last paragraph has no
    // break to trim. s is changed by the lookup into an index within that paragraph.
    auto isbreak = [this](int4 i) {
        int4 s = i, e = i;
        HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
        return s >= (int4)pg->gettextlength() && pg->next() != paragraphs;
    };
    // In a list, a range that takes in a break also touches the neighbouring line. With "ab", "cd"
    // and "ef" the breaks are at 2 and 5: 3 to 6 becomes 3 to 5, and 2 to 5 becomes 3 to 5, both
    // of them just "cd". At most one break goes at each end.
    if (si < ei && isbreak(ei - 1))
        ei--;
    if (si < ei && isbreak(si))
        si++;
}

void HXField::copytextindex(uint4 cardid, int4 si, int4 ei)
{
    HXCard *card = getcard();
    // A card id of 0 accepts whatever card is showing. Any other id must be the current card's,
    // since the selection is made in the text shown now.
    if (opened == 0 || card == nullptr || (cardid != 0 && cardid != card->getid()))
        return;
    chunkrange(si, ei);
    seltext(si, ei, false);
    copytext();
}

void HXField::cuttextindex(uint4 cardid, int4 si, int4 ei)
{
    HXCard *card = getcard();
    if (opened == 0 || card == nullptr || (cardid != 0 && cardid != card->getid()))
        return;
    chunkrange(si, ei);
    seltext(si, ei, false);
    cuttext();
}

void HXField::fpaste()
{
    if (HXclipboard == nullptr)
        return;
    HXClipnode *node = HXclipboard->getentries();
    if (node == nullptr || node->getmode() != CM_TEXT || node->getring() == nullptr) {
        // Text from outside the engine comes through the system's clipboard.
        char *s = HXscreen != nullptr ? HXscreen->gettextselection(nullptr, true) : nullptr;
        if (s != nullptr && *s != '\0') {
            // The selection is deleted only once there is text to replace it, and the answer goes
            // along so that one undo can bring it back. typetext then frees s.
            Boolean replaced = deleteselection(false);
            typetext(s, replaced);
        } else
            delete[] s;
        return;
    }
    pastetext(static_cast<HXParagraph *>(node->getring()), nullptr);
}

void HXField::pastetext(HXParagraph *list, HXStack *)
{
    HXStack *stack = getstack();
    // Checked before anything is deleted, so a refused paste leaves the selection in place.
    if (list == nullptr || getflag(F_LOCK_TEXT) || focusparagraph == nullptr
        || (stack != nullptr && stack->islocked()))
        return;
    removecursor();
    Boolean replaced = deleteselection(false);
    int4 start, length;
    // placetext works on copies, so the list stays the caller's and the same clipboard text can be
    // pasted again.
    placetext(list, start, length);
    recordpaste(replaced, start, length);
}

void HXField::placetext(HXParagraph *list, int4 &start, int4 &length)
{
    start = (int4)HXF_paragraphstart(paragraphs, focusparagraph)
            + focusparagraph->getfocusindex();
    // Copies of the list, opened in this field with its fonts.
    HXParagraph *copies = nullptr;
    for (HXParagraph *pg : HXDL_ring(list)) {
        HXParagraph *copy = new HXParagraph(*pg);
        copy->appendto(copies);
    }
    rehost(copies, this);
    // The text joined by line feeds goes in at the insertion point; the attributes of
    // the copies follow.
    uint2 head = focusparagraph->getfocusindex();
    // Pasting "x" and "y" in "ab|cd": the split gives "ab" and "cd", the copies go between them,
    // and the two joins leave "abx" and "ycd" with the caret after the 'y'.
    focusparagraph->split();
    HXParagraph *tail = focusparagraph->next();
    HXParagraph *after = focusparagraph;
    while (copies != nullptr) {
        HXParagraph *c = copies;
        // A copy has to leave its own ring before it is linked into the field's.
        c->remove(copies);
        c->open();
        after->append(c);
        after = c;
    }
    // The head takes the first copy (a copy too long for it leaves its rest after it),
    // and what ends the pasted text takes the tail: the insertion point is where they meet.
    focusparagraph->join();
    HXParagraph *last = tail->prev();
    // If a single copy was pasted, the join above has merged it into the focused paragraph, so the
    // text already there, head characters long, is passed along as the part before the paste.
    last = last->jointail(last == focusparagraph ? head : 0);
    uint2 at = last->getfocusindex();
    recompute();
    focusparagraph = last;
    focusparagraph->clearselection();
    focusparagraph->setfocusindex(at);
    // The length is the distance from the old caret to the new one, so it includes any breaks the
    // length limit added. In the example above that is 4 + 1 - 2 = 3, for "x", the break and "y".
    length = (int4)HXF_paragraphstart(paragraphs, focusparagraph) + at - start;
    focusy = paragraphtoy(focusparagraph);
    selfirst = sellast = nullptr;
    redrawme(rect, false);
    replacecursor(true, true);
    setstate(true, FS_CHANGED);
}

void HXField::movetext(HXParagraph *moved, int4 from, int4 length, int4 to)
{
    // The text is taken out first, so to counts in what is left. placetext is called directly
    // because pastetext would record a paste and free the move record that undo is working from.
    settextindex(0, from, from + length, HXString(), true);
    seltext(to, to, false);
    removecursor();
    int4 start, placed;
    placetext(moved, start, placed);
}

void HXField::recordmove(HXParagraph *moved, int4 from, int4 to, int4 length, int4 selected)
{
    if (HXundos == nullptr) {
        // The paragraphs are handed over to this method, so without a record to keep them they are
        // deleted.
        HXF_deleteparagraphs(moved);
        return;
    }
    HXundos->freestate();
    _Ustruct *us = newtextundo(UT_MOVE_TEXT);
    // index is where the text is now and from where it was, the roles undo swaps each time.
    // selected is how much of it undo selects again.
    us->ud.text.index = to;
    us->ud.text.from = from;
    us->ud.text.old = length;
    us->ud.text.newchars = selected;
    // Kept with the clipboard's fonts, so that the record does not hang on this field's.
    rehost(moved, &cliphost);
    us->ud.text.moved = moved;
    HXundos->savestate(this, us);
}

void HXField::fcutline()
{
    if (HXclipboard == nullptr || focusparagraph == nullptr)
        return;
    // Both states are read before the edit. In a run of line cuts the clipboard is not cleared, so
    // each cut adds a paragraph to the ones before it.
    bool running = getstate(FS_CUTTING_LINES) != 0;
    bool cuttext = getstate(FS_LINE_CUT_TEXT) != 0;
    if (!running)
        HXclipboard->clear();
    unselect(false, true);
    removecursor();
    HXParagraph *cut = focusparagraph->cutline();
    if (cut != nullptr) {
        // Cutting "abc", then its break, then "def" first saves "abc" and an empty paragraph. The
        // break already lies between two saved paragraphs, so the empty one is taken out before
        // "def" is added. Otherwise a paste would show a blank line there.
        if (running && !cuttext)
            HXclipboard->clearlast();
        cuttext = true;
        contentheight -= focusparagraph->getflowheight(fixedheight);
        flowparagraph(focusparagraph);
        contentheight += focusparagraph->getheight(fixedheight);
        updateparagraph(false, true);
    } else {
        // At the end of the text there is no break left to cut, so the run's state is put back and
        // the clipboard stays as it is.
        if (focusparagraph->next() == paragraphs) {
            setstate(running, FS_CUTTING_LINES);
            return;
        }
        uint2 keep = focusparagraph->gettextlength();
        joinparagraphs();
        focusparagraph->setfocusindex(keep);
        // If the join brought up text, the empty paragraph saved now is marked as a mere break, to
        // be dropped by the next cut. If the line is still empty, it was a blank line of its own
        // and stays.
        if (focusparagraph->gettextlength() != 0)
            cuttext = false;
        cut = new HXParagraph;
        cut->setparent(this);
    }
    rehost(cut, &cliphost);
    HXStack *stack = getstack();
    HXclipboard->savetext(cut, stack != nullptr ? stack->getwindow() : nullptr);
    setstate(true, FS_CUTTING_LINES);
    setstate(cuttext, FS_LINE_CUT_TEXT);
    setstate(true, FS_CHANGED);
    replacecursor(true, true);
    // Line cuts leave no undo record, and an older one would hold places that no longer match the
    // text.
    if (HXundos != nullptr)
        HXundos->freestate();
}
