// The engine's process-wide state.
//
// Start-up fills these (X_init), the main loop and the quit command talk through the flags,
// and signal handlers touch only the interrupt-request flag and the user-signal counts.
// Objects created at start-up live until the process exits.
#ifndef HX_GLOBALS_H
#define HX_GLOBALS_H

#include "foundation/HXDefs.h"
#include "foundation/HXString.h"

class HXError;
class HXVariable;
class HXObject;
class HXStack;
class HXStacklist;
class HXCardlist;
class HXCliplist;
class HXUndolist;
class HXSellist;
class HXDispatch;
class HXUIDC;
class HXPrinterDC;
class HXPixmaplist;
class HXTooltip;
class HXAudioClip;
class HXVideoClip;
class HXGroup;
class HXCard;
class HXButton;
class HXGraphic;
class HXScrollbar;
class HXPlayer;
class HXImage;
class HXField;
class HXEPS;

// Set at start-up.
extern char *HXstackbase;           // address of a local of X_init: the recursion check's origin
extern Boolean HXcheckstack;        // the recursion check is on
extern uint4 HXrecursionlimit;      // bytes of machine stack a message may use
extern Boolean HXswapped;           // the host stores the low byte first
extern HXString HXtruestring;       // "true"
extern HXString HXfalsestring;      // "false"
extern HXString HXnullstring;       // the empty text
extern const char *HXcmd;           // the program path
extern const char *HXdisplayname;
extern Boolean HXnofiles;           // files, folders, processes and the shell are refused
extern int4 HXinputfd;
extern Boolean HXmmap;
extern Boolean HXnopixmaps;
extern Boolean HXpointerfocus;
extern Boolean HXshmoff;
extern Boolean HXshmon;
extern Boolean HXnoui;
extern uint4 HXvisualid;
extern uint4 HXwindowid;            // a watched window keeps the main loop alive
extern void *HXexternals;           // built-in external commands handed to the dispatcher

// The counts come from the command line and the environment, so they are wide enough not
// to wrap whatever the process is given.
extern char **HXargvars;            // names of the "$" globals; live until exit
extern uint4 HXnargvars;
extern char **HXstacknames;         // arguments that name stacks; freed after start-up
extern uint4 HXnstacknames;

extern HXVariable *HXglobals;       // the script globals, newest first
extern HXError *HXperror;           // parse errors
extern HXError *HXeerror;           // execution errors
extern HXVariable *HXresult;
extern HXVariable *HXurlresult;
extern HXVariable *HXdialogdata;
extern HXVariable *HXmsgvar;        // "msg"
extern HXVariable *HXeachvar;       // "each"

extern HXPrinterDC *HXprinter;
extern HXPixmaplist *HXpatterns;
extern HXStack *HXtemplatestack;
extern HXAudioClip *HXtemplateaudio;
extern HXVideoClip *HXtemplatevideo;
extern HXGroup *HXtemplategroup;
extern HXCard *HXtemplatecard;
extern HXButton *HXtemplatebutton;
extern HXGraphic *HXtemplategraphic;
extern HXScrollbar *HXtemplatescrollbar;
extern HXPlayer *HXtemplateplayer;
extern HXImage *HXtemplateimage;
extern HXField *HXtemplatefield;
extern HXEPS *HXtemplateeps;
extern HXTooltip *HXtooltip;
extern HXCliplist *HXclipboard;
extern HXUndolist *HXundos;
extern HXSellist *HXselected;
extern HXStacklist *HXstacks;       // open stack windows, front first
extern HXStacklist *HXtodestroy;    // stacks queued for destruction
extern HXCardlist *HXrecent;
extern HXCardlist *HXcstack;        // pushed cards
extern char *HXvcplayer;
extern char *HXfiletype;
extern char *HXstackfiletype;
extern char *HXserialcontrolsettings;
extern HXDispatch *HXdispatcher;
extern HXUIDC *HXscreen;

// The main loop and its partners.
extern Boolean HXquit;
extern int4 HXexitcode;
extern Boolean HXinterrupt;         // raised by signals; cleared after every wait
extern Boolean HXlockmessages;
extern uint2 HXiconifiedstacks;
extern uint2 HXnsockets;
extern HXStack *HXdefaultstackptr;
extern HXStack *HXtopstackptr;      // last stack opened in a top-level window
extern HXObject *HXtodelete;        // ring of objects deleted while a script ran
extern uint2 HXerrorlock;           // while non-zero no error is recorded
extern HXObject *HXerrorptr;        // object in which the current execution error arose
extern real8 HXinfinity;            // stored by the system layer's start-up
extern real8 HXsockettimeoutinterval;  // seconds

#endif
