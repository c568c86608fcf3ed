// The font functions: fontNames, fontSizes(name), fontStyles(name, size), over the
// dispatcher's font list.
#ifndef HX_FONTFUNCTIONS_H
#define HX_FONTFUNCTIONS_H

#include "functions/HXFunction.h"

// Expression nodes for font queries: parse stores the argument expressions, and eval computes them
// and leaves the font list's answer in the execution point.
class HXFontNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXFontSizes : public HXUnaryFunction {
public:
    HXFontSizes();
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXFontStyles : public HXFunction {
    // Owned, as is fontsize; null until parse fills them.
    HXExpression *fontname = nullptr;
    HXExpression *fontsize = nullptr;

public:
    ~HXFontStyles() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
