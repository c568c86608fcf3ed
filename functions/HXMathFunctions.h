// The mathematical functions: abs, trigonometry, exponentials and logarithms, sqrt,
// trunc, the two roundings, random and the two financial factors.
//
// Every parameter must read as a number and every value is a number. The guarded
// functions clear errno, compute, and fail with their result code when errno was set or
// the value is not a number; errno is left clear either way.
#ifndef HX_MATHFUNCTIONS_H
#define HX_MATHFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;

// One parameter in the one-parameter form, one value computed from it.
class HXMathFunction : public HXFunction {
public:
    typedef real8 (*Compute)(real8);

private:
    HXExpression *source;
    Compute compute;
    Parse_errors parsecode;
    Exec_errors paramcode;
    Exec_errors resultcode; // EE_NONE: no check of the value

protected:
    HXMathFunction(Compute c, Parse_errors pcode, Exec_errors ecode, Exec_errors rcode)
        : source(nullptr), compute(c), parsecode(pcode), paramcode(ecode), resultcode(rcode) {}

public:
    ~HXMathFunction() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAbs : public HXMathFunction {
public:
    HXAbs();
};

class HXAcos : public HXMathFunction {
public:
    HXAcos();
};

class HXAsin : public HXMathFunction {
public:
    HXAsin();
};

class HXAtan : public HXMathFunction {
public:
    HXAtan();
};

class HXCos : public HXMathFunction {
public:
    HXCos();
};

class HXSin : public HXMathFunction {
public:
    HXSin();
};

class HXTan : public HXMathFunction {
public:
    HXTan();
};

class HXExp : public HXMathFunction {
public:
    HXExp();
};

// exp(x) - 1.
class HXExp1 : public HXMathFunction {
public:
    HXExp1();
};

class HXExp2 : public HXMathFunction {
public:
    HXExp2();
};

class HXExp10 : public HXMathFunction {
public:
    HXExp10();
};

class HXLn : public HXMathFunction {
public:
    HXLn();
};

// log(1 + x).
class HXLn1 : public HXMathFunction {
public:
    HXLn1();
};

class HXLog2 : public HXMathFunction {
public:
    HXLog2();
};

class HXLog10 : public HXMathFunction {
public:
    HXLog10();
};

class HXSqrt : public HXMathFunction {
public:
    HXSqrt();
};

// Toward zero.
class HXTrunc : public HXMathFunction {
public:
    HXTrunc();
};

// atan2(y, x).
class HXAtan2 : public HXFunction {
    HXExpression *s1;
    HXExpression *s2;

public:
    HXAtan2() : s1(nullptr), s2(nullptr) {}
    ~HXAtan2() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// round(number [, digits]) half away from zero; statRound half to even. The scale is a
// power of the double just above 10, so that a decimal half written in the text (1.005)
// lands on the side it reads as.
class HXRounding : public HXFunction {
    HXExpression *source;
    HXExpression *digits;
    Boolean toeven;

protected:
    explicit HXRounding(Boolean even) : source(nullptr), digits(nullptr), toeven(even) {}

public:
    ~HXRounding() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXRound : public HXRounding {
public:
    HXRound() : HXRounding(false) {}
};

class HXStatRound : public HXRounding {
public:
    HXStatRound() : HXRounding(true) {}
};

// random(n): an integer from 1 to n, n rounded half away from zero; n of 0 or less is
// not checked (0 gives 1).
class HXRandom : public HXFunction {
    HXExpression *limit;

public:
    HXRandom() : limit(nullptr) {}
    ~HXRandom() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// annuity(rate, periods) and compound(rate, periods): no check of the value, so a rate
// of 0 gives annuity the not-a-number 0 / 0.
class HXFinance : public HXFunction {
    HXExpression *rate;
    HXExpression *periods;
    Boolean isannuity;

protected:
    explicit HXFinance(Boolean annuity) : rate(nullptr), periods(nullptr), isannuity(annuity) {}

public:
    ~HXFinance() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAnnuity : public HXFinance {
public:
    HXAnnuity() : HXFinance(true) {}
};

class HXCompound : public HXFinance {
public:
    HXCompound() : HXFinance(false) {}
};

#endif
