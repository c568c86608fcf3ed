// The engine's side of the script debugger and the message box (the HXB_ family).
//
// Both are ordinary stacks found by name ("Script Debugger", "Message Box"). A trace hook
// sends a message to the debugger's card and then runs a nested event loop until the
// debugger sets traceReturn, the engine quits, the user aborts the wait, or the debugger's
// stack goes away (HXB_forget). Every global the conversation changes (interface state,
// result variable, trace flag, traced window) is restored after it.
#ifndef HX_DEBUG_H
#define HX_DEBUG_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXString.h"

class HXExecPoint;
class HXParameter;
class HXObject;
class HXStack;

// Debugger state; the trace properties read and set these.
extern Boolean HXtrace;             // statements are being traced
extern HXStack *HXtracestack;       // "traceStack": the stack whose handlers are traced
extern Boolean HXtracereturn;       // "traceReturn": the debugger lets execution continue
extern Boolean HXtraceabort;        // "traceAbort": tracing does not resume afterwards
extern uint2 HXtracedelay;          // "traceDelay"
extern int2 HXdebugdepth;           // nested debugger conversations
extern HXObject *HXtracewindow;     // the object being traced while the debugger runs
// Found by name on first use and kept until their stack goes away (HXB_forget).
extern HXStack *HXmessagebox;       // the "Message Box" stack
extern HXObject *HXdebugcard;       // the current card of the "Script Debugger" stack

// Shows ep's value in the message box; without a user interface prints it and a line feed
// (none after a value that is empty or already ends in one) on standard output.
void HXB_setmsg(HXExecPoint &ep);
// Sends message to the debugger's card and waits for the debugger. Does nothing without a
// debugger card or a trace stack.
void HXB_message(HXExecPoint &ep, const char *message, HXParameter *params);
// The standard parameters: object name, handler name, line, position, and with an error other
// than EE_NONE the execution-error list (which is cleared after the message).
void HXB_prepmessage(HXExecPoint &ep, const char *message, uint2 line, uint2 pos,
                     Exec_errors error);
void HXB_trace(HXExecPoint &ep, uint2 line, uint2 pos);
void HXB_break(HXExecPoint &ep, uint2 line, uint2 pos);
void HXB_error(HXExecPoint &ep, uint2 line, uint2 pos, Exec_errors error);
void HXB_done(HXExecPoint &ep);
void HXB_setvar(HXExecPoint &ep, const HXString &name);
// Forgets the remembered message box and debugger card (and the trace stack) when they
// belong to stack, or all of them with none; a conversation in progress with that debugger
// ends. The stack layer calls it before a stack is destroyed.
void HXB_forget(HXStack *stack);

#endif
