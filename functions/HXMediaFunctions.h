// The media functions: the movies and the sound playing, the movie layer's effects and
// version, the recorder's compressors and level, and mcisendstring, which only evaluates.
#ifndef HX_MEDIAFUNCTIONS_H
#define HX_MEDIAFUNCTIONS_H

#include "functions/HXFunction.h"

class HXMovie : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXSound : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXQTEffects : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXQTVersion : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXRecordCompressionTypes : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXRecordLoudness : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMCISendString : public HXFunction {
    HXExpression *command = nullptr;

public:
    ~HXMCISendString() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
