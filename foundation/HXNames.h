// The global names table: every fixed word of the engine, spelled once.
//
// Each word is a named constant array, so its address is its identity: where the engine
// gives one of its own messages special handling it compares the name pointer with the
// constant, and a script that sends a message of the same text gets no such handling.
// Constants are HX<word>string; where HXGlobals' shared HXString views already hold that
// name ("true", "false", the empty text) the C text is HX<word>text.
#ifndef HX_NAMES_H
#define HX_NAMES_H

#include "system/HXDefs.h"

// The tools, by the codes the "tool" property and the tool chooser use.
enum Tool {
    T_UNDEFINED,
    T_BROWSE,
    T_BRUSH,
    T_BUCKET,
    T_BUTTON,
    T_CURVE,
    T_DROPPER,
    T_ERASER,
    T_FIELD,
    T_GRAPHIC,
    T_HELP,
    T_IMAGE,
    T_LASSO,
    T_LINE,
    T_OVAL,
    T_PENCIL,
    T_POINTER,
    T_POLYGON,
    T_RECTANGLE,
    T_REGULAR_POLYGON,
    T_ROUND_RECT,
    T_SCROLLBAR,
    T_PLAYER,
    T_SELECT,
    T_SPRAY,
    T_TEXT
};
#define HX_NTOOLS 26

extern const char *const HXtoolnames[HX_NTOOLS];   // indexed by Tool

// "ZYZYZYZY" and then "X" in an ordinary build, or the decimal offset of the stack file
// appended to the executable in a standalone build. Writable and padded, so the step that
// appends a stack can patch the digits into the file.
#define HX_STANDALONE_SIZE 32
extern char HXstandalone[HX_STANDALONE_SIZE];

extern const char HXversionstring[];      // "2.4.3", the stack format version
extern const char HXcopyofstring[];       // prefix of the names of cloned objects

// Window modes.
extern const char HXstandardstring[];
extern const char HXdialogstring[];
extern const char HXmovablestring[];
extern const char HXpalettestring[];
extern const char HXmodalstring[];
extern const char HXmodelessstring[];
extern const char HXtoplevelstring[];

// Object styles.
extern const char HXtransparentstring[];
extern const char HXopaquestring[];
extern const char HXrectanglestring[];
extern const char HXshadowstring[];
extern const char HXscrollingstring[];
extern const char HXroundrectstring[];
extern const char HXcheckboxstring[];
extern const char HXradiobuttonstring[];

// Graphic styles.
extern const char HXlinestring[];
extern const char HXpolygonstring[];
extern const char HXarcstring[];
extern const char HXovalstring[];
extern const char HXregularstring[];
extern const char HXcurvestring[];
extern const char HXtextstring[];

// Text alignments.
extern const char HXleftstring[];
extern const char HXcenterstring[];
extern const char HXrightstring[];
extern const char HXjustifystring[];

// Text styles.
extern const char HXplainstring[];
extern const char HXmixedstring[];
extern const char HXboxstring[];
extern const char HXthreedboxstring[];
extern const char HXunderlinestring[];
extern const char HXstrikeoutstring[];
extern const char HXgroupstring[];
extern const char HXlinkstring[];

extern const char HXtruetext[];
extern const char HXfalsetext[];
extern const char HXdownstring[];
extern const char HXupstring[];

// Modifier keys.
extern const char HXshiftstring[];
extern const char HXcommandstring[];
extern const char HXcontrolstring[];
extern const char HXaltstring[];

// Menu modes.
extern const char HXpulldownstring[];
extern const char HXpopupstring[];
extern const char HXoptionstring[];
extern const char HXcascadestring[];
extern const char HXcomboboxstring[];
extern const char HXtabbedstring[];

// Object kinds and window decorations.
extern const char HXstackstring[];
extern const char HXaudioclipstring[];
extern const char HXvideoclipstring[];
extern const char HXdefaultstring[];
extern const char HXtitlestring[];
extern const char HXmenustring[];
extern const char HXminimizestring[];
extern const char HXmaximizestring[];
extern const char HXclosestring[];
extern const char HXbackgroundstring[];
extern const char HXcardstring[];
extern const char HXbuttonstring[];
extern const char HXgraphicstring[];
extern const char HXepsstring[];
extern const char HXscrollbarstring[];
extern const char HXplayerstring[];
extern const char HXscalestring[];
extern const char HXprogressstring[];
extern const char HXimagestring[];
extern const char HXfieldstring[];
extern const char HXcolorpalettestring[];
extern const char HXmagnifierstring[];

extern const char HXnotfoundstring[];     // the result of a find that fails
extern const char HXplatformstring[];     // "MacOS"
// Looks and feels.
extern const char HXappearancestring[];
extern const char HXmacintoshstring[];
extern const char HXmotifstring[];
extern const char HXwin95string[];
extern const char HXuntitledstring[];

// Stacks the engine opens by name.
extern const char HXanswerdialogstring[];
extern const char HXaskdialogstring[];
extern const char HXfileselectorstring[];
extern const char HXcolorchooserstring[];
extern const char HXhelpstackstring[];
extern const char HXimportstatusstring[];
extern const char HXmessageboxstring[];
extern const char HXdebuggerstring[];

extern const char HXdonestring[];         // the screen status at shutdown
extern const char HXemptytext[];          // the one shared empty C string
extern const char HXitstring[];
extern const char HXintersectstring[];
extern const char HXsurroundstring[];
extern const char HXtopstring[];
extern const char HXbottomstring[];
extern const char HXcancelstring[];

// The messages the engine sends on its own.
extern const char HXappleeventstring[];
extern const char HXarrowkeystring[];
extern const char HXbackspacekeystring[];
extern const char HXclosebackgroundstring[];
extern const char HXclosecardstring[];
extern const char HXclosefieldstring[];
extern const char HXclosestackstring[];
extern const char HXclosestackrequeststring[];
extern const char HXcolorchangedstring[];
extern const char HXcommandkeydownstring[];
extern const char HXcontrolkeydownstring[];
extern const char HXcopykeystring[];
extern const char HXcurrenttimechangedstring[];
extern const char HXcutkeystring[];
extern const char HXdeletebackgroundstring[];
extern const char HXdeletebuttonstring[];
extern const char HXdeletecardstring[];
extern const char HXdeleteepsstring[];
extern const char HXdeletefieldstring[];
extern const char HXdeletegraphicstring[];
extern const char HXdeletegroupstring[];
extern const char HXdeleteimagestring[];
extern const char HXdeletekeystring[];
extern const char HXdeletescrollbarstring[];
extern const char HXdeleteplayerstring[];
extern const char HXdeletestackstring[];
extern const char HXdeleteurlstring[];
extern const char HXeditscriptstring[];
extern const char HXenterinfieldstring[];
extern const char HXenterkeystring[];
extern const char HXerrordialogstring[];
extern const char HXescapekeystring[];
extern const char HXexitfieldstring[];
extern const char HXfocusinstring[];
extern const char HXfocusoutstring[];
extern const char HXfunctionkeystring[];
extern const char HXgetcachedurlsstring[];
extern const char HXgeturlstring[];
extern const char HXgeturlstatusstring[];
extern const char HXhelpstring[];
extern const char HXhotspotclickedstring[];
extern const char HXiconifystackstring[];
extern const char HXidchangedstring[];
extern const char HXidlestring[];
extern const char HXinternalstring[];     // the engine's own timers
extern const char HXinternal2string[];
extern const char HXkeydownstring[];
extern const char HXkeyupstring[];
extern const char HXlibrarystackstring[];
extern const char HXlinkclickedstring[];
extern const char HXloadurlstring[];
extern const char HXmainstackchangedstring[];
extern const char HXmenupickstring[];
extern const char HXmousedoubledownstring[];
extern const char HXmousedoubleupstring[];
extern const char HXmousedownstring[];
extern const char HXmousedowninbackdropstring[];
extern const char HXmouseenterstring[];
extern const char HXmouseleavestring[];
extern const char HXmousemovestring[];
extern const char HXmousereleasestring[];
extern const char HXmousestilldownstring[];
extern const char HXmouseupstring[];
extern const char HXmouseupinbackdropstring[];
extern const char HXmousewithinstring[];
extern const char HXmovecontrolstring[];
extern const char HXmovestackstring[];
extern const char HXmovestoppedstring[];
extern const char HXnamechangedstring[];
extern const char HXnewbackgroundstring[];
extern const char HXnewcardstring[];
extern const char HXnewstackstring[];
extern const char HXnewtoolstring[];
extern const char HXnodechangedstring[];
extern const char HXopenbackgroundstring[];
extern const char HXopencardstring[];
extern const char HXopenfieldstring[];
extern const char HXopenstackstring[];
extern const char HXoptionkeydownstring[];
extern const char HXpastekeystring[];
extern const char HXplaypausedstring[];
extern const char HXplaystartedstring[];
extern const char HXplaystoppedstring[];
extern const char HXposturlstring[];
extern const char HXpreopenbackgroundstring[];
extern const char HXpreopencardstring[];
extern const char HXpreopenstackstring[];
extern const char HXputurlstring[];
extern const char HXqtdebugstrstring[];
extern const char HXrawkeydownstring[];
extern const char HXrawkeyupstring[];
extern const char HXreleasestackstring[];
extern const char HXreloadstackstring[];
extern const char HXresizecontrolstring[];
extern const char HXresizestackstring[];
extern const char HXresumestring[];
extern const char HXresumestackstring[];
extern const char HXreturninfieldstring[];
extern const char HXreturnkeystring[];
extern const char HXsavestackrequeststring[];
extern const char HXscriptparsingerrorstring[];
extern const char HXscrollbarbeginningstring[];
extern const char HXscrollbardragstring[];
extern const char HXscrollbarendstring[];
extern const char HXscrollbarlinedecstring[];
extern const char HXscrollbarlineincstring[];
extern const char HXscrollbarpagedecstring[];
extern const char HXscrollbarpageincstring[];
extern const char HXselectedobjectchangedstring[];
extern const char HXselectionchangedstring[];
extern const char HXsignalstring[];
extern const char HXshutdownstring[];
extern const char HXshutdownrequeststring[];
extern const char HXsocketerrorstring[];
extern const char HXsocketclosedstring[];
extern const char HXsockettimeoutstring[];
extern const char HXstartupstring[];
extern const char HXsuspendstring[];
extern const char HXsuspendstackstring[];
extern const char HXtabkeystring[];
extern const char HXtracestring[];
extern const char HXtracebreakstring[];
extern const char HXtracedonestring[];
extern const char HXtraceerrorstring[];
extern const char HXundochangedstring[];
extern const char HXundokeystring[];
extern const char HXuniconifystackstring[];
extern const char HXunloadurlstring[];
extern const char HXupdatevariablestring[];

#endif
