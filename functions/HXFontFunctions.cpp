// The font functions.
#include "functions/HXFontFunctions.h"

#include "text/HXFontlist.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "stacks/HXDispatch.h"

// The dispatcher's font list; a run without a dispatcher (a plain script) keeps its own.
static HXFontlist *fontlist()
{
    // Made by the first call that finds no dispatcher, then shared by later ones.
    static HXFontlist *own = nullptr;
    // Tested on each call, so a dispatcher that appears later takes over from the private list.
    if (HXdispatcher != nullptr)
        return HXdispatcher->getfontlist();
    if (own == nullptr)
        own = new HXFontlist;
    return own;
}

Exec_stat HXFontNames::eval(HXExecPoint &ep)
{
    fontlist()->getfontnames(ep);
    return ES_NORMAL;
}

HXFontSizes::HXFontSizes() : HXUnaryFunction(PE_FONTSIZES_BADPARAM, EE_FONTSIZES_BADFONTEXP)
{
}

Exec_stat HXFontSizes::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    // ep holds the name and also receives the sizes, so the name is cloned first and freed once
    // the list has answered.
    char *name = ep.getsvalue().clone();
    fontlist()->getfontsizes(name, ep);
    delete[] name;
    return ES_NORMAL;
}

HXFontStyles::~HXFontStyles()
{
    // Either may still be null if parse failed or never ran; deleting null does nothing.
    delete fontname;
    delete fontsize;
}

Parse_stat HXFontStyles::parse(HXScriptPoint &sp, Boolean)
{
    if (get2params(sp, &fontname, &fontsize) != PS_NORMAL) {
        HXperror->add(PE_FONTSTYLES_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFontStyles::eval(HXExecPoint &ep)
{
    if (fontname->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_FONTSTYLES_BADFONTEXP, line, pos);
        return ES_ERROR;
    }
    // Cloned now because evaluating the size reuses ep. From here on every exit has to free name.
    char *name = ep.getsvalue().clone();
    uint2 size;
    // The order matters: getuint2 converts what the evaluation left in ep, and size is usable only
    // after both succeed.
    if (fontsize->eval(ep) != ES_NORMAL
        || !ep.getuint2(size, line, pos, EE_FONTSTYLES_BADSIZEEXP)) {
        delete[] name;
        return ES_ERROR;
    }
    fontlist()->getfontstyles(name, size, ep);
    delete[] name;
    return ES_NORMAL;
}
