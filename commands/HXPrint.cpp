// The print command.
//
// The words after "print" are read through the print keyword table; "card" and a card
// reference, a stack reference, or a count followed by "cards" name what is printed.
#include "commands/HXPrint.h"

#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "screen/HXPrinterDC.h"
#include "script/HXChunk.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// Parses and runs one print statement. Parsing reads the first word through a small table, then
// tries the longer forms by speculation: it saves the script point, parses, and goes back when the
// attempt fails. What it keeps is a mode and the operands, unevaluated. Execution evaluates these
// in turn, settles which stack, card or count is meant, and only then opens the printer, so that a
// bad operand is reported before any printing starts.
enum Print_word { PW_NONE, PW_ALL, PW_MARKED, PW_BREAK, PW_CARD };

// The print keyword table.
const struct {
    const char *word;
    Print_word code;
} printwords[] = {
    {"all", PW_ALL},   {"marked", PW_MARKED}, {"break", PW_BREAK},
    {"page", PW_BREAK}, {"card", PW_CARD},    {"cd", PW_CARD},
};

// The lengths are compared first, so a word that merely begins like a table entry does not match.
// PW_NONE is no error: parse then takes the token as the start of a count or an object reference.
Print_word printword(const HXString &token)
{
    for (const auto &w : printwords)
        if (token.getlength() == strlen(w.word)
            && HXU_strncasecmp(token.getstring(), w.word, token.getlength()) == 0)
            return w.code;
    return PW_NONE;
}

// Whether the next token is the plural card word; consumes it only then.
bool cardsfollow(HXScriptPoint &sp)
{
    return sp.skip_token(SP_FACTOR, TT_CLASS, CT_CARD) == PS_NORMAL;
}

// Whether the next token is word (any case); consumes it only then.
bool wordfollows(HXScriptPoint &sp, const char *word)
{
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return false;
    const HXString &t = sp.gettoken();
    if (t.getlength() == strlen(word) && HXU_strncasecmp(t.getstring(), word, t.getlength()) == 0)
        return true;
    // Putting the token back lets the optional clauses be tested one after another, and leaves a
    // word that fits none of them for whoever parses next.
    sp.backup();
    return false;
}

} // namespace

// The pointers start null so that the destructor can run after a parse that stopped halfway.
// PM_CARD stays in force for the forms that set no mode: a bare "card" and an object reference.
HXPrint::HXPrint()
    : mode(PM_CARD), target(nullptr), count(nullptr), from(nullptr), to(nullptr), into(nullptr)
{
}

HXPrint::~HXPrint()
{
    delete target;
    delete count;
    delete from;
    delete to;
    delete into;
}

Parse_stat HXPrint::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_PRINT_BADTARGET, sp);
        return PS_ERROR;
    }
    switch (printword(sp.gettoken())) {
    case PW_ALL:
    case PW_MARKED:
        mode = printword(sp.gettoken()) == PW_ALL ? PM_ALL : PM_MARKED;
        if (!cardsfollow(sp)) {
            HXperror->add(PE_PRINT_BADTARGET, sp);
            return PS_ERROR;
        }
        break;
    case PW_BREAK:
        // "page" has the same code as "break", so "print break page" takes both words; any other
        // word goes back. This form returns at once, without looking for "from" or "into".
        if (sp.next(type) == PS_NORMAL && printword(sp.gettoken()) != PW_BREAK)
            sp.backup();
        mode = PM_BREAK;
        return PS_NORMAL;
    case PW_CARD: {
        // A card reference, or the bare word for the current card.
        sp.backup();
        // Saved with the card word still unread, because the chunk parser needs to see that word
        // itself. If no reference follows, as in "print card into ...", the point returns here and
        // the word alone is consumed, leaving target null.
        HXScriptPoint start(sp);
        target = new HXChunk(false);
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        Parse_stat stat = target->parse(sp, false);
        quiet.restore();
        if (stat != PS_NORMAL) {
            delete target;
            target = nullptr;
            sp = start;
            (void)sp.next(type);
        }
        break;
    }
    default: {
        sp.backup();
        // A count of cards, else an object reference.
        HXScriptPoint start(sp);
        // The error lock covers only the trial for a count, since its failure just means another
        // form. The object reference below is parsed unlocked, so its own errors are kept.
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        Parse_stat stat = sp.parseexp(false, true, &count);
        quiet.restore();
        if (stat == PS_NORMAL && count != nullptr && cardsfollow(sp)) {
            mode = PM_COUNT;
            break;
        }
        // The expression may have parsed without a card word after it, so it is freed before the
        // same text is read again as a reference.
        delete count;
        count = nullptr;
        sp = start;
        target = new HXChunk(false);
        if (target->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_PRINT_BADTARGET, sp);
            return PS_ERROR;
        }
        break;
    }
    }
    if (wordfollows(sp, "from")) {
        if (sp.parseexp(false, true, &from) != PS_NORMAL) {
            HXperror->add(PE_PRINT_BADFROMEXP, sp);
            return PS_ERROR;
        }
        // "to" is compulsory after "from"; exec relies on this and evaluates both whenever from is
        // set.
        if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
            HXperror->add(PE_PRINT_NOTO, sp);
            return PS_ERROR;
        }
        if (sp.parseexp(false, true, &to) != PS_NORMAL) {
            HXperror->add(PE_PRINT_BADTOEXP, sp);
            return PS_ERROR;
        }
    }
    if (wordfollows(sp, "into")) {
        if (!wordfollows(sp, "rect"))
            (void)wordfollows(sp, "rectangle");
        if (sp.parseexp(false, true, &into) != PS_NORMAL) {
            HXperror->add(PE_PRINT_BADRECTEXP, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXPrint::exec(HXExecPoint &ep)
{
    HXStack *stack = HXdefaultstackptr;
    HXU_watchcursor(stack, false);
    HXresult->clear();
    HXRectangle part, page;
    bool haspart = false, haspage = false;
    if (from != nullptr) {
        int2 x[2], y[2];
        HXExpression *points[2] = {from, to};
        for (int i = 0; i < 2; i++) {
            if (points[i]->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_PRINT_BADFROMEXP, line, pos);
                return ES_ERROR;
            }
            if (!HXU_stoi2x2(ep.getsvalue(), x[i], y[i])) {
                HXeerror->add(EE_PRINT_NOTAPOINT, line, pos, ep.getsvalue());
                return ES_ERROR;
            }
        }
        // Both corners belong to the part, hence the added 1: from 10,20 to 109,69 is 100 wide and
        // 50 high.
        part = {x[0], y[0], (uint2)(x[1] - x[0] + 1), (uint2)(y[1] - y[0] + 1)};
        haspart = true;
    }
    if (into != nullptr) {
        int2 l, t, r, b;
        if (into->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_PRINT_BADRECTEXP, line, pos);
            return ES_ERROR;
        }
        if (!HXU_stoi2x4(ep.getsvalue(), l, t, r, b)) {
            HXeerror->add(EE_PRINT_NOTARECT, line, pos, ep.getsvalue());
            return ES_ERROR;
        }
        // Here right and bottom lie outside the rectangle: 10,10,110,60 is 100 by 50. An empty or
        // reversed one becomes 1 wide or high, not a huge unsigned number.
        page = {l, t, (uint2)(r - l > 1 ? r - l : 1), (uint2)(b - t > 1 ? b - t : 1)};
        haspage = true;
    }
    // A copy, because a stack as target changes the mode below, and the statement must start from
    // its parsed mode when it runs again.
    Print_mode m = mode;
    HXCard *card = nullptr;
    uint2 n = 1;
    if ((m == PM_ALL || m == PM_MARKED) && target != nullptr) {
        HXObject *optr;
        uint4 unused;
        if (!target->getobj(ep, optr, unused, true) || optr->gettype() != CT_STACK) {
            HXeerror->add(EE_PRINT_NOTARGET, line, pos);
            return ES_ERROR;
        }
        stack = static_cast<HXStack *>(optr);
    } else if (m == PM_CARD && target != nullptr) {
        HXObject *optr;
        uint4 unused;
        if (!target->getobj(ep, optr, unused, true)) {
            HXeerror->add(EE_PRINT_NOTARGET, line, pos);
            return ES_ERROR;
        }
        if (optr->gettype() == CT_CARD) {
            card = static_cast<HXCard *>(optr);
            stack = card->getstack();
        } else if (optr->gettype() == CT_STACK) {
            stack = static_cast<HXStack *>(optr);
            m = PM_ALL;
        } else {
            HXeerror->add(EE_PRINT_NOTACARD, line, pos);
            return ES_ERROR;
        }
    } else if (m == PM_COUNT) {
        real8 r;
        if (count->eval(ep) != ES_NORMAL || !HXU_stor8(ep.getsvalue(), r)) {
            HXeerror->add(EE_PRINT_BADCOUNT, line, pos);
            return ES_ERROR;
        }
        // Pinned to 16 bits before the fraction is dropped: -3 gives 0, 2.9 gives 2 and 70000
        // gives 65535.
        n = (uint2)(uint4)(r < 0 ? 0 : r > 65535 ? 65535 : r);
    }
    // Tested for every form, "print break" included; stack is null when there is no default stack
    // and no target named one.
    if (stack == nullptr || stack->getopened() == 0) {
        HXeerror->add(EE_PRINT_NOTOPEN, line, pos);
        return ES_ERROR;
    }
    if (HXprinter == nullptr || !HXprinter->open())
        return ES_NORMAL;
    HXprinter->setjobname(HXdefaultstackptr != nullptr ? HXdefaultstackptr->gettitletext() : "");
    // Once the printer has opened, each path reaches one close: with true after a failed print,
    // whose own outcome no longer matters, and with false after a page break or a finished print.
    if (m == PM_BREAK)
        HXprinter->showpage();
    else if (stack->print(m, n, card, haspart ? &part : nullptr, haspage ? &page : nullptr)
             != IO_NORMAL) {
        (void)HXprinter->close(true);
        HXeerror->add(EE_PRINT_ERROR, line, pos);
        return ES_ERROR;
    }
    // A job that cannot be made or delivered fails as printing fails: the result says where.
    if (!HXprinter->close(false)) {
        HXeerror->add(EE_PRINT_ERROR, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
