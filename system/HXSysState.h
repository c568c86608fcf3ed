// The process-wide settings and flags that the system layer reads and writes.
//
// They live at the ground so that the layer needs nothing above it; foundation/HXGlobals.h
// includes this header, so the rest of the engine sees them as engine globals. A signal
// handler writes only the sig_atomic_t flags of system/HXSystem.h, never these.
#ifndef HX_SYSSTATE_H
#define HX_SYSSTATE_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"

// The limit in force: HX_MAX_VALUE, or a test build's smaller one.
extern uint4 HXmaxvalue;

extern const char *HXcmd;               // the program path
extern Boolean HXnofiles;               // files, folders, processes and the shell are refused
extern Boolean HXnoui;                  // no user interface: the command-line engine
extern Boolean HXinterrupt;             // the user asked to stop; cleared after every wait
extern real8 HXinfinity;                // stored by the system layer's start-up
extern real8 HXsockettimeoutinterval;   // seconds
extern size_t HXnsockets;               // entries of HXsockets
extern char *HXfiletype;                // "filetype": creator then type, 8 characters
extern char *HXserialcontrolsettings;   // "serialcontrolstring"
extern char *HXshellcmd;                // "shellcommand": the shell that runs shell()

#endif
