// The engine's process-wide state.
//
// Start-up fills these (X_init), the main loop and the quit command talk through the flags,
// and signal handlers touch only the interrupt-request flag and the user-signal counts.
// Objects created at start-up live until the process exits.
#ifndef HX_GLOBALS_H
#define HX_GLOBALS_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXString.h"
#include "system/HXSysState.h"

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
extern const char *HXdisplayname;
extern int4 HXinputfd;
extern Boolean HXmmap;              // cleared by -m, which is kept only: files are read
extern Boolean HXnopixmaps;
extern Boolean HXpointerfocus;
extern Boolean HXshmoff;
extern Boolean HXshmon;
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
extern char *HXstackfiletype;
extern HXDispatch *HXdispatcher;
extern HXUIDC *HXscreen;

// The main loop and its partners.
extern Boolean HXquit;
extern int4 HXexitcode;
extern Boolean HXlockmessages;
extern uint2 HXiconifiedstacks;
extern HXStack *HXdefaultstackptr;
extern HXStack *HXtopstackptr;      // last stack opened in a top-level window
extern HXObject *HXtodelete;        // ring of objects deleted while a script ran
extern uint4 HXhandlerdepth;        // handlers running now, however nested
extern uint2 HXerrorlock;           // while non-zero no error is recorded
extern HXObject *HXerrorptr;        // object in which the current execution error arose

// Global properties set through property references and read by the parts of the engine
// they steer; the names in quotes are the scripts'. A setting whose reader does not exist
// yet is still kept, so that a script reads back what it set.
struct Cursor;
struct drawable;
extern Boolean HXallowinterrupts;       // "allowinterrupts"
extern Boolean HXbufferimages;          // "bufferhiddenimages"
extern Boolean HXsystemFS;              // "systemfileselector"
extern Boolean HXsystemCS;              // "systemcolorselector"
extern Boolean HXhideconsole;           // "hideconsolewindows"
extern Boolean HXlockcolormap;          // "lockcolormap"
extern Boolean HXprivatecolors;         // "privatecolors"
extern Boolean HXlongwindowtitles;      // "longwindowtitles"
extern Boolean HXblindtyping;           // "blindtyping"
extern Boolean HXpowerkeys;             // "powerkeys"
extern Boolean HXnavigationarrows;      // "navigationarrows": arrow keys change cards
extern Boolean HXtextarrows;            // "textarrows": arrow keys move in fields
extern Boolean HXlowrestimers;          // "lowresolutiontimers"
extern Boolean HXemacskeybindings;      // "emacskeybindings"
extern Boolean HXraisemenus;            // "raisemenus"
extern Boolean HXactivatepalettes;      // "activatepalettes"
extern Boolean HXhidepalettes;          // "hidepalettes"
extern Boolean HXraisepalettes;         // "raisepalettes"
extern Boolean HXproportionalthumbs;    // "proportionalthumbs"
extern Boolean HXdontusens;             // "dontusens"
extern Boolean HXdontuseqt;             // "dontuseqt"
extern Boolean HXdontuseqteffects;      // "dontuseqteffects"
extern Boolean HXshm;                   // "screensharedmemory"
extern Boolean HXvcshm;                 // "screenvcsharedmemory"
extern Boolean HXrelayergrouped;        // "relayergroupedcontrols"
extern Boolean HXselectgrouped;         // "selectgroupedcontrols"
extern Boolean HXrecording;             // "recording"
extern Boolean HXcentered;              // "centered"
extern Boolean HXmultiple;              // "multiple"
extern Boolean HXfilled;                // "filled" without an object
extern Boolean HXroundends;             // "roundends" without an object
extern Boolean HXunderlinelinks;        // "underlinelinks", "showgroups" without an object
extern Boolean HXselectintersect;       // "selectionmode": intersect, else surround
extern uint2 HXblinkrate;               // "blinkrate", milliseconds
extern uint2 HXdoubletime;              // "doubleclickinterval", milliseconds
extern uint2 HXdoubledelta;             // "doubleclickdelta", pixels
extern uint2 HXrepeatrate;              // "repeatrate"
extern uint2 HXrepeatdelay;             // "repeatdelay"
extern uint2 HXtyperate;                // "typingrate"
extern uint2 HXeffectrate;              // "effectrate"
extern uint2 HXtooltipdelay;            // "tooltipdelay"
extern uint2 HXextendkey;               // "extendkey"
extern uint2 HXuserlevel;               // "userlevel"
extern uint2 HXjpegquality;             // "jpegquality", at most 100
extern uint2 HXsoundchannel;            // "soundchannel"
extern uint2 HXmultispace;              // "multispace"
extern uint2 HXslices;                  // "slices", at least 2
extern uint2 HXpolysides;               // "polysides" without an object, at least 3
extern uint2 HXstartangle;              // "startangle" without an object, below 360
extern uint2 HXarcangle;                // "arcangle" without an object, at most 360
extern uint2 HXroundradius;             // "roundradius" without an object
extern uint2 HXlinesize;                // "linesize", "penwidth", "penheight": 0 draws as 1
extern uint2 HXscriptsize;              // "scripttextsize": 0 reads empty
extern real8 HXgamma;                   // "screengamma"
extern real8 HXrecordrate;              // "recordrate", kilohertz
extern uint2 HXrecordchannels;          // "recordchannels": 1 or 2
extern uint2 HXrecordsamplesize;        // "recordsamplesize": 8 or 16
extern uint1 HXrecordformat;            // "recordformat": 13 aiff, 14 wave, 15 ulaw, 16 movie
extern char HXrecordcompression[5];     // "recordcompression": four characters
extern char HXrecordinput[5];           // "recordinput": four characters
extern uint1 HXpaintcompression;        // "paintcompression": 4 gif, 5 jpeg, 6 rle, 7 png
extern uint4 HXbrush;                   // "brush": the id of the brush shape's image
extern uint4 HXeraser;                  // "eraser"
extern uint4 HXspray;                   // "spray"
extern uint4 HXbrushpatternid;          // "brushpattern" without an object
extern uint4 HXpenpatternid;            // "penpattern" without an object
extern drawable *HXbrushpattern;        // its pixmap from the pattern cache, or none
extern drawable *HXpenpattern;
extern uint4 HXcursorid;                // "cursor": the id of the cursor a script set
extern Cursor *HXdefaultcursor;         // "defaultcursor"; none for the tool's own
extern uint4 HXdefaultcursorid;
extern uint1 HXbusycount;               // the frame of the busy cursor shown next, 0-7
extern char *HXscriptfont;              // "scripttextfont"; none reads empty
extern char *HXhcstat;                  // "hcimportstat": the import's progress text
extern char *HXhttpheaders;             // "httpheaders"; none while there are none
extern char *HXhttpproxy;               // "httpproxy": the host; none for no proxy
extern uint2 HXhttpproxyport;
extern char *HXftpproxy;                // "ftpproxy": the host; none for no proxy
extern uint2 HXftpproxyport;
extern char *HXbackdrop;                // "backdrop": a colour or pattern text; none
extern HXColor HXaccentcolor;           // "accentcolor" without an object
extern char *HXaccentcolorname;
extern HXColor HXhilitecolor;           // "hilitecolor" without an object: 0,0,128
extern char *HXhilitecolorname;
extern HXColor HXselectioncolor;        // "selectionhandlecolor"
extern char *HXselectioncolorname;
extern HXColor HXlinkcolor;             // "linkcolor": 0,0,239
extern char *HXlinkcolorname;
extern HXColor HXlinkhilitecolor;       // "linkhilitecolor": 255,0,0
extern char *HXlinkhilitecolorname;
extern HXColor HXlinkvisitedcolor;      // "linkvisitedcolor": 81,24,128
extern char *HXlinkvisitedcolorname;
extern char *HXbrushcolorname;          // the names of "brushcolor" and "pencolor"
extern char *HXpencolorname;
extern HXRectangle HXwbr;               // "windowboundingrect": where zoomed windows go
extern HXObject *HXdefaultmenubar;      // "defaultmenubar": a group, or none
extern HXObject *HXmenubar;             // the group whose menus the menu bar shows, or none
extern HXObject *HXmenuobjectptr;       // "menuobject": the button whose menu is open, or none
// "dashes" without an object: signed 8-bit lengths; none with a count of 0.
extern int1 *HXdashes;
extern uint2 HXndashes;

#endif
