// The parsed script of one object: its handlers by kind, and the script-level locals,
// globals and constants.
//
// The list owns its handlers, its script locals, the array of declared globals (not the
// globals) and the constants array. Names and values are views into the script text,
// which the object keeps alive as long as the list.
#ifndef HX_HANDLERLIST_H
#define HX_HANDLERLIST_H

#include "foundation/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"
#include "script/HXHandler.h"

class HXObject;
class HXExecPoint;
class HXExpression;
class HXVariable;
class HXVarref;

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
    // PS_NO_MATCH.
    Parse_stat findhandler(Handler_type htype, const HXString &hname, HXHandler *&handler);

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
