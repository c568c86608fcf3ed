// The statement factory: the statement object for a command word's statement number.
//
// Each statement number has its class here once that class exists; a number whose command
// is not built yet, or that no command word carries (80, 105), gives a plain HXStatement,
// which parses but whose exec reports the impossible state and fails.
#include "script/HXFactory.h"

#include "commands/HXAcceptReply.h"
#include "commands/HXArithmeticCommands.h"
#include "commands/HXConvert.h"
#include "commands/HXDialogCommands.h"
#include "commands/HXEditingCommands.h"
#include "commands/HXEngineCommands.h"
#include "commands/HXFilter.h"
#include "commands/HXImportExport.h"
#include "commands/HXInputCommands.h"
#include "commands/HXMediaCommands.h"
#include "commands/HXMessageCommands.h"
#include "commands/HXNavigationCommands.h"
#include "commands/HXObjectCommands.h"
#include "commands/HXOpenCommands.h"
#include "commands/HXPrint.h"
#include "commands/HXReadWrite.h"
#include "commands/HXSearchCommands.h"
#include "commands/HXStackCommands.h"
#include "commands/HXURLCommands.h"
#include "commands/HXValueCommands.h"
#include "commands/HXWindowCommands.h"
#include "controls/HXVisualEffect.h"
#include "script/HXControlStructures.h"
#include "script/HXDeclarations.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

HXStatement *HXN_new_statement(int2 number)
{
    switch (number) {
    case S_ANSWER:
        return new HXAnswer;
    case S_ASK:
        return new HXAsk;
    case S_BEEP:
        return new HXBeep;
    case S_BREAK_POINT:
        return new HXBreakPoint;
    case S_PLAY:
        return new HXPlay;
    case S_PREPARE:
        return new HXPrepare;
    case S_RECORD:
        return new HXRecord;
    case S_BREAK:
        return new HXBreak;
    case S_CONSTANT:
        return new HXLocalConstant;
    case S_CONVERT:
        return new HXConvert;
    case S_FIND:
        return new HXFind;
    case S_MARK:
        return new HXMark;
    case S_UNMARK:
        return new HXUnmark;
    case S_SORT:
        return new HXSort;
    case S_REPLACE:
        return new HXReplace;
    case S_DELETE:
        return new HXDelete;
    case S_PASTE:
        return new HXPasteCmd;
    case S_COPY:
        return new HXCopyCmd;
    case S_CROP:
        return new HXCrop;
    case S_CUT:
        return new HXCutCmd;
    case S_FLIP:
        return new HXFlip;
    case S_ROTATE:
        return new HXRotate;
    case S_SELECT:
        return new HXSelect;
    case S_UNDO:
        return new HXUndoCmd;
    case S_REDO:
        return new HXRedo;
    case S_GROUP:
        return new HXMakeGroup;
    case S_UNGROUP:
        return new HXUngroup;
    case S_PLACE:
        return new HXPlace;
    case S_REMOVE:
        return new HXRemove;
    case S_ENABLE:
        return new HXEnable;
    case S_DISABLE:
        return new HXDisable;
    case S_HILITE:
        return new HXHilite;
    case S_UNHILITE:
        return new HXUnhilite;
    case S_GRAB:
        return new HXGrab;
    case S_EXIT:
        return new HXExit;
    case S_GET:
        return new HXGet;
    case S_GLOBAL:
        return new HXGlobal;
    case S_IF:
        return new HXIf;
    case S_LOCAL:
        return new HXLocalVariable;
    case S_NEXT:
        return new HXNext;
    case S_PASS:
        return new HXPass;
    case S_PUT:
        return new HXPut;
    case S_REPEAT:
        return new HXRepeat;
    case S_RETURN:
        return new HXReturn;
    case S_SET:
        return new HXSet;
    case S_SWITCH:
        return new HXSwitch;
    case S_THROW:
        return new HXThrow;
    case S_TRY:
        return new HXTry;
    case S_ADD:
        return new HXAdd;
    case S_COMBINE:
        return new HXCombine;
    case S_DIVIDE:
        return new HXDivide;
    case S_INTERSECT:
        return new HXArrayIntersect;
    case S_MULTIPLY:
        return new HXMultiply;
    case S_SPLIT:
        return new HXSplit;
    case S_SUBTRACT:
        return new HXSubtract;
    case S_UNION:
        return new HXArrayUnion;
    case S_CALL:
        return new HXCall;
    case S_CANCEL:
        return new HXCancel;
    case S_CHOOSE:
        return new HXChoose;
    case S_DEBUG_DO:
        return new HXDebugDo;
    case S_DO:
        return new HXRegularDo;
    case S_DO_MENU:
        return new HXDoMenu;
    case S_EDIT:
        return new HXEdit;
    case S_COMPACT:
        return new HXCompact;
    case S_PRINT:
        return new HXPrint;
    case S_QUIT:
        return new HXQuit;
    case S_RESET:
        return new HXReset;
    case S_REVERT:
        return new HXRevert;
    case S_SAVE:
        return new HXSave;
    case S_SEND:
        return new HXSend;
    case S_WAIT:
        return new HXWait;
    case S_CLICK:
        return new HXClickCmd;
    case S_DRAG:
        return new HXDrag;
    case S_TYPE:
        return new HXType;
    case S_MOVE:
        return new HXMove;
    case S_FOCUS:
        return new HXFocus;
    case S_SHOW:
        return new HXShow;
    case S_HIDE:
        return new HXHide;
    case S_LOCK:
        return new HXLock;
    case S_UNLOCK:
        return new HXUnlock;
    case S_TOP_LEVEL:
        return new HXTopLevel;
    case S_VISUAL:
        return new HXVisualEffect;
    case S_MODELESS:
        return new HXModeless;
    case S_PALETTE:
        return new HXPalette;
    case S_MODAL:
        return new HXModal;
    case S_PULLDOWN:
        return new HXPulldown;
    case S_POPUP:
        return new HXPopup;
    case S_OPTION:
        return new HXOption;
    case S_INSERT:
        return new HXInsert;
    case S_START:
        return new HXStart;
    case S_LIBRARY:
        return new HXLibrary;
    case S_STOP:
        return new HXStop;
    case S_CREATE:
        return new HXCreate;
    case S_CLONE:
        return new HXClone;
    case S_DEFINE:
        return new HXDefine;
    case S_UNDEFINE:
        return new HXUndefine;
    case S_GO:
        return new HXGo;
    case S_PUSH:
        return new HXPush;
    case S_POP:
        return new HXPop;
    case S_CLOSE:
        return new HXClose;
    case S_EXPORT:
        return new HXExport;
    case S_FILTER:
        return new HXFilter;
    case S_IMPORT:
        return new HXImport;
    case S_ACCEPT:
        return new HXAccept;
    case S_KILL:
        return new HXKill;
    case S_REPLY:
        return new HXReply;
    case S_REQUEST:
        return new HXRequest;
    case S_LAUNCH:
        return new HXLaunch;
    case S_LOAD:
        return new HXLoad;
    case S_OPEN:
        return new HXOpen;
    case S_POST:
        return new HXPost;
    case S_READ:
        return new HXRead;
    case S_RENAME:
        return new HXRename;
    case S_SEEK:
        return new HXSeek;
    case S_UNLOAD:
        return new HXUnload;
    case S_WRITE:
        return new HXWrite;
    default:
        return new HXStatement;
    }
}
