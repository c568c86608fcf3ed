// The print command: prints cards of a stack through the printer, or ends a page.
//
//   print card [<card>] | print <card or stack> | print all cards | print marked cards
//   print <count> cards | print break
// each form but break optionally followed by "from" <point> "to" <point> (the part of each
// card) and "into" ["rect"] <rectangle> (where it goes on the page). Without an open
// printing job the command is a job of its own.
#ifndef HX_PRINT_H
#define HX_PRINT_H

#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;

class HXPrint : public HXStatement {
    Print_mode mode;
    HXChunk *target;
    HXExpression *count;
    HXExpression *from;
    HXExpression *to;
    HXExpression *into;

public:
    HXPrint();
    ~HXPrint() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
