// The factories that turn keyword codes into new parse-tree nodes.
//
// Each returns a node made by its class's constructor without arguments, owned by the
// caller, which then lets it parse itself. No code fails: one without a class gives the
// plain base node (a statement whose exec fails, an expression whose eval fails).
#ifndef HX_FACTORY_H
#define HX_FACTORY_H

#include "system/HXDefs.h"

class HXStatement;
class HXExpression;

// The statement of a command-table statement number (Statements).
HXStatement *HXN_new_statement(int2 number);
// The node of a built-in function code (Functions).
HXExpression *HXN_new_function(int2 code);
// The node of an operator code (Operators); the item comma is not made here.
HXExpression *HXN_new_operator(int2 code);

#endif
