// The statement factory: the statement object for a command word's statement number.
//
// Each statement number has its class here once that class exists; a number whose command
// is not built yet, or that no command word carries (80, 105), gives a plain HXStatement,
// which parses but whose exec reports the impossible state and fails.
#include "script/HXFactory.h"

#include "script/HXControlStructures.h"
#include "script/HXDeclarations.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

HXStatement *HXN_new_statement(int2 number)
{
    switch (number) {
    case S_BREAK:
        return new HXBreak;
    case S_CONSTANT:
        return new HXLocalConstant;
    case S_EXIT:
        return new HXExit;
    case S_GLOBAL:
        return new HXGlobal;
    case S_IF:
        return new HXIf;
    case S_LOCAL:
        return new HXLocalVariable;
    case S_NEXT:
        return new HXNext;
    case S_PASS:
        return new HXPass;
    case S_REPEAT:
        return new HXRepeat;
    case S_SWITCH:
        return new HXSwitch;
    case S_THROW:
        return new HXThrow;
    case S_TRY:
        return new HXTry;
    default:
        return new HXStatement;
    }
}
