// The base of the built-in function nodes, with what every function shares: the parse of
// a function without parameters, the optional object target, and the list statistics.
//
// A function node owns the parameter expressions its subclass parses (slots that stay
// none when a parameter is absent) and deletes them in its destructor. A failed parse
// leaves its own error code after the argument parser's, and the caller deletes the node.
// A failed eval adds the function's code at the node's line and position.
#ifndef HX_FUNCTION_H
#define HX_FUNCTION_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"

class HXChunk;
class HXExecPoint;
class HXScriptPoint;

class HXFunction : public HXExpression {
public:
    HXFunction() {}
    ~HXFunction() override;

    // A function without parameters: "the" word, or the word with "()" (else parse
    // error 140 after the list's own errors).
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;

    // An object target: "of" (or "on") and an object reference, or "(" reference ")";
    // with the "the" flag or "()" it may be absent unless required. Errors: 124 no "(",
    // 141 a reference that does not parse, 125 no ")". The chunk, once made, is the
    // caller's to delete even when its parse failed.
    Parse_stat parsetarget(HXScriptPoint &sp, Boolean the, Boolean required,
                           HXChunk *&target);

    // A statistic (F_AVERAGE, F_MAX, F_MIN, F_MEDIAN, F_STD_DEV, F_SUM, or F_UNDEFINED
    // for the count) over params, left as a number in ep. Several parameters must each be
    // a number; a single one may be an array (its elements) or a comma list. Returns
    // ES_ERROR after execution error 219 (a parameter or element not a number) or 221 (a
    // list item not a number, with the item as token). No values give 0.
    Exec_stat evalparams(Functions function, HXParameter *params, HXExecPoint &ep);
};

// A function of one parameter: the one-parameter form, with the function's own parse code
// after the form's errors, and its own execution code when the parameter fails.
class HXUnaryFunction : public HXFunction {
    Parse_errors parseerror;
    Exec_errors sourceerror;

protected:
    HXExpression *source;

    HXUnaryFunction(Parse_errors pe, Exec_errors ee) : parseerror(pe), sourceerror(ee), source(nullptr) {}
    // Evaluates the parameter into ep; false after adding the function's code.
    [[nodiscard]] bool evalsource(HXExecPoint &ep);

public:
    ~HXUnaryFunction() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
};

#endif
