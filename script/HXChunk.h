// Chunk expressions: a container or an object named in script text (word 2 of line 3 of
// field 1, item -1 of tList, the second button, url tPath, me).
//
// A chunk holds one level (HXCRef) per part named in the text, from the stack down to a
// character range, or a source that stands in for the object part: a variable, an
// expression or a built-in function. Text levels apply in the fixed order line, item,
// word, token, character, each inside the range the one before left; a range is a pair of
// byte offsets [start, end) into the container's text.
//
// Reading or writing chunk i + 1 of a variable after chunk i resumes where the scan for
// chunk i stopped, through the variable's HXChunkCache (script/HXChunkCache.h states its
// invariant); a write whose levels are quiet edits the variable's text in place.
//
// Resolving an object walks the levels from the stack down (getobj). A variable or an
// expression that stands in for the object part is read as the object reference its value
// spells; such a text names its objects by words, numbers and ordinals only, so that text
// from outside cannot run code through it, and the text levels it brings apply to that one
// resolution, never to the next.
#ifndef HX_CHUNK_H
#define HX_CHUNK_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXChunkCache.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"

class HXCard;
class HXField;
class HXGroup;
class HXObject;
class HXStack;
class HXVarref;
struct HXCardfilter;

// What one step of resolving a reference found: the object, nothing of that name or
// number, or no value to look for (the level's expression failed).
enum Resolve_stat { RS_FOUND, RS_NONE, RS_BADVALUE };

// One level of a chunk. Destroying a level deletes its expressions, never the next level.
struct HXCRef {
    uint1 reftype;          // Chunk_term: an ordinal 8-24, CT_ID, CT_EXPRESSION or CT_RANGE
    uint1 kind;             // Chunk_term 29-61: what the level names
    uint1 restriction;      // CT_CARD or CT_BACKGROUND for "card field 2"; else 0
    HXExpression *start;    // owned: the id, name or number, or a range's start
    HXExpression *end;      // owned: a range's end
    HXCRef *next;           // the next level of a stack or group list; not owned

    HXCRef() : reftype(CT_UNDEFINED), kind(CT_UNDEFINED), restriction(CT_UNDEFINED),
               start(nullptr), end(nullptr), next(nullptr) {}
    ~HXCRef() {
        delete start;
        delete end;
    }
    HXCRef(const HXCRef &) = delete;
    HXCRef &operator=(const HXCRef &) = delete;
};

// What stands in for the object part of a chunk.
enum Chunk_source {
    CS_NONE,                // the levels name the object, or the source is text
    CS_DESTINATION,         // a destination whose container is not known yet
    CS_VARIABLE,            // the destination variable is the container
    CS_EXPRESSION,          // a name in a source: the source is a variable or property
    CS_ME,
    CS_MENU_OBJECT,
    CS_TARGET,
    CS_TEMPLATE_BUTTON,     // 7-18: the template object of a kind
    CS_TEMPLATE_STACK = 18,
    CS_SELECTED_OBJECT = 19,
    CS_TOP_STACK = 21,
    CS_CLICK_STACK,
    CS_MOUSE_STACK,
    CS_FIELD_FUNCTION       // a field, or a text range of one, named by a function
};

// The number of elements of one kind in [p, q) of a text.
typedef int4 (*Chunk_counter)(const char *p, const char *q, HXExecPoint &ep);

class HXVariable;

class HXChunk : public HXExpression {
    HXCRef *url;            // url or url header
    HXCRef *stacks;         // outermost stack first
    HXCRef *background;
    HXCRef *card;
    HXCRef *groups;         // outermost group first
    HXCRef *object;         // clips and controls, 40-41 and 46-56
    HXCRef *cline;
    HXCRef *token;
    HXCRef *item;
    HXCRef *word;
    HXCRef *character;
    HXExpression *source;   // owned
    HXVarref *destvar;      // owned
    HXObject *destobj;      // the object whose script was parsed, for "me"; not owned
    uint1 sourcekind;       // Chunk_source
    uint1 function;         // low byte of the Functions code that set the source kind
    uint1 marked;           // card ordinals count marked cards only
    uint1 quiet;            // levelsquiet's answer, once known
    uint1 taken;            // bit i: text level i (as in owntext) came from a reference text
    HXCRef *owntext[5];     // owned: the chunk's own line, token, item, word and character
                            // levels, set aside while a reference text's stand in for them
    HXChunk *next;          // the next chunk of a command's target list; not owned
    bool outerknown = false;    // the text mark is given starts at the one element the
                                // outer line or item level names (markaftergap); used once

public:
    // The variable (or element) the chunk names as a whole, as it stands now (a reference
    // text may lend it levels while it is evaluated); none for every other chunk.
    HXVarref *getwholevar() const { return hastext() ? nullptr : destvar; }

private:
    bool hastext() const {
        return cline != nullptr || item != nullptr || word != nullptr || token != nullptr
            || character != nullptr;
    }
    bool hasobjectpart() const {
        return stacks != nullptr || background != nullptr || card != nullptr
            || groups != nullptr || object != nullptr;
    }
    // Steps back (over "the" too with backthe) and parses one factor into the source;
    // parse error 36 on failure.
    Parse_stat parsesource(HXScriptPoint &sp, bool backthe, bool items);
    // An expression token: the end of a complete chunk, else the chunk's container (parse
    // errors 41 after an object part, 35 after a source kind).
    Parse_stat parseoperand(HXScriptPoint &sp, bool incomplete, bool backthe, bool items);
    // The destination name case: the variable (made when missing) becomes the container.
    Parse_stat parsevariable(HXScriptPoint &sp, Boolean the);
    // Reads the level of a level word of kind k; adds it to the chunk.
    Parse_stat parselevel(HXScriptPoint &sp, Chunk_term k, Chunk_term &ordinal,
                          Chunk_term &lastkind, HXCRef *&lastlevel);
    // A built-in function word: an object or a field it names, or the container's value.
    Parse_stat parsefunction(HXScriptPoint &sp, uint2 code, Boolean the, bool incomplete);
    // Whether every expression of the levels is a literal, a name, a number or arithmetic
    // of them, with no source: what a reference text may hold.
    bool isplainreference() const;
    // A level's name, number or id into value (empty for an ordinal); code on failure.
    bool levelvalue(HXCRef *ref, HXExecPoint &value, Exec_errors code);
    // The same, adding no error.
    static bool levelvalue(const HXCRef *ref, HXExecPoint &value);
    // The object of a function source kind (me, the target, the top stack...), or none.
    HXObject *sourceobject();
    // The object that the value of the variable or source expression spells (error 69).
    bool reparseobject(HXExecPoint &ep, HXObject *&optr, uint4 &part);
    // Puts back the text levels that take_components set aside.
    void restorecomponents();
    // Line and item levels: delimited elements of [s, e), completed with delimiters in
    // force mode. isline: a count of 0 is empty at the range's start.
    // With a cache the skipping resumes from (and leaves) a position of ep's text there.
    bool markdelimited(HXExecPoint &ep, HXCRef *ref, int4 &s, int4 &e, bool force,
                       bool whole, char delimiter, Chunk_counter counter, bool isline,
                       HXChunkCache *cache);
    bool markwords(HXExecPoint &ep, int4 &s, int4 &e, bool whole, HXChunkCache *cache);
    bool marktokens(HXExecPoint &ep, int4 &s, int4 &e, HXChunkCache *cache);
    bool markchars(HXExecPoint &ep, int4 &s, int4 &e);
    enum { QUIET_UNKNOWN, QUIET_YES, QUIET_NO };
    // Whether evaluating the text levels' expressions leaves every text alone.
    bool levelsquiet();
    // The position cache of the variable whose own text ep views, when the levels are
    // quiet (so the text stays as it is while they are evaluated); else none.
    HXChunkCache *textcache(HXExecPoint &ep);
    // The range [start, end) of the chunk in v's text when the text has a gap (the last
    // edit in place left one) and the chunk's outer line or item lies after it, marked
    // from the cached place of an element before it without closing the gap: a run of
    // edits line after line never moves the rest of the text. view becomes the text from
    // where the outer element starts (viewstart). False when it cannot be done so; the
    // caller then takes the general way, which closes the gap.
    bool markaftergap(HXVariable *v, HXExecPoint &ep, bool force, int4 &start, int4 &end,
                      HXString &view, uint4 &viewstart);
    // Puts ep's text into the destination variable's text in place; false when that
    // cannot be done (the caller takes the general way), with failed set when it failed
    // after an execution error.
    bool setinplace(HXExecPoint &ep, Preposition_type prep, bool &failed);
    // Whether the chunk names a text range rather than a whole object.
    bool namesrange() const;
    // The button's "text" into text (its own buffer) with the chunk's range marked there,
    // missing lines added (error 83).
    bool buttonrange(HXObject *optr, uint4 part, HXExecPoint &text, int4 &start, int4 &end,
                     bool whole);
    bool cutorcopy(HXExecPoint &ep, bool cut, bool first);
    // The object whose properties the chunk reaches (errors 77, and 65 for a range of an
    // object that is no field).
    [[nodiscard]] bool propobject(HXExecPoint &ep, HXObject *&optr, uint4 &part);

public:
    // With destination the chunk names a container to write (source kind 1).
    explicit HXChunk(bool destination);
    ~HXChunk() override;
    HXChunk(const HXChunk &) = delete;
    HXChunk &operator=(const HXChunk &) = delete;

    // Reads one chunk expression; the, when the caller already read "the" before it.
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    // The container's value cut down to the text levels (execution errors 77, 79, 81, 82).
    Exec_stat eval(HXExecPoint &ep) override;

    // The object the chunk names and the id of the card it is seen on (0: the current
    // card). With reparse, a variable or expression is resolved by the object reference
    // its value spells (errors 69); a pure text or URL chunk fails without an error.
    // Evaluates into copies of ep only.
    [[nodiscard]] bool getobj(HXExecPoint &ep, HXObject *&optr, uint4 &part, bool reparse);
    // The object getobj finds with reparse, or none (a null chunk names none).
    static HXObject *objectof(HXChunk *chunk, HXExecPoint &ep)
    {
        HXObject *optr = nullptr;
        uint4 part;
        if (chunk == nullptr || !chunk->getobj(ep, optr, part, true))
            return nullptr;
        return optr;
    }
    // Whether the chunk names a range of text rather than a whole object.
    bool istextrange() const { return namesrange(); }
    // The object that a text spells as an object reference naming its objects by words,
    // numbers and ordinals only, so that nothing in it runs; false, adding no error, when
    // the text is no such reference or names nothing.
    [[nodiscard]] static bool spellsobject(HXExecPoint &ep, const HXString &text,
                                           HXObject *&optr, uint4 &part);
    // Moves other's text levels into this chunk, in place of the levels of the same kinds
    // until the next reference text is read.
    void take_components(HXChunk *other);

    // The steps by which every reference reaches its stacks, background and card, a
    // chunk's and the go command's alike. Each evaluates its level into value (a copy of
    // the caller's execution point, which keeps what the level said); what limits the
    // cards that count comes as the filter, never as state of the stack.
    // The main stack by id or name from within (the default stack), or a substack of it.
    static Resolve_stat stackstep(HXExecPoint &value, const HXCRef *level, HXStack *within,
                                  bool substack, HXStack *&found);
    static HXStack *findstack(Chunk_term reftype, const HXString &value, HXStack *within,
                              bool substack);
    // A background of the stack by ordinal, id or name or number.
    static Resolve_stat backgroundstep(HXExecPoint &value, const HXCRef *level,
                                       HXStack *stack, HXGroup *&found);
    // A card of the stack by ordinal, id or name or number among those the filter lets
    // count; "recent card" is the card before the current one in the recent cards.
    static Resolve_stat cardstep(HXExecPoint &value, const HXCRef *level, HXStack *stack,
                                 const HXCardfilter &filter, HXCard *&found);

    // The 0-based index and the number of elements that one level names within [p, q).
    // False after an execution error (or the "bad extents" diagnostic). A count of the
    // elements is taken from and kept in cache (for the level and delimiter) when given.
    // With fromend, a single element counted from the end (last, or a negative index) is
    // not counted out: first becomes -1 and fromend how far from the end (1: the last).
    [[nodiscard]] bool extents(HXCRef *ref, int4 &first, int4 &count, HXExecPoint &ep, const char *p,
                 const char *q, Chunk_counter counter, HXChunkCache *cache = nullptr,
                 HXChunkCache::Level level = HXChunkCache::CL_LINE, char delimiter = '\0',
                 int4 *fromend = nullptr);
    // Finds the range [start, end) of this chunk's text levels in ep's string. With force,
    // inserts missing line and item delimiters into ep's string; with whole, the innermost
    // line, item or word level takes an adjoining delimiter or blank run (for deleting).
    // ep must hold text. With a cache (the positions of the text ep views) the scan starts
    // from a position found before where it can. Returns false after adding an execution
    // error.
    [[nodiscard]] bool mark(HXExecPoint &ep, int4 &start, int4 &end, bool force, bool whole,
                            HXChunkCache *cache = nullptr);
    // The range of a field that the chunk's field-valued function names: the found text,
    // the selection or their lines, else the whole text; empty at 0 when there is none.
    void fmark(HXField *fptr, int4 &start, int4 &end);
    // The range of the chunk in a field's text on a card (0: the current card). Lines and
    // items the text lacks are added to the field for the range (error 73).
    [[nodiscard]] bool fieldmark(HXExecPoint &ep, HXField *fptr, uint4 part, int4 &start,
                                 int4 &end, bool whole);
    // Cuts ep's string down to the chunk's range (error 83).
    [[nodiscard]] bool gets(HXExecPoint &ep, HXChunkCache *cache = nullptr);
    // Puts ep's value into (PT_INTO), after (PT_AFTER) or before (PT_BEFORE) what the
    // chunk names. False after an execution error (95, 85, 96, 83); ep is unchanged.
    [[nodiscard]] bool set(HXExecPoint &ep, Preposition_type prep);
    // set's way for all but a value put into a whole variable.
    [[nodiscard]] bool setgeneral(HXExecPoint &ep, Preposition_type prep);

    // A property of the object the chunk names (error 77 when there is none, 90 when the
    // object refuses it), or a text attribute of the range of a field it names (78, 84;
    // 65 for a range of any other object).
    [[nodiscard]] bool getprop(Properties which, HXExecPoint &ep, const HXString &key, Boolean effective);
    [[nodiscard]] bool setprop(Properties which, HXExecPoint &ep, const HXString &name,
                 const HXString &key, Boolean effective);
    // The number of elements (text kinds) or objects of a kind in what the chunk names,
    // as a number in ep. False after an execution error.
    [[nodiscard]] bool count(Chunk_term kind, Chunk_term restriction, HXExecPoint &ep);

    // Deletes the chunk's range of its container, or the object it names (errors 76, 77,
    // 83, 85, 96, 65).
    [[nodiscard]] bool del(HXExecPoint &ep);
    // Selects the object (at, whole text off), emptying the selection first with clear;
    // a range of a button's menu becomes its choice (errors 77, 93, 65, 83).
    [[nodiscard]] bool select(HXExecPoint &ep, Preposition_type where, bool wholetext,
                              bool clear);
    // Cut and copy the object to the internal clipboard (error 77; a stack whose password
    // was not given answers in the result). The first of several empties the clipboard
    // once its object is taken, so a refused cut leaves the clipboard as it was.
    [[nodiscard]] bool cut(HXExecPoint &ep, bool first = true);
    [[nodiscard]] bool copy(HXExecPoint &ep, bool first = true);
    // Enables, disables, hilites or unhilites the object, or a line of a button's menu
    // (which = P_DISABLED or P_HILITE; error 145).
    [[nodiscard]] bool changeprop(HXExecPoint &ep, Properties which, bool value);

    HXObject *getdestobj() const { return destobj; }
    void setdestobj(HXObject *o) { destobj = o; }
    HXChunk *getnext() const { return next; }
    void setnext(HXChunk *c) { next = c; }
};

#endif
