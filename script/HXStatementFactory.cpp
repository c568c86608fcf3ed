// The statement factory: the statement object for a command word's statement number.
//
// A number without a row (80 and 105, which no command word carries) gives a plain
// HXStatement, which parses but whose exec reports the impossible state and fails.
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
#include "script/HXFactoryTable.h"
#include "script/HXStatement.h"

namespace {

// Maps a statement number to a newly made, still unparsed statement object. Each row of the table
// pairs a number with an instance of this template, so classes with different constructors' names
// share one function type and nothing is built until its row is chosen. HXS_parsestatement passes
// the code from a command word's row to HXN_new_statement, which searches the table, and then
// calls parse on the result: a row with code S_BEEP leads to make<HXBeep> and so to a new HXBeep.
// The table is constant, so making a statement changes no shared state here.
template <class T> HXStatement *make()
{
    // T must derive from HXStatement and be constructible without arguments, since the row carries
    // nothing but the number. What the statement needs from the script it reads later, in its own
    // parse.
    return new T;
}

// By statement number.
constexpr HXN_maker<HXStatement> statements[] = {
    {S_ACCEPT,       make<HXAccept>},
    {S_ADD,          make<HXAdd>},
    {S_ANSWER,       make<HXAnswer>},
    {S_ASK,          make<HXAsk>},
    {S_BEEP,         make<HXBeep>},
    {S_BREAK,        make<HXBreak>},
    {S_BREAK_POINT,  make<HXBreakPoint>},
    {S_CALL,         make<HXCall>},
    {S_CANCEL,       make<HXCancel>},
    {S_CHOOSE,       make<HXChoose>},
    {S_CLICK,        make<HXClickCmd>},
    {S_CLONE,        make<HXClone>},
    {S_CLOSE,        make<HXClose>},
    {S_COMBINE,      make<HXCombine>},
    {S_COMPACT,      make<HXCompact>},
    {S_CONSTANT,     make<HXLocalConstant>},
    {S_CONVERT,      make<HXConvert>},
    {S_COPY,         make<HXCopyCmd>},
    {S_CREATE,       make<HXCreate>},
    {S_CROP,         make<HXCrop>},
    {S_CUT,          make<HXCutCmd>},
    {S_DEBUG_DO,     make<HXDebugDo>},
    {S_DEFINE,       make<HXDefine>},
    {S_DELETE,       make<HXDelete>},
    {S_DISABLE,      make<HXDisable>},
    {S_DIVIDE,       make<HXDivide>},
    {S_DO,           make<HXRegularDo>},
    {S_DO_MENU,      make<HXDoMenu>},
    {S_DRAG,         make<HXDrag>},
    {S_EDIT,         make<HXEdit>},
    {S_ENABLE,       make<HXEnable>},
    {S_EXIT,         make<HXExit>},
    {S_EXPORT,       make<HXExport>},
    {S_FILTER,       make<HXFilter>},
    {S_FIND,         make<HXFind>},
    {S_FLIP,         make<HXFlip>},
    {S_FOCUS,        make<HXFocus>},
    {S_GET,          make<HXGet>},
    {S_GLOBAL,       make<HXGlobal>},
    {S_GO,           make<HXGo>},
    {S_GRAB,         make<HXGrab>},
    {S_GROUP,        make<HXMakeGroup>},
    {S_HIDE,         make<HXHide>},
    {S_HILITE,       make<HXHilite>},
    {S_IF,           make<HXIf>},
    {S_IMPORT,       make<HXImport>},
    {S_INSERT,       make<HXInsert>},
    {S_INTERSECT,    make<HXArrayIntersect>},
    {S_KILL,         make<HXKill>},
    {S_LAUNCH,       make<HXLaunch>},
    {S_LIBRARY,      make<HXLibrary>},
    {S_LOCAL,        make<HXLocalVariable>},
    {S_LOAD,         make<HXLoad>},
    {S_LOCK,         make<HXLock>},
    {S_MARK,         make<HXMark>},
    {S_MODAL,        make<HXModal>},
    {S_MODELESS,     make<HXModeless>},
    {S_MOVE,         make<HXMove>},
    {S_MULTIPLY,     make<HXMultiply>},
    {S_NEXT,         make<HXNext>},
    {S_OPEN,         make<HXOpen>},
    {S_OPTION,       make<HXOption>},
    {S_PALETTE,      make<HXPalette>},
    {S_PASS,         make<HXPass>},
    {S_PASTE,        make<HXPasteCmd>},
    {S_PLACE,        make<HXPlace>},
    {S_PLAY,         make<HXPlay>},
    {S_POP,          make<HXPop>},
    {S_POPUP,        make<HXPopup>},
    {S_POST,         make<HXPost>},
    {S_PREPARE,      make<HXPrepare>},
    {S_PRINT,        make<HXPrint>},
    {S_PULLDOWN,     make<HXPulldown>},
    {S_PUSH,         make<HXPush>},
    {S_PUT,          make<HXPut>},
    {S_QUIT,         make<HXQuit>},
    {S_READ,         make<HXRead>},
    {S_RECORD,       make<HXRecord>},
    {S_REDO,         make<HXRedo>},
    {S_REMOVE,       make<HXRemove>},
    {S_RENAME,       make<HXRename>},
    {S_REPEAT,       make<HXRepeat>},
    {S_REPLACE,      make<HXReplace>},
    {S_REPLY,        make<HXReply>},
    {S_REQUEST,      make<HXRequest>},
    {S_RESET,        make<HXReset>},
    {S_RETURN,       make<HXReturn>},
    {S_REVERT,       make<HXRevert>},
    {S_ROTATE,       make<HXRotate>},
    {S_SAVE,         make<HXSave>},
    {S_SEEK,         make<HXSeek>},
    {S_SELECT,       make<HXSelect>},
    {S_SEND,         make<HXSend>},
    {S_SET,          make<HXSet>},
    {S_SHOW,         make<HXShow>},
    {S_SORT,         make<HXSort>},
    {S_SPLIT,        make<HXSplit>},
    {S_START,        make<HXStart>},
    {S_STOP,         make<HXStop>},
    {S_SUBTRACT,     make<HXSubtract>},
    {S_SWITCH,       make<HXSwitch>},
    {S_THROW,        make<HXThrow>},
    {S_TOP_LEVEL,    make<HXTopLevel>},
    {S_TRY,          make<HXTry>},
    {S_TYPE,         make<HXType>},
    {S_UNDEFINE,     make<HXUndefine>},
    {S_UNDO,         make<HXUndoCmd>},
    {S_UNGROUP,      make<HXUngroup>},
    {S_UNHILITE,     make<HXUnhilite>},
    {S_UNION,        make<HXArrayUnion>},
    {S_UNLOAD,       make<HXUnload>},
    {S_UNLOCK,       make<HXUnlock>},
    {S_UNMARK,       make<HXUnmark>},
    {S_VISUAL,       make<HXVisualEffect>},
    {S_WAIT,         make<HXWait>},
    {S_WRITE,        make<HXWrite>},
};
// The order that counts is that of the numbers, not of the spelling: S_LOCAL stands before S_LOAD.
// A new row must go where its number belongs; put elsewhere, it stops the build here instead of
// upsetting the search at run time. The check can run while compiling because the table is
// constexpr and holds only numbers and function addresses.
static_assert(HXN_sorted(statements), "the statement rows go by number");

} // namespace

// The caller owns the object and must parse it before use: until then its line and position are
// both 0, and errors reported from it would point nowhere. HXS_parsestatement deletes it when that
// parse fails; otherwise it goes into a statement list, which deletestatements frees.
HXStatement *HXN_new_statement(int2 number)
{
    // A command word whose number has no row still gets an object, but the base parse records only
    // the position and reads none of the words after the command. When adding a command, add its
    // row here along with its number and class, or the mistake shows up only in scripts that use
    // it.
    return HXN_make_from(statements, number);
}
