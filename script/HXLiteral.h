// Literal nodes: a quoted string, or an unquoted word that stands for itself.
//
// The text is a view into the parsed script (or into a handler's constant value), so the
// script text must outlive the node; evaluating it copies nothing.
#ifndef HX_LITERAL_H
#define HX_LITERAL_H

#include "foundation/HXString.h"
#include "script/HXExpression.h"

class HXLiteral : public HXExpression {
    HXString value;

public:
    explicit HXLiteral(const HXString &s) : value(s) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
