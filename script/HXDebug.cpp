// The debugger and message-box hooks.
//
// A debugger conversation is a nested event loop inside the running handler. It must end
// even when the debugger never sets traceReturn: on quit, when the user aborts the wait and
// once the debugger's stack is gone, or the engine would hang inside the traced handler.
#include "script/HXDebug.h"

#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "system/HXStream.h"

Boolean HXtrace = false;
HXStack *HXtracestack = nullptr;
Boolean HXtracereturn = false;
Boolean HXtraceabort = false;
uint2 HXtracedelay = 500;
int2 HXdebugdepth = 0;
HXObject *HXtracewindow = nullptr;
HXStack *HXmessagebox = nullptr;
HXObject *HXdebugcard = nullptr;

namespace {

// The window mode of a message box whose stack has no user level.
const uint2 WM_MODELESS_MODE = 3;

HXStack *findnamed(HXExecPoint &ep, const char *stackname)
{
    HXObject *optr = ep.getobj();
    HXStack *sptr = optr != nullptr ? optr->getstack() : HXdefaultstackptr;
    if (sptr == nullptr)
        return nullptr;
    return sptr->findstackname(HXString(stackname));
}

void freeparams(HXParameter *list)
{
    while (list != nullptr) {
        HXParameter *p = list;
        list = list->getnext();
        delete p;
    }
}

} // namespace

void HXB_setmsg(HXExecPoint &ep)
{
    if (HXnoui) {
        ep.tos();
        const HXString &s = ep.getsvalue();
        if (s.getlength() > 0) {
            (void)HXS_putout(s.getstring(), s.getlength());
            if (s.getstring()[s.getlength() - 1] != '\n')
                (void)HXS_putout("\n", 1);
        }
        return;
    }
    ep.grabsvalue();
    if (HXmessagebox == nullptr)
        HXmessagebox = findnamed(ep, HXmessageboxstring);
    if (HXmessagebox == nullptr)
        return;
    HXObject *optr = ep.getobj();
    HXStack *owner = optr != nullptr ? optr->getstack() : HXdefaultstackptr;
    uint2 level = HXmessagebox->userlevel();
    uint2 mode = level == 0 ? WM_MODELESS_MODE : level + 2;
    if (HXmessagebox->getmode() == mode)
        HXmessagebox->raise();
    else
        HXmessagebox->openrect(owner != nullptr ? owner->getrect() : HXmessagebox->getrect(),
                               mode);
    HXObject *fptr = HXmessagebox->getchild(CT_EXPRESSION, HXString("1"), CT_FIELD);
    // Only shown: a field that refuses the text leaves the box as it was.
    if (fptr != nullptr)
        (void)fptr->setsprop(P_TEXT, ep.getsvalue());
}

void HXB_message(HXExecPoint &ep, const char *message, HXParameter *params)
{
    if (HXdebugcard == nullptr) {
        HXStack *sptr = findnamed(ep, HXdebuggerstring);
        if (sptr != nullptr)
            HXdebugcard = sptr->getchild(CT_THIS, HXString(), CT_CARD);
    }
    if (HXdebugcard == nullptr || HXtracestack == nullptr)
        return;

    HXtrace = false;
    HXtracewindow = ep.getobj();
    // The debugger's own commands must not change the traced handler's result.
    HXVariable debugresult(HXString("HXdebugresult"));
    HXScoped result(HXresult, &debugresult);

    HXtracereturn = false;
    HXScoped exits(HXexitall, false);
    // The debugger's own handlers report their errors; the traced handler goes on.
    (void)HXdebugcard->message(message, params, true, false);
    if (++HXdebugdepth > 2)
        fprintf(stderr, "Debug depth %d\n", HXdebugdepth);
    while (!HXtracereturn && !HXquit && HXdebugcard != nullptr && HXscreen != nullptr) {
        if (HXscreen->wait(10.0, true, true))
            break;  // the user aborted, or the engine quits
    }
    HXdebugdepth--;
    if (HXtraceabort)
        HXtraceabort = false;
    else if (HXtracestack != nullptr)
        HXtrace = true;

    HXtracewindow = nullptr;
}

void HXB_prepmessage(HXExecPoint &ep, const char *message, uint2 line, uint2 pos,
                     Exec_errors error)
{
    const char *objname = ep.getcurobjname();
    HXHandler *hptr = ep.gethandler();
    HXParameter *first = new HXParameter(HXString(objname != nullptr ? objname : ""));
    HXParameter *p = new HXParameter(hptr != nullptr ? hptr->getname() : HXString());
    first->setnext(p);
    HXParameter *last = p;
    p = new HXParameter();
    p->setn(line);
    last->setnext(p);
    last = p;
    p = new HXParameter();
    p->setn(pos);
    last->setnext(p);
    last = p;
    char *errors = nullptr;
    if (error != EE_NONE) {
        HXeerror->add(error, line, pos);
        errors = HXeerror->getsvalue().clone();
        last->setnext(new HXParameter(HXString(errors)));
    }
    HXB_message(ep, message, first);
    if (error != EE_NONE)
        HXeerror->clear();
    freeparams(first);
    delete[] errors;
}

void HXB_trace(HXExecPoint &ep, uint2 line, uint2 pos)
{
    HXB_prepmessage(ep, HXtracestring, line, pos, EE_NONE);
}

void HXB_break(HXExecPoint &ep, uint2 line, uint2 pos)
{
    HXB_prepmessage(ep, HXtracebreakstring, line, pos, EE_NONE);
}

void HXB_error(HXExecPoint &ep, uint2 line, uint2 pos, Exec_errors error)
{
    HXB_prepmessage(ep, HXtraceerrorstring, line, pos, error);
}

void HXB_done(HXExecPoint &ep)
{
    HXB_message(ep, HXtracedonestring, nullptr);
}

void HXB_setvar(HXExecPoint &ep, const HXString &name)
{
    ep.tos();
    // A copy: the debugger's handlers may change the variable the value views.
    char *v = ep.getsvalue().clone();
    HXParameter *first = new HXParameter(name);
    first->setnext(new HXParameter(HXString(v, ep.getsvalue().getlength())));
    HXB_message(ep, HXupdatevariablestring, first);
    freeparams(first);
    delete[] v;
}

void HXB_forget(HXStack *stack)
{
    if (stack == nullptr || stack == HXmessagebox)
        HXmessagebox = nullptr;
    if (HXdebugcard != nullptr && (stack == nullptr || HXdebugcard->getstack() == stack))
        HXdebugcard = nullptr;
    if (stack != nullptr && stack == HXtracestack)
        HXtracestack = nullptr;
}
