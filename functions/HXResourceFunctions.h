// Resource and registry functions: the resources of a file's resource fork and the
// system's registry, neither of which this host keeps (system/HXS_resources.h).
//
// The functions check and evaluate their parameters as everywhere, then answer as such a
// system's failure paths do: an empty value (registry writes "false") and the reason in
// the result. In secure mode the resource functions refuse with execution error 509 and
// the registry functions with 535, before any parameter is evaluated.
#ifndef HX_RESOURCEFUNCTIONS_H
#define HX_RESOURCEFUNCTIONS_H

#include <string>

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

// The base of the functions of a fixed list of parameters.
class HXListFunction : public HXFunction {
protected:
    HXExpression *params[6];
    Parse_errors parseerror;

    explicit HXListFunction(Parse_errors pe);
    // Evaluates parameter i into text (an absent one gives the empty text); false when it
    // fails.
    bool evaltext(HXExecPoint &ep, uint2 i, std::string &text);
    // Evaluates the first n parameters into texts; false at the first that fails.
    bool evaltexts(HXExecPoint &ep, uint2 n, std::string texts[]);

public:
    ~HXListFunction() override;
};

// copyResource(source, destination, type, name or id [, new id])
class HXCopyResource : public HXListFunction {
public:
    HXCopyResource();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// deleteResource(file, type, name or id)
class HXDeleteResource : public HXListFunction {
public:
    HXDeleteResource();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// getResource(file, type, name or id): the resource's bytes.
class HXGetResource : public HXListFunction {
public:
    HXGetResource();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// getResources(file [, type]): one line per resource: type, id, name, size, attributes.
class HXGetResources : public HXListFunction {
public:
    HXGetResources();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// setResource(file, type, id, name, flags, data)
class HXSetResource : public HXListFunction {
public:
    HXSetResource();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// deleteRegistry(key)
class HXDeleteRegistry : public HXListFunction {
public:
    HXDeleteRegistry();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// queryRegistry(key [, type variable])
class HXQueryRegistry : public HXListFunction {
public:
    HXQueryRegistry();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// setRegistry(key, value [, type])
class HXSetRegistry : public HXListFunction {
public:
    HXSetRegistry();
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
