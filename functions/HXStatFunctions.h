// The statistics and whole-array functions: average, max, min, median, stdDev, sum,
// keys, extents, transpose and matrixMultiply.
//
// The statistics take a parenthesised list (possibly empty) of numbers, or one comma list
// or one array. The array functions need plain variable references, reached through the
// parameter's getvar; their new arrays are owned by the execution point they are left in.
#ifndef HX_STATFUNCTIONS_H
#define HX_STATFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXScriptPoint;
class HXParameter;

// One statistic over a parameter list.
class HXStatFunction : public HXFunction {
    HXParameter *params;
    Functions function;
    Parse_errors parsecode;
    Exec_errors evalcode;

protected:
    HXStatFunction(Functions f, Parse_errors pcode, Exec_errors ecode)
        : params(nullptr), function(f), parsecode(pcode), evalcode(ecode) {}

public:
    ~HXStatFunction() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAverage : public HXStatFunction {
public:
    HXAverage();
};

class HXMax : public HXStatFunction {
public:
    HXMax();
};

class HXMin : public HXStatFunction {
public:
    HXMin();
};

// The middle value, or the mean of the two middle values of an even count.
class HXMedian : public HXStatFunction {
public:
    HXMedian();
};

// The sample standard deviation (divisor n - 1).
class HXStdDev : public HXStatFunction {
public:
    HXStdDev();
};

class HXSum : public HXStatFunction {
public:
    HXSum();
};

// keys(variable): the keys one per line, in bucket order.
class HXKeys : public HXUnaryFunction {
public:
    HXKeys();
    Exec_stat eval(HXExecPoint &ep) override;
};

// extents(variable): "min,max" per dimension, one a line.
class HXExtents : public HXUnaryFunction {
public:
    HXExtents();
    Exec_stat eval(HXExecPoint &ep) override;
};

// transpose(variable): a new array with every key i,j turned into j,i.
class HXTranspose : public HXUnaryFunction {
public:
    HXTranspose();
    Exec_stat eval(HXExecPoint &ep) override;
};

// matrixMultiply(a, b): the matrix product of two dense two-dimensional arrays.
class HXMatrixMultiply : public HXFunction {
    HXExpression *s1;
    HXExpression *s2;

public:
    HXMatrixMultiply() : s1(nullptr), s2(nullptr) {}
    ~HXMatrixMultiply() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
