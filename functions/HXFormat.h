// The function "format": printf-style formatting of script values.
//
// The format string keeps its backslash escapes through the parse (the literal's text
// holds both characters) and they become bytes only when the function runs. Each
// conversion pattern ("%" to its letter) is rebuilt, checked, in a fixed buffer and handed
// to the C library with a value of the type it names, so no pattern can read an argument
// that is not there.
#ifndef HX_FORMAT_H
#define HX_FORMAT_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;
class HXParameter;

// The room of a rebuilt pattern: "%", flags, width, ".", precision, "h", the
// letter and a NUL. A longer one is an error, not a truncation.
#define HX_FORMAT_PATTERN 40

// format(string, value...).
class HXFormat : public HXFunction {
    HXParameter *params;    // owned: the format string, then the values

public:
    HXFormat() : params(nullptr) {}
    ~HXFormat() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
