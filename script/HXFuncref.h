// A call of a user function handler in an expression: foo(1, 2).
//
// The call goes to the front scripts and then along the message path of the object whose
// script holds it (recorded at parse, since an expression can be evaluated for another
// object's handler through value or send). The function's value is what it left in the
// result variable.
#ifndef HX_FUNCREF_H
#define HX_FUNCREF_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXExpression.h"

class HXObject;

class HXFuncref : public HXExpression {
    HXObject *object;       // not owned
    HXString name;          // a view into the script text
    HXParameter *params;    // owned list
    bool deferred = false;  // every parameter is read when bound (calldeferred)

public:
    explicit HXFuncref(const HXString &n);
    ~HXFuncref() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
