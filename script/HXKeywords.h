// Keyword tables and character classes of the script language.
//
// The 31 tables of LT rows are the language's whole vocabulary. Each table is sorted in
// ascending byte order (strcmp) of its lower-case words, which the binary search of
// HXScriptPoint::lookup requires; a row's code is read through the enumeration its table
// stands for (HXEnums.h). The constants table is sorted by name the same way.
#ifndef HX_KEYWORDS_H
#define HX_KEYWORDS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"

// Character class of a script byte (HXcharclass); no byte has class 0. (ST_UNDEFINED
// is Sort_type's.)
enum Symbol_type {
    ST_EOF = 1,     // NUL
    ST_EOL,         // line feed
    ST_SPC,         // tab, carriage return, space
    ST_COM,         // "#"
    ST_OP,          // ! % & * + / < = > ^ | ~ and Mac Roman 0xAD, 0xB2, 0xB3
    ST_MIN,         // "-"
    ST_NUM,         // digits and "."
    ST_LP,          // "("
    ST_RP,          // ")"
    ST_LB,          // "[" "{"
    ST_RB,          // "]" "}"
    ST_SEP,         // ","
    ST_SEMI,        // ";"
    ST_ID,          // every other byte
    ST_ESC,         // "\" and Mac Roman 0xAC, 0xC2: line continuation, escape in strings
    ST_LIT          // the double quote
};

// What a row is; values 1, 2 and 11 are carried by no row.
enum Token_type {
    TT_UNDEFINED = 0,   // plain row of a small table
    TT_HANDLER = 3,     // handler kind
    TT_STATEMENT = 4,
    TT_CASE = 5,
    TT_CATCH = 6,
    TT_DEFAULT = 7,
    TT_THEN = 8,
    TT_ELSE = 9,
    TT_END = 10,        // also "tool" of the tool table
    TT_THE = 12,
    TT_CHUNK = 13,      // also most rows of the convert, find, go and option tables
    TT_FINALLY = 14,
    TT_FUNCTION = 15,
    TT_TOOL = 16,
    TT_UNOP = 17,
    TT_BINOP = 18,
    TT_MINUS = 19,      // "+" or "-"
    TT_LPAREN = 20,
    TT_RPAREN = 21,
    TT_PROPERTY = 22,
    TT_PREP = 23,
    TT_OF = 24,         // "of", "on"
    TT_IN = 25,
    TT_TO = 26,         // "to", "rel", "relative"
    TT_FROM = 27,
    TT_CLASS = 28,      // plural chunk term
    TT_VARIABLE = 29,   // declaration
    TT_VISUAL = 30
};

// Selects a keyword table.
enum Script_point {
    SP_ACCEPT,      // accept and open socket options
    SP_APPLE_EVENT, // Apple event keywords
    SP_ASK,         // answer and ask kinds, program targets
    SP_COMMAND,     // command words
    SP_CONVERT,     // convert forms
    SP_EXIT,        // exit and next targets
    SP_EXPORT,      // import and export formats
    SP_FACTOR,      // everything that can appear in an expression
    SP_FIND,        // find modes
    SP_FLIP,        // flip directions
    SP_GO,          // go destinations
    SP_HANDLER,     // handler kinds and script-level declarations
    SP_INSERT,      // front and back
    SP_LOCK,        // lock and unlock targets
    SP_MARK,        // mark forms
    SP_MODE,        // open file modes
    SP_MOVE,        // message options
    SP_OPEN,        // I/O targets
    SP_PLAY,        // play options
    SP_RECORD,      // recording quality
    SP_REPEAT,      // repeat forms, also "with"
    SP_RESET,       // reset targets
    SP_SHOW,        // show and hide targets
    SP_SORT,        // sort words
    SP_START,       // start and stop targets
    SP_OPTION,      // command options
    SP_THERE,       // file-system and URL object kinds
    SP_TOOL,        // tools
    SP_UNIT,        // binary units and chunk units
    SP_TYPE,        // types of "is a"
    SP_VISUAL,      // visual effect words
    SP_COUNT
};

// One keyword-table row.
struct LT {
    const char *word;   // lower case, NUL-terminated
    uint1 type;         // Token_type
    uint2 code;         // meaning depends on the table
};

// One row of the constants table; number HX_MAXREAL8 marks a constant without a number.
struct Cvalue {
    const char *name;
    const char *text;
    real8 number;
};

extern const uint1 HXcharclass[256];        // Symbol_type of every byte
extern const LT *const HXtables[SP_COUNT];
extern const uint2 HXtablesizes[SP_COUNT];
extern const Cvalue HXconstants[];
extern const uint2 HXnconstants;            // 47

// The class of a chunk term: 0 for 0, CT_NOWORD_CLASS (7) for 1-6, CT_ORDINAL_CLASS (25)
// for the ordinal and position words 7-24, 26 and 27 themselves, CT_TYPE_CLASS (62) for
// every other term.
Chunk_term ct_class(Chunk_term term);

#endif
