// The function and operator factories.
//
// The built-in function classes come with the function library: until a code has its class
// here it gives a plain HXExpression, which parses (recording its position) and fails when
// evaluated without adding an error code. The template words are always plain: the chunk
// parser reads them itself.
#include "script/HXFactory.h"

#include "script/HXEnums.h"
#include "script/HXExpression.h"
#include "script/HXOperators.h"

HXExpression *HXN_new_function(int2 code)
{
    switch (code) {
    default:
        return new HXExpression;
    }
}

HXExpression *HXN_new_operator(int2 code)
{
    switch (code) {
    case O_GROUPING:
        return new HXGrouping;
    case O_NOT:
        return new HXNot;
    case O_NOT_BITS:
        return new HXNotBits;
    case O_POW:
        return new HXPow;
    case O_THERE:
        return new HXThere;
    case O_TIMES:
        return new HXTimes;
    case O_OVER:
        return new HXOver;
    case O_DIV:
        return new HXDiv;
    case O_MOD:
        return new HXMod;
    case O_PLUS:
        return new HXPlus;
    case O_MINUS:
        return new HXMinus;
    case O_CONCAT:
        return new HXConcat;
    case O_CONCAT_SPACE:
        return new HXConcatSpace;
    case O_LESS_THAN:
        return new HXLessThan;
    case O_LESS_THAN_EQUAL:
        return new HXLessThanEqual;
    case O_GREATER_THAN_EQUAL:
        return new HXGreaterThanEqual;
    case O_GREATER_THAN:
        return new HXGreaterThan;
    case O_CONTAINS:
        return new HXContains;
    case O_NOT_EQUAL:
        return new HXNotEqual;
    case O_EQUAL:
        return new HXEqual;
    case O_IS:
        return new HXIs;
    case O_AND_BITS:
        return new HXAndBits;
    case O_XOR_BITS:
        return new HXXorBits;
    case O_OR_BITS:
        return new HXOrBits;
    case O_AND:
        return new HXAnd;
    case O_OR:
        return new HXOr;
    default:
        return new HXExpression;
    }
}
