// The engine and the machine it runs on: version, build, how the engine runs, platform,
// processor, model, system version, the last system error, script languages, memory; and
// the system services of discarding queued events and asking what the clipboard holds.
#ifndef HX_SYSTEM_FUNCTIONS_H
#define HX_SYSTEM_FUNCTIONS_H

#include "functions/HXFunction.h"

// "2.4.3" as text, 2.4 as a number.
class HXVersion : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXBuildNumber : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "command line", "helper application" (secure mode) or "development".
class HXEnvironment : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXPlatform : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXProcessor : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMachine : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXSystemVersion : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXSysError : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAlternateLanguages : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The free memory in bytes.
class HXHeapSpace : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXStackSpace : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Whether at least the given number of bytes is free.
class HXHasMemory : public HXUnaryFunction {
public:
    HXHasMemory();
    Exec_stat eval(HXExecPoint &ep) override;
};

// Discards the queued events of a kind ("all", "mouseDown", ...).
class HXFlushEvents : public HXFunction {
    HXExpression *kind = nullptr;

public:
    ~HXFlushEvents() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// "objects", "text", "image" or "empty".
class HXClipboard : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
