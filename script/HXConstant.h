// Constant nodes: numbers as written in a script, and the named constants.
//
// The node keeps the text as written next to its value, so "put 1.50" shows 1.50 and
// "put 0x1F" shows 0x1F while arithmetic sees 1.5 and 31. The text is a view: into the
// script for numbers, into the static constants table for names. A number of HX_MAXREAL8
// marks a constant that is text only.
#ifndef HX_CONSTANT_H
#define HX_CONSTANT_H

#include "foundation/HXString.h"
#include "script/HXExpression.h"

class HXConstant : public HXExpression {
    HXString svalue;
    real8 nvalue;

public:
    HXConstant(const HXString &s, real8 n) : svalue(s), nvalue(n) { ready = RK_CONSTANT; }
    Exec_stat eval(HXExecPoint &ep) override;
    const HXString &getsvalue() const { return svalue; }
    real8 getnvalue() const { return nvalue; }
};

#endif
