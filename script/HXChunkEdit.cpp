// Chunks: deleting, selecting, cutting and copying what they name, and the flags of menu
// items.
#include "script/HXChunk.h"

#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "objects/HXSellist.h"
#include "script/HXChunkShared.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

using hxchunk::asfield;
using hxchunk::textual;

// Fills text with a working copy of the button's menu and marks the chunk's range in it. The steps
// run left to right and stop at the first failure: grabsvalue has to come before mark, because
// mark in force mode inserts missing delimiters into the string. Lines added this way reach the
// button only if the caller writes text back with setprop. Whatever step fails, the caller gets
// the one error added here and adds none of its own.
bool HXChunk::buttonrange(HXObject *optr, uint4 part, HXExecPoint &text, int4 &start,
                          int4 &end, bool whole)
{
    if (optr->getprop(part, P_TEXT, text, HXString(), false) != ES_NORMAL || !textual(text)
        || !text.grabsvalue() || !mark(text, start, end, true, whole)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    return true;
}

// Tries the containers in turn: text levels of a variable, then a range of a field or a button's
// menu, then the whole object. A variable without text levels falls through to getobj with
// reparse, so the object its value spells is deleted and not the variable's contents.
bool HXChunk::del(HXExecPoint &ep)
{
    if (destvar != nullptr && hastext()) {
        // The edit is made on a copy, so the variable keeps its old value unless every step up to
        // destvar->set succeeds.
        HXExecPoint old(ep);
        if (destvar->eval(old) != ES_NORMAL || !textual(old) || !old.grabsvalue()) {
            HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
            return false;
        }
        int4 start, end;
        if (!mark(old, start, end, true, true)) {
            HXeerror->add(EE_CHUNK_BADMARK, line, pos);
            return false;
        }
        // Inserting an empty string over [start, end) is the deletion: with the range [2, 4) of
        // "a,b,c" the text becomes "a,c".
        if (!old.insert(HXString(), (uint4)start, (uint4)end)
            || destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange()) {
        if (HXField *fptr = asfield(optr)) {
            int4 start, end;
            // fieldmark adds its own error, so a failure is passed on without another.
            if (!fieldmark(ep, fptr, part, start, end, true))
                return false;
            if (!fptr->settextindex(part, start, end, HXString(), false)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            return true;
        }
        // Otherwise the menu text of a button.
        if (optr->gettype() != CT_BUTTON) {
            HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
            return false;
        }
        HXExecPoint text(ep);
        int4 start, end;
        if (!buttonrange(optr, part, text, start, end, true))
            return false;
        if (!text.insert(HXString(), (uint4)start, (uint4)end)
            || optr->setprop(part, P_TEXT, text, HXString(), HXString(), false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    // The object has to agree first: when del refuses, it stays in the stack list and never
    // reaches HXtodelete.
    if (!optr->del()) {
        HXeerror->add(EE_CHUNK_CANTDELETE, line, pos);
        return false;
    }
    // Freed after the script, by the main loop: a handler may still be on its way out.
    if (optr->gettype() == CT_STACK && HXstacks != nullptr)
        HXstacks->remove(static_cast<HXStack *>(optr));
    optr->appendto(HXtodelete);
    return true;
}

// Three outcomes: the object joins HXselected, a field gets a text selection or insertion point,
// or a button's menu choice is set. The object case needs "at", no text range and wholetext off;
// "before" or "after" a whole field therefore goes on to the text case.
bool HXChunk::select(HXExecPoint &ep, Preposition_type where, bool wholetext, bool clear)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    // An object that is not open cannot be selected, except one whose id is 0.
    if (optr->getopened() == 0 && optr->getid() != 0) {
        HXeerror->add(EE_CHUNK_NOTOPEN, line, pos);
        return false;
    }
    if (!wholetext && !namesrange() && where == PT_AT) {
        if (HXselected != nullptr) {
            if (clear)
                HXselected->clear(false);
            HXselected->add(optr);
        }
        return true;
    }
    if (HXField *fptr = asfield(optr)) {
        // A range of the text on the current card, or its insertion point before or after.
        int4 start = 0, end;
        // The whole text stops one short of gettextsize: a size of 6 selects [0, 5), and a size of
        // 0 gives the empty range at 0.
        if (wholetext)
            end = fptr->gettextsize() > 0 ? fptr->gettextsize() - 1 : 0;
        else if (!fieldmark(ep, fptr, 0, start, end, false))
            return false;
        // An insertion point is an empty range: from [4, 9), "after" gives [9, 9) and "before"
        // gives [4, 4).
        if (where == PT_AFTER)
            start = end;
        else if (where == PT_BEFORE)
            end = start;
        fptr->seltext(start, end, true);
        return true;
    }
    // A range of a button: a line of its menu becomes its choice.
    if (optr->gettype() != CT_BUTTON) {
        HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
        return false;
    }
    HXExecPoint text(ep);
    int4 start, end;
    if (!buttonrange(optr, part, text, start, end, true))
        return false;
    const char *t = text.getsvalue().getstring();
    // The choice is a 1-based line number, one more than the newlines up to and including start.
    // In "a\nb\nc" a start of 2 gives 2; a range that takes in the delimiter before "c" starts at
    // 3 and gives 3.
    int4 lines = 1;
    for (int4 i = 0; i <= start && i < (int4)text.getsvalue().getlength(); i++)
        if (t[i] == '\n')
            lines++;
    HXExecPoint history(ep);
    history.setnvalue(lines);
    if (optr->setprop(part, P_MENU_HISTORY, history, HXString(), HXString(), false)
        != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}

// The shared body of cut and copy. first is handed on for whole objects only; a text range goes to
// the field without it.
bool HXChunk::cutorcopy(HXExecPoint &ep, bool cut, bool first)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange()) {
        // The range goes as a selection of it would, with its styles; on a card not on
        // show the field takes nothing.
        HXField *fptr = asfield(optr);
        if (fptr == nullptr) {
            HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
            return false;
        }
        int4 start, end;
        if (!fieldmark(ep, fptr, part, start, end, true))
            return false;
        if (cut)
            fptr->cuttextindex(part, start, end);
        else
            fptr->copytextindex(part, start, end);
        return true;
    }
    HXStack *stack = optr->getstack();
    // This refusal returns true and adds no error, so the script runs on and learns of it only
    // from the result. The message says "cut" for a copy too.
    if (stack != nullptr && !stack->iskeyed()) {
        if (HXresult != nullptr)
            HXresult->sets(HXString("can't cut object (stack is password protected)"));
        return true;
    }
    if (cut)
        return optr->cut(first);
    // A copy that cannot be made has said why in the error list.
    return optr->copy(first);
}

bool HXChunk::cut(HXExecPoint &ep, bool first)
{
    return cutorcopy(ep, true, first);
}

bool HXChunk::copy(HXExecPoint &ep, bool first)
{
    return cutorcopy(ep, false, first);
}

bool HXChunk::changeprop(HXExecPoint &ep, Properties which, bool value)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_BADCHANGEPROP, line, pos);
        return false;
    }
    // Without text levels the flag is set on the object itself; if setprop refuses, false is
    // returned with no error added here.
    if (!hastext()) {
        HXExecPoint v(optr, nullptr, nullptr);
        v.setsvalue(HXU_btos(value));
        return optr->setprop(part, which, v, HXString(), HXString(), false) == ES_NORMAL;
    }
    if (optr->gettype() != CT_BUTTON) {
        HXeerror->add(EE_CHUNK_BADCHANGEPROP, line, pos);
        return false;
    }
    // The menu text: one item a line, "(" before a disabled one, the second character
    // of a marked one "c" or "r" (checked or radio), "n" or "u" when unmarked.
    HXExecPoint text(ep);
    int4 start, end;
    // whole is off so that start is the first character of the item; an adjoining delimiter in the
    // range would spoil the tests at start below.
    if (!buttonrange(optr, part, text, start, end, false))
        return false;
    const char *t = text.getsvalue().getstring();
    int4 length = (int4)text.getsvalue().getlength();
    // Stays false when the item is already in the wanted state, and then the button's text is not
    // written at all.
    bool changed = false;
    if (which == P_DISABLED) {
        // An empty last line has start equal to length, so the bound is tested before the byte is
        // read.
        bool isdisabled = start < length && t[start] == '(';
        if (value && !isdisabled) {
            if (!text.insert(HXString("(", 1), (uint4)start, (uint4)start)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            changed = true;
        } else if (!value && isdisabled) {
            if (!text.insert(HXString(), (uint4)start, (uint4)start + 1)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            changed = true;
        }
    } else {
        int4 at = start < length && t[start] == '(' ? start + 1 : start;
        at++;
        if (at < end) {
            // Each row pairs an unmarked letter with its marked one, and value picks the
            // direction: true turns "n" into "c", false turns "r" into "u".
            static const char marks[][2] = {{'n', 'c'}, {'u', 'r'}};
            for (const auto &m : marks) {
                char from = value ? m[0] : m[1];
                char to = value ? m[1] : m[0];
                if (t[at] == from) {
                    if (!text.insert(HXString(&to, 1), (uint4)at, (uint4)at + 1)) {
                        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                        return false;
                    }
                    changed = true;
                    // Leaving the loop here matters: t was taken before the insert and must not be
                    // read once text has changed.
                    break;
                }
            }
        }
    }
    if (changed
        && optr->setprop(part, P_TEXT, text, HXString(), HXString(), false) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}
