// Binary templates: binaryEncode and binaryDecode, and the template reader.
//
// A template is a run of items, each a letter naming a layout and an optional count
// (digits, or "*" for all). The same template describes the same bytes both ways; every
// multi-byte number is big-endian whatever the host. Decoding works on its own copy of the
// data, so a variable that receives a value may be the variable the data came from.
#ifndef HX_BINARYFUNCTIONS_H
#define HX_BINARYFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;
class HXParameter;

// Reads one item at the cursor and moves past it: its letter and count, -1 for "*", 1 when
// no count follows; a count too large for an int reads as the largest int. The cursor must
// not be at the template's terminating NUL.
void HXU_gettemplate(const char *&cursor, char &letter, int &count);

// binaryEncode(template, value...): the values packed by the template into one string.
class HXBinaryEncode : public HXFunction {
    HXParameter *params;    // owned: the template, then the values

public:
    HXBinaryEncode() : params(nullptr) {}
    ~HXBinaryEncode() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// binaryDecode(template, data, variable...): unpacks the data into the variables; the
// value is the number of items converted. Variables left over are cleared.
class HXBinaryDecode : public HXFunction {
    HXParameter *params;    // owned: the template, the data, then the variables

public:
    HXBinaryDecode() : params(nullptr) {}
    ~HXBinaryDecode() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
