// value and merge: script text known only at run time, evaluated where the call stands.
//
// Both keep the handler they were parsed in (not owned; none at script level), so the
// text sees that handler's variables. The text is always copied before it is run: it may
// view a variable that the running text changes.
#ifndef HX_VALUEFUNCTIONS_H
#define HX_VALUEFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXChunk;
class HXExecPoint;
class HXHandler;
class HXScriptPoint;

// value(text [, object]): the text as one expression, in the handler or in the object's
// context.
class HXValue : public HXFunction {
    HXHandler *handler;
    HXExpression *source;
    HXChunk *object;

public:
    HXValue() : handler(nullptr), source(nullptr), object(nullptr) {}
    ~HXValue() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// merge(template): "[[expression]]" blocks replaced by their values, "<?statements?>"
// blocks by the result they leave.
class HXMerge : public HXFunction {
    HXHandler *handler;
    HXExpression *source;

public:
    HXMerge() : handler(nullptr), source(nullptr) {}
    ~HXMerge() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
