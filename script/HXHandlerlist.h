// The parsed script of one object: its handlers by kind, and the script-level locals,
// globals and constants.
//
// The list owns its handlers, its script locals, the array of declared globals (not the
// globals) and the constants array. Names and values are views into the script text,
// which the object keeps alive as long as the list.
#ifndef HX_HANDLERLIST_H
#define HX_HANDLERLIST_H

#include <cstdint>
#include <cstring>

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"
#include "script/HXHandler.h"

class HXObject;
class HXExecPoint;
class HXExpression;
class HXVariable;
class HXVarref;

// Whether the first and last sizeof(W) of l bytes (l from sizeof(W) to twice it) are the
// same at a and b: all of them, as the two words may overlap.
template <typename W> inline bool HXH_sameends(const char *a, const char *b, uint4 l)
{
    W a0, a1, b0, b1;
    memcpy(&a0, a, sizeof(W));
    memcpy(&b0, b, sizeof(W));
    memcpy(&a1, a + l - sizeof(W), sizeof(W));
    memcpy(&b1, b + l - sizeof(W), sizeof(W));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether l bytes at a and b are the same. Names are mostly short: up to 16 bytes they are
// compared as two words each, without a call of memcmp.
inline bool HXH_samebytes(const char *a, const char *b, uint4 l)
{
    if (l >= 8 && l <= 16)
        return HXH_sameends<uint64_t>(a, b, l);
    if (l >= 4 && l < 8)
        return HXH_sameends<uint32_t>(a, b, l);
    if (l < 4) {
        for (uint4 i = 0; i < l; i++)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return memcmp(a, b, l) == 0;
}

class HXHandlerlist {
    HXHandler *handlers[4];     // by Handler_type - 1, each in script order
    HXObject *object;
    HXVariable *vars;           // script locals in declaration order (owned)
    HXVariable **globals;       // declared at script level (not owned)
    _constant *constants;
    uint2 nglobals;
    uint2 nconstants;

public:
    HXHandlerlist();
    ~HXHandlerlist();
    HXHandlerlist(const HXHandlerlist &) = delete;
    HXHandlerlist &operator=(const HXHandlerlist &) = delete;

    // PS_NORMAL, or PS_ERROR after adding parse errors; the handlers parsed before a
    // failure stay in the list.
    Parse_stat parse(HXObject *objptr, const char *script);
    // PS_NORMAL and the first handler of that kind named hname (any case); else
    // PS_NO_MATCH. Inline: every message and call looks here.
    Parse_stat findhandler(Handler_type htype, const HXString &hname, HXHandler *&handler) {
        if (htype < HT_MESSAGE || htype > HT_SETPROP)
            return PS_NO_MATCH;
        uint4 l = hname.getlength();
        const char *s = hname.getstring();
        for (HXHandler *hptr = handlers[htype - 1]; hptr != nullptr; hptr = hptr->getnext()) {
            // Mostly the name is written as the handler's own: the bytes match before any
            // case is folded.
            const HXString &n = hptr->getname();
            if (n.getlength() != l || (!HXH_samebytes(n.getstring(), s, l) && !(n == hname)))
                continue;
            handler = hptr;
            return PS_NORMAL;
        }
        return PS_NO_MATCH;
    }

    // Script-level names; see HXHandler for the conventions.
    Parse_stat findvar(const HXString &vname, HXVarref **dptr);
    Parse_stat newvar(const HXString &vname, const HXString &init, HXVarref **dptr);
    Parse_stat newglobal(const HXString &gname);
    Parse_stat findconstant(const HXString &cname, HXExpression **dptr);
    Parse_stat newconstant(const HXString &cname, const HXString &value);

    // Appends the script locals' names, comma-separated.
    void appendvarnames(HXExecPoint &ep);
    Boolean hasvars() const { return vars != nullptr; }
    Boolean hashandlers() const { return handlers[HT_MESSAGE - 1] != nullptr; }
    HXObject *getparent() const { return object; }

    // The global named gname; made (name copied) at the head of the global list when none
    // exists yet.
    static HXVariable *getglobal(const HXString &gname);
};

#endif
