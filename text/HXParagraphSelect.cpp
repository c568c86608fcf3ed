// A paragraph's share of a selection: clicks and drags, the clicked word or link, cursor
// keys and the delete keys.
#include "text/HXParagraph.h"

#include <cctype>
#include <cstring>

#include "text/HXLine.h"
#include "foundation/HXColors.h"
#include "foundation/HXUtil.h"

namespace {

// The cast matters: isspace is undefined for a negative char, and text bytes above 127 are
// negative where char is signed.
bool iswhite(char c)
{
    return isspace((unsigned char)c) != 0;
}

// Neither blank nor punctuation. Selecting by words uses this test, while fmovefocus and fdelete
// split words at blanks alone, so "end." is one word for the keys but "end" and "." for the mouse.
bool isword(char c)
{
    return !iswhite(c) && !HXU_ispunct(c);
}

} // namespace

// A fully hilited paragraph has no indexes of its own (sethilite clears them), so its range is
// worked out from the text length. An empty range counts as a selection only while a bit of
// PS_HILITED is set; otherwise both results collapse to the focus, or to 0 without one.
void HXParagraph::getselectionindex(uint2 &si, uint2 &ei)
{
    if ((state & PS_HILITED) == PS_HILITED) {
        si = 0;
        ei = gettextlength();
    } else if (startindex != HX_PG_NONE && (startindex != endindex || (state & PS_HILITED))) {
        si = startindex;
        ei = endindex;
    } else {
        uint2 f = focusedindex == HX_PG_NONE ? 0 : focusedindex;
        si = ei = f;
    }
}

void HXParagraph::setselectionindex(uint2 si, uint2 ei, bool front, bool back)
{
    // The lines of the old range have to be marked before the indexes change, since marklines gets
    // the range from them; the second call marks the new one.
    marklines(startindex, endindex);
    startindex = originalindex = si;
    endindex = ei;
    if (ei != HX_PG_NONE)
        focusedindex = ei;
    // The state is replaced, not merged, so a hilite set before does not survive a new range.
    state = (uint2)((front ? PS_FRONT : 0) | (back ? PS_BACK : 0));
    marklines(startindex, endindex);
}

// Moves the anchor to the other end of the range, so that a following extension moves the end that
// was fixed until now. The range itself stays.
void HXParagraph::reverseselection()
{
    if (originalindex == startindex)
        originalindex = endindex;
    else
        originalindex = startindex;
}

void HXParagraph::sethilite(bool on)
{
    uint2 old = state;
    state = on ? (uint2)(state | PS_HILITED) : (uint2)(state & ~PS_HILITED);
    // From here the state alone carries the hilite. The anchor and the focus keep their values.
    startindex = endindex = HX_PG_NONE;
    if (old != state && lines != nullptr)
        getfirstline()->makedirty();
}

// Applies a click or drag at x, y to this paragraph. The result tells where to go on: -1 when the
// point lies above, 1 when it lies below, and 0 when the work ends here, as it does for the first
// or last paragraph with none beyond. The anchor is originalindex, the end that stays put during a
// drag, and HX_PG_NONE there means that the drag did not start in this paragraph. PS_FRONT and
// PS_BACK say that the selection runs on past the start or the end of the text.
int2 HXParagraph::setfocus(int4 x, int4 y, uint4 flags, uint2 fixedheight, bool extend,
                           bool words, bool wholelines, int2 direction, bool first, bool last,
                           bool deselect, HXFontStruct *font)
{
    const char *t = gettext();
    uint2 n = gettextlength();
    auto markold = [this]() { marklines(startindex, endindex); };
    auto wordend = [t, n](uint2 i) {
        while (i < n && isword(t[i]))
            i++;
        return i;
    };
    auto wordstart = [t](uint2 i) {
        while (i > 0 && isword(t[i - 1]))
            i--;
        return i;
    };
    if (y < 0) {
        // With PS_FRONT set but no anchor here, the drag has come back over this paragraph, so it
        // leaves the selection as a whole. The first paragraph keeps its state.
        if (extend && (state & PS_FRONT) && originalindex == HX_PG_NONE) {
            if (first)
                return 0;
            markold();
            state = 0;
            startindex = endindex = originalindex = HX_PG_NONE;
            return -1;
        }
        if (extend) {
            // Without an anchor the selection comes in from below, so it is anchored at the end of
            // the text.
            if (originalindex == HX_PG_NONE) {
                state |= PS_BACK;
                originalindex = n;
            } else if (originalindex != n || direction == -1) {
                // Come up from below into the paragraph that holds the anchor, the
                // selection no longer runs past its end, even from an anchor there.
                state &= ~PS_BACK;
                if (wholelines)
                    originalindex = n;
                else if (words && focusedindex != HX_PG_NONE && focusedindex >= originalindex)
                    originalindex = wordend(originalindex);
            }
            // As below the last paragraph: anchored at the start of the first, a drag
            // above it selects nothing.
            if (first && originalindex == 0 && !(state & PS_BACK)) {
                markold();
                state = 0;
                startindex = endindex = focusedindex = 0;
                return 0;
            }
            markold();
            state |= PS_FRONT;
            startindex = focusedindex = 0;
            endindex = originalindex;
            marklines(startindex, endindex);
            return first ? 0 : -1;
        }
        // A plain click elsewhere takes the selection away from this paragraph.
        if (deselect) {
            if (startindex != endindex)
                markold();
            state = 0;
            // Above the first paragraph the focus goes to its start, as below the last
            // it goes to its end.
            if (first)
                focusedindex = startindex = endindex = originalindex = 0;
            else
                startindex = endindex = originalindex = HX_PG_NONE;
        }
        return first ? 0 : -1;
    }
    // The mirror image of the case above the paragraph: start and end, PS_FRONT and PS_BACK, and
    // wordend and wordstart change places. In "one two three" with anchor 7 and focus 4,
    // wordstart(7) gives 4 and the range becomes 4 to 13.
    if (y >= getheight(fixedheight)) {
        if (extend && (state & PS_BACK) && originalindex == HX_PG_NONE) {
            if (last)
                return 0;
            markold();
            state = 0;
            startindex = endindex = originalindex = HX_PG_NONE;
            return 1;
        }
        if (extend) {
            if (originalindex == HX_PG_NONE) {
                state |= PS_FRONT;
                originalindex = 0;
            } else if (originalindex != 0 || direction == 1) {
                // And come down from above into it, none runs on before its start.
                state &= ~PS_FRONT;
                if (wholelines)
                    originalindex = 0;
                else if (words && focusedindex != HX_PG_NONE && focusedindex < originalindex)
                    originalindex = wordstart(originalindex);
            }
            // Anchored at the end of the field's last paragraph there is nothing past it
            // to select: the drag leaves the insertion point there, not an empty
            // selection that would be filled to the edge and copied.
            if (last && originalindex == n && !(state & PS_FRONT)) {
                markold();
                state = 0;
                startindex = endindex = focusedindex = n;
                return 0;
            }
            markold();
            state |= PS_BACK;
            endindex = focusedindex = n;
            startindex = originalindex;
            marklines(startindex, endindex);
            return last ? 0 : 1;
        }
        if (deselect) {
            if (startindex != endindex)
                markold();
            state = 0;
            if (last)
                focusedindex = startindex = endindex = originalindex = n;
            else
                startindex = endindex = originalindex = HX_PG_NONE;
        }
        return last ? 0 : 1;
    }
    // Over the paragraph: the line under y.
    HXLine *l = getfirstline();
    if (l == nullptr) {
        focusedindex = 0;
    } else {
        int4 top = 0;
        // The lines form a ring, so the walk ends at the line before the head, which takes
        // whatever y is left. With a fixed height of 16 and y 35, top goes 0, 16, 32 and the third
        // line is hit, as 35 is below 48.
        while (l->next() != lines) {
            int4 h = fixedheight != 0 ? fixedheight : l->getheight();
            if (y < top + h)
                break;
            top += h;
            l = l->next();
        }
        focusedindex = l->getcursorindex(x - getlineoffset(l, flags), false, font);
    }
    uint2 f = focusedindex;
    // The drag has just entered from a neighbour. Coming up it selects from the focus to the end,
    // otherwise from the start to the focus, and the state bit shows on which side the selection
    // goes on.
    if (extend && originalindex == HX_PG_NONE) {
        if (direction == -1) {
            state |= PS_BACK;
            startindex = f;
            endindex = originalindex = n;
        } else {
            state |= PS_FRONT;
            startindex = originalindex = 0;
            endindex = f;
        }
        marklines(startindex, endindex);
        return 0;
    }
    bool shift = (HXmodifierstate & 0x1) != 0;
    if (extend) {
        markold();
        // The focus lies before the anchor. By words, both ends grow outward: after a double click
        // on "two" in "one two three" (anchor 4), a drag to index 1 moves the anchor to 7 and the
        // focus to 0, which selects "one two".
        if (f < originalindex) {
            if (words && !HXU_ispunct(t[f])) {
                originalindex = wordend(originalindex);
                focusedindex = f = wordstart(f);
            }
            if (direction == 1 || first)
                state &= ~PS_FRONT;
            if (!wholelines) {
                startindex = f;
                // With shift held, an end already at or past the anchor is kept.
                if (endindex < originalindex || !shift)
                    endindex = originalindex;
            } else {
                startindex = focusedindex = 0;
                originalindex = endindex = n;
            }
            // PS_BACK survives only while the range still reaches the end of the text and the drag
            // did not come with direction -1.
            if (!(endindex == n && direction != -1))
                state &= ~PS_BACK;
        } else {
            if (words) {
                if (f < n && HXU_ispunct(t[f]))
                    f++;
                else
                    f = wordend(f);
                focusedindex = f;
                uint2 a = originalindex;
                // After a backward drag the anchor is at its word's end, so it steps into the word
                // before wordstart looks for the start: 7 becomes 6, then 4 in "one two three". An
                // anchor equal to startindex must not step, or 4 would become 3 and then 0, and
                // "one" would be pulled in.
                if (a != startindex && a > 0)
                    a--;
                originalindex = wordstart(a);
            }
            if (direction == -1 || last)
                state &= ~PS_BACK;
            if (!wholelines) {
                if (originalindex < startindex || startindex == HX_PG_NONE || !shift) {
                    uint2 oldend = endindex;
                    startindex = originalindex;
                    if (words && (state & PS_BACK))
                        originalindex = oldend;
                }
                endindex = f;
            } else {
                startindex = focusedindex = 0;
                endindex = n;
            }
            if (startindex != 0 || direction == 1)
                state &= ~PS_FRONT;
        }
        marklines(startindex, endindex);
        return 0;
    }
    // A fresh click: the old range is marked for redrawing, then everything collapses to the focus
    // before lines or words widen it.
    if (startindex != endindex)
        markold();
    startindex = endindex = originalindex = f;
    if (wholelines) {
        startindex = originalindex = 0;
        endindex = n;
    } else if (words) {
        // Back from the focus to the word's start: a focus just past a word (on a blank
        // or punctuation after it) still means that word.
        uint2 s = f;
        if (s > 0 && !isword(t[s]))
            s--;
        while (s > 0 && isword(t[s]))
            s--;
        // The loop stops on the character before the word, so one step forward is due, unless the
        // word begins at index 0.
        if (s > 0 || !isword(t[s]))
            s++;
        uint2 e = f;
        while (e < n && isword(t[e]))
            e++;
        // With a blank at index 0 and the focus there, s has stepped to 1 while e is still 0; this
        // makes the range empty instead of reversed.
        if (s > e)
            s = e;
        startindex = originalindex = s;
        endindex = focusedindex = e;
    }
    if (startindex != endindex)
        marklines(startindex, endindex);
    return 0;
}

// Moves si back to the start of the neighbouring link runs that end with run. The walk stops at
// the head of the block ring, or it would go round to the last block. If run is no link, si is
// left alone and the result is false.
bool HXParagraph::extendup(HXBlock *run, uint2 &si)
{
    bool any = false;
    HXBlock *b = run;
    while (true) {
        if (!b->islink())
            break;
        any = true;
        si = b->getindex();
        if (b == blocks)
            break;
        b = b->prev();
    }
    return any;
}

// The counterpart of extendup: ei becomes the index just past the last adjoining link run, and the
// block whose next is the head ends the walk.
bool HXParagraph::extenddown(HXBlock *run, uint2 &ei)
{
    bool any = false;
    HXBlock *b = run;
    while (true) {
        if (!b->islink())
            break;
        any = true;
        ei = (uint2)(b->getindex() + b->getsize());
        if (b->next() == blocks)
            break;
        b = b->next();
    }
    return any;
}

// Finds the text under a click without touching focus or selection. True means that si to ei is a
// whole link, which needs wholeword; every other outcome gives false, with the range still filled
// in.
bool HXParagraph::getclickindex(int4 x, int4 y, uint4 flags, uint2 fixedheight, uint2 &si,
                                uint2 &ei, HXFontStruct *font, bool wholeword, bool chunk)
{
    const char *t = gettext();
    uint2 n = gettextlength();
    si = ei = 0;
    HXLine *l = getfirstline();
    if (l == nullptr)
        return false;
    int4 top = 0;
    while (l->next() != lines) {
        int4 h = fixedheight != 0 ? fixedheight : l->getheight();
        if (y < top + h)
            break;
        top += h;
        l = l->next();
    }
    x -= getlineoffset(l, flags);
    si = l->getcursorindex(x, chunk, font);
    // Left of the line, or on either side of it for a chunk, the range is 0 to 0. Right of it, si
    // keeps the index found above and ei becomes the line's end.
    if (x < 0 || x >= l->getwidth()) {
        if (chunk || x < 0) {
            si = ei = 0;
            return false;
        }
        uint2 i, s;
        l->getindex(i, s);
        ei = (uint2)(i + s);
        return false;
    }
    if (!wholeword) {
        ei = (uint2)(si + 1);
        return false;
    }
    // The link test comes before the word test, so a link of several words is returned whole,
    // blanks included.
    HXBlock *b = indextoblock(si, false);
    if (b != nullptr && b->islink()) {
        uint2 s = si, e = si;
        extendup(b, s);
        extenddown(b, e);
        si = s;
        ei = e;
        return true;
    }
    if (si >= n || iswhite(t[si])) {
        ei = si;
        return false;
    }
    if (isword(t[si])) {
        while (si > 0 && isword(t[si - 1]))
            si--;
        ei = si;
        while (ei < n && isword(t[ei]))
            ei++;
        return false;
    }
    // Punctuation is a word of one character.
    ei = (uint2)(si + 1);
    return false;
}

// Moves the focus for a key action and returns 0, or returns an action code with the focus unmoved
// when there is no place to go. The word moves 18 and 20 then return 17 and 19, the codes of the
// one-character moves.
uint2 HXParagraph::fmovefocus(uint2 action)
{
    const char *t = gettext();
    uint2 n = gettextlength();
    uint2 f = focusedindex == HX_PG_NONE ? 0 : focusedindex;
    if (f > n)
        f = n;
    switch (action) {
    case 17:
        if (f == 0)
            return 17;
        f--;
        break;
    case 18:
        if (f == 0)
            return 17;
        f--;
        // Blanks before the focus are skipped first, then the word: in "one two" the focus goes
        // from 7 to 4, and from 4 to 0.
        while (f > 0 && iswhite(t[f]))
            f--;
        while (f > 0 && !iswhite(t[f - 1]))
            f--;
        break;
    case 19:
        if (f == n)
            return 19;
        f++;
        break;
    case 20:
        if (f == n)
            return 19;
        f++;
        while (f < n && iswhite(t[f]))
            f++;
        while (f < n && !iswhite(t[f]))
            f++;
        break;
    case 28: {
        // Back to the last full stop, then past it and its blanks. In "Hi. Go on" the focus 7
        // finds the stop at 2 and lands on 4; from 4 the search gives 4 again, so 28 is returned.
        uint2 g = f;
        while (g > 0 && t[g] != '.')
            g--;
        g = t[g] == '.' ? (uint2)(g + 1) : 0;
        while (g < n && iswhite(t[g]))
            g++;
        if (g == f)
            return 28;
        f = g;
        break;
    }
    case 29:
        if (f == 0)
            return 29;
        f = 0;
        break;
    case 32: {
        uint2 g = f;
        while (g < n && t[g] != '.')
            g++;
        if (g < n)
            g++;
        if (g == f)
            return 32;
        f = g;
        break;
    }
    case 33:
        if (f == n)
            return 33;
        f = n;
        break;
    default:
        return action;
    }
    focusedindex = f;
    return 0;
}

// Deletes around the focus, not the selected range. A result of -1 or 1 means that the focus is at
// the start or the end, with nothing to delete on that side, and deleted stays null. On 0 deleted
// is a new[] string, empty for an unknown action, which the caller must free.
int2 HXParagraph::fdelete(uint2 action, char *&deleted)
{
    deleted = nullptr;
    const char *t = gettext();
    uint2 n = gettextlength();
    uint2 f = focusedindex == HX_PG_NONE ? 0 : focusedindex;
    if (f > n)
        f = n;
    uint2 a, b;
    switch (action) {
    case 1:
        if (f == 0)
            return -1;
        a = (uint2)(f - 1);
        b = f;
        break;
    case 2:
        if (f == 0)
            return -1;
        a = (uint2)(f - 1);
        // In "one two" this takes "two" from focus 7, but "one " from focus 4, as the blanks
        // between go with the word.
        while (a > 0 && iswhite(t[a]))
            a--;
        while (a > 0 && !iswhite(t[a - 1]))
            a--;
        b = f;
        break;
    case 3:
        if (f == n)
            return 1;
        a = f;
        b = (uint2)(f + 1);
        break;
    case 4:
        if (f == n)
            return 1;
        a = f;
        b = (uint2)(f + 1);
        while (b < n && iswhite(t[b]))
            b++;
        while (b < n && !iswhite(t[b]))
            b++;
        break;
    default:
        deleted = new char[1];
        deleted[0] = '\0';
        return 0;
    }
    // The characters must be copied out before deletestring removes them from the text; a is below
    // b here, so at least one is taken.
    deleted = new char[b - a + 1];
    memcpy(deleted, t + a, b - a);
    deleted[b - a] = '\0';
    deletestring(a, b);
    focusedindex = a;
    startindex = endindex = originalindex = HX_PG_NONE;
    return 0;
}
