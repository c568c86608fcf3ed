// The function and operator factories.
//
// The built-in function classes come with the function library: until a code has its class
// here it gives a plain HXExpression, which parses (recording its position) and fails when
// evaluated without adding an error code. The template words are always plain: the chunk
// parser reads them itself.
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
#include "script/HXOperators.h"

HXExpression *HXN_new_function(int2 code)
{
    switch (code) {
    case F_MCI_SEND_STRING:
        return new HXMCISendString;
    case F_MOVIE:
        return new HXMovie;
    case F_QT_EFFECTS:
        return new HXQTEffects;
    case F_QT_VERSION:
        return new HXQTVersion;
    case F_RECORD_COMPRESSION_TYPES:
        return new HXRecordCompressionTypes;
    case F_RECORD_LOUDNESS:
        return new HXRecordLoudness;
    case F_SOUND:
        return new HXSound;
    case F_BASE64_DECODE:
        return new HXBase64Decode;
    case F_BASE64_ENCODE:
        return new HXBase64Encode;
    case F_BASE_CONVERT:
        return new HXBaseConvert;
    case F_BINARY_DECODE:
        return new HXBinaryDecode;
    case F_BINARY_ENCODE:
        return new HXBinaryEncode;
    case F_CHAR_TO_NUM:
        return new HXCharToNum;
    case F_COMPRESS:
        return new HXCompress;
    case F_DATE:
        return new HXDate;
    case F_DATE_FORMAT:
        return new HXDateFormat;
    case F_DECOMPRESS:
        return new HXDecompress;
    case F_FOCUSED_OBJECT:
        return new HXFocusedObject;
    case F_FONT_NAMES:
        return new HXFontNames;
    case F_FONT_SIZES:
        return new HXFontSizes;
    case F_FONT_STYLES:
        return new HXFontStyles;
    case F_FORMAT:
        return new HXFormat;
    case F_FOUND_CHUNK:
        return new HXFoundChunk;
    case F_FOUND_FIELD:
        return new HXFoundField;
    case F_FOUND_LINE:
        return new HXFoundLine;
    case F_FOUND_LOC:
        return new HXFoundLoc;
    case F_FOUND_TEXT:
        return new HXFoundText;
    case F_SELECTED_BUTTON:
        return new HXSelectedButton;
    case F_SELECTED_CHUNK:
        return new HXSelectedChunk;
    case F_SELECTED_FIELD:
        return new HXSelectedField;
    case F_SELECTED_LINE:
        return new HXSelectedLine;
    case F_SELECTED_LOC:
        return new HXSelectedLoc;
    case F_SELECTED_TEXT:
        return new HXSelectedText;
    case F_SELECTED_OBJECT:
        return new HXSelectedObject;
    case F_MAIN_STACKS:
        return new HXMainStacks;
    case F_OPEN_STACKS:
        return new HXOpenStacks;
    case F_STACKS:
        return new HXStacks;
    case F_MENUS:
        return new HXMenus;
    case F_MOVING_CONTROLS:
        return new HXMovingControls;
    case F_EXISTS:
        return new HXExists;
    case F_WITHIN:
        return new HXWithin;
    case F_INTERSECT:
        return new HXIntersect;
    case F_GLOBAL_LOC:
        return new HXGlobalLoc;
    case F_LOCAL_LOC:
        return new HXLocalLoc;
    case F_TEXT_HEIGHT_SUM:
        return new HXTextHeightSum;
    case F_HXENCRYPT:
        return new HXEncrypt;
    case F_ISO_TO_MAC:
        return new HXIsoToMac;
    case F_IS_NUMBER:
        return new HXIsNumber;
    case F_ITEM_OFFSET:
        return new HXItemOffset;
    case F_LENGTH:
        return new HXLength;
    case F_LINE_OFFSET:
        return new HXLineOffset;
    case F_MAC_TO_ISO:
        return new HXMacToIso;
    case F_MATCH_CHUNK:
        return new HXMatchChunk;
    case F_MATCH_TEXT:
        return new HXMatchText;
    case F_MD5_DIGEST:
        return new HXMD5;
    case F_MILLISECS:
        return new HXMillisecs;
    case F_MONTH_NAMES:
        return new HXMonthNames;
    case F_NUM_TO_CHAR:
        return new HXNumToChar;
    case F_OFFSET:
        return new HXOffset;
    case F_REPLACE_TEXT:
        return new HXReplaceText;
    case F_SECONDS:
        return new HXSeconds;
    case F_TICKS:
        return new HXTicks;
    case F_TIME:
        return new HXTheTime;
    case F_TO_LOWER:
        return new HXToLower;
    case F_TO_UPPER:
        return new HXToUpper;
    case F_UNI_DECODE:
        return new HXUniDecode;
    case F_UNI_ENCODE:
        return new HXUniEncode;
    case F_URL_DECODE:
        return new HXUrlDecode;
    case F_URL_ENCODE:
        return new HXUrlEncode;
    case F_WEEK_DAY_NAMES:
        return new HXWeekDayNames;
    case F_WORD_OFFSET:
        return new HXWordOffset;
    case F_ABS:
        return new HXAbs;
    case F_ACOS:
        return new HXAcos;
    case F_ANNUITY:
        return new HXAnnuity;
    case F_ASIN:
        return new HXAsin;
    case F_ATAN:
        return new HXAtan;
    case F_ATAN2:
        return new HXAtan2;
    case F_AVERAGE:
        return new HXAverage;
    case F_COMPOUND:
        return new HXCompound;
    case F_COS:
        return new HXCos;
    case F_EXP:
        return new HXExp;
    case F_EXP1:
        return new HXExp1;
    case F_EXP10:
        return new HXExp10;
    case F_EXP2:
        return new HXExp2;
    case F_EXTENTS:
        return new HXExtents;
    case F_KEYS:
        return new HXKeys;
    case F_LN:
        return new HXLn;
    case F_LN1:
        return new HXLn1;
    case F_LOG10:
        return new HXLog10;
    case F_LOG2:
        return new HXLog2;
    case F_MATRIX_MULTIPLY:
        return new HXMatrixMultiply;
    case F_MAX:
        return new HXMax;
    case F_MEDIAN:
        return new HXMedian;
    case F_MERGE:
        return new HXMerge;
    case F_MIN:
        return new HXMin;
    case F_RANDOM:
        return new HXRandom;
    case F_ROUND:
        return new HXRound;
    case F_SIN:
        return new HXSin;
    case F_SQRT:
        return new HXSqrt;
    case F_STAT_ROUND:
        return new HXStatRound;
    case F_STD_DEV:
        return new HXStdDev;
    case F_SUM:
        return new HXSum;
    case F_TAN:
        return new HXTan;
    case F_TRANSPOSE:
        return new HXTranspose;
    case F_TRUNC:
        return new HXTrunc;
    case F_VALUE:
        return new HXValue;
    case F_ALTERNATE_LANGUAGES:
        return new HXAlternateLanguages;
    case F_BUILD_NUMBER:
        return new HXBuildNumber;
    case F_CLIPBOARD:
        return new HXClipboard;
    case F_ENVIRONMENT:
        return new HXEnvironment;
    case F_FLUSH_EVENTS:
        return new HXFlushEvents;
    case F_HAS_MEMORY:
        return new HXHasMemory;
    case F_HEAP_SPACE:
        return new HXHeapSpace;
    case F_MACHINE:
        return new HXMachine;
    case F_PLATFORM:
        return new HXPlatform;
    case F_PROCESSOR:
        return new HXProcessor;
    case F_STACK_SPACE:
        return new HXStackSpace;
    case F_SYS_ERROR:
        return new HXSysError;
    case F_SYSTEM_VERSION:
        return new HXSystemVersion;
    case F_VERSION:
        return new HXVersion;
    case F_BACK_SCRIPTS:
        return new HXBackScripts;
    case F_COLOR_NAMES:
        return new HXColorNames;
    case F_COMMAND_NAMES:
        return new HXCommandNames;
    case F_CONSTANT_NAMES:
        return new HXConstantNames;
    case F_FRONT_SCRIPTS:
        return new HXFrontScripts;
    case F_FUNCTION_NAMES:
        return new HXFunctionNames;
    case F_GLOBALS:
        return new HXGlobals;
    case F_INTERRUPT:
        return new HXInterrupt;
    case F_LOCAL_NAMES:
        return new HXLocals;
    case F_PARAM:
        return new HXParam;
    case F_PARAMS:
        return new HXParams;
    case F_PARAM_COUNT:
        return new HXParamCount;
    case F_PENDING_MESSAGES:
        return new HXPendingMessages;
    case F_PROPERTY_NAMES:
        return new HXPropertyNames;
    case F_RESULT:
        return new HXTheResult;
    case F_SCRIPT_LIMITS:
        return new HXScriptLimits;
    case F_VARIABLE_NAMES:
        return new HXVariables;
    case F_WAIT_DEPTH:
        return new HXWaitDepth;
    case F_SHIFT_KEY:
        return new HXShiftKey;
    case F_COMMAND_KEY:
        return new HXCommandKey;
    case F_OPTION_KEY:
        return new HXOptionKey;
    case F_CONTROL_KEY:
        return new HXControlKey;
    case F_CAPS_LOCK_KEY:
        return new HXCapsLockKey;
    case F_KEYS_DOWN:
        return new HXKeysDown;
    case F_MOUSE:
        return new HXMouse;
    case F_MOUSE_CLICK:
        return new HXMouseClick;
    case F_MOUSE_H:
        return new HXMouseH;
    case F_MOUSE_V:
        return new HXMouseV;
    case F_MOUSE_LOC:
        return new HXMouseLoc;
    case F_MOUSE_COLOR:
        return new HXMouseColor;
    case F_MOUSE_STACK:
        return new HXMouseStack;
    case F_ME:
        return new HXMe;
    case F_TARGET:
        return new HXTarget;
    case F_MENU_OBJECT:
        return new HXMenuObject;
    case F_TOP_STACK:
        return new HXTopStack;
    case F_MOUSE_CONTROL:
        return new HXMouseControl;
    case F_MOUSE_CHAR:
        return new HXMouseChar;
    case F_MOUSE_CHAR_CHUNK:
        return new HXMouseCharChunk;
    case F_MOUSE_CHUNK:
        return new HXMouseChunk;
    case F_MOUSE_LINE:
        return new HXMouseLine;
    case F_MOUSE_TEXT:
        return new HXMouseText;
    case F_CLICK_H:
        return new HXClickH;
    case F_CLICK_V:
        return new HXClickV;
    case F_CLICK_LOC:
        return new HXClickLoc;
    case F_CLICK_STACK:
        return new HXClickStack;
    case F_CLICK_FIELD:
        return new HXClickField;
    case F_CLICK_CHAR:
        return new HXClickChar;
    case F_CLICK_CHAR_CHUNK:
        return new HXClickCharChunk;
    case F_CLICK_CHUNK:
        return new HXClickChunk;
    case F_CLICK_LINE:
        return new HXClickLine;
    case F_CLICK_TEXT:
        return new HXClickText;
    case F_SCREEN_COLORS:
        return new HXScreenColors;
    case F_SCREEN_DEPTH:
        return new HXScreenDepth;
    case F_SCREEN_LOC:
        return new HXScreenLoc;
    case F_SCREEN_NAME:
        return new HXScreenName;
    case F_SCREEN_RECT:
        return new HXScreenRect;
    case F_SCREEN_TYPE:
        return new HXScreenType;
    case F_SCREEN_VENDOR:
        return new HXScreenVendor;
    case F_ALIAS_REFERENCE:
        return new HXAliasReference;
    case F_COPY_RESOURCE:
        return new HXCopyResource;
    case F_DELETE_REGISTRY:
        return new HXDeleteRegistry;
    case F_DELETE_RESOURCE:
        return new HXDeleteResource;
    case F_DIRECTORIES:
        return new HXDirectories;
    case F_DISK_SPACE:
        return new HXDiskSpace;
    case F_DRIVER_NAMES:
        return new HXDriverNames;
    case F_DRIVES:
        return new HXDrives;
    case F_FILES:
        return new HXTheFiles;
    case F_GET_RESOURCE:
        return new HXGetResource;
    case F_GET_RESOURCES:
        return new HXGetResources;
    case F_LONG_FILE_PATH:
        return new HXLongFilePath;
    case F_CACHED_URLS:
        return new HXCachedUrls;
    case F_DNS_SERVERS:
        return new HXDNSServers;
    case F_HOST_ADDRESS:
        return new HXHostAddress;
    case F_HOST_ADDRESS_TO_NAME:
        return new HXHostAtoN;
    case F_HOST_NAME:
        return new HXHostName;
    case F_HOST_NAME_TO_ADDRESS:
        return new HXHostNtoA;
    case F_OPEN_FILES:
        return new HXOpenFiles;
    case F_OPEN_PROCESSES:
        return new HXOpenProcesses;
    case F_OPEN_PROCESS_IDS:
        return new HXOpenProcessIds;
    case F_OPEN_SOCKETS:
        return new HXOpenSockets;
    case F_PEER_ADDRESS:
        return new HXPeerAddress;
    case F_PROCESS_ID:
        return new HXPid;
    case F_QUERY_REGISTRY:
        return new HXQueryRegistry;
    case F_SET_REGISTRY:
        return new HXSetRegistry;
    case F_SET_RESOURCE:
        return new HXSetResource;
    case F_SHELL:
        return new HXShell;
    case F_SHORT_FILE_PATH:
        return new HXShortFilePath;
    case F_SPECIAL_FOLDER_PATH:
        return new HXSpecialFolderPath;
    case F_TEMP_NAME:
        return new HXTempName;
    case F_URL_STATUS:
        return new HXUrlStatus;
    default:
        return new HXExpression;
    }
}

HXExpression *HXN_new_operator(int2 code)
{
    switch (code) {
    case O_GROUPING:
        return new HXGrouping;
    case O_NOT:
        return new HXNot;
    case O_NOT_BITS:
        return new HXNotBits;
    case O_POW:
        return new HXPow;
    case O_THERE:
        return new HXThere;
    case O_TIMES:
        return new HXTimes;
    case O_OVER:
        return new HXOver;
    case O_DIV:
        return new HXDiv;
    case O_MOD:
        return new HXMod;
    case O_PLUS:
        return new HXPlus;
    case O_MINUS:
        return new HXMinus;
    case O_CONCAT:
        return new HXConcat;
    case O_CONCAT_SPACE:
        return new HXConcatSpace;
    case O_LESS_THAN:
        return new HXLessThan;
    case O_LESS_THAN_EQUAL:
        return new HXLessThanEqual;
    case O_GREATER_THAN_EQUAL:
        return new HXGreaterThanEqual;
    case O_GREATER_THAN:
        return new HXGreaterThan;
    case O_CONTAINS:
        return new HXContains;
    case O_NOT_EQUAL:
        return new HXNotEqual;
    case O_EQUAL:
        return new HXEqual;
    case O_IS:
        return new HXIs;
    case O_AND_BITS:
        return new HXAndBits;
    case O_XOR_BITS:
        return new HXXorBits;
    case O_OR_BITS:
        return new HXOrBits;
    case O_AND:
        return new HXAnd;
    case O_OR:
        return new HXOr;
    default:
        return new HXExpression;
    }
}
