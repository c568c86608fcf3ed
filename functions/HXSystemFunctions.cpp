// The system and environment functions.
#include "functions/HXSystemFunctions.h"

#include <cmath>
#include <cstring>

#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCliplist.h"
#include "system/HXS_machine.h"
#include "system/HXSystem.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// Answers script functions about the engine, the machine and its memory, discards queued events,
// and names what the clipboard holds. Most evaluations take a constant, a global or a system
// call's result and store it in the execution point, with settext as the shared route for C
// strings. The memory test and event flush first evaluate an operand, while the clipboard query
// tries the engine's own clipboard before asking the screen.
const char *const eventkinds[] = {"all",  "mousedown", "mouseup",  "keydown",   "keyup",
                                  "autokey", "disk",   "activate", "highlevel", "system"};

void settext(HXExecPoint &ep, const char *s)
{
    // strlen requires a NUL-terminated string that is not null, so callers must replace a null
    // pointer first.
    ep.copysvalue(s, (uint4)strlen(s));
}

} // namespace

Exec_stat HXVersion::eval(HXExecPoint &ep)
{
    // Text and number are set separately because "2.4.3" has two points and cannot be read as one
    // number.
    ep.setboth(HXString("2.4.3"), 2.4);
    return ES_NORMAL;
}

Exec_stat HXBuildNumber::eval(HXExecPoint &ep)
{
    ep.setnvalue((int4)4);
    return ES_NORMAL;
}

Exec_stat HXEnvironment::eval(HXExecPoint &ep)
{
    // Running without a user interface takes precedence: with both flags set the answer is
    // "command line".
    settext(ep, HXnoui ? "command line" : HXnofiles ? "helper application" : "development");
    return ES_NORMAL;
}

Exec_stat HXPlatform::eval(HXExecPoint &ep)
{
    settext(ep, HXplatformstring);
    return ES_NORMAL;
}

Exec_stat HXProcessor::eval(HXExecPoint &ep)
{
    settext(ep, HXS_getprocessor());
    return ES_NORMAL;
}

Exec_stat HXMachine::eval(HXExecPoint &ep)
{
    settext(ep, HXS_getmachine());
    return ES_NORMAL;
}

Exec_stat HXSystemVersion::eval(HXExecPoint &ep)
{
    char *v = HXS_getsystemversion();
    // The text has to be copied into ep before the array is freed on the next line; a null result
    // becomes empty text.
    settext(ep, v != nullptr ? v : "");
    delete[] v;
    return ES_NORMAL;
}

Exec_stat HXSysError::eval(HXExecPoint &ep)
{
    ep.setnvalue(HXS_geterrno());
    return ES_NORMAL;
}

Exec_stat HXAlternateLanguages::eval(HXExecPoint &ep)
{
    settext(ep, HXS_alternatelanguages());
    return ES_NORMAL;
}

Exec_stat HXHeapSpace::eval(HXExecPoint &ep)
{
    // A real holds whole byte counts exactly up to 2^53, far beyond the 32-bit range.
    ep.setnvalue((real8)HXS_freememory());
    return ES_NORMAL;
}

Exec_stat HXStackSpace::eval(HXExecPoint &ep)
{
    // A fixed figure; nothing is measured.
    settext(ep, "1000000");
    return ES_NORMAL;
}

HXHasMemory::HXHasMemory() : HXUnaryFunction(PE_HASMEMORY_BADPARAM, EE_HASMEMORY_BADAMOUNT) {}

Exec_stat HXHasMemory::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!ep.ton()) {
        HXeerror->add(EE_HASMEMORY_BADAMOUNT, line, pos);
        return ES_ERROR;
    }
    // Compared in 64 bits: sizes past 4 GB are neither cut nor wrapped. Sizes of none or
    // less are always there; sizes past 64 bits never.
    real8 size = ep.getnvalue();
    bool enough;
    // NaN is tested first because it fails both comparisons below and would reach the integer
    // conversion. The bound is 2^64, the first value that uint64_t cannot hold. A size of 1024.9
    // is cut to 1024 before comparing.
    if (std::isnan(size))
        enough = false;
    else if (size <= 0.0)
        enough = true;
    else if (size >= 18446744073709551616.0)
        enough = false;
    else
        enough = HXS_freememory() >= (uint64_t)size;
    ep.setsvalue(enough ? HXtruestring : HXfalsestring);
    return ES_NORMAL;
}

HXFlushEvents::~HXFlushEvents()
{
    delete kind;
}

Parse_stat HXFlushEvents::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &kind) != PS_NORMAL) {
        HXperror->add(PE_FLUSHEVENTS_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFlushEvents::eval(HXExecPoint &ep)
{
    if (kind->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_FLUSHEVENTS_BADTYPE, line, pos);
        return ES_ERROR;
    }
    const HXString &value = ep.getsvalue();
    // The index of the matching word is the code given to flushevents, so the table's order
    // matters: "mouseup" sends 2. An unknown word flushes nothing and raises no error.
    for (uint2 i = 0; i < sizeof eventkinds / sizeof eventkinds[0]; i++)
        if (value == HXString(eventkinds[i])) {
            if (HXscreen != nullptr)
                HXscreen->flushevents(i);
            break;
        }
    // Must follow the loop, since value refers to the text held in ep. The function's result is
    // empty whether or not a kind matched.
    ep.clear();
    return ES_NORMAL;
}

Exec_stat HXClipboard::eval(HXExecPoint &ep)
{
    // A missing clipboard object counts as holding nothing, which leads to the check of the system
    // selection below.
    Clipboard_mode mode = HXclipboard != nullptr ? HXclipboard->gettype() : CM_NOTHING;
    switch (mode) {
    case CM_OBJECT:
        settext(ep, "objects");
        return ES_NORMAL;
    case CM_TEXT:
        settext(ep, "text");
        return ES_NORMAL;
    case CM_IMAGE:
        settext(ep, "image");
        return ES_NORMAL;
    default:
        break;
    }
    // An active field asks for the system's text selection through its stack's window.
    if (HXactivefield != nullptr && HXscreen != nullptr) {
        HXStack *stack = HXactivefield->getstack();
        char *text = HXscreen->gettextselection(stack != nullptr ? stack->getwindow() : nullptr,
                                                true);
        // Only the presence of text matters, so the returned array is freed unread.
        if (text != nullptr) {
            delete[] text;
            settext(ep, "text");
            return ES_NORMAL;
        }
    }
    settext(ep, "empty");
    return ES_NORMAL;
}
