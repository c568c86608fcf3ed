// The stack object: construction, copying and destruction, opening and closing, its step
// of the message path, a script file as its script, lookups of stacks, the "stackfiles"
// table and the font table.
#include "stacks/HXStack.h"

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls/HXButton.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "system/HXSystem.h"
#include "system/HXLimits.h"
#include "script/HXDebug.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "objects/HXWalk.h"
#include "script/HXHandlerlist.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStacklist.h"

namespace {

// How far a new stack is moved right and down from the centre of the default stack.
const int2 NEW_STACK_OFFSET = 32;

// The font answered for an index outside the table.
const char defaultfont[] = "helvetica";
const uint2 DEFAULT_FONT_SIZE = 14;
const uint2 DEFAULT_FONT_STYLE = 0x55;

// Deletes every record of a ring.
// Frees every clip of a ring.
template <class T> void freeclips(T *&ring)
{
    // The loop ends because remove updates the ring head it is given and leaves it null once the
    // last clip is out.
    while (ring != nullptr)
        delete static_cast<T *>(ring->remove(ring));
}

// Appends a copy of every clip of a ring to another, with the same ids, parented to owner.
template <class T> void copyclips(const T *from, T *&to, HXObject *owner)
{
    for (const T *c : HXDL_ring(from)) {
        T *copy = new T(*c);
        copy->setid(c->getid());
        copy->setparent(owner);
        copy->appendto(to);
    }
}

// Gives a copy of a control, and of every control in it, the ids of the original: copies
// of a group's children are made without ids.
void copyids(HXControl *from, HXControl *to)
{
    to->setid(from->getid());
    if (from->gettype() != CT_GROUP || to->gettype() != CT_GROUP)
        return;
    HXGroup *f = static_cast<HXGroup *>(from);
    HXGroup *t = static_cast<HXGroup *>(to);
    if (f->getvscrollbar() != nullptr && t->getvscrollbar() != nullptr)
        copyids(f->getvscrollbar(), t->getvscrollbar());
    if (f->gethscrollbar() != nullptr && t->gethscrollbar() != nullptr)
        copyids(f->gethscrollbar(), t->gethscrollbar());
    HXControl *fc = f->peekcontrols();
    HXControl *tc = t->peekcontrols();
    if (fc == nullptr || tc == nullptr)
        return;
    // The two rings are walked in step, so originals and copies are paired by position. The walk
    // stops when either ring is back at its head: with three controls on one side and two on the
    // other, two pairs get ids.
    do {
        copyids(fc, tc);
        fc = fc->next();
        tc = tc->next();
    } while (fc != f->peekcontrols() && tc != t->peekcontrols());
}

} // namespace

HXStack::HXStack()
{
    obj_id = 1001;
    flags = OF_VISIBLE | HX_STACK_RESIZABLE;
    rect = HXRectangle{0, 0, 256, 256};
    state = HX_STACK_S_KEYED;
}

// Copies what the stack owns, string by string, so that either stack can be deleted first. The
// window, the file name and the substacks are not taken over, and the owner is left for the caller
// to set, as clone does.
HXStack::HXStack(const HXStack &source) : HXObject(source)
{
    obj_id = source.obj_id;
    // A source without a name still gives a named copy, numbered from the clock. The buffer holds
    // the six characters before the number, ten digits and the NUL with room to spare.
    if (name == nullptr) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "Stack %u", (unsigned)HXS_time());
        setname(strclone(buffer));
    }
    // Two bits go across. The others, such as the one for a stack being deleted or for a window it
    // does not own, describe the source and would be wrong for the copy.
    state = source.state & (HX_STACK_S_KEYED | HX_STACK_S_ISO);
    title = strclone(source.title);
    minwidth = source.minwidth;
    minheight = source.minheight;
    maxwidth = source.maxwidth;
    maxheight = source.maxheight;
    externals = strclone(source.externals);
    iconid = source.iconid;
    windowshape = source.windowshape;
    decorations = source.decorations;
    creator = strclone(source.creator);
    password = strclone(source.password);
    menubar = strclone(source.menubar);
    // The copy has no window: its height is the card's, with the rows the source hides.
    rect.height = (uint2)std::min<int4>((int4)rect.height + source.getorigin(), UINT16_MAX);
    if (source.nstackfiles != 0) {
        stackfiles = new HXStackfile[source.nstackfiles];
        for (uint2 i = 0; i < source.nstackfiles; i++) {
            stackfiles[i].stackname = strclone(source.stackfiles[i].stackname);
            stackfiles[i].filename = strclone(source.stackfiles[i].filename);
        }
        nstackfiles = source.nstackfiles;
    }
    if (source.linkatts != nullptr) {
        // The structure copy duplicates the name pointers too. Each is replaced at once by a
        // string of its own, since freelinkatts deletes the names and shared ones would be freed
        // twice.
        linkatts = new HXLinkatts(*source.linkatts);
        linkatts->color.name = strclone(source.linkatts->color.name);
        linkatts->hilitecolor.name = strclone(source.linkatts->hilitecolor.name);
        linkatts->visitedcolor.name = strclone(source.linkatts->visitedcolor.name);
    }
    if (source.nfonts != 0) {
        fonts = new HXFontentry[source.nfonts];
        for (uint2 i = 0; i < source.nfonts; i++) {
            // As with the link colours, the entry is copied whole and then given its own name.
            // Entries keep their places, so a font index stored in a copied control means the same
            // font here.
            fonts[i] = source.fonts[i];
            fonts[i].name = strclone(source.fonts[i].name);
        }
        nfonts = source.nfonts;
        // The table has no spare room, so the first font added makes appendfont grow it: a copy
        // with 5 fonts goes to room for 10.
        fontroom = nfonts;
    }
    // The controls first, so that the copies of the cards find them by id.
    for (HXControl *control : HXDL_ring(source.controls)) {
        HXControl *copy = control->clone(false, OP_NONE);
        // A control whose clone fails is left out, and the copy goes on without it.
        if (copy != nullptr) {
            copyids(control, copy);
            copy->setparent(this);
            copy->appendto(controls);
        }
    }
    for (HXCard *card : HXDL_ring(source.cards)) {
        HXCard *copy = new HXCard(*card);
        // The card gets its id, its owner and its place in the ring before it is indexed and its
        // data is copied.
        copy->setid(card->getid());
        copy->setparent(this);
        copy->appendto(cards);
        indexcard(copy);
        cardsmoved();
        copy->clonedata(card);
        copy->replacedata(nullptr);
        // The source is touched here although it is const: each of its cards that is not open is
        // cleared once its copy has been made.
        if (card->getopened() == 0)
            card->clear();
    }
    // The copy starts on its first card, not on the card the source is showing.
    curcard = cards;
    copyclips(source.aclips, aclips, this);
    copyclips(source.vclips, vclips, this);
}

HXStack::~HXStack()
{
    setflag(false, HX_STACK_DESTROY_STACK);
    // Set before anything is closed: handle tests this state and makes no window for a stack that
    // is going away, even when closing sends it messages.
    setstate(true, HX_STACK_S_DELETING);
    // The buttons that show this stack as their menu forget it.
    std::vector<HXButton *> users;
    // The list is emptied into a local one first, so that a button changing needs from removelink
    // cannot upset the loop.
    users.swap(needs);
    for (HXButton *b : users)
        b->removelink(this);
    // A stack may be open several times over, so it is closed until the count is zero.
    while (opened != 0)
        close();
    unloadexternals();
    destroywindowshape();
    if (HXscreen != nullptr) {
        freepixmap();
        // A window marked foreign is not destroyed here. The pointer to it is just dropped below.
        if (window != nullptr && !getstate(HX_STACK_S_FOREIGN))
            HXscreen->destroywindow(window);
        HXscreen->cancelmessageobject(this, nullptr);
    }
    window = buffer = nullptr;
    delete[] windowtitle;
    if (HXfocusstackptr == this)
        HXfocusstackptr = nullptr;
    if (HXtopstack == this)
        HXtopstack = nullptr;
    deleteobjects();
    if (substacks != nullptr) {
        while (substacks != nullptr) {
            // Each substack leaves the ring before it is deleted, so the ring holds no deleted
            // stack at any point of the loop.
            HXStack *s = static_cast<HXStack *>(substacks->remove(substacks));
            delete s;
        }
        // Gives back what extraopen took when the stack was read.
        opened++;
        HXObject::close();
    }
    delete[] creator;
    delete[] password;
    delete[] title;
    freeclips(aclips);
    freeclips(vclips);
    for (uint2 i = 0; i < nfonts; i++)
        delete[] fonts[i].name;
    delete[] fonts;
    delete[] externals;
    (void)removeuse(this);
    if (HXstacks != nullptr)
        HXstacks->remove(this);
    if (HXtodestroy != nullptr)
        HXtodestroy->remove(this);
    // The order matters from here: this stack has left HXstacks, so gettop cannot answer it again,
    // and the default stack then falls back on the top stack just chosen. With no stack list both
    // may end as null.
    if (HXtopstackptr == this)
        HXtopstackptr = HXstacks != nullptr ? HXstacks->gettop() : nullptr;
    if (HXdefaultstackptr == this)
        HXdefaultstackptr = HXtopstackptr;
    freestackfiles();
    freelinkatts();
    delete[] filename;
    delete[] menubar;
    // The message box and the debugger may be this stack: they must not outlive it.
    HXB_forget(this);
}

// Leaves an empty table rather than dangling pointers, because setstackfiles fills it again after
// this call.
void HXStack::freestackfiles()
{
    for (uint2 i = 0; i < nstackfiles; i++) {
        delete[] stackfiles[i].stackname;
        delete[] stackfiles[i].filename;
    }
    delete[] stackfiles;
    stackfiles = nullptr;
    nstackfiles = 0;
}

void HXStack::freelinkatts()
{
    if (linkatts == nullptr)
        return;
    delete[] linkatts->color.name;
    delete[] linkatts->hilitecolor.name;
    delete[] linkatts->visitedcolor.name;
    delete linkatts;
    linkatts = nullptr;
}

// Takes what an open of the object takes without counting as one: the count goes up in
// HXObject::open and straight down again. The destructor does the reverse, raising the count
// before HXObject::close. A stack without substacks takes nothing.
void HXStack::extraopen()
{
    if (substacks == nullptr)
        return;
    HXObject::open();
    opened--;
}

void HXStack::open()
{
    (void)openrect(rect, WM_STACK_STYLE);
}

// The message path.

Exec_stat HXStack::handle(Handler_type htype, const HXString &mname, HXParameter *params,
                          Boolean passing, Boolean direct)
{
    // Only a screen with windows makes one: the name test is left for last.
    if (opened == 0 && window == nullptr && !getstate(HX_STACK_S_DELETING)
        && HXscreen != nullptr && HXscreen->windowscreen() != nullptr
        && !(mname == HXString(HXstartupstring)))
        realize();
    // A pending dynamic path leads back here through the card: the stack's own handler
    // runs then, once.
    Boolean dynamichere = HXdynamicpath && HXdynamiccard != nullptr
                          && HXdynamiccard->getstack() == this;
    // The base class is called with passing off, so it tries this stack alone and leaves the rest
    // of the path to passon. When the dynamic path comes first, the status stays "not handled" and
    // the message goes on from there.
    Exec_stat stat = ES_NOT_HANDLED;
    if (!dynamichere)
        stat = HXObject::handle(htype, mname, params, false, direct);
    // Externals come after the script: they are asked when it has no handler, or when its handler
    // passed the message and passing is wanted.
    if (externalset != nullptr && (stat == ES_NOT_HANDLED || (stat == ES_PASS && passing))) {
        Exec_stat xstat = call_external(htype, mname, params, passing);
        // An external that does not know the message leaves the script's status alone, so an
        // earlier pass is still reported as one.
        if (xstat != ES_NOT_HANDLED)
            stat = xstat;
        // The error object is set just when it is still null, so the object that recorded the
        // error first keeps it while the status travels back along the path.
        if (stat == ES_ERROR && HXerrorptr == nullptr)
            HXerrorptr = this;
    }
    if (!passing || (stat != ES_NOT_HANDLED && stat != ES_PASS))
        return stat;
    return passon(htype, mname, params, direct, stat);
}

// Carries on a message that this stack did not handle or passed: to a pending dynamic card or the
// libraries, if this is the stack that visits them, and then to the owner. A pass is remembered:
// ES_PASS here and ES_NOT_HANDLED further on come back as ES_PASS, so the caller knows that a
// handler ran.
Exec_stat __attribute__((noinline))
HXStack::passon(Handler_type htype, const HXString &mname, HXParameter *params, Boolean direct,
                Exec_stat stat)
{
    HXObject *owner = parent;
    if (owner == nullptr)
        return stat;

    HXStack *home = HXdispatcher != nullptr ? HXdispatcher->gethome() : nullptr;
    Boolean homeloaded = HXdispatcher != nullptr && HXdispatcher->homeloaded();
    // Chooses one stack on the path to visit the libraries. For a message from a card of a main
    // stack under home, that main stack does it; when home is reached the target is in another
    // stack, so home does not repeat it. Home does it for its own objects, or when it was not
    // loaded. A substack leaves it to its main stack.
    Boolean visit = owner == home || (this == home && !homeloaded)
                    || (this == home && HXtargetptr != nullptr
                        && HXtargetptr->getstack() == this);
    if (visit) {
        if (HXdynamicpath && HXdynamiccard != nullptr) {
            // Cleared before the card is called: the message comes back through the card's stack,
            // and a path still pending would send it to the card again without end.
            HXdynamicpath = false;
            Exec_stat dstat = HXdynamiccard->handle(htype, mname, params, true, true);
            if (stat == ES_PASS && dstat == ES_NOT_HANDLED)
                dstat = ES_PASS;
            return dstat;
        }
        // A library's handler may stop using or delete any other: that one is passed over.
        for (HXStack *library : HXW_libraries()) {
            // A pass lets the next library see the message, while a library that handled it or
            // failed ends the loop.
            if (stat != ES_NOT_HANDLED && stat != ES_PASS)
                break;
            // A library that the message passed through already is not offered it again.
            if (library == this)
                continue;
            Exec_stat lstat = library->handle(htype, mname, params, false, direct);
            // A library without a handler must not wipe out a pass by this stack or by an earlier
            // library.
            if (lstat != ES_NOT_HANDLED)
                stat = lstat;
        }
        if (stat != ES_NOT_HANDLED && stat != ES_PASS) {
            if (stat == ES_ERROR && HXerrorptr == nullptr)
                HXerrorptr = this;
            return stat;
        }
    }

    // A main stack under a home stack that no file gave passes straight to the dispatcher.
    if (owner == home && home != nullptr && !homeloaded && HXdispatcher->ismainstack(this))
        owner = owner->getparent();
    if (owner == nullptr)
        return stat;
    Exec_stat ostat = owner->handle(htype, mname, params, true, direct);
    if (stat == ES_PASS && ostat == ES_NOT_HANDLED)
        ostat = ES_PASS;
    if (ostat == ES_ERROR && HXerrorptr == nullptr)
        HXerrorptr = this;
    return ostat;
}

// The stacks in use.

namespace {

// The list is in order of use, oldest first, and holds a stack at most once because adduse removes
// it before adding it.
std::vector<HXStack *> &stacksinuse()
{
    static std::vector<HXStack *> list;
    return list;
}

} // namespace

// Using a stack again moves it to the end of the list. As it is taken out first, this works in a
// full list too; a stack new to a full list is not added, and the caller is not told.
void HXStack::adduse(HXStack *stack)
{
    (void)removeuse(stack);
    std::vector<HXStack *> &list = stacksinuse();
    if (list.size() < HX_MAX_STACKS_IN_USE)
        list.push_back(stack);
}

// Answers whether the stack was in use. The destructor calls it for every stack, so one that is
// not listed is an ordinary case.
Boolean HXStack::removeuse(HXStack *stack)
{
    std::vector<HXStack *> &list = stacksinuse();
    for (size_t i = list.size(); i > 0; i--)
        if (list[i - 1] == stack) {
            list.erase(list.begin() + (long)(i - 1));
            return true;
        }
    return false;
}

bool HXStack::inuse(const HXStack *stack)
{
    const std::vector<HXStack *> &list = stacksinuse();
    return std::find(list.begin(), list.end(), stack) != list.end();
}

uint2 HXStack::getnuse()
{
    return (uint2)stacksinuse().size();
}

// Index 0 is the stack used longest. An index past the end gives null, so a caller may count
// upwards while the list shrinks.
HXStack *HXStack::getuse(uint2 index)
{
    std::vector<HXStack *> &list = stacksinuse();
    return index < list.size() ? list[index] : nullptr;
}

// Takes over text, which the stack then owns even when false is returned: a script that does not
// parse or has no handlers stays set. Failures are printed to stderr, with the place of a parsing
// error.
bool HXStack::setscript(char *text)
{
    // Replacing the script under a running handler would free the tree it runs.
    assert(scriptdepth == 0);
    delete hlist;
    hlist = nullptr;
    delete[] script;
    script = text;
    setflag(true, OF_SCRIPT);
    hashandlers = 0;

    const char *program = HXcmd != nullptr ? HXcmd : "";
    // Parsed without the "scriptParsingError" report, which empties the parse-error list
    // before the first error's place could be printed.
    if (!parsescript(false)) {
        uint2 line, pos;
        HXperror->geterrorloc(line, pos);
        fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", program, line, pos);
        HXperror->clear();
        return false;
    }
    if (hlist == nullptr || !hlist->hashandlers()) {
        fprintf(stderr, "%s: Script has no handlers\n", program);
        return false;
    }
    return true;
}

// Lookups.

bool HXStack::issubstack() const
{
    // The type of the parent does not settle it, since a main stack may have the home stack as its
    // parent. The stack must also be found in the parent's ring of substacks.
    if (parent == nullptr || parent->gettype() != CT_STACK)
        return false;
    const HXStack *first = static_cast<const HXStack *>(parent)->substacks;
    for (const HXStack *s : HXDL_ring(first)) {
        if (s == this)
            return true;
    }
    return false;
}

HXStack *HXStack::findsubstackname(const HXString &sname)
{
    if (sname.getlength() == 0)
        return nullptr;
    // The stack's own name is tried first, even if it looks like a number. After that a number is
    // a position: "2" gives the second substack, not one named "2", and "0" gives none.
    if (name != nullptr && sname == HXString(name))
        return this;
    if (substacks == nullptr)
        return nullptr;
    uint2 number;
    bool isnumber = HXU_stoui2(sname, number);
    uint2 i = 1;
    for (HXStack *s : HXDL_ring(substacks)) {
        if ((isnumber && i == number)
            || (!isnumber && s->name != nullptr && sname == HXString(s->name)))
            return s;
        i++;
    }
    return nullptr;
}

HXStack *HXStack::findsubstackid(uint4 id)
{
    // An id of 0 stands for no id. Without this test it would match the first stack whose altid
    // was not set.
    if (id == 0)
        return nullptr;
    if (altid == id)
        return this;
    for (HXStack *s : HXDL_ring(substacks)) {
        if (s->altid == id)
            return s;
    }
    return nullptr;
}

HXStack *HXStack::findstackname(const HXString &sname)
{
    HXStack *found = findsubstackname(sname);
    if (found == nullptr && HXdispatcher != nullptr)
        found = HXdispatcher->findstackname(sname);
    return found;
}

HXStack *HXStack::findstackid(uint4 id)
{
    HXStack *found = findsubstackid(id);
    if (found == nullptr && HXdispatcher != nullptr)
        found = HXdispatcher->findstackid(id);
    return found;
}

HXStack *HXStack::findstackfile(const HXString &sname)
{
    // Reading a stack file is a file operation of the script that named it.
    if (HXnofiles)
        return nullptr;
    // The path is a new string owned here, so it is deleted whether or not the load succeeds.
    char *file = getstackfile(sname);
    if (file == nullptr)
        return nullptr;
    HXStack *stack = nullptr;
    if (HXdispatcher->loadfile(file, stack) != IO_NORMAL)
        stack = nullptr;
    delete[] file;
    // The file may hold a main stack of another name, with the stack asked for among its
    // substacks.
    return stack != nullptr ? stack->findsubstackname(sname) : nullptr;
}

// Gives the file of the first entry with this name as a new string the caller deletes, or null. A
// relative file is taken from the folder of this stack's own file: with "/a/b/main" the last slash
// is at 4, the folder is 5 characters long, and "lib" becomes "/a/b/lib".
char *HXStack::getstackfile(const HXString &sname)
{
    for (uint2 i = 0; i < nstackfiles; i++) {
        if (!(sname == HXString(stackfiles[i].stackname)))
            continue;
        const char *file = stackfiles[i].filename;
        // A leading slash or a colon in second place, as after a drive letter, makes a path
        // absolute. The test for an empty name comes before the second character is read.
        bool absolute = file[0] == '/' || (file[0] != '\0' && file[1] == ':');
        if (filename == nullptr || absolute)
            return strclone(file);
        const char *slash = strrchr(filename, '/');
        size_t folder = slash == nullptr ? 0 : (size_t)(slash - filename + 1);
        size_t flength = strlen(file);
        char *path = new char[folder + flength + 1];
        memcpy(path, filename, folder);
        memcpy(path + folder, file, flength + 1);
        return path;
    }
    return nullptr;
}

// Writes one "name,file" line for each entry, the form setstackfiles reads. The last line ends in
// a newline too, which setstackfiles accepts without making an entry of it.
void HXStack::getstackfiles(HXExecPoint &ep)
{
    ep.clear();
    for (uint2 i = 0; i < nstackfiles; i++) {
        ep.concat(HXString(stackfiles[i].stackname), EC_NONE, true);
        ep.concat(HXString(","), EC_NONE, true);
        ep.concat(HXString(stackfiles[i].filename), EC_NONE, true);
        ep.concat(HXString("\n"), EC_NONE, true);
    }
}

void HXStack::setstackfiles(const HXString &text)
{
    freestackfiles();
    const char *p = text.getstring();
    const char *end = p + text.getlength();
    // Counted first so the table is allocated once.
    uint4 lines = 1;
    for (const char *q = p; q < end; q++)
        if (*q == '\n')
            lines++;
    if (lines > 65535)
        lines = 65535;
    // The line count is an upper limit, as empty lines and lines without a comma make no entry. It
    // is held to 65535, the most that the 16-bit count of entries can express.
    stackfiles = new HXStackfile[lines];
    while (p < end && nstackfiles < lines) {
        const char *eol = (const char *)memchr(p, '\n', (size_t)(end - p));
        if (eol == nullptr)
            eol = end;
        // The first comma divides the line, so a file name may contain commas and a stack name may
        // not: "a,b,c" is stack "a" in file "b,c".
        const char *comma = (const char *)memchr(p, ',', (size_t)(eol - p));
        if (comma != nullptr) {
            stackfiles[nstackfiles].stackname = HXString(p, (uint4)(comma - p)).clone();
            stackfiles[nstackfiles].filename =
                HXString(comma + 1, (uint4)(eol - comma - 1)).clone();
            nstackfiles++;
        }
        p = eol + 1;
    }
    // Text without any entry leaves no table at all, the same state as after freestackfiles.
    if (nstackfiles == 0) {
        delete[] stackfiles;
        stackfiles = nullptr;
    }
}

// The number of a card, from 1, or the number of cards when stop is null or is not a card of this
// stack. The total and the last card found are kept with the stamp they were worked out under and
// are used while cardstamp is unchanged.
uint4 HXStack::cardnumber(const HXObject *stop)
{
    if (cards == nullptr)
        return 0;
    // The number of to, 0 when it is none of the cards; the count with none.
    auto walk = [this](const HXObject *to) {
        uint4 k = 0;
        for (const HXCard *c : HXDL_ring(cards)) {
            k++;
            if (c == to)
                return k;
        }
        return to == nullptr ? k : 0;
    };
    if (cardtotalstamp != cardstamp) {
        cardtotal = walk(nullptr);
        cardtotalstamp = cardstamp;
    }
    if (stop == nullptr)
        return cardtotal;
    uint4 number = 0;
    if (cardplace.card != nullptr && cardplace.stamp == cardstamp) {
        // Out from the last card both ways at once: the cost is the distance either way.
        const HXCard *ahead = static_cast<const HXCard *>(cardplace.card), *behind = ahead;
        // With the last card at 500 and stop at 503, the walk ahead meets it after three moves
        // instead of 503.
        uint4 aheadnumber = cardplace.number, behindnumber = cardplace.number;
        for (uint4 steps = 0; steps < cardtotal && number == 0; steps++) {
            if (ahead == stop)
                number = aheadnumber;
            else if (behind == stop)
                number = behindnumber;
            // Neither pointer goes round the ring: each stays at its end with its number, so the
            // numbers remain right while the other pointer goes on.
            if (ahead->next() != cards) {
                ahead = ahead->next();
                aheadnumber++;
            }
            if (behind != cards) {
                behind = behind->prev();
                behindnumber--;
            }
        }
    }
    // Reached with no usable last place, or when stop is not one of the cards. The full walk
    // settles which.
    if (number == 0)
        number = walk(stop);
    assert(number == walk(stop));
    // Returns before the place is stored, so that cardplace holds a real card of the ring.
    if (number == 0)
        return cardtotal;
    cardplace = {static_cast<const HXCard *>(stop), number, cardstamp};
    return number;
}

// Walks from the nearest of three starts: the first card, the last card or the card found last.
// Returns null for 0 or a number past the total, and otherwise remembers the card for the next
// call.
HXCard *HXStack::cardat(uint4 n)
{
    uint4 total = cardnumber(nullptr);
    if (n == 0 || n > total)
        return nullptr;
    HXCard *card = cards;
    uint4 at = 1;
    // With 10 cards, card 8 is 2 from the end and 7 from the start, so the walk begins at the last
    // card, which is the one before the head of the ring. Card 5 is 5 and 4 away and is reached
    // from the start.
    if (total - n < n - 1) {
        card = cards->prev();
        at = total;
    }
    if (cardplace.card != nullptr && cardplace.stamp == cardstamp) {
        uint4 far = at > n ? at - n : n - at;
        uint4 near = cardplace.number > n ? cardplace.number - n : n - cardplace.number;
        // For card 8 of 10 the last card is 2 away; a remembered card 7 is 1 away and wins. A tie
        // keeps the end already chosen.
        if (near < far) {
            // The place holds a card of this ring, which only this stack changes.
            card = const_cast<HXCard *>(cardplace.card);
            at = cardplace.number;
        }
    }
    for (; at < n; at++)
        card = card->next();
    for (; at > n; at--)
        card = card->prev();
#ifndef NDEBUG
    const HXCard *check = cards;
    for (uint4 k = 1; k < n; k++)
        check = check->next();
    assert(check == card);
#endif
    cardplace = {card, n, cardstamp};
    return card;
}

uint4 HXStack::countcards(const HXCardfilter &filter, const HXObject *stop)
{
    // Without a filter the kept numbers of cardnumber answer. A filter depends on each card, so it
    // needs the walk below, which counts up to and including stop, or to the end if stop is not
    // met.
    if (filter.backgroundid == 0 && !filter.marked)
        return cardnumber(stop);
    uint4 n = 0;
    for (HXCard *card : HXDL_ring(cards)) {
        if (card->countme(filter.backgroundid, filter.marked))
            n++;
        if (card == stop)
            break;
    }
    return n;
}

// Leaves in n the number of stop among the objects of its kind, or their total when stop is null,
// since the loops count an object before comparing it with stop.
bool HXStack::count(Chunk_term kind, Chunk_term restriction, HXObject *stop, uint4 &n)
{
    n = 0;
    switch (kind) {
    case CT_STACK: {
        for (HXStack *s : HXDL_ring(substacks)) {
            n++;
            if (s == stop)
                break;
        }
        return true;
    }
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP: {
        HXObject *ring = kind == CT_AUDIO_CLIP ? static_cast<HXObject *>(aclips) : vclips;
        for (HXObject *c : HXDL_ring(ring)) {
            n++;
            if (c == stop)
                break;
        }
        return true;
    }
    case CT_CARD:
        n = countcards(HXCardfilter(), stop);
        return true;
    case CT_BACKGROUND: {
        // While a group is edited, the stack's own controls are the ones set aside.
        HXControl *list = editing != nullptr ? savecontrols : controls;
        for (HXControl *control : HXDL_ring(list)) {
            if (control->gettype() == CT_GROUP)
                n++;
            if (control == stop)
                break;
        }
        return true;
    }
    // The other kinds are counted on the current card, or on the first card when none is current.
    // A stack without cards leaves n at 0.
    default: {
        HXCard *card = curcard != nullptr ? curcard : cards;
        if (card != nullptr)
            card->count(kind, restriction, stop, n, true);
        return true;
    }
    }
}

void HXStack::compact()
{
    // Editing a group sets the stack's own controls aside. It must end first, or the loop would
    // look at the wrong ring and delete from it.
    stopedit();
    // Groups that are not backgrounds live only on the cards that place them.
    HXControl *control = controls;
    while (control != nullptr) {
        // The next control is taken before this one may be deleted, with null at the end of the
        // ring.
        HXControl *nextcontrol = control->next() == controls ? nullptr : control->next();
        control->compactdata();
        bool placed = false;
        for (HXCard *card : HXDL_ring(cards)) {
            placed = card->getchildid(control->getid());
            if (placed)
                break;
        }
        // Both tests must hold for a deletion: a background stays even when no card places it, and
        // a control that is not a group stays in either case.
        if (!placed && control->gettype() == CT_GROUP
            && !static_cast<HXGroup *>(control)->isbackground()) {
            control->remove(controls);
            delete control;
        }
        control = nextcontrol;
    }
    for (HXStack *s : HXDL_ring(substacks))
        s->compact();
}

// The copy becomes a main stack of its own, even when this is a substack. It is in the
// dispatcher's list and in its position before the new-stack message is sent, so handlers find it
// complete.
HXStack *HXStack::clone()
{
    stopedit();
    HXStack *copy = new HXStack(*this);
    HXStack *home = HXdispatcher->gethome();
    copy->setparent(home != nullptr ? static_cast<HXObject *>(home) : HXdispatcher);
    HXdispatcher->appendstack(copy);
    // A template stack that was given a position keeps it. Other copies, and those of a template
    // still at 0,0, are centred on the default stack and moved off it, so they do not cover it
    // exactly.
    if ((this != HXtemplatestack || (rect.x == 0 && rect.y == 0)) && HXdefaultstackptr != nullptr) {
        copy->positionrel(HXdefaultstackptr->getrect(), OP_CENTER, OP_MIDDLE);
        copy->rect.x = (int2)(copy->rect.x + NEW_STACK_OFFSET);
        copy->rect.y = (int2)(copy->rect.y + NEW_STACK_OFFSET);
    }
    (void)copy->message(HXnewstackstring);
    return copy;
}

// Takes over fname, which may be null to leave the stack without a file. The path is adjusted in
// place, so it must be a writable string.
void HXStack::setfilename(char *fname)
{
    delete[] filename;
    filename = fname;
    if (filename != nullptr)
        HXU_fix_path(filename);
}

void HXStack::saveas(const HXString &fname)
{
    HXObject *card = curcard != nullptr ? static_cast<HXObject *>(curcard) : this;
    // The message goes to the current card first, so the card, the stack and the rest of the path
    // can take over the save. A handler that does not pass the message, or an error, means nothing
    // is written here.
    Exec_stat stat = card->message(HXsavestackrequeststring);
    if (stat != ES_NOT_HANDLED && stat != ES_PASS)
        return;
    // A file holds a main stack with its substacks, so saving a substack saves the main stack it
    // belongs to.
    HXStack *main = issubstack() ? static_cast<HXStack *>(parent) : this;
    // The writer reports its failures in the result.
    (void)HXdispatcher->savestack(main, fname);
}

// Fonts.

// The name, then the size and style bytes: names are compared as they are.
static std::string fontkey(const char *fname, uint2 size, uint2 style)
{
    // The NUL ends the name, and four bytes of fixed width follow, so different fonts cannot run
    // together into one key: size 14 and style 0x55 add 00 0E 00 55. A null name and an empty one
    // give the same key.
    std::string key = fname != nullptr ? fname : "";
    key += '\0';
    key += (char)(size >> 8);
    key += (char)size;
    key += (char)(style >> 8);
    key += (char)style;
    return key;
}

uint2 HXStack::loadfont(const char *fname, uint2 size, uint2 style)
{
    // Entries the reader or a copy appended are looked up from here on.
    for (; nfontslooked < nfonts; nfontslooked++) {
        const HXFontentry &e = fonts[nfontslooked];
        // emplace keeps the entry already there, so a font listed twice is found at its lower
        // index.
        fontlookup.emplace(fontkey(e.name, e.size, e.style), nfontslooked);
    }
    auto found = fontlookup.find(fontkey(fname, size, style));
    if (found != fontlookup.end())
        return found->second;
    // The new entry is not put in the lookup here; the loop above does that at the next call. A
    // full table gives index 0.
    if (!appendfont(HXFontentry{strclone(fname), size, style}))
        return 0;
    return (uint2)(nfonts - 1);
}

// Takes over entry.name in both outcomes: it is kept in the table, or deleted when the table is
// full.
bool HXStack::appendfont(const HXFontentry &entry)
{
    if (nfonts == 65535) {
        delete[] entry.name;
        return false;
    }
    if (nfonts == fontroom) {
        // Room goes 8, 16, 32 and so on; after 32768 doubling would give 65536, which does not fit
        // 16 bits, so it stops at 65535.
        fontroom = fontroom == 0 ? 8 : HXU_min(fontroom * 2, 65535);
        HXFontentry *grown = new HXFontentry[fontroom];
        for (uint2 i = 0; i < nfonts; i++)
            grown[i] = fonts[i];
        // The names now belong to the entries in the new array, so just the old array is deleted.
        delete[] fonts;
        fonts = grown;
    }
    fonts[nfonts++] = entry;
    return true;
}

// The name handed out still belongs to the table, or is the constant default, and must not be
// deleted by the caller.
void HXStack::getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style) const
{
    if (index < nfonts) {
        fname = fonts[index].name;
        size = fonts[index].size;
        style = fonts[index].style;
        return;
    }
    fname = defaultfont;
    size = DEFAULT_FONT_SIZE;
    style = DEFAULT_FONT_STYLE;
}
