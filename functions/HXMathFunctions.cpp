// The mathematical functions.
#include "functions/HXMathFunctions.h"

#include <cerrno>
#include <cmath>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "script/HXScriptPoint.h"

namespace {

// The wrappers give each constructor below one plain function of the Compute type, as the
// library's own names are overloaded.
real8 doabs(real8 x) { return fabs(x); }
real8 doacos(real8 x) { return acos(x); }
real8 doasin(real8 x) { return asin(x); }
real8 doatan(real8 x) { return atan(x); }
real8 docos(real8 x) { return cos(x); }
real8 dosin(real8 x) { return sin(x); }
real8 dotan(real8 x) { return tan(x); }
real8 doexp(real8 x) { return exp(x); }
real8 doexp1(real8 x) { return exp(x) - 1.0; }
real8 doexp2(real8 x) { return pow(2.0, x); }
real8 doexp10(real8 x) { return pow(10.0, x); }
// A negative argument gives NaN, but 0 gives minus infinity, which eval refuses only if the
// library sets errno. The other logarithms below behave the same way.
real8 doln(real8 x) { return log(x); }
real8 doln1(real8 x) { return log(1.0 + x); }
real8 dolog2(real8 x) { return log(x) / log(2.0); }
real8 dolog10(real8 x) { return log(x) / log(10.0); }
real8 dosqrt(real8 x) { return sqrt(x); }
// Drops the fraction toward zero, so -2.7 gives -2 and 2.7 gives 2; HXRandom uses it as well.
real8 dotrunc(real8 x) { return x < 0.0 ? ceil(x) : floor(x); }

// Evaluates e as a number into d; false after adding code at the node's position. An
// array is no number.
bool getnumber(HXExpression *e, HXExecPoint &ep, real8 &d, Exec_errors code, uint2 line, uint2 pos)
{
    // The array test comes before ton, so an array is refused without a conversion being tried. On
    // failure d is left unset, and callers must return without reading it.
    if (e->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
        HXeerror->add(code, line, pos);
        return false;
    }
    d = ep.getnvalue();
    return true;
}

} // namespace

HXMathFunction::~HXMathFunction()
{
    delete source;
}

Parse_stat HXMathFunction::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1param(sp, &source, the) != PS_NORMAL) {
        HXperror->add(parsecode, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMathFunction::eval(HXExecPoint &ep)
{
    real8 x;
    if (!getnumber(source, ep, x, paramcode, line, pos))
        return ES_ERROR;
    // Only abs and trunc are built with EE_NONE, and their value goes out unchecked.
    if (resultcode == EE_NONE) {
        ep.setnvalue(compute(x));
        return ES_NORMAL;
    }
    // Library functions set errno but do not reset it, so an older error would otherwise fail a
    // good result.
    errno = 0;
    real8 r = compute(x);
    ep.setnvalue(r);
    // The NaN test also catches a domain error the library did not record in errno, as well as a
    // NaN parameter. An overflow that sets errno, such as exp of 1000, fails with the same result
    // code as a domain error.
    if (errno != 0 || std::isnan(r)) {
        errno = 0;
        HXeerror->add(resultcode, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// The codes go in the order parse, parameter, result; swapping the last two would still compile,
// since both are Exec_errors.
HXAbs::HXAbs() : HXMathFunction(doabs, PE_ABS_BADPARAM, EE_ABS_BADSOURCE, EE_NONE) {}
HXAcos::HXAcos() : HXMathFunction(doacos, PE_ACOS_BADPARAM, EE_ACOS_BADSOURCE, EE_ACOS_DOMAIN) {}
HXAsin::HXAsin() : HXMathFunction(doasin, PE_ASIN_BADPARAM, EE_ASIN_BADSOURCE, EE_ASIN_DOMAIN) {}
HXAtan::HXAtan() : HXMathFunction(doatan, PE_ATAN_BADPARAM, EE_ATAN_BADSOURCE, EE_ATAN_DOMAIN) {}
HXCos::HXCos() : HXMathFunction(docos, PE_COS_BADPARAM, EE_COS_BADSOURCE, EE_COS_DOMAIN) {}
HXSin::HXSin() : HXMathFunction(dosin, PE_SIN_BADPARAM, EE_SIN_BADSOURCE, EE_SIN_DOMAIN) {}
HXTan::HXTan() : HXMathFunction(dotan, PE_TAN_BADPARAM, EE_TAN_BADSOURCE, EE_TAN_DOMAIN) {}
HXExp::HXExp() : HXMathFunction(doexp, PE_EXP_BADPARAM, EE_EXP_BADSOURCE, EE_EXP_DOMAIN) {}
HXExp1::HXExp1() : HXMathFunction(doexp1, PE_EXP1_BADPARAM, EE_EXP1_BADSOURCE, EE_EXP1_DOMAIN) {}
HXExp2::HXExp2() : HXMathFunction(doexp2, PE_EXP2_BADPARAM, EE_EXP2_BADSOURCE, EE_EXP2_DOMAIN) {}
HXExp10::HXExp10()
    : HXMathFunction(doexp10, PE_EXP10_BADPARAM, EE_EXP10_BADSOURCE, EE_EXP10_DOMAIN) {}
HXLn::HXLn() : HXMathFunction(doln, PE_LN_BADPARAM, EE_LN_BADSOURCE, EE_LN_DOMAIN) {}
HXLn1::HXLn1() : HXMathFunction(doln1, PE_LN1_BADPARAM, EE_LN1_BADSOURCE, EE_LN1_DOMAIN) {}
HXLog2::HXLog2() : HXMathFunction(dolog2, PE_LOG2_BADPARAM, EE_LOG2_BADSOURCE, EE_LOG2_DOMAIN) {}
HXLog10::HXLog10()
    : HXMathFunction(dolog10, PE_LOG10_BADPARAM, EE_LOG10_BADSOURCE, EE_LOG10_DOMAIN) {}
HXSqrt::HXSqrt() : HXMathFunction(dosqrt, PE_SQRT_BADPARAM, EE_SQRT_BADSOURCE, EE_SQRT_DOMAIN) {}
HXTrunc::HXTrunc() : HXMathFunction(dotrunc, PE_TRUNC_BADPARAM, EE_TRUNC_BADSOURCE, EE_NONE) {}

HXAtan2::~HXAtan2()
{
    delete s1;
    delete s2;
}

Parse_stat HXAtan2::parse(HXScriptPoint &sp, Boolean)
{
    if (get2params(sp, &s1, &s2) != PS_NORMAL) {
        HXperror->add(PE_ATAN2_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXAtan2::eval(HXExecPoint &ep)
{
    real8 y, x;
    // Both parameters are evaluated through the same ep, so y is moved into its own variable
    // first. A bad first parameter stops the test, and the second is then not evaluated.
    if (!getnumber(s1, ep, y, EE_ATAN2_BADS1, line, pos)
        || !getnumber(s2, ep, x, EE_ATAN2_BADS2, line, pos))
        return ES_ERROR;
    errno = 0;
    real8 r = atan2(y, x);
    ep.setnvalue(r);
    if (errno != 0 || std::isnan(r)) {
        errno = 0;
        HXeerror->add(EE_ATAN2_DOMAIN, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

HXRounding::~HXRounding()
{
    delete source;
    delete digits;
}

Parse_stat HXRounding::parse(HXScriptPoint &sp, Boolean the)
{
    // With one parameter digits stays null, and eval then rounds to a whole number.
    if (get1or2params(sp, &source, &digits, the) != PS_NORMAL) {
        HXperror->add(PE_ROUND_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRounding::eval(HXExecPoint &ep)
{
    real8 scale = 1.0;
    if (digits != nullptr) {
        real8 d;
        if (!getnumber(digits, ep, d, EE_ROUND_BADSOURCE, line, pos))
            return ES_ERROR;
        // Two digits give a scale just above 100, so 1.005 scales to about 100.5 and rounds to
        // 101, which is divided back to about 1.01. Negative digits round left of the decimal
        // point: -2 turns 1234 into about 1200.
        scale = pow(nextafter(10.0, 11.0), d);
    }
    real8 n;
    if (!getnumber(source, ep, n, EE_ROUND_BADSOURCE, line, pos))
        return ES_ERROR;
    real8 v = scale * n;
    real8 r;
    // The half is added away from zero before cutting, so 2.5 gives 3 and -2.5 gives -3.
    if (!toeven)
        r = v < 0.0 ? ceil(v - 0.5) : floor(v + 0.5);
    else if (v < 0.0) {
        // fmod keeps the sign of its first argument, hence the test against -1. For -2.5, w is -3,
        // an odd whole number that marks a tie, and goes back to -2; for -3.5, w is -4 and stays.
        real8 w = v - 0.5;
        r = fmod(w, 2.0) == -1.0 ? w + 1.0 : ceil(w);
    } else {
        // The mirror case: 2.5 makes w 3, which steps back to 2, while 3.5 makes w 4, already
        // even. Anything but a tie, such as 2.3 with w at 2.8, is simply cut down to 2.
        real8 w = v + 0.5;
        r = fmod(w, 2.0) == 1.0 ? w - 1.0 : floor(w);
    }
    ep.setnvalue(r / scale);
    return ES_NORMAL;
}

HXRandom::~HXRandom()
{
    delete limit;
}

Parse_stat HXRandom::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1param(sp, &limit, the) != PS_NORMAL) {
        HXperror->add(PE_RANDOM_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRandom::eval(HXExecPoint &ep)
{
    real8 n;
    if (!getnumber(limit, ep, n, EE_RANDOM_BADPARAM, line, pos))
        return ES_ERROR;
    // A fractional limit is rounded before it is used, so 6.4 counts as 6 and 6.5 as 7.
    n = n < 0.0 ? ceil(n - 0.5) : floor(n + 0.5);
    // Scaled in doubles: a limit beyond 32 bits must not pass through an integer.
    ep.setnvalue(1.0 + dotrunc(n * HXU_drand()));
    return ES_NORMAL;
}

HXFinance::~HXFinance()
{
    delete rate;
    delete periods;
}

Parse_stat HXFinance::parse(HXScriptPoint &sp, Boolean)
{
    if (get2params(sp, &rate, &periods) != PS_NORMAL) {
        // One class serves both functions, and isannuity picks the error codes here and in eval.
        HXperror->add(isannuity ? PE_ANNUITY_BADPARAMS : PE_COMPOUND_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFinance::eval(HXExecPoint &ep)
{
    real8 r, p;
    // The rate is evaluated first and saved in r, since the periods reuse ep.
    if (!getnumber(rate, ep, r, isannuity ? EE_ANNUITY_BADRATE : EE_COMPOUND_BADRATE, line,
                   pos)
        || !getnumber(periods, ep, p,
                      isannuity ? EE_ANNUITY_BADPERIODS : EE_COMPOUND_BADPERIODS, line, pos))
        return ES_ERROR;
    // The rate is a fraction for each period, not a percentage: 0.1 over 2 periods gives an
    // annuity factor of about 1.7355 and a compound factor of 1.21.
    if (isannuity)
        ep.setnvalue((1.0 - pow(1.0 + r, -p)) / r);
    else
        ep.setnvalue(pow(1.0 + r, p));
    return ES_NORMAL;
}
