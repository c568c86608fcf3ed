// The dispatcher: the root object above all stacks, owner of the main stacks.
//
// One instance exists, made by start-up and kept in HXdispatcher. It ends the message path
// (the back scripts), finds stack files along the search path and starts the engine. Of
// the stack-file reader only the plain-script case exists: a file without the stack
// marker, read while no stack is loaded, becomes the stack "script" and the engine runs
// without a user interface. The records of real stack files are read by the stack object,
// which does not exist yet, so such a file loads nothing.
#ifndef HX_DISPATCH_H
#define HX_DISPATCH_H

#include "foundation/HXDefs.h"
#include "objects/HXObject.h"

class HXStack;
class IO_header;

// Flags word bit: a home stack was read from a file (set once, never cleared).
#define HX_DISPATCH_HOME_LOADED 0x8000

class HXDispatch : public HXObject {
    HXStack *stacks;    // ring of the main stacks, the home stack first
    char *startdir;     // the current folder when the engine started
    char *enginedir;    // the engine file's folder: its path up to the last "/"

public:
    HXDispatch();
    ~HXDispatch() override;

    // The end of the message path: the recursion check (error 2, reported from the first
    // main stack), then the back scripts in list order.
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override;

    // Loads the stack named on the command line (none: the home stack) and starts it.
    // IO_NORMAL, else IO_ERROR after a message on standard error.
    IO_stat startup(const char *stackname, const char *geometry);
    // Finds and reads a file by name along the search path: the name itself, then its last
    // component in the current folder, the start-up and engine folders, the folders of
    // "HXPATH" and "PATH", the home folder (and its "stacks" and "components") and
    // "/usr/local/halvorix". Returns readfile's status with its stack (possibly none), or
    // IO_ERROR without a message when nothing opens.
    IO_stat loadfile(const char *name, HXStack *&stack);
    // Tries "<folder>/<name>" with the start-up folder, then the engine folder. True with
    // the path (new[]) and the open stream.
    bool openstartup(const char *name, char **openpath, IO_header *&stream);
    // Tries "<folder>/<name>" with each colon-separated folder of an environment variable,
    // opening at offset. True with the path (new[]) and the stream of the first that opens.
    bool openenv(const char *name, const char *variable, char **openpath, IO_header *&stream,
                 uint4 offset);
    // Reads a file from an open stream at its start; openpath is where it was found, inname
    // the name it was asked for. IO_NORMAL with the stack, or IO_ERROR with the reason in
    // the result when there is one. The caller closes the stream.
    IO_stat readfile(const char *openpath, const char *inname, IO_header *&stream,
                     HXStack *&stack);

    // The first main stack: the home stack when one was loaded.
    HXStack *gethome() const { return stacks; }
    Boolean homeloaded() const { return getflag(HX_DISPATCH_HOME_LOADED); }
    bool ismainstack(const HXStack *stack) const;
    void appendstack(HXStack *stack);
    void removestack(HXStack *stack);
    // Deletes a stack with messages locked, first unlinking it from the main stacks when
    // needremove; the default-stack roles it held pass on.
    void destroystack(HXStack *stack, Boolean needremove);
};

#endif
