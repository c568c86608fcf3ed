// The commands that make and remove things.
#include "commands/HXObjectCommands.h"

#include <cstring>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "system/HXS_resources.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace {

// The open table's codes of "file", and of "folder" and "directory".
const uint2 OT_FOLDER = 1;
// HXDelete::parse compares both constants with the code a lookup in SP_OPEN gives, so they must
// keep that table's values. Its words with other codes are not taken as a path to delete.
const uint2 OT_FILE = 3;

// The kinds create makes from a chunk word.
bool createskind(uint2 code)
{
    // HXCreate::parse answers PE_CREATE_BADTYPE for a chunk word outside this list. CT_ALIAS is
    // absent because parse tests it first and sets a flag instead of a kind. A kind added here
    // reaches createcontrol through exec unless exec gets a branch for it.
    switch (code) {
    case CT_STACK:
    case CT_BACKGROUND:
    case CT_CARD:
    case CT_GROUP:
    case CT_BUTTON:
    case CT_MENU:
    case CT_SCROLLBAR:
    case CT_PLAYER:
    case CT_IMAGE:
    case CT_GRAPHIC:
    case CT_EPS:
    case CT_FIELD:
        return true;
    default:
        return false;
    }
}

// The kinds clone copies with the duplicate offset.
bool isclonecontrol(Chunk_term kind)
{
    // The range test leans on the order of Chunk_term: a kind placed between CT_BUTTON and
    // CT_FIELD counts as cloneable at once, and HXClone::exec casts whatever passes here to
    // HXControl.
    return kind >= CT_BUTTON && kind <= CT_FIELD && kind != CT_MENU;
}

// Puts the long id of an object into "it".
Exec_stat putid(HXObject *optr, HXVarref *it, HXExecPoint &ep)
{
    // The id is read into a local exec point, so getprop does not fill the caller's. When getprop
    // fails the store is skipped, and no error code is added here.
    HXExecPoint id(ep);
    if (optr->getprop(0, P_LONG_ID, id, HXString(), false) != ES_NORMAL
        || it->set(id, false) != ES_NORMAL)
        return ES_ERROR;
    return ES_NORMAL;
}

// Parses an expression with errors locked; none, the script point as it was, when it does
// not parse.
HXExpression *tryexpression(HXScriptPoint &sp)
{
    // The first token is read and put back only to learn whether there is one. Without it the
    // caller gets none before anything is parsed.
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL)
        return nullptr;
    sp.backup();
    // A failing parse may already have taken several tokens, so the whole script point is kept for
    // the way back. The caller can then read the same words as something else, such as the "in"
    // clause that may follow a kind without a name.
    HXScriptPoint saved(sp);
    HXExpression *exp = nullptr;
    // The lock is raised for this one parse, since a missing name is allowed and must leave no
    // error behind. Where a name is required, HXCreate::parse adds its own code.
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    stat = sp.parseexp(false, true, &exp);
    quiet.restore();
    if (stat != PS_NORMAL) {
        delete exp;
        sp = saved;
        return nullptr;
    }
    return exp;
}

// Whether text begins with a prefix, in any case, and is longer than it.
bool hasprefix(const HXString &text, const char *prefix)
{
    // The length must exceed the prefix, so "file:" alone, with length 5 and n 5, does not match,
    // while "file:a" with length 6 does. A caller that skips the prefix therefore has at least one
    // character left.
    uint4 n = (uint4)strlen(prefix);
    return text.getlength() > n && HXString(text.getstring(), n) == HXString(prefix, n);
}

} // namespace

// create

HXCreate::HXCreate()
    : kind(CT_UNDEFINED), newname(nullptr), target(nullptr), container(nullptr), it(nullptr),
      directory(false), visible(true), alias(false)
{
}

// A parse that fails leaves the parts it has made in these fields, so this also cleans up after a
// half-parsed command. Parts that were not made are null, which delete accepts.
HXCreate::~HXCreate()
{
    delete newname;
    delete target;
    delete container;
    delete it;
}

// Reads an optional "invisible", the kind word and a name, then either the "to" part of an alias
// or a container clause. Errors here are of syntax only: whether the container is a group or a
// stack is tested when the command runs, by createstack and createcontrol.
Parse_stat HXCreate::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_INVISIBLE) == PS_NORMAL)
        visible = false;
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_CREATE_NOTYPE, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL) {
        HXperror->add(PE_CREATE_NOTTYPE, sp);
        return PS_ERROR;
    }
    // The kind is set in this branch alone, together with "it", so a command that gets as far as
    // putid in exec has fetched its "it" variable. A folder skips this because it has no long id
    // to store.
    if (te->type == TT_CHUNK) {
        if (te->code == CT_ALIAS)
            alias = true;
        else if (createskind(te->code))
            kind = (uint1)te->code;
        else {
            HXperror->add(PE_CREATE_BADTYPE, sp);
            return PS_ERROR;
        }
        if (getit(sp, it) != PS_NORMAL)
            return PS_ERROR;
    } else if (te->type == TT_PROPERTY && te->code == P_DEFAULT_FOLDER)
        directory = true;

    newname = tryexpression(sp);
    // A folder or an alias is made from its path, so here the name is required. For the other
    // kinds a null newname means that exec sets no name.
    if ((directory || alias) && newname == nullptr) {
        HXperror->add(PE_CREATE_BADPATH, sp);
        return PS_ERROR;
    }
    if (alias) {
        if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
            HXperror->add(PE_CREATE_NOTTO, sp);
            return PS_ERROR;
        }
        // The word "file" before the target is optional. The ST_ID test keeps the bare word apart
        // from a quoted "file", which is the target itself; a token that is not the bare word goes
        // back for parseexp.
        if (sp.next(type) == PS_NORMAL && !(type == ST_ID && sp.gettoken() == HXString("file")))
            sp.backup();
        if (sp.parseexp(false, true, &target) != PS_NORMAL) {
            HXperror->add(PE_CREATE_BADFILENAME, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    // "in" is accepted after a kind and its name, but "with" only for a stack: the kind is tested
    // first, so for other kinds the word "with" is not consumed.
    if (sp.skip_token(SP_FACTOR, TT_IN) == PS_NORMAL
        || (kind == CT_STACK && sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL)) {
        container = new HXChunk(false);
        if (container->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_CREATE_BADBGORCARD, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

// Serves both folders and aliases. A bad expression is an error at the command's position, while a
// refusal by the file system only sets the result, and the script goes on. Both expressions are
// evaluated before HXnofiles is tested, so a bad one is reported even when file access is off.
Exec_stat HXCreate::createpath(HXExecPoint &ep)
{
    const char *failure = alias ? "can't create that alias" : "can't create that directory";
    HXExecPoint path(ep);
    if (newname->eval(path) != ES_NORMAL) {
        HXeerror->add(alias ? EE_CREATE_BADFILEEXP : EE_CREATE_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXExecPoint aim(ep);
    if (alias && target->eval(aim) != ES_NORMAL) {
        HXeerror->add(EE_CREATE_BADEXP, line, pos);
        return ES_ERROR;
    }
    if (HXnofiles) {
        HXresult->sets(HXString(failure));
        return ES_NORMAL;
    }
    // The strings made by HXS_expandtext and HXS_resolvetext belong to this method and are freed
    // with delete[]. HXS_createalias takes the target first and the alias's own path second, the
    // reverse of their order in the script.
    char *where = HXS_expandtext(path.getsvalue());
    bool done;
    if (alias) {
        char *to = HXS_resolvetext(aim.getsvalue());
        done = HXS_createalias(to, where);
        delete[] to;
    } else
        done = HXS_mkdir(where);
    delete[] where;
    if (done)
        HXresult->clear();
    else
        HXresult->sets(HXString(failure));
    return ES_NORMAL;
}

// Clones the stack template, opens the copy and then applies the "with" part: a group is copied
// into the new stack, a stack becomes its main stack. The "with" object is resolved first, so a
// wrong one is reported before any stack has been made.
HXObject *HXCreate::createstack(HXExecPoint &ep)
{
    HXObject *with = nullptr;
    if (container != nullptr) {
        uint4 part;
        if (!container->getobj(ep, with, part, true) || with == nullptr
            || (with->gettype() != CT_GROUP && with->gettype() != CT_STACK)) {
            HXeerror->add(EE_CREATE_BADBGORCARD, line, pos);
            return nullptr;
        }
    }
    // "invisible" works by hiding the shared template during the clone, so that the copy starts
    // hidden. The flag must be put back straight after, or later stacks would be hidden too.
    // Without "invisible" the template's own setting is what counts.
    Boolean wasvisible = HXtemplatestack->getflag(OF_VISIBLE);
    if (!visible)
        HXtemplatestack->setflag(false, OF_VISIBLE);
    HXStack *sptr = HXtemplatestack->clone();
    HXtemplatestack->setflag(wasvisible, OF_VISIBLE);
    // The new stack is the default one while it is opened and filled. The old default comes back
    // through restore, so creating a stack does not move the script to it.
    HXScoped defaultstack(HXdefaultstackptr, sptr);
    sptr->open();
    Boolean failed = false;
    if (with != nullptr && with->gettype() == CT_GROUP) {
        HXStack *from = with->getstack();
        if (from != nullptr)
            sptr->setrect(from->getrect());
        // The clone is not attached in the same step: the copy first gets the new stack as parent
        // and its font index is reset from the old stack, and only then is it attached. The new
        // stack has already taken the size of the group's stack.
        HXControl *copy = static_cast<HXControl *>(with)->clone(false, OP_NONE);
        if (copy != nullptr) {
            copy->setparent(sptr);
            copy->resetfontindex(from);
            copy->attach(OP_NONE);
        }
    } else if (with != nullptr) {
        HXExecPoint mainname(ep);
        // The new stack becomes a substack of the "with" stack through the short name of that
        // stack. If reading the name or setting it fails, the new stack is destroyed below.
        failed = with->getprop(0, P_SHORT_NAME, mainname, HXString(), false) != ES_NORMAL
                 || sptr->setprop(0, P_MAIN_STACK, mainname, HXString(), HXString(), false)
                        != ES_NORMAL;
    }
    // The default stack is put back before the failure branch, so HXdefaultstackptr does not point
    // at the stack that destroystack removes.
    defaultstack.restore();
    if (failed) {
        HXdispatcher->destroystack(sptr, true);
        HXeerror->add(EE_CREATE_BADBGORCARD, line, pos);
        return nullptr;
    }
    return sptr;
}

// Works out the group that takes the new control, lends it to the template as parent, clones the
// template and puts the template back as it was. The result is null after a reported error or when
// the clone gives none; exec does the naming and the long id.
HXObject *HXCreate::createcontrol(HXExecPoint &ep)
{
    HXObject *in = nullptr;
    if (container != nullptr) {
        uint4 part;
        if (!container->getobj(ep, in, part, true) || in == nullptr
            || in->gettype() != CT_GROUP) {
            HXeerror->add(EE_CREATE_BADBGORCARD, line, pos);
            return nullptr;
        }
    }
    Chunk_term k = (Chunk_term)kind;
    if (k == CT_MENU && in == nullptr && HXdefaultstackptr != nullptr) {
        // A menu goes into the menu bar: the stack's own, else the default one.
        HXExecPoint name(ep);
        HXObject *bar = nullptr;
        // An empty menubar property and a name that finds no group both lead to the default menu
        // bar. When that is missing too, "in" stays null and the template is cloned without a
        // parent.
        if (HXdefaultstackptr->getprop(0, P_MENUBAR, name, HXString(), false) == ES_NORMAL
            && name.getsvalue().getlength() != 0)
            bar = HXdefaultstackptr->getobjname(CT_GROUP, name.getsvalue());
        if (bar == nullptr)
            bar = HXdefaultmenubar;
        if (bar != nullptr && bar->gettype() == CT_GROUP)
            in = bar;
    }
    // A new group adds one level of nesting below its parent, hence the 1. The test comes before
    // the template is changed, so nothing has to be undone. The default stack is not null here,
    // because exec has tested it.
    if ((k == CT_GROUP || k == CT_BACKGROUND)
        && !HXGroup::fits(in != nullptr ? in : HXdefaultstackptr->getcurcard(), 1)) {
        HXeerror->add(EE_GROUP_TOODEEP, line, pos);
        return nullptr;
    }
    // Two kinds borrow another kind's template: a background is a group with GF_NOT_BACKGROUND
    // cleared, and a menu is a button that setupmenu then turns into a menu.
    HXControl *templ = HXControl::gettemplate(k == CT_BACKGROUND ? CT_GROUP
                                              : k == CT_MENU   ? CT_BUTTON
                                                                 : k);
    if (templ == nullptr) {
        HXeerror->add(EE_CREATE_NOKIND, line, pos);
        return nullptr;
    }
    // The template stands in the group while it is copied, so that the copy goes there.
    Boolean wasvisible = templ->getflag(OF_VISIBLE);
    if (!visible)
        templ->setflag(false, OF_VISIBLE);
    templ->setparent(in);
    // Against its name, this is true when the template carried GF_NOT_BACKGROUND, that is, when it
    // was not a background. It tells the end of the method to set the flag again.
    Boolean wasbackground = k == CT_BACKGROUND && templ->getflag(GF_NOT_BACKGROUND);
    if (k == CT_BACKGROUND)
        templ->setflag(false, GF_NOT_BACKGROUND);
    HXControl *copy = templ->clone(true, OP_CENTER);
    if (k == CT_MENU && copy != nullptr && copy->gettype() == CT_BUTTON)
        static_cast<HXButton *>(copy)->setupmenu();
    // The template is shared by later create commands, so its parent, visibility and background
    // flag are all reset here, even when the clone gave null.
    templ->setparent(nullptr);
    templ->setflag(wasvisible, OF_VISIBLE);
    if (wasbackground)
        templ->setflag(true, GF_NOT_BACKGROUND);
    return copy;
}

// Folders and aliases go first because they need no stack. For the rest one of three makers gives
// the object, and the shared tail names it and puts its long id into "it".
Exec_stat HXCreate::exec(HXExecPoint &ep)
{
    if (directory || alias)
        return createpath(ep);
    if (kind == CT_UNDEFINED)
        return ES_ERROR;
    // Only a new stack can do without a default stack. The null test also guards the uses of
    // HXdefaultstackptr in the card branch and in createcontrol's depth test.
    if (kind != CT_STACK && (HXdefaultstackptr == nullptr || HXdefaultstackptr->islocked())) {
        HXeerror->add(EE_CREATE_LOCKED, line, pos);
        return ES_ERROR;
    }
    HXObject *made;
    if (kind == CT_STACK)
        made = createstack(ep);
    else if (kind == CT_CARD) {
        // The stack's edit mode is ended before the card is added, as HXClone::exec does for a
        // card too.
        HXdefaultstackptr->stopedit();
        made = HXtemplatecard->clone(true, false);
    } else
        made = createcontrol(ep);
    if (made == nullptr)
        return ES_ERROR;
    // The name is set before putid reads the long id. A name that setprop refuses makes the
    // command fail here, while HXClone::exec ignores such a refusal.
    if (newname != nullptr) {
        HXExecPoint value(ep);
        if (newname->eval(value) != ES_NORMAL) {
            HXeerror->add(EE_CREATE_BADEXP, line, pos);
            return ES_ERROR;
        }
        if (made->setprop(0, P_NAME, value, HXString(), HXString(), false) != ES_NORMAL)
            return ES_ERROR;
    }
    return putid(made, it, ep);
}

// clone

HXClone::HXClone() : source(nullptr), newname(nullptr), it(nullptr) {}

HXClone::~HXClone()
{
    delete source;
    delete newname;
    delete it;
}

Parse_stat HXClone::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    source = new HXChunk(false);
    if (source->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_CLONE_BADCHUNK, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AS) == PS_NORMAL
        && sp.parseexp(false, true, &newname) != PS_NORMAL) {
        HXperror->add(PE_CLONE_BADNAME, sp);
        return PS_ERROR;
    }
    return getit(sp, it);
}

// Copies by type: a stack, a card, or a group or control. A type that fits no branch leaves copy
// null and shares EE_CLONE_CANTCLONE with a clone that failed; so does a group whose stack is in
// edit mode.
Exec_stat HXClone::exec(HXExecPoint &ep)
{
    // Saved here because the stack and card branches below change the default stack. The lookup in
    // getobj runs while the old default is still in place.
    HXScoped defaultstack(HXdefaultstackptr);
    HXObject *optr;
    uint4 part;
    if (!source->getobj(ep, optr, part, true) || optr == nullptr) {
        HXeerror->add(EE_CLONE_NOTARGET, line, pos);
        return ES_ERROR;
    }
    HXStack *sptr = optr->getstack();
    if (sptr != nullptr && sptr->islocked()) {
        HXeerror->add(EE_CLONE_LOCKED, line, pos);
        return ES_ERROR;
    }
    HXObject *copy = nullptr;
    Chunk_term k = optr->gettype();
    if (k == CT_STACK) {
        HXStack *scopy = static_cast<HXStack *>(optr)->clone();
        // A stack cloned without "as" is renamed "Copy of " and the old name. The array needs 8
        // characters, n and a terminator: for "Home" n is 4, so 13 bytes, and the second memcpy
        // takes 5 to include the terminator. The array is handed to setname and is not freed here.
        if (newname == nullptr) {
            const char *old = optr->getname() != nullptr ? optr->getname() : "";
            size_t n = strlen(old);
            char *copyname = new char[n + 9];
            memcpy(copyname, "Copy of ", 8);
            memcpy(copyname + 8, old, n + 1);
            scopy->setname(copyname);
        }
        HXdefaultstackptr = scopy;
        scopy->open();
        copy = scopy;
    } else if (k == CT_CARD) {
        // The copy goes into the card's own stack, after its current card.
        sptr->stopedit();
        HXdefaultstackptr = sptr;
        copy = static_cast<HXCard *>(optr)->clone(true, true);
    } else if ((k == CT_GROUP && !sptr->isediting()) || isclonecontrol(k))
        copy = static_cast<HXControl *>(optr)->clone(true, OP_OFFSET);
    if (copy == nullptr) {
        HXeerror->add(EE_CLONE_CANTCLONE, line, pos);
        return ES_ERROR;
    }
    if (newname != nullptr) {
        HXExecPoint value(ep);
        // Only a name that cannot be evaluated is an error. One that the object refuses is passed
        // over, and the copy keeps the name it has.
        if (newname->eval(value) != ES_NORMAL) {
            HXeerror->add(EE_CLONE_BADNAME, line, pos);
            return ES_ERROR;
        }
        (void)copy->setprop(0, P_NAME, value, HXString(), HXString(), false);
    }
    defaultstack.restore();
    return putid(copy, it, ep);
}

// delete

HXDelete::HXDelete()
    : targets(nullptr), file(nullptr), var(nullptr), directory(false), url(false)
{
}

HXDelete::~HXDelete()
{
    deletetargets(&targets);
    delete file;
    delete var;
}

// Tries the forms from the most special to the most general: a variable, a file or folder, a URL,
// then chunks. At most one of var, file and targets is filled, and exec chooses its route by which
// one is not null.
Parse_stat HXDelete::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat == PS_ERROR)
        return PS_ERROR;
    // A bare "delete" is valid. It leaves the three pointers null, which exec takes as a request
    // to delete the selection.
    if (stat != PS_NORMAL)
        return PS_NORMAL;
    const LT *te;
    if (type == ST_ID && sp.lookup(SP_HANDLER, te) == PS_NORMAL && te->type == TT_VARIABLE) {
        if (sp.next(type) != PS_NORMAL || type != ST_ID) {
            HXperror->add(PE_DELETE_NOTVARIABLE, sp);
            return PS_ERROR;
        }
        HXHandler *hptr = sp.gethandler();
        // The variable must be known already: it is looked up in the handler being parsed or,
        // outside a handler, in the handler list. With neither at hand the lookup counts as
        // failed.
        Parse_stat found = hptr != nullptr ? hptr->findvar(sp.gettoken(), &var)
                           : sp.gethlist() != nullptr ? sp.gethlist()->findvar(sp.gettoken(), &var)
                                                      : PS_ERROR;
        if (found != PS_NORMAL) {
            HXperror->add(PE_DELETE_NOTVARIABLE, sp);
            return PS_ERROR;
        }
        // What follows the name may be a key, in which case one element is deleted and not the
        // whole variable.
        return var->parsearray(sp);
    }
    bool path = false;
    if (type == ST_ID && sp.lookup(SP_OPEN, te) == PS_NORMAL
        && (te->code == OT_FILE || te->code == OT_FOLDER)) {
        path = true;
        directory = te->code == OT_FOLDER;
    } else if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_CHUNK
               && te->code == CT_URL) {
        path = true;
        url = true;
    }
    if (path) {
        if (sp.parseexp(false, true, &file) != PS_NORMAL) {
            HXperror->add(PE_DELETE_BADFILEEXP, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    // The first token was none of the special words, so it is put back and becomes the start of
    // the first target.
    sp.backup();
    return gettargets(sp, &targets, true);
}

// With HXnofiles set this is an error and the path is not evaluated, whereas createpath answers
// the same state through the result. A missing file or a refused removal is no error: it is told
// in the result.
Exec_stat HXDelete::deletefile(HXExecPoint &ep)
{
    HXExecPoint value(ep);
    if (HXnofiles || file->eval(value) != ES_NORMAL) {
        HXeerror->add(EE_DELETE_BADFILEEXP, line, pos);
        return ES_ERROR;
    }
    char *path = HXS_expandtext(value.getsvalue());
    bool done = false;
    if (path != nullptr && HXS_exists(path, !directory)) {
        if (directory)
            done = HXS_rmdir(path);
        else {
            // A file the script has open is closed first.
            char *name = value.getsvalue().clone();
            // The file is closed under the name as the script wrote it, not under the expanded
            // path, because HXOpen::openfile enters it in the table under the script's name.
            IO_stat closed;
            (void)IO_closefile(name, closed);
            delete[] name;
            done = HXS_unlink(path);
        }
    }
    delete[] path;
    if (done)
        HXresult->clear();
    else
        HXresult->sets(HXString("can't delete that file"));
    return ES_NORMAL;
}

// Handles three schemes itself and sends the rest as a message. For "binfile:/tmp/a" skip is 8, so
// the path is "/tmp/a"; "file:" and "binfile:" lead to the same removal of a file.
Exec_stat HXDelete::deleteurl(HXExecPoint &ep)
{
    HXExecPoint value(ep);
    if (file->eval(value) != ES_NORMAL) {
        HXeerror->add(EE_DELETE_BADFILEEXP, line, pos);
        return ES_ERROR;
    }
    HXString u = value.getsvalue();
    uint4 skip = hasprefix(u, "file:") ? 5 : hasprefix(u, "binfile:") ? 8 : 0;
    if (skip != 0) {
        char *path = HXnofiles ? nullptr
                               : HXS_expandtext(HXString(u.getstring() + skip, u.getlength() - skip));
        if (path != nullptr && HXS_exists(path, true) && HXS_unlink(path))
            HXresult->clear();
        else
            HXresult->sets(HXString("can't delete that file"));
        delete[] path;
        return ES_NORMAL;
    }
    if (hasprefix(u, "resfile:")) {
        HXU_setresult(HXS_saveresfile(u.getstring() + 8, u.getlength() - 8));
        return ES_NORMAL;
    }
    // Any other scheme is a library's to serve.
    HXObject *optr = ep.getobj();
    if (optr == nullptr)
        return ES_NORMAL;
    // The message carries the whole URL with its scheme, so that a library can tell which protocol
    // is meant. Only ES_ERROR from a handler counts as failure; other answers, such as a message
    // nobody handled, end normally.
    HXParameter param(u);
    Exec_stat stat = optr->message(HXdeleteurlstring, &param, false, true);
    return stat == ES_ERROR ? ES_ERROR : ES_NORMAL;
}

Exec_stat HXDelete::exec(HXExecPoint &ep)
{
    if (var != nullptr)
        return var->dofree(ep);
    if (file != nullptr)
        return url ? deleteurl(ep) : deletefile(ep);
    if (targets == nullptr) {
        // The text selection of the field that holds it, or else the selected objects.
        if (HXactivefield != nullptr)
            (void)HXactivefield->deleteselection(false);
        else if (HXselected != nullptr)
            (void)HXselected->del();
        return ES_NORMAL;
    }
    // Targets go in turn; one that fails stops the command, what went before stays gone.
    for (HXChunk *t = targets; t != nullptr; t = t->getnext())
        if (!t->del(ep)) {
            // The failing chunk's own code comes first and this one adds the command's position.
            // Targets further down the list are not tried.
            HXeerror->add(EE_DELETE_BADTARGET, line, pos);
            return ES_ERROR;
        }
    return ES_NORMAL;
}

// define and undefine

HXCustomProp::~HXCustomProp()
{
    delete target;
}

Parse_stat HXCustomProp::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    const LT *te;
    // The word must be an identifier that SP_FACTOR does not know, so a word the language already
    // uses there is refused. The word itself is not stored.
    if (sp.next(type) != PS_NORMAL || type != ST_ID || sp.lookup(SP_FACTOR, te) == PS_NORMAL) {
        HXperror->add(PE_DEFINE_INVALIDNAME, sp);
        return PS_ERROR;
    }
    sp.skip_optional(SP_FACTOR, TT_OF);
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_DEFINE_BADOBJECT, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXCustomProp::exec(HXExecPoint &)
{
    return ES_NORMAL;
}
