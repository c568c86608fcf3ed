// Property references: the name of stack 1, the itemDelimiter.
//
// Only what expressions need so far is declared here; the property table and its readers
// arrive with the property references. Until then no property reference parses.
#ifndef HX_PROPERTY_H
#define HX_PROPERTY_H

#include "foundation/HXDefs.h"
#include "script/HXExpression.h"

class HXProperty : public HXExpression {
public:
    // Fails, adding nothing: the expression parser then reads the word as a literal.
    Parse_stat parse(HXScriptPoint &, Boolean) override { return PS_ERROR; }
    // The setter of the set command: gives the property ep's value. Not reached while no
    // reference parses.
    virtual Exec_stat set(HXExecPoint &) { return ES_ERROR; }
};

#endif
