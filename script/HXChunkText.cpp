// Chunks: reading and writing the text a chunk names, in a container, an object's text or
// a range of a field's text on its card.
//
// A field's text is the one text of the whole engine that chunks copy out of its owner;
// the copy is kept while no paragraph changes (HXParagraph::changes).
#include "script/HXChunk.h"

#include <cstring>

#include "fields/HXField.h"
#include "text/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "script/HXChunkShared.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

using hxchunk::asfield;
using hxchunk::textual;

bool hxchunk::textual(HXExecPoint &ep)
{
    switch (ep.getformat()) {
    case VF_ARRAY:
        return false;
    case VF_UNDEFINED:
        ep.clear();
        return true;
    case VF_STRING:
        return true;
    default:
        if (!ep.tos())
            return false;
        ep.setsvalue(ep.getsvalue());
        return true;
    }
}

HXField *hxchunk::asfield(HXObject *optr)
{
    return optr == nullptr ? nullptr : dynamic_cast<HXField *>(optr);
}

namespace {

// The text of the field read last, kept while no paragraph changes, with the positions
// its reads found: reading line i + 1 of a field after line i costs the length of a line,
// not a copy of the whole text. Only chunks whose levels are quiet use it, so no level's
// expression can read another field and replace the text under a read.
struct Fieldtext {
    HXField *field = nullptr;
    uint4 part = 0;
    uint4 cardid = 0;           // the current card, for part 0
    Boolean shared = false;
    uint4 changes = 0;
    HXExecPoint text;           // owns its buffer
    HXChunkCache positions;

    // The field's text on the card, copied again unless the copy still holds; none, after
    // adding the execution error, when memory cannot hold it.
    const HXString *get(HXField *f, uint4 p)
    {
        HXCard *card = p == 0 ? f->getcard() : nullptr;
        uint4 c = card == nullptr ? 0 : card->getid();
        Boolean s = f->getflag(F_SHARED_TEXT);
        if (f != field || p != part || c != cardid || s != shared
            || changes != HXParagraph::changes) {
            positions.reset();
            if (!f->gettext(p, text) || !textual(text) || !text.grabsvalue()) {
                text.clear();
                field = nullptr;
                return nullptr;
            }
            field = f;
            part = p;
            cardid = c;
            shared = s;
            changes = HXParagraph::changes;
        }
        return &text.getsvalue();
    }
};

Fieldtext fieldtext;

// Objects whose "text" property is their content; fields keep per-card text of their own.
bool istextobject(HXObject *optr)
{
    switch (optr->gettype()) {
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP:
    case CT_BUTTON:
    case CT_IMAGE:
        return true;
    default:
        return false;
    }
}

} // namespace

bool HXChunk::markaftergap(HXVariable *v, HXExecPoint &ep, bool force, int4 &start,
                           int4 &end, HXString &view, uint4 &viewstart)
{
    HXChunkCache *cache = v->gapcache();
    if (cache == nullptr || !levelsquiet() || (cline == nullptr && item == nullptr)
        || v->gettextlength() > (uint4)INT32_MAX)
        return false;
    HXCRef *outer = cline != nullptr ? cline : item;
    char delimiter = cline != nullptr ? ep.getlinedel() : ep.getitemdel();
    HXChunkCache::Level level =
        cline != nullptr ? HXChunkCache::CL_LINE : HXChunkCache::CL_ITEM;
    if (outer->reftype != CT_EXPRESSION
        && (outer->reftype < CT_FIRST || outer->reftype > CT_TENTH))
        return false;
    // Errors are left to the general way, which meets them again.
    HXScoped locked(HXerrorlock, HXerrorlock + 1);
    // One element counted from the front: its index alone, nothing is counted.
    int4 first, count, fromend;
    if (!extents(outer, first, count, ep, nullptr, nullptr, nullptr, nullptr, level,
                 delimiter, &fromend)
        || fromend != 0 || count != 1)
        return false;
    uint4 length = v->gettextlength();
    const HXChunkCache::Slot *slot = cache->find(level, delimiter, 0, (int4)length);
    if (slot == nullptr || slot->index > first)
        return false;
    // On from the slot to the element, across the gap when it lies between.
    uint4 position = (uint4)slot->offset;
    for (int4 index = slot->index; index < first;) {
        HXString part = v->textafter(position);
        const void *d = part.getlength() == 0 ? nullptr
                            : memchr(part.getstring(), delimiter, part.getlength());
        if (d == nullptr) {
            position += part.getlength();
            if (position >= length)
                return false;           // no such element: the general way fills it in
            continue;
        }
        position += (uint4)((const char *)d - part.getstring()) + 1;
        index++;
    }
    if (position < v->getgapat() || position >= length)
        return false;
#ifndef NDEBUG
    {
        // The element must start where a walk from the text's start finds it.
        uint4 p = 0;
        for (int4 i = 0; i < first; i++) {
            for (;;) {
                HXString part = v->textafter(p);
                const void *d = memchr(part.getstring(), delimiter, part.getlength());
                if (d != nullptr) {
                    p += (uint4)((const char *)d - part.getstring()) + 1;
                    break;
                }
                p += part.getlength();
                assert(p < length);
            }
        }
        assert(p == position);
    }
#endif
    cache->store(level, delimiter, 0, first, (int4)position);
    view = v->textafter(position);
    viewstart = position;
    HXExecPoint text(ep);
    text.setsvalue(view);
    outerknown = true;
    int4 s, e;
    bool ok = mark(text, s, e, force, false);
    outerknown = false;
    // Delimiters filled into a copy of the part are for the general way to put in.
    if (!ok || text.getsvalue().getstring() != view.getstring())
        return false;
    start = (int4)position + s;
    end = (int4)position + e;
    return true;
}

Exec_stat HXChunk::eval(HXExecPoint &ep)
{
    if (source != nullptr && hastext()) {
        // A variable's text with a gap is read past it where the chunk lies after it.
        HXVariable *v = source->getvar();
        int4 start, end;
        HXString view;
        uint4 viewstart;
        if (v != nullptr && v->hasgap() && markaftergap(v, ep, false, start, end, view, viewstart)) {
            ep.setsvalue(view);
            ep.substring((uint4)start - viewstart, (uint4)end - viewstart);
            return ES_NORMAL;
        }
    }
    if (source != nullptr) {
        if (source->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADSOURCE, line, pos);
            return ES_ERROR;
        }
    } else if (destvar != nullptr) {
        if (destvar->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADVARIABLE, line, pos);
            return ES_ERROR;
        }
    } else if (url != nullptr) {
        if (url->start == nullptr || url->start->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADVARIABLE, line, pos);
            return ES_ERROR;
        }
        HXU_geturl(ep);
    } else {
        HXObject *optr;
        uint4 part;
        if (!getobj(ep, optr, part, true)) {
            HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
            return ES_ERROR;
        }
        if (HXField *fptr = asfield(optr)) {
            if (sourcekind == CS_FIELD_FUNCTION && namesrange()) {
                int4 start, end;
                fmark(fptr, start, end);
                if (!fptr->returntext(ep, start, end))
                    return ES_ERROR;
            } else if (hastext() && levelsquiet()) {
                // The range is cut from the kept copy, and only the range is copied.
                const HXString *text = fieldtext.get(fptr, part);
                if (text == nullptr)
                    return ES_ERROR;
                ep.setsvalue(*text);
                if (gets(ep, &fieldtext.positions) && ep.grabsvalue())
                    return ES_NORMAL;
                HXeerror->add(EE_CHUNK_BADTEXT, line, pos);
                return ES_ERROR;
            } else if (!fptr->gettext(part, ep))
                return ES_ERROR;
        } else if (!istextobject(optr)) {
            HXeerror->add(EE_CHUNK_NOTEXT, line, pos);
            return ES_ERROR;
        } else if (optr->getprop(part, P_TEXT, ep, HXString(), false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_NOTEXT, line, pos);
            return ES_ERROR;
        }
    }
    if (!hastext())
        return ES_NORMAL;
    if (textual(ep)) {
        // The value may view a variable that a level's expression could change; a value
        // that stays put may use its variable's positions.
        HXChunkCache *cache = textcache(ep);
        if ((cache != nullptr || levelsquiet() || ep.grabsvalue()) && gets(ep, cache))
            return ES_NORMAL;
    }
    HXeerror->add(EE_CHUNK_BADTEXT, line, pos, ep.getsvalue());
    return ES_ERROR;
}

bool HXChunk::setinplace(HXExecPoint &ep, Preposition_type prep, bool &failed)
{
    failed = false;
    HXVariable *v = destvar->getvar();
    if (v == nullptr || HXtrace || !levelsquiet())
        return false;
    if (v->hasgap() && v->caneditinplace(ep.getsvalue())) {
        int4 start, end;
        HXString view;
        uint4 viewstart;
        if (markaftergap(v, ep, true, start, end, view, viewstart)) {
            if (prep == PT_AFTER)
                start = end;
            else if (prep == PT_BEFORE)
                end = start;
            if (!v->replacetext((uint4)start, (uint4)end, ep.getsvalue())) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                failed = true;
                return false;
            }
            return true;
        }
    }
    HXExecPoint old(ep);
    v->eval(old, false);
    if ((old.getformat() != VF_STRING && old.getformat() != VF_BOTH)
        || !v->caneditinplace(ep.getsvalue()))
        return false;
    old.setsvalue(old.getsvalue());
    const char *text = old.getsvalue().getstring();
    int4 start, end;
    if (!mark(old, start, end, true, false, v->textcache(old.getsvalue()))) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        failed = true;
        return false;
    }
    if (old.getsvalue().getstring() != text) {
        // Missing delimiters went into a copy: that copy becomes the text.
        if (!old.insert(ep.getsvalue(), prep == PT_AFTER ? (uint4)end : (uint4)start,
                        prep == PT_BEFORE ? (uint4)start : (uint4)end)
            || destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            failed = true;
        }
        return !failed;
    }
    if (prep == PT_AFTER)
        start = end;
    else if (prep == PT_BEFORE)
        end = start;
    if (!v->replacetext((uint4)start, (uint4)end, ep.getsvalue())) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        failed = true;
        return false;
    }
    return true;
}

bool HXChunk::set(HXExecPoint &ep, Preposition_type prep)
{
    // The commonest store, apart from the general way, which needs room for copies of ep.
    if (destvar != nullptr && prep == PT_INTO && !hastext()) {
        destvar->clearuql();
        if (destvar->set(ep, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    return setgeneral(ep, prep);
}

bool HXChunk::setgeneral(HXExecPoint &ep, Preposition_type prep)
{
    if (destvar != nullptr) {
        destvar->clearuql();
        // The common stores need no copy of ep: a variable takes or appends the value, or
        // has a chunk of its text replaced where it lies.
        if (!hastext() && (prep == PT_INTO || prep == PT_AFTER)) {
            if ((prep == PT_AFTER && !textual(ep)) || destvar->set(ep, prep == PT_AFTER)
                != ES_NORMAL) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            return true;
        }
        if (hastext() && (prep == PT_INTO || prep == PT_AFTER || prep == PT_BEFORE)) {
            if (!textual(ep)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            bool failed;
            if (setinplace(ep, prep, failed))
                return true;
            if (failed)
                return false;
        }
    }
    HXExecPoint old(ep);
    HXExecPoint where(ep);      // a URL, kept for the write-back
    HXObject *optr = nullptr;
    uint4 part = 0;
    if (destvar == nullptr && url == nullptr) {
        if (!getobj(ep, optr, part, true)) {
            HXeerror->add(EE_CHUNK_NOTCONTAINER, line, pos);
            return false;
        }
        if (!istextobject(optr) && asfield(optr) == nullptr) {
            HXeerror->add(EE_CHUNK_NOTTEXTOBJECT, line, pos);
            return false;
        }
    }
    if (url != nullptr && (url->start == nullptr || url->start->eval(where) != ES_NORMAL)) {
        HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
        return false;
    }

    // A variable's plain into and after were stored at the top.
    if (!hastext() && sourcekind != CS_FIELD_FUNCTION && prep == PT_INTO) {
        if (url != nullptr)
            HXU_puturl(where, ep);
        else if (!textual(ep)
                 || optr->setprop(part, P_TEXT, ep, HXString(), HXString(), false)
                        != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    if (!textual(ep)) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    if (HXField *fptr = asfield(optr)) {
        // A field takes the new text into its range where the text lies.
        int4 start, end;
        if (!fieldmark(ep, fptr, part, start, end, false))
            return false;
        if (prep == PT_AFTER)
            start = end;
        else if (prep == PT_BEFORE)
            end = start;
        else if (prep != PT_INTO) {
            fprintf(stderr, "HXChunk: ERROR bad prep in gets\n");
            return true;
        }
        if (!fptr->settextindex(part, start, end, ep.getsvalue(), false)) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    if (destvar != nullptr) {
        if (destvar->eval(old) != ES_NORMAL || !textual(old)) {
            HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
            return false;
        }
    } else if (url != nullptr) {
        if (!textual(where)) {
            HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
            return false;
        }
        old.copysvalue(where.getsvalue().getstring(), where.getsvalue().getlength());
        HXU_geturl(old);
        if (!textual(old))
            old.clear();
    } else if (optr->getprop(part, P_TEXT, old, HXString(), false) != ES_NORMAL
               || !textual(old)) {
        HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
        return false;
    }
    if (!levelsquiet() && !old.grabsvalue()) {
        HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
        return false;
    }
    int4 start, end;
    if (!mark(old, start, end, true, false)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    const HXString &value = ep.getsvalue();
    bool inserted;
    switch (prep) {
    case PT_BEFORE:
        inserted = old.insert(value, (uint4)start, (uint4)start);
        break;
    case PT_AFTER:
        inserted = old.insert(value, (uint4)end, (uint4)end);
        break;
    case PT_INTO:
        inserted = old.insert(value, (uint4)start, (uint4)end);
        break;
    default:
        fprintf(stderr, "HXChunk: ERROR bad prep in gets\n");
        return true;
    }
    if (!inserted) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    if (destvar != nullptr) {
        if (destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
    } else if (url != nullptr)
        HXU_puturl(where, old);
    else if (optr->setprop(part, P_TEXT, old, HXString(), HXString(), false) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}

// Ranges of fields.

void HXChunk::fmark(HXField *fptr, int4 &start, int4 &end)
{
    Boolean found;
    switch (function) {
    case F_FOUND_CHUNK:
    case F_FOUND_TEXT:
        found = fptr->foundmark(false, start, end);
        break;
    case F_FOUND_LINE:
        found = fptr->foundmark(true, start, end);
        break;
    case F_SELECTED_CHUNK:
    case F_SELECTED_TEXT:
        found = fptr->selectedmark(false, start, end, false);
        break;
    case F_SELECTED_LINE:
        found = fptr->selectedmark(true, start, end, false);
        break;
    case F_CLICK_CHAR_CHUNK:
    case F_CLICK_CHUNK:
    case F_CLICK_LINE:
    case F_CLICK_TEXT:
    case F_MOUSE_CHAR_CHUNK:
    case F_MOUSE_CHUNK:
    case F_MOUSE_TEXT:
        // Where a click or the mouse lies in laid-out text comes with the field's editing.
        found = false;
        break;
    default:
        // The whole text (the size counts one more than the characters).
        start = 0;
        end = fptr->gettextsize() > 0 ? fptr->gettextsize() - 1 : 0;
        return;
    }
    if (!found)
        start = end = 0;
}

bool HXChunk::fieldmark(HXExecPoint &ep, HXField *fptr, uint4 part, int4 &start, int4 &end,
                        bool whole)
{
    HXExecPoint text(ep);
    if (sourcekind == CS_FIELD_FUNCTION) {
        fmark(fptr, start, end);
        if (!hastext())
            return true;
        if (!fptr->returntext(text, start, end))
            return false;
        int4 s, e;
        if (!textual(text) || !text.grabsvalue() || !mark(text, s, e, false, whole)) {
            HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
            return false;
        }
        end = start + e;
        start += s;
        return true;
    }
    if (!fptr->gettext(part, text))
        return false;
    if (!textual(text) || !text.grabsvalue()) {
        HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
        return false;
    }
    HXExecPoint before(text);
    if (!before.grabsvalue() || !mark(text, start, end, true, whole)) {
        HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
        return false;
    }
    const HXString &was = before.getsvalue();
    const HXString &now = text.getsvalue();
    if (now.getlength() != was.getlength()) {
        // The missing lines and items went in as one run of delimiters: it lies where the
        // two texts first differ, and goes into the field there.
        uint4 n = now.getlength() - was.getlength();
        uint4 at = 0;
        while (at < was.getlength() && now.getstring()[at] == was.getstring()[at])
            at++;
        if (!fptr->settextindex(part, (int4)at, (int4)at,
                                HXString(now.getstring() + at, n), false)) {
            HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
            return false;
        }
    }
    return true;
}
