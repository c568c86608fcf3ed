// Chunks: the properties of the objects they name, and the text attributes of ranges of
// fields.
#include "script/HXChunk.h"

#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXChunkShared.h"
#include "script/HXVariable.h"

using hxchunk::asfield;
using hxchunk::textual;

// True sends getprop and setprop to the text attributes of a range, false to the properties of the
// object itself. Text levels win over the source kind: a chunk with hastext() is a range even when
// its function is listed below.
bool HXChunk::namesrange() const
{
    if (hastext())
        return true;
    if (sourcekind != CS_FIELD_FUNCTION)
        return false;
    // These functions stand for a whole object; others count as ranges, so F_CLICK_LINE gives true
    // where F_CLICK_FIELD gives false.
    switch (function) {
    case F_CLICK_FIELD:
    case F_FOCUSED_OBJECT:
    case F_FOUND_FIELD:
    case F_MOUSE_CONTROL:
    case F_SELECTED_FIELD:
    case F_SELECTED_IMAGE:
        return false;
    default:
        return true;
    }
}

// On success with namesrange() true, optr is a field, which is why the callers use asfield's
// result without a null test.
bool HXChunk::propobject(HXExecPoint &ep, HXObject *&optr, uint4 &part)
{
    // Resolving may reparse a value and take over the text levels it spells (take_components), so
    // namesrange() has to be asked after this call, not before.
    if (!getobj(ep, optr, part, true)) {
        // getobj can fail without adding an error, as for a chunk of text only; this one is added
        // either way.
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange() && asfield(optr) == nullptr) {
        // Text attributes belong to a range of a field.
        HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::getprop(Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective)
{
    HXObject *optr;
    uint4 part;
    if (!propobject(ep, optr, part))
        return false;
    // For a range, key plays no part.
    if (namesrange()) {
        HXField *fptr = asfield(optr);
        int4 start, end;
        if (!fieldmark(ep, fptr, part, start, end, false))
            return false;
        if (fptr->gettextatts(part, which, ep, effective, start, end) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTGETATTS, line, pos);
            return false;
        }
        return true;
    }
    if (optr->getprop(part, which, ep, key, effective) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTGETPROP, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::setprop(Properties which, HXExecPoint &ep, const HXString &name,
                      const HXString &key, Boolean effective)
{
    HXObject *optr;
    uint4 part;
    if (!propobject(ep, optr, part))
        return false;
    if (namesrange()) {
        // The range is found on a copy: ep holds the value.
        HXField *fptr = asfield(optr);
        int4 start, end;
        HXExecPoint range(ep);
        if (!fieldmark(range, fptr, part, start, end, false))
            return false;
        // The value has to pass textual() before getsvalue() reads it, so the order of the two
        // tests matters.
        if (!textual(ep)
            || fptr->settextatts(part, which, ep.getsvalue(), start, end) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSETATTS, line, pos);
            return false;
        }
        return true;
    }
    if (optr->setprop(part, which, ep, name, key, effective) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTGETPROP, line, pos);
        return false;
    }
    return true;
}
