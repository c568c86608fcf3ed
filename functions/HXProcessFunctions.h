// Process functions: shell, the open processes and their ids, and the engine's own id.
//
// shell runs its command through the shell of "shellcommand" (the script asks for a shell
// here, so its text is shell syntax) and answers what it wrote to its output and error;
// the result becomes its exit code. In secure mode shell refuses with execution error 540
// before it evaluates its command.
#ifndef HX_PROCESSFUNCTIONS_H
#define HX_PROCESSFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

// shell(command)
class HXShell : public HXUnaryFunction {
public:
    HXShell();
    Exec_stat eval(HXExecPoint &ep) override;
};

// the openProcesses: the names of the open processes, one a line, in the order opened.
class HXOpenProcesses : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the openProcessIds: their process ids, one a line, in the same order.
class HXOpenProcessIds : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the processId: the engine's own.
class HXPid : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
