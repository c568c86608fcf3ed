// The function and operator factories.
//
// A function code without a row gives a plain HXExpression, which parses (recording its
// position) and fails when evaluated without adding an error code. The template words and
// "selectedimage" are plain, as the chunk parser reads them itself.
#include "script/HXFactory.h"

#include "functions/HXBinaryFunctions.h"
#include "functions/HXCodecFunctions.h"
#include "functions/HXDateFunctions.h"
#include "functions/HXFileFunctions.h"
#include "functions/HXFontFunctions.h"
#include "functions/HXFormat.h"
#include "functions/HXInputFunctions.h"
#include "functions/HXScriptInfoFunctions.h"
#include "functions/HXMD5.h"
#include "functions/HXMathFunctions.h"
#include "functions/HXMediaFunctions.h"
#include "functions/HXNetworkFunctions.h"
#include "functions/HXObjectFunctions.h"
#include "functions/HXProcessFunctions.h"
#include "functions/HXRegexFunctions.h"
#include "functions/HXResourceFunctions.h"
#include "functions/HXSelectionFunctions.h"
#include "functions/HXStatFunctions.h"
#include "functions/HXSystemFunctions.h"
#include "functions/HXTextFunctions.h"
#include "functions/HXValueFunctions.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"
#include "script/HXFactoryTable.h"
#include "script/HXOperators.h"

namespace {

// The return type is the base pointer, not T *, so that each instantiation has the same signature
// and its address fits the one maker column of both tables below. Naming make<HXAbs> in a row is
// what instantiates it: T must therefore be complete here, which is why the headers of the node
// classes are included, and it must be concrete, have a default constructor and convert to
// HXExpression *. The address of a function is a constant expression, so the tables can be
// constexpr and no node is built until a maker is called.
template <class T> HXExpression *make()
{
    // The node goes to the caller as an owning raw pointer. The parser deletes a node whose parse
    // fails through an HXExpression *, so a class put in a table relies on the base destructor
    // being virtual. There are no parentheses after T: a plain member that neither a constructor
    // nor a member initializer sets starts out indeterminate, so a new node class has to
    // initialize its own fields. Nothing about the script is passed in either; the node learns its
    // arguments and position only when parse is called on it.
    return new T;
}

// By function code.
constexpr HXN_maker<HXExpression> functions[] = {
    {F_ABS,                       make<HXAbs>},
    {F_ACOS,                      make<HXAcos>},
    {F_ALIAS_REFERENCE,           make<HXAliasReference>},
    {F_ALTERNATE_LANGUAGES,       make<HXAlternateLanguages>},
    {F_ANNUITY,                   make<HXAnnuity>},
    {F_ASIN,                      make<HXAsin>},
    {F_ATAN,                      make<HXAtan>},
    {F_ATAN2,                     make<HXAtan2>},
    {F_AVERAGE,                   make<HXAverage>},
    {F_BACK_SCRIPTS,              make<HXBackScripts>},
    {F_BASE_CONVERT,              make<HXBaseConvert>},
    {F_BASE64_DECODE,             make<HXBase64Decode>},
    {F_BASE64_ENCODE,             make<HXBase64Encode>},
    {F_BINARY_DECODE,             make<HXBinaryDecode>},
    {F_BINARY_ENCODE,             make<HXBinaryEncode>},
    {F_BUILD_NUMBER,              make<HXBuildNumber>},
    {F_CACHED_URLS,               make<HXCachedUrls>},
    {F_CAPS_LOCK_KEY,             make<HXCapsLockKey>},
    {F_CHAR_TO_NUM,               make<HXCharToNum>},
    {F_CLICK_CHAR,                make<HXClickChar>},
    {F_CLICK_CHAR_CHUNK,          make<HXClickCharChunk>},
    {F_CLICK_CHUNK,               make<HXClickChunk>},
    {F_CLICK_FIELD,               make<HXClickField>},
    {F_CLICK_H,                   make<HXClickH>},
    {F_CLICK_LINE,                make<HXClickLine>},
    {F_CLICK_LOC,                 make<HXClickLoc>},
    {F_CLICK_STACK,               make<HXClickStack>},
    {F_CLICK_TEXT,                make<HXClickText>},
    {F_CLICK_V,                   make<HXClickV>},
    {F_CLIPBOARD,                 make<HXClipboard>},
    {F_COLOR_NAMES,               make<HXColorNames>},
    {F_COMMAND_KEY,               make<HXCommandKey>},
    {F_COMMAND_NAMES,             make<HXCommandNames>},
    {F_COMPOUND,                  make<HXCompound>},
    {F_COMPRESS,                  make<HXCompress>},
    {F_CONSTANT_NAMES,            make<HXConstantNames>},
    {F_CONTROL_KEY,               make<HXControlKey>},
    {F_COPY_RESOURCE,             make<HXCopyResource>},
    {F_COS,                       make<HXCos>},
    {F_DATE,                      make<HXDate>},
    {F_DATE_FORMAT,               make<HXDateFormat>},
    {F_DECOMPRESS,                make<HXDecompress>},
    {F_DELETE_RESOURCE,           make<HXDeleteResource>},
    {F_DIRECTORIES,               make<HXDirectories>},
    {F_DISK_SPACE,                make<HXDiskSpace>},
    {F_DNS_SERVERS,               make<HXDNSServers>},
    {F_DRIVER_NAMES,              make<HXDriverNames>},
    {F_DRIVES,                    make<HXDrives>},
    {F_HXENCRYPT,                 make<HXEncrypt>},
    {F_ENVIRONMENT,               make<HXEnvironment>},
    {F_EXISTS,                    make<HXExists>},
    {F_EXP,                       make<HXExp>},
    {F_EXP1,                      make<HXExp1>},
    {F_EXP10,                     make<HXExp10>},
    {F_EXP2,                      make<HXExp2>},
    {F_EXTENTS,                   make<HXExtents>},
    {F_FILES,                     make<HXTheFiles>},
    {F_FLUSH_EVENTS,              make<HXFlushEvents>},
    {F_FOCUSED_OBJECT,            make<HXFocusedObject>},
    {F_FONT_NAMES,                make<HXFontNames>},
    {F_FONT_SIZES,                make<HXFontSizes>},
    {F_FONT_STYLES,               make<HXFontStyles>},
    {F_FORMAT,                    make<HXFormat>},
    {F_FOUND_CHUNK,               make<HXFoundChunk>},
    {F_FOUND_FIELD,               make<HXFoundField>},
    {F_FOUND_LINE,                make<HXFoundLine>},
    {F_FOUND_LOC,                 make<HXFoundLoc>},
    {F_FOUND_TEXT,                make<HXFoundText>},
    {F_FRONT_SCRIPTS,             make<HXFrontScripts>},
    {F_FUNCTION_NAMES,            make<HXFunctionNames>},
    {F_GET_RESOURCE,              make<HXGetResource>},
    {F_GET_RESOURCES,             make<HXGetResources>},
    {F_GLOBAL_LOC,                make<HXGlobalLoc>},
    {F_GLOBALS,                   make<HXGlobals>},
    {F_HAS_MEMORY,                make<HXHasMemory>},
    {F_HEAP_SPACE,                make<HXHeapSpace>},
    {F_HOST_ADDRESS,              make<HXHostAddress>},
    {F_HOST_ADDRESS_TO_NAME,      make<HXHostAtoN>},
    {F_HOST_NAME,                 make<HXHostName>},
    {F_HOST_NAME_TO_ADDRESS,      make<HXHostNtoA>},
    {F_INTERRUPT,                 make<HXInterrupt>},
    {F_INTERSECT,                 make<HXIntersect>},
    {F_IS_NUMBER,                 make<HXIsNumber>},
    {F_ISO_TO_MAC,                make<HXIsoToMac>},
    {F_ITEM_OFFSET,               make<HXItemOffset>},
    {F_KEYS,                      make<HXKeys>},
    {F_KEYS_DOWN,                 make<HXKeysDown>},
    {F_LENGTH,                    make<HXLength>},
    {F_LINE_OFFSET,               make<HXLineOffset>},
    {F_LN,                        make<HXLn>},
    {F_LN1,                       make<HXLn1>},
    {F_LOCAL_LOC,                 make<HXLocalLoc>},
    {F_LOCAL_NAMES,               make<HXLocals>},
    {F_LOG10,                     make<HXLog10>},
    {F_LOG2,                      make<HXLog2>},
    {F_LONG_FILE_PATH,            make<HXLongFilePath>},
    {F_MAC_TO_ISO,                make<HXMacToIso>},
    {F_MACHINE,                   make<HXMachine>},
    {F_MAIN_STACKS,               make<HXMainStacks>},
    {F_MATCH_CHUNK,               make<HXMatchChunk>},
    {F_MATCH_TEXT,                make<HXMatchText>},
    {F_MATRIX_MULTIPLY,           make<HXMatrixMultiply>},
    {F_MAX,                       make<HXMax>},
    {F_MCI_SEND_STRING,           make<HXMCISendString>},
    {F_MD5_DIGEST,                make<HXMD5>},
    {F_ME,                        make<HXMe>},
    {F_MEDIAN,                    make<HXMedian>},
    {F_MENU_OBJECT,               make<HXMenuObject>},
    {F_MENUS,                     make<HXMenus>},
    {F_MERGE,                     make<HXMerge>},
    {F_MILLISECS,                 make<HXMillisecs>},
    {F_MIN,                       make<HXMin>},
    {F_MONTH_NAMES,               make<HXMonthNames>},
    {F_MOUSE,                     make<HXMouse>},
    {F_MOUSE_CHAR,                make<HXMouseChar>},
    {F_MOUSE_CHAR_CHUNK,          make<HXMouseCharChunk>},
    {F_MOUSE_CHUNK,               make<HXMouseChunk>},
    {F_MOUSE_CLICK,               make<HXMouseClick>},
    {F_MOUSE_COLOR,               make<HXMouseColor>},
    {F_MOUSE_CONTROL,             make<HXMouseControl>},
    {F_MOUSE_H,                   make<HXMouseH>},
    {F_MOUSE_LINE,                make<HXMouseLine>},
    {F_MOUSE_LOC,                 make<HXMouseLoc>},
    {F_MOUSE_STACK,               make<HXMouseStack>},
    {F_MOUSE_TEXT,                make<HXMouseText>},
    {F_MOUSE_V,                   make<HXMouseV>},
    {F_MOVIE,                     make<HXMovie>},
    {F_MOVING_CONTROLS,           make<HXMovingControls>},
    {F_NUM_TO_CHAR,               make<HXNumToChar>},
    {F_OFFSET,                    make<HXOffset>},
    {F_OPEN_FILES,                make<HXOpenFiles>},
    {F_OPEN_PROCESSES,            make<HXOpenProcesses>},
    {F_OPEN_PROCESS_IDS,          make<HXOpenProcessIds>},
    {F_OPEN_SOCKETS,              make<HXOpenSockets>},
    {F_OPEN_STACKS,               make<HXOpenStacks>},
    {F_OPTION_KEY,                make<HXOptionKey>},
    {F_PEER_ADDRESS,              make<HXPeerAddress>},
    {F_PARAM,                     make<HXParam>},
    {F_PARAMS,                    make<HXParams>},
    {F_PARAM_COUNT,               make<HXParamCount>},
    {F_PENDING_MESSAGES,          make<HXPendingMessages>},
    {F_PLATFORM,                  make<HXPlatform>},
    {F_PROCESS_ID,                make<HXPid>},
    {F_PROCESSOR,                 make<HXProcessor>},
    {F_PROPERTY_NAMES,            make<HXPropertyNames>},
    {F_QT_EFFECTS,                make<HXQTEffects>},
    {F_QT_VERSION,                make<HXQTVersion>},
    {F_QUERY_REGISTRY,            make<HXQueryRegistry>},
    {F_RANDOM,                    make<HXRandom>},
    {F_RECORD_COMPRESSION_TYPES,  make<HXRecordCompressionTypes>},
    {F_RECORD_LOUDNESS,           make<HXRecordLoudness>},
    {F_REPLACE_TEXT,              make<HXReplaceText>},
    {F_RESULT,                    make<HXTheResult>},
    {F_ROUND,                     make<HXRound>},
    {F_SCREEN_COLORS,             make<HXScreenColors>},
    {F_SCREEN_DEPTH,              make<HXScreenDepth>},
    {F_SCREEN_LOC,                make<HXScreenLoc>},
    {F_SCREEN_NAME,               make<HXScreenName>},
    {F_SCREEN_RECT,               make<HXScreenRect>},
    {F_SCREEN_TYPE,               make<HXScreenType>},
    {F_SCREEN_VENDOR,             make<HXScreenVendor>},
    {F_SCRIPT_LIMITS,             make<HXScriptLimits>},
    {F_SECONDS,                   make<HXSeconds>},
    {F_SELECTED_BUTTON,           make<HXSelectedButton>},
    {F_SELECTED_CHUNK,            make<HXSelectedChunk>},
    {F_SELECTED_FIELD,            make<HXSelectedField>},
    {F_SELECTED_LINE,             make<HXSelectedLine>},
    {F_SELECTED_LOC,              make<HXSelectedLoc>},
    {F_SELECTED_TEXT,             make<HXSelectedText>},
    {F_SELECTED_OBJECT,           make<HXSelectedObject>},
    {F_SET_REGISTRY,              make<HXSetRegistry>},
    {F_SET_RESOURCE,              make<HXSetResource>},
    {F_SHELL,                     make<HXShell>},
    {F_SHIFT_KEY,                 make<HXShiftKey>},
    {F_SHORT_FILE_PATH,           make<HXShortFilePath>},
    {F_SIN,                       make<HXSin>},
    {F_SOUND,                     make<HXSound>},
    {F_SPECIAL_FOLDER_PATH,       make<HXSpecialFolderPath>},
    {F_SQRT,                      make<HXSqrt>},
    {F_STACKS,                    make<HXStacks>},
    {F_STACK_SPACE,               make<HXStackSpace>},
    {F_STD_DEV,                   make<HXStdDev>},
    {F_STAT_ROUND,                make<HXStatRound>},
    {F_SUM,                       make<HXSum>},
    {F_SYS_ERROR,                 make<HXSysError>},
    {F_SYSTEM_VERSION,            make<HXSystemVersion>},
    {F_TAN,                       make<HXTan>},
    {F_TARGET,                    make<HXTarget>},
    {F_TEMP_NAME,                 make<HXTempName>},
    {F_TEXT_HEIGHT_SUM,           make<HXTextHeightSum>},
    {F_TICKS,                     make<HXTicks>},
    {F_TIME,                      make<HXTheTime>},
    {F_TO_LOWER,                  make<HXToLower>},
    {F_TO_UPPER,                  make<HXToUpper>},
    {F_TOP_STACK,                 make<HXTopStack>},
    {F_TRANSPOSE,                 make<HXTranspose>},
    {F_TRUNC,                     make<HXTrunc>},
    {F_UNI_DECODE,                make<HXUniDecode>},
    {F_UNI_ENCODE,                make<HXUniEncode>},
    {F_URL_DECODE,                make<HXUrlDecode>},
    {F_URL_ENCODE,                make<HXUrlEncode>},
    {F_URL_STATUS,                make<HXUrlStatus>},
    {F_VALUE,                     make<HXValue>},
    {F_VARIABLE_NAMES,            make<HXVariables>},
    {F_VERSION,                   make<HXVersion>},
    {F_WAIT_DEPTH,                make<HXWaitDepth>},
    {F_WEEK_DAY_NAMES,            make<HXWeekDayNames>},
    {F_WITHIN,                    make<HXWithin>},
    {F_WORD_OFFSET,               make<HXWordOffset>},
    {F_DELETE_REGISTRY,           make<HXDeleteRegistry>},
};
// The order is that of the codes' values, not of the alphabet: F_PEER_ADDRESS stands before
// F_PARAM, and F_DELETE_REGISTRY comes last, after F_WORD_OFFSET. A new row goes where its code's
// value falls, and renumbering a code can mean moving its row. A row out of order stops the build
// here instead of surfacing as a wrong lookup at run time. The check sees order only. It does not
// notice a function code that has no row, nor a row that pairs a code with the wrong class, since
// the makers share one type.
static_assert(HXN_sorted(functions), "the function rows go by code");

// By operator code.
constexpr HXN_maker<HXExpression> operators[] = {
    {O_GROUPING,            make<HXGrouping>},
    {O_NOT,                 make<HXNot>},
    {O_NOT_BITS,            make<HXNotBits>},
    {O_POW,                 make<HXPow>},
    {O_THERE,               make<HXThere>},
    {O_TIMES,               make<HXTimes>},
    {O_OVER,                make<HXOver>},
    {O_DIV,                 make<HXDiv>},
    {O_MOD,                 make<HXMod>},
    {O_PLUS,                make<HXPlus>},
    {O_MINUS,               make<HXMinus>},
    {O_CONCAT,              make<HXConcat>},
    {O_CONCAT_SPACE,        make<HXConcatSpace>},
    {O_LESS_THAN,           make<HXLessThan>},
    {O_LESS_THAN_EQUAL,     make<HXLessThanEqual>},
    {O_GREATER_THAN_EQUAL,  make<HXGreaterThanEqual>},
    {O_GREATER_THAN,        make<HXGreaterThan>},
    {O_CONTAINS,            make<HXContains>},
    {O_NOT_EQUAL,           make<HXNotEqual>},
    {O_EQUAL,               make<HXEqual>},
    {O_IS,                  make<HXIs>},
    {O_AND_BITS,            make<HXAndBits>},
    {O_XOR_BITS,            make<HXXorBits>},
    {O_OR_BITS,             make<HXOrBits>},
    {O_AND,                 make<HXAnd>},
    {O_OR,                  make<HXOr>},
};
// This order is by code and says nothing about how tightly an operator binds: O_THERE stands here
// between O_POW and O_TIMES, yet the parser ranks it with the comparisons. Binding comes from the
// precedences table in the parser, which lists the same operators, so a new operator needs a row
// in both. With a row here alone it would compile and get its node, but rankof would give it
// FR_VALUE, the rank of a closed grouping, and the tree would be built wrongly around it. The item
// comma has no row because the parser creates its HXItem directly.
static_assert(HXN_sorted(operators), "the operator rows go by code");

} // namespace

// Expparser::function calls this for a word whose factor-table row is a TT_FUNCTION, passing the
// row's code, and then lets the new node read its own arguments. The node is provisional: if its
// parse fails, the parser deletes it and, unless "the" came before the word, goes back to just
// after the word and reads it as a variable or a literal. Constructing a function node should
// therefore have no effect that outlasts it. On success the node goes into the tree as a finished
// operand. Unlike an operator, it is given no rank by the parser.
HXExpression *HXN_new_function(int2 code)
{
    // The code is a plain int2, and function and operator codes are looked up in separate tables,
    // so the compiler cannot tell when one kind is passed for the other; the table named here is
    // what decides the meaning. For example, F_SUM reaches make<HXSum> and comes back as a new
    // HXSum behind the base pointer. The caller invokes parse on the result with no null test, so
    // the lookup has to yield a node even for a code that has no row.
    return HXN_make_from(functions, code);
}

// The node comes back without its place in the precedence order: newoperator in the parser sets
// the rank straight after, and insertbinop depends on it when it climbs the tree, so a caller that
// skips that step would get wrong grouping. One code can serve two uses. O_MINUS gives an HXMinus
// both for 5 - 3 and for a sign as in -3; for the sign, the parser replaces the rank with that of
// O_NOT and leaves the left slot empty, so HXMinus has to tell the two apart by its operands.
HXExpression *HXN_new_operator(int2 code)
{
    // newoperator calls setrank on this result at once, with no null test, so a node must come
    // back for any code that a TT_LPAREN, TT_UNOP, TT_MINUS or TT_BINOP row of the factor table
    // can carry. Each call makes a fresh node, which matters because the parser links it by its
    // left, right and root pointers: in 1 + 2 + 3 the two plus signs need two separate HXPlus
    // nodes, the first becoming the left operand of the second.
    return HXN_make_from(operators, code);
}
