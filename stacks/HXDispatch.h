// The dispatcher: the root object above all stacks, owner of the main stacks.
//
// One instance exists, made by start-up and kept in HXdispatcher. The stack-file reader
// and the search path come with the stack object; until then no stack file can be read,
// so loadfile finds nothing and startup reports that the first stack cannot be loaded.
#ifndef HX_DISPATCH_H
#define HX_DISPATCH_H

#include "foundation/HXDefs.h"
#include "objects/HXObject.h"

class HXStack;

class HXDispatch : public HXObject {
    HXStack *stacks;    // ring of the main stacks, the home stack first
    char *startdir;     // the current folder when the engine started
    char *enginedir;    // the engine file's folder: its path up to the last "/"

public:
    HXDispatch();
    ~HXDispatch() override;

    // Loads the stack named on the command line (none: the home stack) and starts it.
    // IO_NORMAL, else IO_ERROR after a message on standard error.
    IO_stat startup(const char *stackname, const char *geometry);
    // Finds and reads a stack file by name along the search path. IO_NORMAL with the stack
    // (which may be none); any other status loaded nothing and printed nothing.
    IO_stat loadfile(const char *name, HXStack *&stack);

    // The first main stack: the home stack when one was loaded.
    HXStack *gethome() const { return stacks; }
    // Deletes a stack with messages locked, first unlinking it from the main stacks when
    // needremove; the default-stack roles it held pass on.
    void destroystack(HXStack *stack, Boolean needremove);
};

#endif
