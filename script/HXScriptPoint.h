// The cursor over script text from which every parse reads.
//
// Tokens are views into the text; the only copy made per token is the lower-case form of a
// word, operator or single-byte token, kept in one buffer that lives as long as the script
// point and grows only when a longer token comes, so lookups allocate nothing in the common
// case. The text ends at its first NUL byte. A parser may step back over at most two tokens.
#ifndef HX_SCRIPTPOINT_H
#define HX_SCRIPTPOINT_H

#include <memory>

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXString.h"
#include "script/HXKeywords.h"

class HXObject;
class HXHandlerlist;
class HXHandler;
class HXExpression;
class HXExecPoint;
struct HXParsefailures;

class HXScriptPoint {
    char *script;               // owned copy of the text, or null when the caller keeps it
    HXObject *curobj;           // whose script this is; null for free text
    HXHandlerlist *curhlist;
    HXHandler *curhandler;      // null while script-level code is parsed
    const char *curptr;         // next byte to read
    const char *tokenptr;       // start of the current token
    const char *backupptr;      // start of the token before it
    char *lowered;              // owned: NUL-terminated lower-case copy of the token
    HXString token;             // as written; a quoted string without its quotes
    uint4 loweredsize;
    uint2 line;
    uint2 pos;                  // column counter; see getpos
    uint1 escapes;              // a continuation byte inside quotes escapes the next byte
    uint1 wordsastext;          // outside a handler, a word that names nothing is itself
    // The expressions that failed to parse at a place of this text, shared by every copy
    // of the point: an expression tried again where one failed (a failed call read again
    // as a variable, its parentheses then as a chunk's container) fails again at once, so
    // a malformed line costs time linear in its nesting, not exponential.
    std::shared_ptr<HXParsefailures> failures;

    void init(const char *text);
    // Steps over blanks, comments and continuations; mark is where the column count of
    // the current line resumes.
    Parse_stat skipblanks(const char *&mark);
    Parse_stat skipcomment();
    void setlowered(const char *s, uint4 l, bool fold);
    void relower();
    // A failure of a parse of this kind (parseexp's two flags, or a property reference)
    // from start, tried at this nesting depth: replayed (its kept
    // error added again, the point left where it stopped) and true when one is known. A
    // failure kept under the error lock has no error to add, so it is replayed only under
    // the lock; one the nesting limit caused, only as deep or deeper.
    bool replayfailure(const char *start, uint1 kind, uint4 depth);
    void keepfailure(const char *start, uint1 kind, const HXString &errors, bool locked,
                     bool refused, uint4 depth);

public:
    // Parses text in place: the caller keeps it alive and unchanged.
    HXScriptPoint(HXObject *o, HXHandlerlist *hl, const char *text);
    // Same text (not owned), pointers, token, position and flags. The lower-case
    // token is copied so that a lookup on the copy sees the same token.
    HXScriptPoint(const HXScriptPoint &sp);
    // A private copy of ep's text, in ep's context; line and position start at 0.
    explicit HXScriptPoint(HXExecPoint &ep);
    // A private copy of s, without context; line and position start at 0.
    explicit HXScriptPoint(const HXString &s);
    ~HXScriptPoint();

    // Returns to a position saved from a point over the same text: context, pointers,
    // token, line and position are copied; the owned text and the flags stay.
    HXScriptPoint &operator=(const HXScriptPoint &sp);

    // Reads one token and reports its class in type. PS_NORMAL for a token, PS_EOL at a
    // line feed or ";" (the cursor stays on it), PS_EOF at the end, PS_ERROR after parse
    // error 267 for a string that runs into the end of its line.
    Parse_stat next(Symbol_type &type);
    // next, stepping over ends of line, until a token or the end of the script.
    Parse_stat nexttoken();
    // Moves past the current line (or the next ";" outside quotes): PS_NORMAL or PS_EOF.
    Parse_stat skip_eol();
    // Steps back one token; a third step in a row is reported on standard error.
    void backup();
    // Finds the current token in table t: PS_NORMAL and the row, or PS_NO_MATCH.
    Parse_stat lookup(Script_point t, const LT *&dlt);
    // Consumes the next token only when it is a row of t with type tt and (unless code is 0)
    // that code; otherwise steps back and answers PS_NO_MATCH. An end of line or script is
    // answered as it is.
    Parse_stat skip_token(Script_point t, Token_type tt, uint2 code = 0);
    // skip_token over a word that may be left out: whether it was there, or the tokenizer
    // failed, is met by whatever is parsed next.
    void skip_optional(Script_point t, Token_type tt, uint2 code = 0);
    // The current token as a constant node owned by the caller: the running handler's
    // constants first, then the built-in ones. PS_NORMAL or PS_NO_MATCH.
    Parse_stat lookupconstant(HXExpression **dest);

    const HXString &gettoken() const { return token; }
    // Where the current token starts in the text: a quoted string's opening quote.
    const char *gettokenstart() const { return tokenptr; }
    uint2 getline() const { return line; }
    // The column at which the token before the current one started (at least 1).
    uint2 getpos() const;
    // The column at which the current token starts (at least 1).
    uint2 gettokenpos() const;
    HXObject *getobj() const { return curobj; }
    HXHandlerlist *gethlist() const { return curhlist; }
    HXHandler *gethandler() const { return curhandler; }
    void sethandler(HXHandler *h) { curhandler = h; }
    const char *getscript() const { return script; }
    void allowescapes(uint1 on) { escapes = on; }
    // Text read outside any handler has no locals to hold a word that names nothing, so
    // such a word is a parse error there; with this set it is a literal of itself instead,
    // as the words of a value that a statement reads as its own are.
    void allowwordsastext(uint1 on) { wordsastext = on; }
    uint1 getwordsastext() const { return wordsastext; }

    // The expression parser and its tree helpers, defined with the expression nodes
    // (HXExpression.cpp).
    Parse_stat parseexp(Boolean single, Boolean items, HXExpression **result);
    // A property reference from the word just read, recording no error: the reference, or
    // null with the point just after the word again.
    HXExpression *tryproperty(Boolean the);
    void insertfactor(HXExpression *node, HXExpression *&current, HXExpression **top);
    Parse_stat insertbinop(HXExpression *node, HXExpression *&current, HXExpression **top);
    // An optional key in brackets after a name, into key (replacing any there): PS_NORMAL
    // with none when no "[" comes next. A key that does not parse adds badkey, a missing
    // "]" nobracket.
    Parse_stat parsekey(HXExpression *&key, Parse_errors badkey, Parse_errors nobracket);

    // Word lists, one word a line, replacing ep's value: the command words (synonyms in,
    // structure words out), the factor words of one token type, the constant names.
    Parse_stat getcommands(HXExecPoint &ep);
    Parse_stat getfactors(HXExecPoint &ep, Token_type which);
    Parse_stat getconstants(HXExecPoint &ep);
};

#endif
