// A field on an open card edited by arbitrary input: the first byte picks the field's
// kind (list, locked, unwrapped, autoTab, tab stops), the text runs to the first NUL, and
// the rest is a run of three-byte actions (keys with modifiers, typed characters, clicks,
// double clicks, drags, selections by offset, undo, paste, typed strings, scrolling).
// Nothing may read or write outside the text, and after every action the height the
// edits kept must be the height a full layout finds. Each run covers thousands of edges:
// the entropic schedule is off.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/entropic.h"
#include "tests/fuzz/fieldscreen.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// The keys an action can press: the editing keys and a few letters of the key tables.
const uint4 keys[] = {
    0xFF08, 0xFF09, 0xFF0D, 0xFF1C, 0xFF1D, 0xFF50, 0xFF51, 0xFF52, 0xFF53, 0xFF54,
    0xFF55, 0xFF56, 0xFF57, 0xFF60, 0xFF63, 0xFF8D, 0xFFFF, 'a', 'c', 'k', 'v', 'x',
    'z', 'e', 'd', 'h', 'l', 'y', '[', ']',
};

const int4 MAXTEXT = 8 * 1024;

HXStack *stack = nullptr;
HXCard *card = nullptr;

void init()
{
    fuzz::initengine();         // with no handler run: none changes what the input does
    HXtextarrows = true;
    card = fuzz::opencard(stack);
}

void check(HXField *f)
{
    int4 kept = f->getcontentheight();
    f->recompute();
    if (kept != f->getcontentheight()) {
        fprintf(stderr, "the edits kept a height of %d, the layout finds %d\n", (int)kept,
                (int)f->getcontentheight());
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (stack == nullptr)
        init();
    if (size < 2)
        return 0;
    uint1 kind = data[0];
    const uint8_t *end = (const uint8_t *)memchr(data + 1, 0, size - 1);
    size_t textlength = end == nullptr ? size - 1 : (size_t)(end - data - 1);
    HXField *f = new HXField;
    f->setid(stack->newid());
    f->setrect({ 10, 10, (uint2)(60 + (kind & 0x70)), 60 });
    const uint4 kinds[] = { F_LIST_BEHAVIOR, F_LOCK_TEXT, F_DONT_WRAP, F_AUTO_TAB,
                            F_MULTIPLE_HILITES | F_NONCONTIGUOUS_HILITES, F_VSCROLLBAR };
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; i++)
        if (kind & (1 << i))
            f->setflag(true, kinds[i]);
    stack->appendcontrol(f);
    card->newcontrol(f, false);
    f->open();
    f->settext(0, HXString((const char *)data + 1, (uint4)textlength), false);
    if (kind & 0x80) {
        HXExecPoint ep;
        ep.setsvalue("20,45");
        (void)f->setprop(0, P_TAB_STOPS, ep, HXString("tabStops"), HXString(), false);
    }
    f->recompute();
    stack->kfocusset(f);
    const uint8_t *p = data + 1 + textlength + (end != nullptr ? 1 : 0);
    const uint8_t *last = data + size;
    HXRectangle r = f->getrect();
    for (; last - p >= 3; p += 3) {
        uint1 a = p[1], b = p[2];
        int2 x = (int2)(r.x + a % (r.width + 20) - 10), y = (int2)(r.y + b % (r.height + 20) - 10);
        HXmodifierstate = 0;
        switch (p[0] % 12) {
        case 0:
            HXmodifierstate = (uint2)(b & 0xB);
            f->kdown("", keys[a % (sizeof keys / sizeof keys[0])]);
            break;
        case 1: {
            char one[2] = { (char)(a < 32 ? 'a' + a % 26 : a), '\0' };
            f->kdown(one, (uint1)one[0]);
            break;
        }
        case 2:
        case 3:
            HXmodifierstate = p[0] % 12 == 3 ? (uint2)(b & 0x3) : 0;
            HXmousex = HXclicklocx = x;
            HXmousey = HXclicklocy = y;
            f->mfocus(x, y);
            f->mdown(1);
            f->mup(1);
            break;
        case 4:
            HXmousex = x;
            HXmousey = y;
            f->mfocus(x, y);
            f->doubledown(1);
            f->doubleup(1);
            break;
        case 5:
            HXmousex = HXclicklocx = x;
            HXmousey = HXclicklocy = y;
            f->mfocus(x, y);
            f->mdown(1);
            x = (int2)(r.x + b % r.width);
            y = (int2)(r.y + a % r.height);
            HXmousex = x;
            HXmousey = y;
            f->mfocus(x, y);
            f->mup(1);
            break;
        case 6: {
            int4 total = f->gettextsize();
            f->seltext(total == 0 ? 0 : a % total, total == 0 ? 0 : b % total, true);
            break;
        }
        case 7:
            if (HXundos != nullptr)
                HXundos->undo();
            break;
        case 8:
            HXmodifierstate = 0x2;
            f->kdown("v", 'v');
            break;
        case 9: {
            char *s = new char[4];
            s[0] = (char)('a' + a % 26);
            s[1] = b & 1 ? '\n' : 'b';
            s[2] = (char)('a' + b % 26);
            s[3] = '\0';
            // As a paste of outside text does: over the selection, or at the caret.
            Boolean replaced = (b & 2) != 0 && f->deleteselection(false);
            f->typetext(s, replaced);
            break;
        }
        case 10:
            f->vscroll((int1)a, true);
            f->hscroll((int1)b);
            break;
        case 11: {
            HXExecPoint ep;
            f->selectedtext(ep);
            f->selectedchunk(ep);
            f->locchunk(ep, true);
            break;
        }
        }
        HXmodifierstate = 0;
        // Drawn before the check lays the field out again, which would hide stale lines.
        fuzz::drawfield(f);
        check(f);
        // Pastes can double the text at every action: past this the input only grows
        // slower (each check lays the whole text out), it reaches nothing new.
        if (f->gettextsize() > MAXTEXT)
            break;
    }
    // The field goes with its undo records and clipboard text.
    HXundos->freestate();
    HXclipboard->clear();
    card->removecontrol(f, false, false);
    stack->removecontrol(f);
    delete f;
    return 0;
}
