// The search, sort and text commands.
#include "commands/HXSearchCommands.h"

#include <cstring>

#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// Parses and runs the find, mark, unmark, sort and replace statements. A statement's parse reads
// its words and fills its pointers to expressions and chunks, which the destructor frees; its exec
// evaluates them and either hands the work to the stack or field or does it here on plain text.
// Parse errors go to HXperror, run errors to HXeerror. exec needs a parse that returned PS_NORMAL,
// because it uses the required pointers without testing them.
const char NOT_FOUND[] = "not found";

// Codes of the mark table.
enum Mark_word {
    // These values are compared with te->code from the SP_MARK table, so the two must be changed
    // together.
    MW_ALL = 1,
    MW_BY = 2,
    MW_CARDS = 3,
    MW_FINDING = 4,
    MW_WHERE = 5
};

// Whether the line ends at the next token (which is left where it is).
bool atend(HXScriptPoint &sp)
{
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat == PS_NORMAL) {
        sp.backup();
        return false;
    }
    // An end of line is put back for whoever reads next. Any other status, including PS_EOF and a
    // scan error, also counts as the end but is not backed up.
    if (stat == PS_EOL)
        sp.backup();
    return true;
}

// An optional find mode word.
Find_mode parsemode(HXScriptPoint &sp)
{
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return FM_NORMAL;
    const LT *te;
    if (sp.lookup(SP_FIND, te) == PS_NORMAL)
        return (Find_mode)te->code;
    // The token is no mode word, so it is put back: it is the start of the find text.
    sp.backup();
    return FM_NORMAL;
}

// The find text and its optional "in" field; errors badtext and badfield.
Parse_stat parsefindtext(HXScriptPoint &sp, HXExpression *&text, HXChunk *&field,
                         Parse_errors badtext, Parse_errors badfield)
{
    if (sp.parseexp(false, true, &text) != PS_NORMAL) {
        HXperror->add(badtext, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_IN) == PS_NORMAL) {
        // The chunk is stored in the statement's own pointer before it is parsed, so after a
        // failed parse the destructor still frees it.
        field = new HXChunk(false);
        if (field->parse(sp, false) != PS_NORMAL) {
            HXperror->add(badfield, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

// The evaluated text of an expression into ep; false when it fails or is an array.
bool evaltext(HXExpression *e, HXExecPoint &ep)
{
    // The order matters: the format means something only after a successful eval, and arrays must
    // be turned away before tos converts the value to text.
    return e->eval(ep) == ES_NORMAL && ep.getformat() != VF_ARRAY && ep.tos();
}

} // namespace

// find

HXFind::HXFind() : mode(FM_NORMAL), text(nullptr), field(nullptr) {}

HXFind::~HXFind()
{
    // Both may still be null when parse stopped early or no field was given; delete accepts that.
    delete text;
    delete field;
}

Parse_stat HXFind::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    mode = parsemode(sp);
    // Testing for the end first gives a missing text its own error, apart from the one for a text
    // that does not parse.
    if (atend(sp)) {
        HXperror->add(PE_FIND_NOSTRING, sp);
        return PS_ERROR;
    }
    return parsefindtext(sp, text, field, PE_FIND_BADSTRING, PE_FIND_BADFIELD);
}

Exec_stat HXFind::exec(HXExecPoint &ep)
{
    if (!evaltext(text, ep)) {
        HXeerror->add(EE_FIND_BADSTRING, line, pos);
        return ES_ERROR;
    }
    // Nothing to search for, or nowhere to search, is no error: the previous find's highlight is
    // dropped and the result says so.
    if (ep.getsvalue().getlength() == 0 || HXdefaultstackptr == nullptr) {
        if (HXfoundfield != nullptr)
            HXfoundfield->clearfound();
        HXresult->sets(HXString(NOT_FOUND));
        return ES_NORMAL;
    }
    // The words are views of the text: it is kept while the stack searches, whatever the
    // fields' scripts do to ep.
    HXExecPoint target(ep);
    if (!target.copysvalue(ep.getsvalue().getstring(), ep.getsvalue().getlength()))
        return ES_ERROR;
    // The statement ends normally whatever the search comes to; its outcome is not looked at here.
    HXdefaultstackptr->find(ep, mode, target.getsvalue(), field);
    return ES_NORMAL;
}

// mark and unmark

HXMarking::HXMarking(Boolean m)
    : where(nullptr), tofind(nullptr), field(nullptr), card(nullptr), mode(FM_NORMAL), mark(m)
{
}

HXMarking::~HXMarking()
{
    delete where;
    delete tofind;
    delete field;
    delete card;
}

// The pointers left set tell exec which form was written: card for a single card, tofind for a
// find text, where for a condition, and none of them for all cards.
Parse_stat HXMarking::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_MARK_NOTCARDS, sp);
        return PS_ERROR;
    }
    const LT *te;
    // A first word outside the mark table must begin a card reference, so it is put back for the
    // chunk to read from its start.
    if (sp.lookup(SP_MARK, te) != PS_NORMAL) {
        sp.backup();
        card = new HXChunk(false);
        if (card->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_MARK_BADCARD, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    if (te->code == MW_ALL) {
        if (sp.skip_token(SP_MARK, TT_UNDEFINED, MW_CARDS) != PS_NORMAL) {
            HXperror->add(PE_MARK_NOTCARDS, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    // Of the words left in the table, only MW_CARDS may open the statement. The by, where and
    // finding words are valid only after it.
    if (te->code != MW_CARDS) {
        HXperror->add(PE_MARK_NOTCARDS, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_MARK_NOCARDS, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_MARK, te) != PS_NORMAL || (te->code != MW_BY && te->code != MW_WHERE)) {
        HXperror->add(PE_MARK_NOBYORWHERE, sp);
        return PS_ERROR;
    }
    if (te->code == MW_WHERE) {
        if (sp.parseexp(false, true, &where) != PS_NORMAL) {
            HXperror->add(PE_MARK_BADWHEREEXP, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    // This point is reached only with MW_BY, which must be followed by the finding word. The rest
    // then reads as in find: an optional mode, the text and an optional field.
    if (sp.skip_token(SP_MARK, TT_UNDEFINED, MW_FINDING) != PS_NORMAL) {
        HXperror->add(PE_MARK_NOFINDING, sp);
        return PS_ERROR;
    }
    mode = parsemode(sp);
    if (atend(sp)) {
        HXperror->add(PE_MARK_NOSTRING, sp);
        return PS_ERROR;
    }
    return parsefindtext(sp, tofind, field, PE_MARK_BADSTRING, PE_MARK_BADFIELD);
}

Exec_stat HXMarking::exec(HXExecPoint &ep)
{
    // The single card comes first because it needs no default stack: its chunk names the object
    // itself.
    if (card != nullptr) {
        HXObject *optr;
        uint4 part;
        if (!card->getobj(ep, optr, part, true) || optr->gettype() != CT_CARD) {
            HXeerror->add(EE_MARK_BADCARD, line, pos);
            return ES_ERROR;
        }
        // The flag is set as text through the card's P_MARK property, on a point of its own so
        // that ep keeps its value.
        HXExecPoint value(ep);
        value.setsvalue(HXU_btos(mark));
        if (optr->setprop(part, P_MARK, value, HXString(), HXString(), false) != ES_NORMAL) {
            HXeerror->add(EE_MARK_BADCARD, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    HXStack *stack = HXdefaultstackptr;
    // Without a default stack there are no cards to mark, and the statement does nothing.
    if (stack == nullptr)
        return ES_NORMAL;
    if (tofind == nullptr) {
        // For the all cards form where is still null here, so the stack gets no condition.
        stack->mark(where, mark);
        return ES_NORMAL;
    }
    if (!evaltext(tofind, ep)) {
        HXeerror->add(EE_MARK_BADSTRING, line, pos);
        return ES_ERROR;
    }
    // The find text is copied for the same reason as in find: ep is passed on to the search and
    // may change during it.
    HXExecPoint target(ep);
    if (!target.copysvalue(ep.getsvalue().getstring(), ep.getsvalue().getlength()))
        return ES_ERROR;
    stack->markfind(ep, mode, target.getsvalue(), field, mark);
    return ES_NORMAL;
}

// sort

HXSort::HXSort()
    : of(nullptr), by(nullptr), unit(CT_FIELD), unitgiven(false), direction(ST_ASCENDING),
      form(ST_TEXT)
{
}

HXSort::~HXSort()
{
    delete of;
    delete by;
}

// Takes the words in any order until the line ends, a by expression has been read, or an unknown
// word turns up once a target is known. A repeated form or direction replaces the earlier one.
Parse_stat HXSort::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    while (true) {
        Symbol_type type;
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF)
            break;
        if (stat != PS_NORMAL)
            return PS_ERROR;
        const LT *te;
        if (sp.lookup(SP_SORT, te) != PS_NORMAL) {
            sp.backup();
            // A second unknown word cannot be another target. It has been put back and is left for
            // the caller.
            if (of != nullptr)
                break;
            of = new HXChunk(true);
            if (of->parse(sp, false) != PS_NORMAL) {
                HXperror->add(PE_SORT_BADTARGET, sp);
                return PS_ERROR;
            }
            continue;
        }
        switch (te->code) {
        case ST_OF:
            // An explicit target replaces one already read, which must be freed first.
            delete of;
            of = new HXChunk(true);
            if (of->parse(sp, false) != PS_NORMAL) {
                HXperror->add(PE_SORT_BADTARGET, sp);
                return PS_ERROR;
            }
            break;
        case ST_LINES:
            unit = CT_LINE;
            unitgiven = true;
            break;
        case ST_ITEMS:
            unit = CT_ITEM;
            unitgiven = true;
            break;
        case ST_MARKED:
            unit = CT_MARKED;
            unitgiven = true;
            break;
        case ST_CARDS:
            // The cards word must not undo the marked one: "marked cards" sets CT_MARKED and keeps
            // it here, while plain "cards" gives CT_CARD.
            if (unit != CT_MARKED)
                unit = CT_CARD;
            unitgiven = true;
            break;
        case ST_TEXT:
        case ST_NUMERIC:
        case ST_INTERNATIONAL:
        case ST_DATETIME:
            form = (Sort_type)te->code;
            break;
        case ST_ASCENDING:
        case ST_DESCENDING:
            direction = (Sort_type)te->code;
            break;
        case ST_BY:
            // With no unit written the cards are assumed, but unitgiven stays false so that exec
            // can still turn to lines once it knows the target. The expression ends the statement,
            // so the other words have to come before it.
            if (unit == CT_FIELD)
                unit = CT_CARD;
            if (sp.parseexp(false, true, &by) != PS_NORMAL) {
                HXperror->add(PE_SORT_BADEXPRESSION, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        default:
            break;
        }
    }
    // Either a target or a unit is enough. A target without a unit passes, and exec then sorts its
    // lines.
    if (of == nullptr && unit == CT_FIELD) {
        HXperror->add(PE_SORT_NOTARGET, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSort::exec(HXExecPoint &ep)
{
    HXObject *optr = nullptr;
    uint4 part = 0;
    if (of != nullptr) {
        // A target that is no object, such as a variable, is legal, so the failed lookup must not
        // be reported. The lock is restored at once, so that later errors are. From here on a null
        // optr means plain container text.
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        bool resolved = of->getobj(ep, optr, part, true);
        quiet.restore();
        // A range of a field's text is sorted as any container's text, and the rest of
        // the field stays as it is.
        if (!resolved || optr->gettype() == CT_BUTTON || of->istextrange())
            optr = nullptr;
    } else if ((optr = HXdefaultstackptr) == nullptr) {
        HXeerror->add(EE_SORT_NOTARGET, line, pos);
        return ES_ERROR;
    }
    // "by" alone stands for the cards, except of a field or another container, whose
    // lines it sorts.
    bool cards = unit == CT_CARD || unit == CT_MARKED;
    // With "by" and no unit, a field target switches to lines, while the default stack keeps its
    // cards. Had "cards" been written for a field, cards would stay true and the missing stack
    // below would be an error.
    if (cards && !unitgiven && (optr == nullptr || optr->gettype() == CT_FIELD))
        cards = false;
    if (cards) {
        HXStack *stack = optr != nullptr && optr->gettype() == CT_STACK
                             ? static_cast<HXStack *>(optr) : nullptr;
        if (stack == nullptr
            || stack->sort(ep, direction, form, by, unit == CT_MARKED) != ES_NORMAL) {
            HXeerror->add(EE_SORT_CANTSORT, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    // Anything but items becomes lines, including CT_FIELD, which stands for no unit given.
    Chunk_term what = unit == CT_ITEM ? CT_ITEM : CT_LINE;
    if (optr != nullptr) {
        // Lines or items need a field. If they were asked for without a target, optr is the
        // default stack and the statement fails here.
        HXField *field = optr->gettype() == CT_FIELD ? dynamic_cast<HXField *>(optr) : nullptr;
        if (field == nullptr) {
            HXeerror->add(EE_SORT_CANTSORT, line, pos);
            return ES_ERROR;
        }
        if (!field->sort(ep, part, what, direction, form, by)) {
            HXeerror->add(EE_SORT_CANTSORT, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    // Any other container is sorted as plain text, its bytes kept as they are.
    if (of->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(EE_SORT_BADTARGET, line, pos);
        return ES_ERROR;
    }
    char delimiter = what == CT_ITEM ? ep.getitemdel() : '\n';
    // Without an item delimiter the text cannot be split, so it stays as it is.
    if (what == CT_ITEM && delimiter == '\0')
        return ES_NORMAL;
    // Sorting only reorders the text, so the length taken here also serves for the sorted buffer,
    // which belongs to this method.
    uint4 length = ep.getsvalue().getlength();
    char *sorted = HXField::sorttext(ep, ep.getsvalue(), delimiter, what == CT_LINE, direction,
                                     form, by);
    HXExecPoint result(ep);
    bool stored = result.copysvalue(sorted, length) && of->set(result, PT_INTO);
    // Freed before the outcome is tested, so that both paths release it; result has its own copy.
    delete[] sorted;
    if (!stored) {
        HXeerror->add(EE_SORT_CANTSORT, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// replace

HXReplace::HXReplace() : pattern(nullptr), replacement(nullptr), container(nullptr) {}

HXReplace::~HXReplace()
{
    delete pattern;
    delete replacement;
    delete container;
}

Parse_stat HXReplace::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &pattern) != PS_NORMAL) {
        HXperror->add(PE_REPLACE_BADEXP, sp);
        return PS_ERROR;
    }
    // The words between the three parts may be left out, so it is not checked whether one was
    // skipped.
    sp.skip_optional(SP_REPEAT, TT_UNDEFINED, RF_WITH);
    if (sp.parseexp(false, true, &replacement) != PS_NORMAL) {
        HXperror->add(PE_REPLACE_BADEXP, sp);
        return PS_ERROR;
    }
    sp.skip_optional(SP_FACTOR, TT_IN);
    container = new HXChunk(true);
    if (container->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_REPLACE_BADCONTAINER, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXReplace::exec(HXExecPoint &ep)
{
    // The old and new texts get points of their own, because o, n and text below refer into all
    // three values at the same time.
    HXExecPoint oldtext(ep);
    // An empty pattern has to be refused: with ol zero the search loops could match at the same
    // place for ever.
    if (!evaltext(pattern, oldtext) || oldtext.getsvalue().getlength() == 0) {
        HXeerror->add(EE_REPLACE_BADOLD, line, pos);
        return ES_ERROR;
    }
    HXExecPoint newtext(ep);
    if (!evaltext(replacement, newtext)) {
        HXeerror->add(EE_REPLACE_BADNEW, line, pos);
        return ES_ERROR;
    }
    if (!evaltext(container, ep)) {
        HXeerror->add(EE_REPLACE_BADCONTAINER, line, pos);
        return ES_ERROR;
    }
    const HXString &o = oldtext.getsvalue();
    const HXString &n = newtext.getsvalue();
    const HXString &text = ep.getsvalue();
    uint4 tl = text.getlength(), ol = o.getlength(), nl = n.getlength();
    if (tl < ol)
        return ES_NORMAL;
    Boolean cs = ep.getcasesensitive();
    // The occurrences, left to right and never overlapping, are counted first: the result's
    // exact length is checked against the value limit before anything is built.
    uint4 count = 0;
    uint4 at = 0;
    uint4 offset;
    // Each search starts behind the last match. For "an" in "banana", at goes from 0 to 3 to 5 and
    // count reaches 2; the remaining "a" holds no match.
    while (at < tl && HXU_offset(o, HXString(text.getstring() + at, tl - at), offset, cs)) {
        count++;
        at += offset + ol;
    }
    if (count == 0)
        return ES_NORMAL;
    // In 64 bits neither product can overflow, and since matches do not overlap, count * ol is at
    // most tl. Replacing "an" by "x" in "banana" gives 6 - 4 + 2 = 4.
    uint64_t length = (uint64_t)tl - (uint64_t)count * ol + (uint64_t)count * nl;
    if (!HXU_checklength(length)) {
        HXeerror->add(EE_REPLACE_CANTSET, line, pos);
        return ES_ERROR;
    }
    HXExecPoint result(ep);
    char *d = result.getbuffer((uint4)length + 1);
    if (d == nullptr) {
        HXeerror->add(EE_REPLACE_CANTSET, line, pos);
        return ES_ERROR;
    }
    uint4 l = 0;
    at = 0;
    // This pass must find exactly the matches counted above, with the same cs and the same steps,
    // since the buffer was sized for them.
    while (at < tl && HXU_offset(o, HXString(text.getstring() + at, tl - at), offset, cs)) {
        HXU_copybytes(d + l, text.getstring() + at, offset);
        l += offset;
        HXU_copybytes(d + l, n.getstring(), nl);
        l += nl;
        at += offset + ol;
    }
    // The text after the last match is copied too; in "banana" that is the final "a", giving
    // "bxxa".
    HXU_copybytes(d + l, text.getstring() + at, tl - at);
    l += tl - at;
    result.setlength(l);
    // The container is written only when something was replaced; the returns above leave it
    // untouched.
    if (!container->set(result, PT_INTO)) {
        HXeerror->add(EE_REPLACE_CANTSET, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
