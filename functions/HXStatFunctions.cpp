// The statistics and whole-array functions.
#include "functions/HXStatFunctions.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

// Evaluates statistics over a parameter list and functions that work on whole arrays. The
// statistics share one parse and eval, differing only in the function selector and error codes
// their constructors pass. The array functions instead fetch the variable behind each operand
// through getvar, without evaluating it to a value, and report an error when there is none. New
// arrays are built in a fresh variable that is handed to the execution point on success and
// deleted on failure.
HXStatFunction::~HXStatFunction()
{
    while (params != nullptr) {
        HXParameter *p = params;
        // The link is read before the node is deleted, since it lives inside that node.
        params = params->getnext();
        delete p;
    }
}

Parse_stat HXStatFunction::parse(HXScriptPoint &sp, Boolean)
{
    // A failed list may leave the parameters read so far linked here: the destructor
    // frees them.
    if (getparams(sp, &params) != PS_NORMAL) {
        HXperror->add(parsecode, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXStatFunction::eval(HXExecPoint &ep)
{
    // The selector tells evalparams which statistic to compute; the result comes back in ep.
    if (evalparams(function, params, ep) != ES_NORMAL) {
        HXeerror->add(evalcode, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

HXAverage::HXAverage() : HXStatFunction(F_AVERAGE, PE_AVERAGE_BADPARAMS, EE_AVERAGE_BADSOURCE) {}
HXMax::HXMax() : HXStatFunction(F_MAX, PE_MAX_BADPARAMS, EE_MAX_BADSOURCE) {}
HXMin::HXMin() : HXStatFunction(F_MIN, PE_MIN_BADPARAMS, EE_MIN_BADSOURCE) {}
HXMedian::HXMedian() : HXStatFunction(F_MEDIAN, PE_MEDIAN_BADPARAMS, EE_MEDIAN_BADSOURCE) {}
HXStdDev::HXStdDev() : HXStatFunction(F_STD_DEV, PE_STDDEV_BADPARAMS, EE_STDDEV_BADSOURCE) {}
HXSum::HXSum() : HXStatFunction(F_SUM, PE_SUM_BADPARAMS, EE_SUM_BADSOURCE) {}

HXKeys::HXKeys() : HXUnaryFunction(PE_KEYS_BADPARAM, EE_KEYS_BADSOURCE) {}

Exec_stat HXKeys::eval(HXExecPoint &ep)
{
    // Keys belong to the variable, not to a text value, so the operand is not evaluated.
    HXVariable *v = source->getvar();
    if (v == nullptr) {
        HXeerror->add(EE_KEYS_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    return v->getkeys(ep) ? ES_NORMAL : ES_ERROR;
}

HXExtents::HXExtents() : HXUnaryFunction(PE_EXTENTS_BADPARAM, EE_EXTENTS_BADSOURCE) {}

Exec_stat HXExtents::eval(HXExecPoint &ep)
{
    HXVariable *v = source->getvar();
    if (v == nullptr) {
        HXeerror->add(EE_EXTENTS_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // A failure here is passed on without adding an error of this function's own.
    return v->getextents(ep) ? ES_NORMAL : ES_ERROR;
}

HXTranspose::HXTranspose() : HXUnaryFunction(PE_TRANSPOSE_BADPARAM, EE_TRANSPOSE_BADSOURCE) {}

Exec_stat HXTranspose::eval(HXExecPoint &ep)
{
    HXVariable *v = source->getvar();
    if (v == nullptr) {
        HXeerror->add(EE_TRANSPOSE_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // The result is a separate variable, so the source array is only read from.
    HXVariable *result = new HXVariable(HXString());
    if (!result->transpose(*v)) {
        delete result;
        // Clears whatever ep held before, so no stale value accompanies the error.
        ep.clear();
        HXeerror->add(EE_TRANSPOSE_MISMATCH, line, pos);
        return ES_ERROR;
    }
    // Ownership of result passes to ep here, so it must not be deleted afterwards.
    ep.setarray(result, true);
    return ES_NORMAL;
}

HXMatrixMultiply::~HXMatrixMultiply()
{
    delete s1;
    delete s2;
}

Parse_stat HXMatrixMultiply::parse(HXScriptPoint &sp, Boolean)
{
    // Both operands are required; any already stored when parsing fails are freed by the
    // destructor.
    if (get2params(sp, &s1, &s2) != PS_NORMAL) {
        HXperror->add(PE_MATRIXMULT_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMatrixMultiply::eval(HXExecPoint &ep)
{
    HXVariable *a = s1->getvar();
    HXVariable *b = s2->getvar();
    // Both operands are checked before the result is allocated, so this exit has nothing to free.
    if (a == nullptr || b == nullptr) {
        HXeerror->add(EE_MATRIXMULT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    HXVariable *result = new HXVariable(HXString());
    // Operand order matters, as a matrix product is not commutative: s1 is the left factor and s2
    // the right.
    if (!result->matrixmultiply(*a, *b)) {
        delete result;
        ep.clear();
        HXeerror->add(EE_MATRIXMULT_MISMATCH, line, pos);
        return ES_ERROR;
    }
    ep.setarray(result, true);
    return ES_NORMAL;
}
