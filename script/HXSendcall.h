// The way of a call, a command's or a function's, to its handlers: the front scripts, then
// the message path of the target.
//
// Inline in both kinds of call, since every call of a handler takes it.
#ifndef HX_SENDCALL_H
#define HX_SENDCALL_H

#include "system/HXDefs.h"
#include "foundation/HXScoped.h"
#include "foundation/HXString.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

// Offers a call to the front scripts, then to target along its message path (target may be
// none); returns the status of whoever handled it. byfront, when given, tells whether a
// front script ended the call.
inline Exec_stat sendcall(HXObject *target, Handler_type which, const HXString &name,
                          HXParameter *params, HXExecPoint &ep, bool *byfront = nullptr)
{
    HXScoped current(HXcurrentep, &ep);
    Exec_stat stat = ES_NOT_HANDLED;
    if (HXfrontscripts != nullptr)
        stat = HXObjectList::offer(HXfrontscripts, which, name, params);
    HXScoped dynamic(HXdynamicpath, HXdynamiccard != nullptr);
    bool passed = stat == ES_PASS || stat == ES_NOT_HANDLED;
    if (byfront != nullptr)
        *byfront = !passed;
    if (passed && target != nullptr) {
        // A call that starts at a card or at a control placed directly on it is offered to
        // the card's background groups too.
        HXObject *parent = target->getparent();
        Chunk_term type = target->gettype();
        Boolean direct = type == CT_CARD
            || (type != CT_GROUP && type != CT_STACK && parent != nullptr
                && parent->gettype() == CT_CARD);
        stat = target->handle(which, name, params, true, direct);
    }
    return stat;
}

#endif
