// The convert command: a date or time rewritten from one form into another.
//
// The operand is a container, converted in place, or any other expression, whose converted
// value goes into "it". Each side names at most two forms ("long date and long time"); the
// source forms are optional, the general date reader takes what they leave. A value that
// is no date leaves the operand alone and answers "invalid date" in the result.
#ifndef HX_CONVERT_H
#define HX_CONVERT_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXExecPoint;
class HXScriptPoint;
class HXExpression;
class HXChunk;
class HXVarref;

class HXConvert : public HXStatement {
    HXChunk *container;     // owned; none when the operand is no container
    HXExpression *source;   // owned: the operand that is no container
    HXVarref *it;           // owned: where source's converted value goes
    Convert_form fform;     // source forms, CF_UNDEFINED for none
    Convert_form fsform;
    Convert_form pform;     // target forms
    Convert_form sform;

    // One or two forms joined by "and" (parse errors 58, 60, 61).
    static Parse_stat parseforms(HXScriptPoint &sp, Convert_form &first, Convert_form &second);

public:
    HXConvert();
    ~HXConvert() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
