// The navigation commands.
#include "commands/HXNavigationCommands.h"

#include <cstdio>

#include "commands/HXStandardDialogs.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "controls/HXVisualEffect.h"

namespace {

// What text holds when it holds a stack file.
const char stackmarker[] = "# Halvorix ";

// The window-mode command words that may follow "as".
struct Modeword {
    // The code of the word's entry in the command table. parsemode compares it only with entries
    // of type TT_STATEMENT, as these mode words are command names too.
    uint2 statement;
    // The value HXGo::mode takes when the word matches.
    uint2 mode;
};

const Modeword modewords[] = {
    {S_TOP_LEVEL, WM_TOP_LEVEL},
    {S_MODELESS, WM_MODELESS},
    {S_PALETTE, WM_PALETTE},
    {S_MODAL, WM_MODAL},
    {S_PULLDOWN, WM_PULLDOWN},
    {S_POPUP, WM_POPUP},
    {S_OPTION, WM_OPTION},
};

// Frees a whole list of parts. The next pointer is read before the delete because the node is gone
// afterwards, and since the head is passed by reference the caller's pointer ends up null.
void deleterefs(HXCRef *&list)
{
    while (list != nullptr) {
        HXCRef *next = list->next;
        delete list;
        list = next;
    }
}

// Tests the token already read and consumes nothing. The type test keeps a token of another type
// with the same spelling from passing as the keyword.
bool isword(HXScriptPoint &sp, Symbol_type type, const char *word)
{
    return type == ST_ID && sp.gettoken() == HXString(word);
}

// Whether the next token is a word; it is consumed when it is.
bool skipword(HXScriptPoint &sp, const char *word)
{
    Symbol_type type;
    // With no further token on the line there is nothing to put back, so this returns before the
    // backup.
    if (sp.next(type) != PS_NORMAL)
        return false;
    if (isword(sp, type, word))
        return true;
    sp.backup();
    return false;
}

// An optional "without dialog" at the end of the statement.
void skipwithout(HXScriptPoint &sp)
{
    // "dialog" is optional once "without" has been read: its absence is no parse error, and the
    // word that stands there instead is put back by skipword.
    if (sp.skip_token(SP_OPTION, TT_PREP, PT_WITHOUT) == PS_NORMAL)
        (void)skipword(sp, "dialog");
}

// Evaluates a part's expression into ep.
bool evalpart(HXCRef *ref, HXExecPoint &ep)
{
    // A part without an expression, such as an ordinal, counts as a failure here, so callers pick
    // the reference type first and come here only for parts that carry a value.
    return ref->start != nullptr && ref->start->eval(ep) == ES_NORMAL;
}

} // namespace

// go

HXGo::HXGo()
    : stack(nullptr), background(nullptr), card(nullptr), window(nullptr),
      mode(WM_STACK_STYLE), marked(false), visible(true), thiswindow(false)
{
}

// The statement owns its three part lists and the window expression. This also clears up after a
// parse that stopped halfway, since parts are linked in as they are read.
HXGo::~HXGo()
{
    deleterefs(stack);
    deleterefs(background);
    deleterefs(card);
    delete window;
}

// Keeps a more exact message that findstack may have left, such as "can't build stack from
// string". Callers in exec follow it with ES_NORMAL, so a missing destination shows in the result
// and does not stop the handler.
void HXGo::nosuchcard()
{
    if (HXresult->isempty())
        HXresult->sets(HXString("No such card"));
}

// Takes ownership of exp in every case: it is either stored in the new part or deleted before an
// error return, so a caller must not free it afterwards. exp may be null, as it is for ordinals
// and direction words.
Parse_stat HXGo::addpart(HXScriptPoint &sp, Chunk_term kind, Chunk_term reftype,
                         HXExpression *exp)
{
    if (kind != CT_STACK && kind != CT_BACKGROUND && kind != CT_CARD) {
        delete exp;
        HXperror->add(PE_GO_BADCHUNKTYPE, sp);
        return PS_ERROR;
    }
    // For a stack the reference binds to card but is not used: the duplicate test and the final
    // assignment both leave stacks out.
    HXCRef *&slot = kind == CT_BACKGROUND ? background : card;
    // A background or a card may be given once, while stacks may repeat to name a stack within a
    // stack.
    if (kind != CT_STACK && slot != nullptr) {
        delete exp;
        HXperror->add(PE_GO_DUPCHUNK, sp);
        return PS_ERROR;
    }
    HXCRef *ref = new HXCRef;
    ref->kind = (uint1)kind;
    ref->reftype = (uint1)reftype;
    ref->start = exp;
    // Stacks are pushed at the head, so the outermost one comes first. For stack "Sub" of stack
    // "Main" the list is Main, then Sub; exec resolves the head and then steps through next to the
    // inner stack.
    if (kind == CT_STACK) {
        ref->next = stack;
        stack = ref;
    } else
        slot = ref;
    return PS_NORMAL;
}

// The token just read starts an expression that is the whole destination, of the kind
// given; it cannot follow other parts.
Parse_stat HXGo::soledestination(HXScriptPoint &sp, bool parts, Chunk_term kind)
{
    if (parts) {
        HXperror->add(PE_GO_DUPCHUNK, sp);
        return PS_ERROR;
    }
    // The caller has already read the first token of the expression, so it goes back for parseexp
    // to start from.
    sp.backup();
    HXExpression *exp = nullptr;
    if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
        delete exp;
        HXperror->add(PE_GO_BADEXP, sp);
        return PS_ERROR;
    }
    return addpart(sp, kind, CT_EXPRESSION, exp);
}

// Reads what follows "in". Three forms are told apart: the window of this stack sets thiswindow,
// the window of a named stack or a window number fills the window expression, and a new window
// sets neither, so exec does no takeover.
Parse_stat HXGo::parsein(HXScriptPoint &sp)
{
    Symbol_type type;
    const LT *te;
    sp.skip_optional(SP_FACTOR, TT_THE);
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_GO_BADWINDOWEXP, sp);
        return PS_ERROR;
    }
    if (isword(sp, type, "window")) {
        sp.skip_optional(SP_FACTOR, TT_OF);
        if (sp.skip_token(SP_FACTOR, TT_CHUNK, CT_THIS) == PS_NORMAL) {
            thiswindow = true;
            (void)skipword(sp, "stack");
        } else {
            (void)skipword(sp, "stack");
            if (sp.parseexp(false, true, &window) != PS_NORMAL) {
                HXperror->add(PE_GO_BADWINDOWEXP, sp);
                return PS_ERROR;
            }
        }
        return PS_NORMAL;
    }
    // "in a new window": the stack opens in a window of its own, as without the clause.
    if (!(type == ST_ID && sp.lookup(SP_TYPE, te) == PS_NORMAL && te->code == 0))
        sp.backup();
    (void)skipword(sp, "new");
    // Either noun may close the phrase and neither is required. A word that is not one of them
    // stays unread for the caller, which looks for "as" and "without" next.
    if (!skipword(sp, "window"))
        (void)skipword(sp, "stack");
    return PS_NORMAL;
}

// Accepts a mode word from the table above or a plain number from WM_TOP_LEVEL to WM_ICONIC. The
// end of the line, another word and a number outside that range all end in the same error.
Parse_stat HXGo::parsemode(HXScriptPoint &sp)
{
    Symbol_type type;
    const LT *te;
    if (sp.next(type) == PS_NORMAL) {
        if (type == ST_ID && sp.lookup(SP_COMMAND, te) == PS_NORMAL && te->type == TT_STATEMENT)
            for (const Modeword &m : modewords)
                if (m.statement == te->code) {
                    mode = m.mode;
                    return PS_NORMAL;
                }
        uint2 n;
        if (type == ST_NUM && HXU_stoui2(sp.gettoken(), n) && n >= WM_TOP_LEVEL
            && n <= WM_ICONIC) {
            mode = n;
            return PS_NORMAL;
        }
    }
    HXperror->add(PE_GO_BADMODE, sp);
    return PS_ERROR;
}

Parse_stat HXGo::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_INVISIBLE) == PS_NORMAL)
        visible = false;
    // State of the loop: need is true while a part is still owed, parts is true once one was
    // stored, lastkind is the kind last read, and ordinal waits for its noun. For go next card of
    // stack "A", "next" is held, "card" stores a card part with it and clears need, "of" sets need
    // again, and the stack settles it.
    bool need = true;
    bool parts = false;
    Chunk_term lastkind = CT_UNDEFINED;
    Chunk_term ordinal = CT_UNDEFINED;
    Symbol_type type;
    while (true) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        // The end of the statement is not an error by itself; the test of need after the loop
        // decides whether the destination is complete.
        if (stat != PS_NORMAL)
            break;
        const LT *te = nullptr;
        bool factor = type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL;
        const LT *ge = nullptr;
        bool goword = type == ST_ID && !factor && sp.lookup(SP_GO, ge) == PS_NORMAL;

        if (!factor && !goword) {
            // A word in neither table ends a complete destination and is put back. While a part is
            // still owed, the same word starts the name of a stack.
            if (!need) {
                sp.backup();
                break;
            }
            // A name, a number or a literal: the stack by its name.
            if (soledestination(sp, parts, CT_STACK) != PS_NORMAL)
                return PS_ERROR;
            need = false;
            parts = true;
            break;
        }

        if (goword) {
            Chunk_term word = (Chunk_term)ge->code;
            // Held like an ordinal, so "go recent card" and "go recent" give the same card part:
            // the first when the noun is read, the second after the loop.
            if (word == CT_RECENT) {
                ordinal = CT_RECENT;
                continue;
            }
            if (word != CT_START && word != CT_FINISH && word != CT_BACK && word != CT_FORTH
                && word != CT_HOME && word != CT_HELP) {
                HXperror->add(PE_GO_BADDIRECT, sp);
                return PS_ERROR;
            }
            HXExpression *count = nullptr;
            if (word == CT_START || word == CT_FINISH)
                sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_CARD);
            else if (word == CT_BACK || word == CT_FORTH) {
                // A count that does not read as an expression is left to the handler.
                HXScriptPoint saved(sp);
                // Raises the error lock while the count is tried, so a failed attempt leaves no
                // parse errors behind. It must be restored before the code below can report errors
                // of its own.
                HXScoped quiet(HXerrorlock, HXerrorlock + 1);
                Parse_stat cstat = sp.next(type);
                if (cstat == PS_NORMAL) {
                    sp.backup();
                    cstat = sp.parseexp(false, true, &count);
                }
                quiet.restore();
                if (cstat != PS_NORMAL) {
                    delete count;
                    count = nullptr;
                    // Rewinds to just after the direction word, dropping whatever the attempt
                    // consumed. The count stays null, which exec takes as one step.
                    sp = saved;
                }
            }
            // The direction word itself becomes the part's reference type, and exec switches on
            // it. "home" and "help" select a stack, whose current card is then used; the others
            // are card parts that the list of recent cards carries out.
            Chunk_term kind = word == CT_HOME || word == CT_HELP ? CT_STACK : CT_CARD;
            if (addpart(sp, kind, word, count) != PS_NORMAL)
                return PS_ERROR;
            need = false;
            parts = true;
            break;
        }

        switch (te->type) {
        case TT_THE:
        case TT_TO:
            continue;
        case TT_OF:
            // A part is owed after "of", so a statement that ends in "of" fails the check after
            // the loop.
            need = true;
            continue;
        case TT_CLASS:
            if (te->code != CT_MARKED) {
                HXperror->add(PE_GO_DUPCHUNK, sp);
                return PS_ERROR;
            }
            marked = true;
            continue;
        // "in" needs a destination before it and closes the statement: after the window only "as"
        // with a mode and "without dialog" are read, in that order.
        case TT_IN:
            if (!parts) {
                HXperror->add(PE_GO_BADPREP, sp);
                return PS_ERROR;
            }
            if (parsein(sp) != PS_NORMAL)
                return PS_ERROR;
            if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AS) == PS_NORMAL
                && parsemode(sp) != PS_NORMAL)
                return PS_ERROR;
            skipwithout(sp);
            return PS_NORMAL;
        case TT_PREP:
            if (!parts) {
                HXperror->add(PE_GO_BADPREP, sp);
                return PS_ERROR;
            }
            // Only "as" is handled here. Another preposition is put back so that skipwithout can
            // read it if it is "without", or leave it in place if it is not.
            if (te->code == PT_AS) {
                if (parsemode(sp) != PS_NORMAL)
                    return PS_ERROR;
            } else
                sp.backup();
            skipwithout(sp);
            return PS_NORMAL;
        case TT_CHUNK: {
            Chunk_term code = (Chunk_term)te->code;
            if (ct_class(code) == CT_ORDINAL_CLASS) {
                ordinal = code;
                continue;
            }
            if (ct_class(code) != CT_TYPE_CLASS) {
                HXperror->add(PE_GO_BADCHUNKDEST, sp);
                return PS_ERROR;
            }
            // Codes may not rise from one part to the next, so a card may be followed by its stack
            // but not the reverse. Equal codes pass, which is what lets one stack follow another;
            // addpart refuses a second card or background.
            if (lastkind != CT_UNDEFINED && lastkind < code) {
                HXperror->add(PE_GO_BADCHUNKORDER, sp);
                return PS_ERROR;
            }
            Chunk_term reftype;
            HXExpression *exp = nullptr;
            Chunk_term kind = code;
            if (ordinal != CT_UNDEFINED) {
                // An ordinal stands in place of an expression, so exp stays null and only the
                // reference type tells exec which one is meant. Clearing the ordinal keeps it from
                // applying to the next part as well.
                reftype = ordinal;
                ordinal = CT_UNDEFINED;
            } else if (code == CT_URL || code >= CT_FIELD) {
                // "go card field 1": the text of a field (or a URL) names the card.
                sp.backup();
                if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
                    delete exp;
                    HXperror->add(PE_GO_BADEXP, sp);
                    return PS_ERROR;
                }
                // Recorded as a card, so the order check on a later part compares with the card
                // and not with the field or URL that supplied its name.
                kind = CT_CARD;
                reftype = CT_EXPRESSION;
            } else {
                reftype = CT_EXPRESSION;
                // A property word after the noun, as in "card id 1003", makes the value an id;
                // without one it is taken as a name or number.
                if (sp.skip_token(SP_FACTOR, TT_PROPERTY) == PS_NORMAL)
                    reftype = CT_ID;
                if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
                    delete exp;
                    HXperror->add(PE_GO_BADEXP, sp);
                    return PS_ERROR;
                }
            }
            if (addpart(sp, kind, reftype, exp) != PS_NORMAL)
                return PS_ERROR;
            lastkind = kind;
            need = false;
            parts = true;
            continue;
        }
        // This break leaves only the switch and goes on to the tests below it; the other cases
        // either continue the loop or return.
        default:
            break;
        }
        // Any other keyword: the end of the destination, or an expression that names a
        // card (a function call, for one).
        if (!need) {
            sp.backup();
            break;
        }
        if (soledestination(sp, parts, CT_CARD) != PS_NORMAL)
            return PS_ERROR;
        need = false;
        parts = true;
        break;
    }
    if (need) {
        // An ordinal with no noun can still stand for a card, unless a card was already given.
        // With no ordinal there is nothing to go to, as in a bare "go" or after a trailing "of".
        if (ordinal == CT_UNDEFINED || card != nullptr) {
            HXperror->add(PE_GO_NODEST, sp);
            return PS_ERROR;
        }
        // "go next": the card of that ordinal.
        if (addpart(sp, CT_CARD, ordinal, nullptr) != PS_NORMAL)
            return PS_ERROR;
    }
    skipwithout(sp);
    return PS_NORMAL;
}

// Turns the value in ep into a stack, trying in order the text of a stack file, a stack name, and
// an object reference. found is set only when the reference names a card, so that exec can go to
// that very card. Failure returns null, in most cases with a message in the result.
HXStack *HXGo::findstack(HXExecPoint &ep, Chunk_term kind, HXCard *&found)
{
    found = nullptr;
    HXresult->clear();
    HXString value = ep.getsvalue();
    uint4 offset;
    if (HXU_offset(HXString(stackmarker), value, offset, false)) {
        // The text is a stack file: it is read as one, by the reader every file goes
        // through. It never becomes the home stack.
        IO_header *stream = HXS_fakeopen(value);
        HXStack *sptr = nullptr;
        IO_stat stat = stream == nullptr ? IO_ERROR
                                         : HXdispatcher->readfile(nullptr, nullptr, stream, sptr);
        // The stream is closed whether or not the read succeeded, before the status is examined.
        if (stream != nullptr)
            (void)HXS_close(stream);
        if (stat == IO_NORMAL && sptr != nullptr)
            return sptr;
        if (HXresult->isempty())
            HXresult->sets(HXString("can't build stack from string"));
        return nullptr;
    }
    // exec passes CT_STACK when a card lookup has failed and only the stack file reading is
    // wanted, so names and references are not tried for it.
    if (kind == CT_STACK || HXdefaultstackptr == nullptr)
        return nullptr;
    HXStack *sptr = HXChunk::findstack(kind, value, HXdefaultstackptr, false);
    if (sptr != nullptr)
        return sptr;
    // "go to stack x" where x holds an object reference.
    HXObject *optr;
    uint4 part;
    if (HXChunk::spellsobject(ep, value, optr, part)) {
        if (optr->gettype() == CT_STACK)
            return static_cast<HXStack *>(optr);
        if (optr->gettype() == CT_CARD) {
            found = static_cast<HXCard *>(optr);
            return optr->getstack();
        }
    }
    if (HXresult->isempty())
        HXresult->sets(HXString("no such card"));
    return nullptr;
}

// Resolves the stack, then the background, then the card, and only then opens the result. A
// destination that cannot be found sets the result and returns ES_NORMAL; ES_ERROR is kept for
// such things as a stack or window expression that does not evaluate, a refused takeover or an
// interrupt.
Exec_stat HXGo::exec(HXExecPoint &ep)
{
    // 1. Where the window goes by default.
    HXStack *sptr = HXdefaultstackptr;
    HXObject *running = ep.getobj();
    HXStack *runstack = running != nullptr ? running->getstack() : nullptr;
    HXRectangle r = runstack != nullptr ? runstack->getrect() : HXRectangle{0, 0, 0, 0};
    // When the running object has no open stack, the top stack's rectangle serves instead, if
    // there is a top stack.
    if ((runstack == nullptr || runstack->getopened() == 0) && HXtopstackptr != nullptr)
        r = HXtopstackptr->getrect();

    HXresult->clear();
    if (stack == nullptr && background == nullptr && card == nullptr) {
        HXeerror->add(EE_GO_NOCARD, line, pos);
        return ES_ERROR;
    }

    // 3. The stack.
    HXCard *cptr = nullptr;
    if (stack != nullptr) {
        switch (stack->reftype) {
        case CT_HOME:
            sptr = HXdispatcher->gethome();
            if (sptr != HXdefaultstackptr && HXdefaultstackptr != nullptr) {
                HXStack *old = HXdefaultstackptr;
                old->close();
                old->checkdestroy();
            }
            break;
        case CT_HELP:
            sptr = HXdefaultstackptr == nullptr
                       ? nullptr
                       : HXdefaultstackptr->findstackname(HXString(HXhelpstackstring));
            if (sptr == nullptr) {
                nosuchcard();
                return ES_NORMAL;
            }
            break;
        // sptr already holds the default stack from step 1.
        case CT_THIS:
            break;
        case CT_ID:
        case CT_EXPRESSION: {
            HXExecPoint value(ep);
            if (!evalpart(stack, value)) {
                HXeerror->add(EE_GO_BADSTACKEXP, line, pos);
                return ES_ERROR;
            }
            sptr = findstack(value, (Chunk_term)stack->reftype, cptr);
            break;
        }
        default:
            return ES_ERROR;
        }
        // The head of the list was the outermost stack; the rest is looked up inside it.
        if (sptr != nullptr && stack->next != nullptr) {
            HXExecPoint value(ep);
            if (HXChunk::stackstep(value, stack->next, sptr, true, sptr) == RS_BADVALUE) {
                HXeerror->add(EE_CHUNK_BADSTACKEXP, line, pos);
                return ES_ERROR;
            }
            // A card found through the outer stack's reference does not belong to the inner stack,
            // so it is dropped and the card is chosen afresh below.
            cptr = nullptr;
        }
        if (sptr == nullptr) {
            nosuchcard();
            return ES_NORMAL;
        }
    }
    if (sptr == nullptr) {
        nosuchcard();
        return ES_NORMAL;
    }

    // 4. A menu mode opens the stack as the menu of the button that runs the handler.
    uint2 wmode = mode;
    if (wmode == WM_PULLDOWN || wmode == WM_POPUP || wmode == WM_OPTION) {
        // A menu needs a button to hang from, so the command fails when another kind of object
        // runs the handler or the button does not accept the stack.
        if (running == nullptr || running->gettype() != CT_BUTTON || !running->attachmenu(sptr)) {
            HXeerror->add(EE_GO_CANTATTACH, line, pos);
            return ES_ERROR;
        }
        // The button's rectangle, turned into root coordinates, replaces the default one and is
        // what openrect receives.
        r = HXU_recttoroot(running->getstack(), running->getrect());
    }

    // 5, 6. The background limits the cards that count.
    sptr->stopedit();
    HXCardfilter filter;
    filter.marked = marked;
    if (background != nullptr) {
        HXGroup *bg = nullptr;
        HXExecPoint value(ep);
        if (HXChunk::backgroundstep(value, background, sptr, bg) == RS_BADVALUE) {
            HXeerror->add(EE_GO_BADBACKGROUNDEXP, line, pos);
            return ES_ERROR;
        }
        if (bg == nullptr) {
            nosuchcard();
            return ES_NORMAL;
        }
        // The background id joins the marked setting in the filter, and cardstep applies both when
        // it picks the card.
        filter.backgroundid = bg->getid();
    }

    // 7. The card.
    if (card != nullptr) {
        Chunk_term kind = (Chunk_term)card->reftype;
        switch (kind) {
        case CT_START:
        case CT_FINISH:
            // The list of recent cards makes the move itself. The command returns here, so the
            // opening steps below do not run for start, finish, back, forth or recent.
            if (HXrecent != nullptr)
                HXrecent->godirect(kind == CT_START);
            return ES_NORMAL;
        case CT_BACK:
        case CT_FORTH: {
            real8 n = 1.0;
            if (card->start != nullptr) {
                HXExecPoint value(ep);
                // A count that does not evaluate or is not a number is treated as a missing card,
                // not as a script error.
                if (!evalpart(card, value) || !value.ton()) {
                    nosuchcard();
                    return ES_NORMAL;
                }
                n = value.getnvalue();
            }
            // Truncated, and kept within what a list of recent cards can step.
            n = n > 32767.0 ? 32767.0 : n < -32767.0 ? -32767.0 : n;
            // The limits also make the negation below fit in an int2. "go back 2.9" gives
            // gorel(-2), "go back 40000" gives gorel(-32767), and "go back -1" gives gorel(1), a
            // step forward.
            int2 steps = (int2)n;
            if (HXrecent != nullptr)
                HXrecent->gorel((int2)(kind == CT_BACK ? -steps : steps));
            return ES_NORMAL;
        }
        case CT_RECENT:
            if (HXrecent != nullptr)
                HXrecent->gorel(-1);
            return ES_NORMAL;
        default: {
            if (kind != CT_ID && kind != CT_EXPRESSION && ct_class(kind) != CT_ORDINAL_CLASS) {
                fprintf(stderr, "Go: ERROR no card type %d\n", (int)kind);
                return ES_ERROR;
            }
            HXExecPoint value(ep);
            if (HXChunk::cardstep(value, card, sptr, filter, cptr) == RS_BADVALUE) {
                nosuchcard();
                return ES_NORMAL;
            }
            // An ordinal has no text that could hold a stack file, so it leaves with a null card,
            // which is reported after step 9.
            if (cptr == nullptr && kind != CT_ID && kind != CT_EXPRESSION)
                break;
            if (cptr == nullptr) {
                // The value may hold a stack file: its stack, at its current card.
                HXCard *unused;
                HXStack *other = findstack(value, CT_STACK, unused);
                if (other == nullptr) {
                    nosuchcard();
                    return ES_NORMAL;
                }
                sptr = other;
                cptr = static_cast<HXCard *>(sptr->getchild(CT_THIS, HXString(), CT_CARD));
            }
            break;
        }
        }
    } else if (cptr == nullptr)
        cptr = static_cast<HXCard *>(sptr->getchild(CT_THIS, HXString(), CT_CARD));

    // 8, 9.
    if (wmode == WM_STACK_STYLE && sptr->userlevel() != 0)
        wmode = (uint2)(sptr->userlevel() + 2);
    // Taken before the window changes hands, because the resize message in step 13 reports the old
    // size next to the new one.
    uint2 oldwidth = sptr->getrect().width, oldheight = sptr->getrect().height;
    if (cptr == nullptr) {
        nosuchcard();
        return ES_NORMAL;
    }

    // 10. Taking over the window of another stack.
    HXStack *other = nullptr;
    if (window != nullptr || thiswindow) {
        if (thiswindow)
            other = HXdefaultstackptr;
        else {
            HXExecPoint value(ep);
            if (window->eval(value) != ES_NORMAL) {
                HXeerror->add(EE_GO_BADWINDOWEXP, line, pos);
                return ES_ERROR;
            }
            // The value is tried as a window number first. If it is no number, or no window has
            // it, it is looked up as a stack name, from the running stack or else from the default
            // stack.
            uint4 wid;
            drawable *w = nullptr;
            if (HXU_stoui4(value.getsvalue(), wid) && HXscreen != nullptr
                && HXscreen->uint4towindow(wid, w))
                other = HXdispatcher->findstackd(w);
            else if (runstack != nullptr)
                other = runstack->findstackname(value.getsvalue());
            else if (HXdefaultstackptr != nullptr)
                other = HXdefaultstackptr->findstackname(value.getsvalue());
        }
        if (other == nullptr || other->getopened() == 0) {
            HXeerror->add(EE_GO_BADWINDOWEXP, line, pos);
            return ES_ERROR;
        }
        // A stack asked to take over its own window simply opens there; a null other skips the
        // takeover work in step 13.
        if (other == sptr)
            other = nullptr;
        else {
            // The order matters: the old stack gives up the focus, the new one closes any window
            // of its own, and with effects pending a picture of the old stack is made before its
            // window is taken. The screen lock added here is given back when takewindow fails, or
            // else in step 13.
            other->kunfocus();
            sptr->close();
            if (HXeffects != nullptr) {
                (void)other->createpixmap(true);
                HXlockscreen++;
            }
            if (!sptr->takewindow(other)) {
                if (HXeffects != nullptr && HXlockscreen > 0)
                    HXlockscreen--;
                HXeerror->add(EE_GO_BADWINDOWEXP, line, pos);
                return ES_ERROR;
            }
        }
    }

    // 11. A mode above top level shows what is pending before the stack opens.
    if (other == nullptr && mode != WM_STACK_STYLE && mode > WM_TOP_LEVEL_LOCKED) {
        // The count is set to zero, not lowered by one, so that nested locks do not hold back the
        // redraw. The test above uses the mode written in the statement, so a mode that comes only
        // from the stack's user level does not lead here.
        HXlockscreen = 0;
        if (HXdefaultstackptr != nullptr)
            (void)HXdefaultstackptr->flip(0);
        if (HXstacks != nullptr)
            HXstacks->redrawall(false);
    }

    // 12. The card change and the opening.
    Exec_stat stat;
    Boolean opened;
    {
        // Turns tracing off just for the card change and the opening; the end of this block puts
        // the old value back before the later steps run.
        HXScoped untraced(HXtrace, false);
        if (!visible)
            sptr->setflag(false, OF_VISIBLE);
        // The card is set before the stack opens, so it opens on the destination. openrect runs
        // even if setcard failed, and the two outcomes are merged below.
        stat = sptr->setcard(cptr, true, true);
        opened = sptr->openrect(r, wmode);
    }
    if (stat == ES_NORMAL && !opened)
        stat = ES_ERROR;
    if (stat == ES_NORMAL && wmode == WM_MODAL && HXA_interrupted(line, pos))
        stat = ES_ERROR;

    // 13. After a takeover the stack is sized and drawn in the window it took.
    if (other != nullptr) {
        if (sptr->getstate(HX_STACK_S_SCREEN_LOCKED)) {
            HXCard *current = sptr->getcurcard();
            if (current != nullptr)
                (void)current->message(HXresizestackstring, sptr->getrect().width,
                                       sptr->getrect().height, oldwidth, oldheight);
            sptr->setstate(false, HX_STACK_S_SCREEN_LOCKED);
        }
        HXCard *current = sptr->getcurcard();
        if (HXeffects != nullptr) {
            // The lock from step 10 has to go before the effect is drawn. The test keeps the count
            // from dropping below zero.
            if (HXlockscreen > 0)
                HXlockscreen--;
            Boolean abort = false;
            if (current != nullptr)
                sptr->effectrect(current->getrect(), abort);
        } else if (current != nullptr)
            sptr->redraw(current->getrect());
        {
            // The old stack has lost its window and is closed with messages locked; the lock ends
            // with this block, before the new stack takes the focus.
            HXScoped locked(HXlockmessages, true);
            other->close();
        }
        sptr->kfocus();
    }

    // 14.
    uint2 m = sptr->getmode();
    // Only the two top level modes change the default stack, so opening a palette, a dialog or a
    // menu leaves later commands working on the same stack as before.
    if (m == WM_TOP_LEVEL || m == WM_TOP_LEVEL_LOCKED)
        HXdefaultstackptr = sptr;
    if (HXmousestackptr != nullptr)
        HXmousestackptr->resetcursor(true);
    // An interrupt overrides a successful status, so the handler stops even though the card was
    // changed.
    if (HXinterrupt)
        return ES_ERROR;
    return stat;
}

// push

HXPush::HXPush() : target(nullptr), recent(false) {}

HXPush::~HXPush()
{
    delete target;
}

Parse_stat HXPush::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    // A bare "push" is valid: with no target and recent false, exec pushes the current card of the
    // default stack.
    if (sp.next(type) != PS_NORMAL)
        return PS_NORMAL;
    const LT *te;
    if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_CHUNK) {
        if (te->code == CT_RECENT) {
            recent = true;
            sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_CARD);
            return PS_NORMAL;
        }
        // "push card": the current card; whatever follows is the handler's to read.
        if (te->code == CT_CARD)
            return PS_NORMAL;
    }
    // The token belongs to the object reference, so it is put back for the chunk parser.
    sp.backup();
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_PUSH_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Pushes the target card, the recent card or the current card. A target that is missing or is not
// a card is an error, while having no default stack or no recent list just pushes nothing.
Exec_stat HXPush::exec(HXExecPoint &ep)
{
    HXCard *cptr = nullptr;
    if (target != nullptr) {
        HXObject *optr;
        uint4 part;
        if (!target->getobj(ep, optr, part, true) || optr == nullptr) {
            HXeerror->add(EE_PUSH_NOOBJECT, line, pos);
            return ES_ERROR;
        }
        if (optr->gettype() != CT_CARD) {
            HXeerror->add(EE_PUSH_NOTCARD, line, pos);
            return ES_ERROR;
        }
        cptr = static_cast<HXCard *>(optr);
    } else if (recent)
        cptr = HXrecent != nullptr ? HXrecent->getrel(0) : nullptr;
    else if (HXdefaultstackptr != nullptr)
        cptr = static_cast<HXCard *>(HXdefaultstackptr->getchild(CT_THIS, HXString(), CT_CARD));
    if (cptr != nullptr && HXcstack != nullptr)
        HXcstack->pushcard(cptr);
    return ES_NORMAL;
}

// pop

HXPop::HXPop() : dest(nullptr), prep(PT_UNDEFINED) {}

HXPop::~HXPop()
{
    delete dest;
}

Parse_stat HXPop::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL || type != ST_ID || sp.lookup(SP_FACTOR, te) != PS_NORMAL
        || te->type != TT_CHUNK) {
        HXperror->add(PE_POP_NOCHUNK, sp);
        return PS_ERROR;
    }
    // With nothing after the chunk word dest stays null, which is how exec knows to go to the card
    // instead of storing its id.
    if (sp.next(type) != PS_NORMAL)
        return PS_NORMAL;
    if (type != ST_ID || sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_PREP
        || (te->code != PT_INTO && te->code != PT_AFTER && te->code != PT_BEFORE)) {
        HXperror->add(PE_POP_BADPREP, sp);
        return PS_ERROR;
    }
    prep = (uint1)te->code;
    // Stored before it is parsed, so the destructor frees it if the parse fails.
    dest = new HXChunk(true);
    if (dest->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_POP_BADCHUNK, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Takes the card off the list first, so it is used up whether it is then stored or visited, and
// even if that fails. An empty list does nothing and is no error.
Exec_stat HXPop::exec(HXExecPoint &ep)
{
    HXCard *cptr = HXcstack != nullptr ? HXcstack->popcard() : nullptr;
    if (cptr == nullptr)
        return ES_NORMAL;
    if (dest != nullptr) {
        // With a destination the card's long id is put into, before or after it, and no stack is
        // opened.
        HXExecPoint id(ep);
        if (cptr->getprop(0, P_LONG_ID, id, HXString(), false) != ES_NORMAL
            || !dest->set(id, (Preposition_type)prep)) {
            HXeerror->add(EE_POP_CANTSET, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    HXStack *sptr = cptr->getstack();
    if (sptr == nullptr)
        return ES_NORMAL;
    // The default stack changes here before the card is set and whatever mode the stack opens in,
    // unlike go, which does it last and only for top level modes.
    HXdefaultstackptr = sptr;
    HXScoped untraced(HXtrace, false);
    Exec_stat stat = sptr->setcard(cptr, true, false);
    // Opens at the stack's own rectangle and in its own style. It runs even when setcard failed,
    // but both must succeed for the command to return ES_NORMAL.
    Boolean opened = sptr->openrect(sptr->getrect(), WM_STACK_STYLE);
    return stat == ES_NORMAL && opened ? ES_NORMAL : ES_ERROR;
}
