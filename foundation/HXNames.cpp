// The global names table.
#include "foundation/HXNames.h"

// Defines the words the engine shares as named character arrays, and the table that turns a tool
// code into a tool name. Everything here is initialised from constants before any constructor
// runs, so other files may use a word or its address during their own start-up. A word is known by
// its address as well as its text, so code that compares addresses must use the constant, not a
// literal spelled the same. HXtoolnames is indexed by Tool: its rows follow that enum, from
// undefined at 0 to text at 25, and HX_NTOOLS must grow with both. HXstandalone is writable; its
// nine characters leave 23 zero bytes.
char HXstandalone[HX_STANDALONE_SIZE] = "ZYZYZYZYX";

// A const object at file scope is private to its file in C++ unless an earlier declaration makes
// it extern. The declarations in HXNames.h do that for these words, so a new constant needs its
// line there too. It must also stay an array, since a pointer definition would conflict with the
// declared type.
const char HXversionstring[] = "2.4.3";
// The trailing space belongs to the prefix: joined directly to the name Logo it gives "Copy of
// Logo".
const char HXcopyofstring[] = "Copy of ";
// Other files see these arrays without a size and have to measure them with strlen. In this file
// sizeof works, but it counts the terminating zero: 9 for this word of eight letters.
const char HXstandardstring[] = "standard";
const char HXdialogstring[] = "dialog";
const char HXmovablestring[] = "movable";
const char HXpalettestring[] = "palette";
const char HXmodalstring[] = "modal";
const char HXmodelessstring[] = "modeless";
const char HXtoplevelstring[] = "toplevel";
const char HXtransparentstring[] = "transparent";
const char HXopaquestring[] = "opaque";
// Also the name of tool 18 in HXtoolnames, so a new spelling here would rename the tool along with
// the style.
const char HXrectanglestring[] = "rectangle";
const char HXshadowstring[] = "shadow";
const char HXscrollingstring[] = "scrolling";
// The style is spelled differently from the tool: entry 20 of HXtoolnames is the separate literal
// "rounded rectangle", so neither text can stand in for the other.
const char HXroundrectstring[] = "roundrect";
const char HXcheckboxstring[] = "checkbox";
const char HXradiobuttonstring[] = "radiobutton";
// Line, polygon, oval, curve and text each serve as a graphic style and as a tool name (entries
// 13, 17, 14, 5 and 25), with one array for both uses.
const char HXlinestring[] = "line";
const char HXpolygonstring[] = "polygon";
const char HXarcstring[] = "arc";
const char HXovalstring[] = "oval";
// Only the style is this short; tool 19 has its own text, "regular polygon".
const char HXregularstring[] = "regular";
const char HXcurvestring[] = "curve";
const char HXtextstring[] = "text";
const char HXleftstring[] = "left";
const char HXcenterstring[] = "center";
const char HXrightstring[] = "right";
const char HXjustifystring[] = "justify";
const char HXplainstring[] = "plain";
const char HXmixedstring[] = "mixed";
const char HXboxstring[] = "box";
const char HXthreedboxstring[] = "threedbox";
const char HXunderlinestring[] = "underline";
const char HXstrikeoutstring[] = "strikeout";
const char HXgroupstring[] = "group";
const char HXlinkstring[] = "link";
const char HXtruetext[] = "true";
const char HXfalsetext[] = "false";
const char HXdownstring[] = "down";
const char HXupstring[] = "up";
const char HXshiftstring[] = "shift";
const char HXcommandstring[] = "command";
const char HXcontrolstring[] = "control";
const char HXaltstring[] = "alt";
const char HXpulldownstring[] = "pulldown";
const char HXpopupstring[] = "popup";
// Declared with the menu modes, not with the modifier keys, where the word is "alt".
const char HXoptionstring[] = "option";
const char HXcascadestring[] = "cascade";
const char HXcomboboxstring[] = "combobox";
const char HXtabbedstring[] = "tabbed";
const char HXstackstring[] = "stack";
const char HXaudioclipstring[] = "audioclip";
const char HXvideoclipstring[] = "videoclip";
const char HXdefaultstring[] = "default";
const char HXtitlestring[] = "title";
const char HXmenustring[] = "menu";
const char HXminimizestring[] = "minimize";
const char HXmaximizestring[] = "maximize";
const char HXclosestring[] = "close";
const char HXbackgroundstring[] = "background";
const char HXcardstring[] = "card";
// This array is also entry 4 of HXtoolnames. The graphic, scrollbar, player, image and field words
// below are likewise tool names, so an address alone doesn't tell whether a tool or an object kind
// is meant.
const char HXbuttonstring[] = "button";
const char HXgraphicstring[] = "graphic";
// Upper case, as in deleteEPS below; a case-sensitive comparison with "eps" fails.
const char HXepsstring[] = "EPS";
const char HXscrollbarstring[] = "scrollbar";
const char HXplayerstring[] = "player";
const char HXscalestring[] = "scale";
const char HXprogressstring[] = "progress";
const char HXimagestring[] = "image";
const char HXfieldstring[] = "field";
// Mixed case, unlike the other object kinds around it, so the capital P matters wherever case
// does.
const char HXcolorpalettestring[] = "colorPalette";
const char HXmagnifierstring[] = "magnifier";
const char HXnotfoundstring[] = "not found";
// No conditional selects this text, so every build of this source carries the same platform name.
const char HXplatformstring[] = "MacOS";
const char HXappearancestring[] = "Appearance Manager";
const char HXmacintoshstring[] = "Macintosh";
const char HXmotifstring[] = "Motif";
const char HXwin95string[] = "Windows 95";
const char HXuntitledstring[] = "Untitled";
// From here to the debugger the words are stack names, with capitals and spaces. A lookup by name
// works only while the text equals the name stored in the stack, so a change here has to be made
// in the stack as well.
const char HXanswerdialogstring[] = "Answer Dialog";
const char HXaskdialogstring[] = "Ask Dialog";
const char HXfileselectorstring[] = "File Selector";
const char HXcolorchooserstring[] = "Color Chooser";
// Differs from the message word "help" only in its capital; the two are separate arrays and must
// not be swapped.
const char HXhelpstackstring[] = "Help";
const char HXimportstatusstring[] = "HyperCard Import Status";
const char HXmessageboxstring[] = "Message Box";
const char HXdebuggerstring[] = "Script Debugger";
const char HXdonestring[] = "done";
const char HXemptytext[] = "";
const char HXitstring[] = "it";
const char HXintersectstring[] = "intersect";
const char HXsurroundstring[] = "surround";
// Top and bottom complete left and right, which are defined once with the text alignments above.
const char HXtopstring[] = "top";
const char HXbottomstring[] = "bottom";
const char HXcancelstring[] = "Cancel";

// Messages.
const char HXappleeventstring[] = "appleEvent";
// Message names start in lower case and mark each further word with a capital, while the
// constant's own name is all lower case. Take the spelling from the text, not from the identifier.
// Each message is an array of its own, so the order of the definitions carries no meaning and a
// new one can go anywhere.
const char HXarrowkeystring[] = "arrowKey";
const char HXbackspacekeystring[] = "backspaceKey";
const char HXclosebackgroundstring[] = "closeBackground";
const char HXclosecardstring[] = "closeCard";
const char HXclosefieldstring[] = "closeField";
const char HXclosestackstring[] = "closeStack";
const char HXclosestackrequeststring[] = "closeStackRequest";
const char HXcolorchangedstring[] = "colorChanged";
const char HXcommandkeydownstring[] = "commandKeyDown";
const char HXcontrolkeydownstring[] = "controlKeyDown";
const char HXcopykeystring[] = "copyKey";
const char HXcurrenttimechangedstring[] = "currentTimeChanged";
const char HXcutkeystring[] = "cutKey";
const char HXdeletebackgroundstring[] = "deleteBackground";
const char HXdeletebuttonstring[] = "deleteButton";
const char HXdeletecardstring[] = "deleteCard";
const char HXdeleteepsstring[] = "deleteEPS";
const char HXdeletefieldstring[] = "deleteField";
const char HXdeletegraphicstring[] = "deleteGraphic";
const char HXdeletegroupstring[] = "deleteGroup";
const char HXdeleteimagestring[] = "deleteImage";
// Stands among the object deletions by spelling alone; its companions are the other key messages,
// such as backspaceKey.
const char HXdeletekeystring[] = "deleteKey";
const char HXdeletescrollbarstring[] = "deleteScrollbar";
const char HXdeleteplayerstring[] = "deletePlayer";
const char HXdeletestackstring[] = "deleteStack";
const char HXdeleteurlstring[] = "deleteURL";
const char HXeditscriptstring[] = "editScript";
const char HXenterinfieldstring[] = "enterInField";
const char HXenterkeystring[] = "enterKey";
const char HXerrordialogstring[] = "errorDialog";
const char HXescapekeystring[] = "escapeKey";
const char HXexitfieldstring[] = "exitField";
const char HXfocusinstring[] = "focusIn";
const char HXfocusoutstring[] = "focusOut";
const char HXfunctionkeystring[] = "functionKey";
// URL keeps its capitals inside message names, with a small s for the plural.
const char HXgetcachedurlsstring[] = "getCachedURLs";
const char HXgeturlstring[] = "getURL";
const char HXgeturlstatusstring[] = "getURLStatus";
// HXtoolnames[10] points to this same array. Code that recognises the message by address would
// therefore also accept the name of the help tool.
const char HXhelpstring[] = "help";
const char HXhotspotclickedstring[] = "hotSpotClicked";
const char HXiconifystackstring[] = "iconifyStack";
const char HXidchangedstring[] = "idChanged";
const char HXidlestring[] = "idle";
// The two internal words are distinct arrays, so comparing addresses separates them from each
// other and from a script's own text "internal".
const char HXinternalstring[] = "internal";
const char HXinternal2string[] = "internal2";
const char HXkeydownstring[] = "keyDown";
const char HXkeyupstring[] = "keyUp";
const char HXlibrarystackstring[] = "libraryStack";
const char HXlinkclickedstring[] = "linkClicked";
const char HXloadurlstring[] = "loadURL";
const char HXmainstackchangedstring[] = "mainStackChanged";
const char HXmenupickstring[] = "menuPick";
const char HXmousedoubledownstring[] = "mouseDoubleDown";
const char HXmousedoubleupstring[] = "mouseDoubleUp";
const char HXmousedownstring[] = "mouseDown";
const char HXmousedowninbackdropstring[] = "mouseDownInBackdrop";
const char HXmouseenterstring[] = "mouseEnter";
const char HXmouseleavestring[] = "mouseLeave";
const char HXmousemovestring[] = "mouseMove";
const char HXmousereleasestring[] = "mouseRelease";
const char HXmousestilldownstring[] = "mouseStillDown";
const char HXmouseupstring[] = "mouseUp";
const char HXmouseupinbackdropstring[] = "mouseUpInBackdrop";
const char HXmousewithinstring[] = "mouseWithin";
const char HXmovecontrolstring[] = "moveControl";
const char HXmovestackstring[] = "moveStack";
const char HXmovestoppedstring[] = "moveStopped";
const char HXnamechangedstring[] = "nameChanged";
const char HXnewbackgroundstring[] = "newBackground";
const char HXnewcardstring[] = "newCard";
const char HXnewstackstring[] = "newStack";
const char HXnewtoolstring[] = "newTool";
const char HXnodechangedstring[] = "nodeChanged";
const char HXopenbackgroundstring[] = "openBackground";
const char HXopencardstring[] = "openCard";
const char HXopenfieldstring[] = "openField";
const char HXopenstackstring[] = "openStack";
const char HXoptionkeydownstring[] = "optionKeyDown";
const char HXpastekeystring[] = "pasteKey";
const char HXplaypausedstring[] = "playPaused";
const char HXplaystartedstring[] = "playStarted";
const char HXplaystoppedstring[] = "playStopped";
const char HXposturlstring[] = "postURL";
const char HXpreopenbackgroundstring[] = "preOpenBackground";
const char HXpreopencardstring[] = "preOpenCard";
const char HXpreopenstackstring[] = "preOpenStack";
const char HXputurlstring[] = "putURL";
// Begins with capitals, an exception to the pattern of the other messages.
const char HXqtdebugstrstring[] = "QTDebugStr";
const char HXrawkeydownstring[] = "rawKeyDown";
const char HXrawkeyupstring[] = "rawKeyUp";
const char HXreleasestackstring[] = "releaseStack";
const char HXreloadstackstring[] = "reloadStack";
const char HXresizecontrolstring[] = "resizeControl";
const char HXresizestackstring[] = "resizeStack";
// The whole of this word is the beginning of the next one, so a test on a prefix would take
// resumeStack for resume. Suspend and suspendStack, and trace and its longer forms, have the same
// relation.
const char HXresumestring[] = "resume";
const char HXresumestackstring[] = "resumeStack";
const char HXreturninfieldstring[] = "returnInField";
const char HXreturnkeystring[] = "returnKey";
const char HXsavestackrequeststring[] = "saveStackRequest";
const char HXscriptparsingerrorstring[] = "scriptParsingError";
// Scrollbar counts as one word in these messages, so its b stays small.
const char HXscrollbarbeginningstring[] = "scrollbarBeginning";
const char HXscrollbardragstring[] = "scrollbarDrag";
const char HXscrollbarendstring[] = "scrollbarEnd";
const char HXscrollbarlinedecstring[] = "scrollbarLineDec";
const char HXscrollbarlineincstring[] = "scrollbarLineInc";
const char HXscrollbarpagedecstring[] = "scrollbarPageDec";
const char HXscrollbarpageincstring[] = "scrollbarPageInc";
const char HXselectedobjectchangedstring[] = "selectedObjectChanged";
const char HXselectionchangedstring[] = "selectionChanged";
const char HXsignalstring[] = "signal";
// Written as two words with a capital D, as startUp has a capital U.
const char HXshutdownstring[] = "shutDown";
const char HXshutdownrequeststring[] = "shutDownRequest";
const char HXsocketerrorstring[] = "socketError";
const char HXsocketclosedstring[] = "socketClosed";
const char HXsockettimeoutstring[] = "socketTimeout";
const char HXstartupstring[] = "startUp";
const char HXsuspendstring[] = "suspend";
const char HXsuspendstackstring[] = "suspendStack";
const char HXtabkeystring[] = "tabKey";
const char HXtracestring[] = "trace";
const char HXtracebreakstring[] = "traceBreak";
const char HXtracedonestring[] = "traceDone";
const char HXtraceerrorstring[] = "traceError";
const char HXundochangedstring[] = "undoChanged";
const char HXundokeystring[] = "undoKey";
const char HXuniconifystackstring[] = "uniconifyStack";
const char HXunloadurlstring[] = "unloadURL";
const char HXupdatevariablestring[] = "updateVariable";

// A tool whose name is also another word of the table shares that word's constant.
const char *const HXtoolnames[HX_NTOOLS] = {
    "undefined",
    "browse",
    "brush",
    "bucket",
    HXbuttonstring,
    HXcurvestring,
    "dropper",
    "eraser",
    HXfieldstring,
    HXgraphicstring,
    HXhelpstring,
    HXimagestring,
    "lasso",
    HXlinestring,
    HXovalstring,
    "pencil",
    "pointer",
    HXpolygonstring,
    HXrectanglestring,
    "regular polygon",
    "rounded rectangle",
    HXscrollbarstring,
    HXplayerstring,
    "select",
    "spray",
    HXtextstring,
};
