// One handler of a script: a message handler, a function, a getprop or a setprop handler.
//
// The parse tree (statements, names, declarations) is built once; the variables of a call
// live in a frame whose arrays exec puts in place and restores, so recursive and nested
// calls of one handler each see their own parameters and locals. A frame outlives its call
// on the handler's short list of spare frames, and the next call rebinds its variables: a
// call makes no variable and allocates nothing. Names, initial values and constants are
// views into the script text, except those added while a call runs (do, value), which are
// copies freed when that call ends; a spare frame keeps only the locals named by views.
#ifndef HX_HANDLER_H
#define HX_HANDLER_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"   // Handler_type

class HXExecPoint;
class HXScriptPoint;
class HXStatement;
class HXVariable;
class HXVarref;
class HXExpression;
class HXParameter;
class HXHandlerlist;

// Whether a count of parameters or declarations may grow by one.
inline bool HXH_roomforone(uint4 count)
{
    return count < HX_MAX_PARAMS;
}

// One declared constant; both strings are views into the script text.
struct _constant {
    HXString name;
    HXString value;
};

class HXHandler {
    struct Frame;
    HXHandlerlist *hlist;
    HXStatement *statements;  // owned list
    HXVariable **vars;        // locals of the running call
    HXVariable **globals;     // declared globals (not owned)
    HXVariable **params;      // parameter variables of the running call
    HXString *varnames;       // declared and implicit locals
    HXString *varinits;       // their initial values
    HXString *pnames;         // formals as written, "@" marking a reference
    _constant *constants;
    uint2 nglobals;
    uint2 npassedparams;      // actual parameters of the running call
    uint2 nparams;            // parameter variables of the running call
    uint2 nvnames;
    uint2 npnames;
    uint2 nconstants;
    uint2 executing;          // calls of this handler in progress
    uint2 nfixedvars;         // the first locals, whose names are views of the script
    uint2 nspareframes;
    Frame *spareframes;       // owned list
    uint2 firstline;
    uint2 lastline;
    HXString name;
    HXHandler *next;
    uint1 prop;               // getprop or setprop
    uint1 array;              // the property key is a bracketed formal
    uint1 references;         // a formal is written "@x"
    static Boolean passed;

    // Names, initial values and constants added while a call runs come from do or value
    // text that dies before the call ends, so they are copies; the call that added them
    // frees them (from these indexes on) when it ends.
    void freecopies(uint2 fromvar, uint2 fromconstant);
    // A frame with room for nparams parameters and the locals, these made and set to
    // their initial values; releaseframe recycles its variables for the next call.
    Frame *takeframe(uint2 nparams);
    void releaseframe(Frame *f, uint2 nbound);

public:
    HXHandler();
    ~HXHandler();
    HXHandler(const HXHandler &) = delete;
    HXHandler &operator=(const HXHandler &) = delete;

    // Parses from the handler keyword's name to the matching "end" line; property is set
    // for getprop and setprop handlers.
    Parse_stat parse(HXScriptPoint &sp, uint1 property);
    // Binds actuals to the formals, runs the statements and returns the handler's status.
    Exec_stat exec(HXExecPoint &ep, HXParameter *actuals);

    // Name resolution while statements are parsed. findvar and findconstant return
    // PS_NORMAL with a new node owned by the caller, or PS_NO_MATCH.
    Parse_stat findvar(const HXString &vname, HXVarref **dptr);
    Parse_stat newvar(const HXString &vname, const HXString &init, HXVarref **dptr);
    Parse_stat findconstant(const HXString &cname, HXExpression **dptr);
    Parse_stat newconstant(const HXString &cname, const HXString &value);
    Parse_stat newglobal(const HXString &gname);

    // The running call's parameter variable (parameter set) or local variable of index.
    // Inline: every variable reference of a running handler asks for its variable here.
    HXVariable *getvar(uint2 index, Boolean parameter) {
        if (parameter)
            return index < nparams ? params[index] : nullptr;
        return index < nvnames && vars != nullptr ? vars[index] : nullptr;
    }
    Exec_stat getnparams(uint2 &n);
    // n = 0 is the handler's name; otherwise parameter variable n (1-based).
    Exec_stat getparam(uint2 n, HXExecPoint &ep);
    // Formals, locals and script locals, each a comma-separated line; with globals a further
    // line of the declared globals.
    void getvarnames(HXExecPoint &ep, Boolean globals);

    // ep's text as one expression in this handler's context; the value is left in ep.
    Exec_stat eval(HXExecPoint &ep);
    // The value, as text, of the variable named by ep's text.
    Exec_stat getvar(HXExecPoint &ep);
    // Stores ep's value into the variable named vname.
    Exec_stat setvar(const HXString &vname, HXExecPoint &ep);
    // Runs ep's text as statements; errors are added at line and pos.
    Exec_stat doscript(HXExecPoint &ep, uint2 line, uint2 pos);

    static void deletestatements(HXStatement *list);

    const HXString &getname() const { return name; }
    HXHandler *getnext() const { return next; }
    void setnext(HXHandler *h) { next = h; }
    uint2 getfirstline() const { return firstline; }
    uint2 getlastline() const { return lastline; }
    // Set when a handler ends by passing its message, until cleared.
    static Boolean getpass() { return passed; }
    static void clearpass() { passed = false; }
};

// Set by exit to top (and quit): every statement list and the message path stop until the
// interface state is reset after the current event.
extern Boolean HXexitall;
// "explicitVariables": a word that names nothing is a parse error instead of a local.
extern Boolean HXexplicitvariables;

#endif
