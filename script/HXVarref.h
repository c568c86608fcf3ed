// Variable references: the expression node that names a variable, with an optional key.
//
// A reference to a handler's parameter or local holds the handler and an index, never the
// variable: each call of the handler has its own variables, and the reference finds the
// running call's one at every use, so recursive calls through one parse tree stay apart.
// Globals and script locals exist once and are held directly.
#ifndef HX_VARREF_H
#define HX_VARREF_H

#include <cassert>

#include "system/HXDefs.h"
#include "script/HXConstant.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"

class HXExecPoint;
class HXScriptPoint;
class HXVariable;
class HXHandler;

class HXVarref : public HXExpression {
    HXVariable *ref;        // a global or script local; none for a handler's variable
    HXHandler *handler;     // whose running call holds the variable; none for ref
    HXExpression *key;      // owned; none for a plain reference
    uint1 isparam;          // index counts the handler's parameters, not its locals
    uint2 index;

    HXVariable *fetchvar() {
        HXVariable *v = ref != nullptr ? ref : handler->getvar(index, isparam);
        // A handler's reference is only evaluated while that handler runs.
        assert(v != nullptr);
        return v;
    }

public:
    explicit HXVarref(HXVariable *v);
    HXVarref(HXHandler *h, uint2 i, uint1 param);
    ~HXVarref() override;

    bool haskey() const { return key != nullptr; }
    // Reads an optional key in brackets ("[" or "{", closed by either "]" or "}").
    // Parse errors 441 (the key) and 442 (no closing bracket).
    Parse_stat parsearray(HXScriptPoint &sp);
    // The variable's or the element's value; a key that fails is execution error 617.
    Exec_stat eval(HXExecPoint &ep) override {
        if (key != nullptr)
            return evalelement(ep);
        HXVariable *v = fetchvar();
        if (!v->evalvalue(ep))
            v->eval(ep, false);
        return ES_NORMAL;
    }
    Exec_stat evalelement(HXExecPoint &ep);
    // The variable of a reference without a key.
    HXVariable *getwhole() {
        assert(key == nullptr);
        return fetchvar();
    }
    // The same, for a reference whose Ready_kind is known: no test of the other kinds.
    template <Ready_kind K> HXVariable *getwhole() {
        assert(key == nullptr && getready() == K);
        HXVariable *v = K == RK_VARIABLE ? ref : handler->getvar(index, K == RK_PARAMETER);
        // A handler's reference is only evaluated while that handler runs.
        assert(v != nullptr);
        return v;
    }
    // The variable; none for an element, which is no variable.
    HXVariable *getvar() override;
    // Stores (with append: appends) ep's value into the variable or the element.
    Exec_stat set(HXExecPoint &ep, Boolean append) {
        if (key != nullptr)
            return setelement(ep, append);
        return fetchvar()->set(ep, HXString(), false, true, append) ? ES_NORMAL : ES_ERROR;
    }
    Exec_stat setelement(HXExecPoint &ep, Boolean append);
    // set without append, handing ep's buffer over where the variable can take it
    // (HXVariable::takebuffer); ep's value is then gone.
    Exec_stat take(HXExecPoint &ep) {
        if (key == nullptr && fetchvar()->takebuffer(ep))
            return ES_NORMAL;
        return set(ep, false);
    }
    // put into the reference: clearuql, then set without append.
    Exec_stat putinto(HXExecPoint &ep) {
        HXVariable *v = fetchvar();
        v->clearuql();
        if (key != nullptr)
            return setelement(ep, false);
        return v->put(ep) ? ES_NORMAL : ES_ERROR;
    }
    // The variable becomes undefined, without its array and text buffer, key or not.
    void clear();
    // The variable becomes undefined when it still holds its own name as its value.
    void clearuql() { fetchvar()->clearuql(); }
    // Deletes the variable's value or the element.
    Exec_stat dofree(HXExecPoint &ep);
};

// The number of e, a whole variable or a constant, as eval and ton would give it, read
// without evaluating anything; false for every other node or value, which the caller
// evaluates instead. Arithmetic reads its operands through it.
inline bool HXV_readynumber(HXExpression *e, real8 &n)
{
    switch (e->getready()) {
    case RK_VARIABLE:
        return static_cast<HXVarref *>(e)->getwhole<RK_VARIABLE>()->readynumber(n);
    case RK_PARAMETER:
        return static_cast<HXVarref *>(e)->getwhole<RK_PARAMETER>()->readynumber(n);
    case RK_LOCAL:
        return static_cast<HXVarref *>(e)->getwhole<RK_LOCAL>()->readynumber(n);
    case RK_CONSTANT:
        n = static_cast<HXConstant *>(e)->getnvalue();
        return n != HX_MAXREAL8;
    default:
        return false;
    }
}

#endif
