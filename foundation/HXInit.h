// Engine start-up, main loop and shutdown.
//
// main runs X_init, then X_main_loop until the quit flag is set, then exits with X_close's
// code; a failed X_init exits with -1. Whatever X_init makes lives until the process ends:
// a failure part-way releases nothing.
#ifndef HX_INIT_H
#define HX_INIT_H

#include "system/HXDefs.h"

// Starts the engine: options, environment, globals and the dispatcher's start-up with the
// first stack named. False after a message on standard error (or the usage text).
bool X_init(int argc, char *argv[], char *envp[], void *externals);
// Waits for events and pending messages until the quit flag is set; quits by itself after
// sending "shutDown" when nothing keeps the engine alive.
void X_main_loop();
// Closes every stack and releases the platform; returns the exit code of the quit command.
int4 X_close();

// Makes the next "$<n>" global holding arg and appends arg to the stack-name list.
void create_var(char *arg);
// True when the host stores the low byte of a 16-bit value first.
bool byte_swapped();
// The standalone marker names an appended stack (its ninth character is not "X").
bool X_standalone();

// The steps of X_init that read the command line and the environment, in the order X_init
// runs them.
// Program path, "$0" in a standalone build, then the option table; false after a message.
bool X_parseargs(int argc, char *argv[]);
// "msg", "each" and a "$NAME" global for every environment entry whose name starts with an
// upper-case letter; "$HXNOFILES" not starting with "0" sets the no-files flag.
void X_makeglobals(char *envp[]);
// The video-clip player, file type, stack file type and serial control string.
void X_settextdefaults();

#endif
