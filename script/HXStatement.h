// The base of every parsed statement, the grammar helpers that commands share, and the
// call of a user command handler (HXComref).
//
// A handler's statements form a singly linked list through next; the list's owner deletes
// it (deletestatements), never a statement its successor. A call offers the message to the
// front scripts and then along the message path of the object whose script is running;
// variable parameters stay unevaluated so that "@" formals can alias the caller's variable.
#ifndef HX_STATEMENT_H
#define HX_STATEMENT_H

#include <functional>

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXScriptPoint;
class HXExpression;
class HXParameter;
class HXChunk;
class HXVarref;
class HXObject;
class HXStatement;
struct LT;

// What the first token of a line of a block starts.
enum Body_token {
    BT_STATEMENT,   // a command word: its row is given
    BT_CALL,        // a word that is no command: a user command
    BT_STRUCTURE,   // a structure word (then, else, end ...): its row is given
    BT_OTHER        // a token that starts nothing
};

// What reading a block does after one line or line end.
enum Body_step {
    BS_NEXT,        // reads on
    BS_DONE,        // the block ends well here
    BS_FAILED       // the block fails (the error is added)
};

// The codes a block's reader adds itself: atend PE_NONE lets the end of the script end the block.
struct Body_codes {
    Parse_errors eolfail;   // the line end cannot be passed
    Parse_errors atend;     // the script ends inside the block
    Parse_errors badchar;   // the tokenizer refuses the next token
};

// The one loop that reads every block of statements, a handler's body included: a line's
// first token goes to line with its kind (and its row where it has one), an end of line to
// eol before it is passed; each answers how to go on.
Parse_stat HXS_readbody(HXScriptPoint &sp, const Body_codes &codes,
                        const std::function<Body_step()> &eol,
                        const std::function<Body_step(Body_token, const LT *)> &line);
// The statement the current token starts (BT_STATEMENT or BT_CALL), parsed one level
// deeper than the block it is in. None after a failed parse, which deletes it, or after
// parse error 900 where blocks nest too deep.
HXStatement *HXS_parsestatement(HXScriptPoint &sp, Body_token kind, const LT *te);

// Modifier-key bits made by getmods.
#define MS_SHIFT 1      // shiftKey
#define MS_COMMAND 2    // commandKey, cmdKey, ctrlKey
#define MS_OPTION 4     // optionKey, altKey
#define MS_CONTROL 8    // controlKey

class HXStatement {
protected:
    uint2 line;
    uint2 pos;
    HXStatement *next;

public:
    HXStatement();
    virtual ~HXStatement();
    HXStatement(const HXStatement &) = delete;
    HXStatement &operator=(const HXStatement &) = delete;

    // Base: records the position and succeeds.
    virtual Parse_stat parse(HXScriptPoint &sp);
    // Base: a statement with no command behind it reports the impossible state and fails.
    virtual Exec_stat exec(HXExecPoint &ep);

    // Records the line and the column of the command word, the current token.
    void initpoint(HXScriptPoint &sp);
    uint2 getline() const { return line; }
    uint2 getpos() const { return pos; }
    HXStatement *getnext() const { return next; }
    void setnext(HXStatement *n) { next = n; }
    static void deletestatements(HXStatement *list);

    // Chunks joined by "and", linked through their next-target link.
    Parse_stat gettargets(HXScriptPoint &sp, HXChunk **list, Boolean destination);
    static void deletetargets(HXChunk **list);
    // Comma-separated parameters to the end of the statement (or an "else").
    Parse_stat getparams(HXScriptPoint &sp, HXParameter **list);
    // Comma-separated modifier-key words into MS_ bits.
    Parse_stat getmods(HXScriptPoint &sp, uint2 &bits);
    // An optional "in <delay> [unit]"; unit is F_MILLISECS, F_SECONDS or F_TICKS.
    Parse_stat gettime(HXScriptPoint &sp, HXExpression **delay, Functions &unit);
    // The variable "it" of the handler being parsed, made as a local when missing.
    Parse_stat getit(HXScriptPoint &sp, HXVarref *&it);
};

// A line such as doSomething 1, 2: a call of a user command handler.
class HXComref : public HXStatement {
    HXString name;          // a view into the script text
    HXParameter *params;    // owned list
    bool deferred = false;  // every parameter is read when bound (calldeferred)

public:
    explicit HXComref(const HXString &n);
    ~HXComref() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// The execution point of the innermost user command or function call in progress, through
// which externals reach the caller's variables; none outside calls.
extern HXExecPoint *HXcurrentep;

// Evaluates the actual parameters of a user command or function call once, before the
// front scripts see it; variables and literals are read when the parameters are bound. A
// failure adds code at (line, pos), or while tracing goes to the debugger and is retried;
// returns false after an error.
[[nodiscard]] bool evalcallparams(HXParameter *params, HXExecPoint &ep, uint2 line, uint2 pos, Exec_errors code);
// Whether evalcallparams has nothing to evaluate in a parsed list: a call whose
// parameters are all variables and literals skips it.
bool calldeferred(HXParameter *params);

// The way of both kinds of call to their handlers (sendcall) is in script/HXSendcall.h.

#endif
