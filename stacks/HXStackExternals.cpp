// A stack's externals: the shared libraries its externals text names, the commands and
// functions of their tables, and the callbacks through which their code reaches the
// engine.
//
// A library stays mapped while any external runs: a callback may run a script that
// changes the externals text or closes the stack, and unloading then would pull the code
// out from under the external that is still running. Such unloads wait until the
// outermost external call has returned.
#include <cstring>
#include <string>
#include <vector>

#include "fields/HXField.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "system/HXBundle.h"
#include "system/HXSystem.h"
#include "system/HXLimits.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "controls/HXPlayer.h"
#include "stacks/HXExternalTable.h"
#include "stacks/HXStack.h"

// Loads a stack's native libraries, runs their commands and functions for scripts, and answers the
// calls they make back into the engine. start_externals collects the loaded libraries in an
// HXExternalSet. executeHXExternal searches that set, runs the match on text copies of its
// arguments and turns its flags into an Exec_stat. Callbacks act on the calling handler's
// variables or on the current card, and leave a status of 0 on success. The running count, the
// list of waiting unloads, the calling stack, the idle functions and the handed-out texts are
// shared by all stacks, so nested calls must restore or respect them.
struct HXExternalPackage {
    std::string name;               // the line of the externals text
    // Released through unload(), which may postpone it; deleting the package does not unmap the
    // library.
    HXBundle *bundle = nullptr;
    // Filled in by the library's getXtable and not freed here. The entries, and the functions they
    // name, are usable only while the bundle is mapped.
    const HXExternalEntry *table = nullptr;
    void *value = nullptr;          // the external's own: kept, never read
    // Frees the result texts this library returns. It may be none, and then the text is left
    // alone.
    HXExternalFree xfree = nullptr;
};

// Owned by the stack through externalset. A stack with no loaded library has no set at all rather
// than an empty one, which is what the calling and listing code tests for.
struct HXExternalSet {
    std::vector<HXExternalPackage> packages;
};

namespace {

// Externals running now, however nested, and the libraries whose unloading waits for
// them to return.
uint4 running = 0;
std::vector<HXBundle *> &pendingunloads()
{
    static std::vector<HXBundle *> list;
    return list;
}

void unload(HXBundle *bundle)
{
    // Bundles queued here are still mapped, though their package records are already deleted; the
    // queue is then the one place that knows them.
    if (running != 0)
        pendingunloads().push_back(bundle);
    else
        HXS_unloadbundle(bundle);
}

// Once no external runs, the libraries that waited for it go.
void unloadwaiting()
{
    if (running != 0)
        return;
    // The shared list is emptied before the first unload, so a bundle is never released twice. The
    // last one queued goes first.
    std::vector<HXBundle *> waiting;
    waiting.swap(pendingunloads());
    for (size_t i = waiting.size(); i > 0; i--)
        HXS_unloadbundle(waiting[i - 1]);
}

// The stack whose external runs now (or whose library's getXtable runs): the owner of an
// idle function it installs.
HXStack *callingstack = nullptr;

// Idle functions installed by externals: the stack that calls it, the stack whose
// library holds it.
struct Idleentry {
    HXStack *stack;
    HXStack *owner;
    HXExternalIdle function;
};
std::vector<Idleentry> &idlefunctions()
{
    static std::vector<Idleentry> list;
    return list;
}

// A stack counts in both roles: as the one that calls an idle function and as the one whose
// library holds its code. Missing the second would leave another stack calling into an unmapped
// library. Going backwards keeps the indexes still to be visited right after an erase.
void forgetidle(const HXStack *stack)
{
    std::vector<Idleentry> &list = idlefunctions();
    for (size_t i = list.size(); i > 0; i--)
        if (list[i - 1].stack == stack || list[i - 1].owner == stack)
            list.erase(list.begin() + (long)(i - 1));
}

// The texts handed out by get_variable_ex and get_array, valid until the next callback.
std::vector<std::string> &handedout()
{
    static std::vector<std::string> list;
    return list;
}

// The caller owns the copy and must release it with delete[]. Bytes are copied by length, so a
// zero byte inside the value survives, and the added terminator lets C code read it. An empty
// value gives "" and not a null pointer.
char *copytext(const HXString &s)
{
    char *c = new char[s.getlength() + 1];
    if (s.getlength() != 0)
        memcpy(c, s.getstring(), s.getlength());
    c[s.getlength()] = '\0';
    return c;
}

// Passed to getXtable so that a library can give back texts the callbacks returned. They come from
// new[] in copytext and have to be released here, not with the library's own free.
void enginefree(char *text)
{
    delete[] text;
}

// The status an external sees: 0 for normal, 1 for an error, 2 for any other outcome, so ES_PASS
// and ES_NOT_HANDLED both arrive as 2.
int statusof(Exec_stat stat)
{
    return stat == ES_NORMAL ? 0 : stat == ES_ERROR ? 1 : 2;
}

// A handler returned from here also proves that HXcurrentep is set, which is why callers that have
// checked it copy *HXcurrentep without another test.
HXHandler *callinghandler()
{
    return HXcurrentep != nullptr ? HXcurrentep->gethandler() : nullptr;
}

// The variable of that name as the calling handler sees it; none when it sees none.
HXVariable *findvariable(const char *name)
{
    HXHandler *h = callinghandler();
    if (h == nullptr || name == nullptr)
        return nullptr;
    HXVarref *ref = nullptr;
    if (h->findvar(HXString(name), &ref) != PS_NORMAL)
        return nullptr;
    HXVariable *v = ref->getvar();
    // findvar hands over the reference, which is deleted here; the variable it led to is not owned
    // by the caller.
    delete ref;
    return v;
}

HXCard *currentcard()
{
    return HXdefaultstackptr != nullptr ? HXdefaultstackptr->getcurcard() : nullptr;
}

// The field or image that a1 names by how on the current card; a2 "true" a card one,
// "false" a background one, anything else as the card finds it.
HXControl *findcontrol(Chunk_term how, Chunk_term kind, const char *a1, const char *a2)
{
    HXCard *card = currentcard();
    if (card == nullptr || a1 == nullptr)
        return nullptr;
    Chunk_term part = CT_UNDEFINED;
    if (a2 != nullptr && strcmp(a2, "true") == 0)
        part = CT_CARD;
    else if (a2 != nullptr && strcmp(a2, "false") == 0)
        part = CT_BACKGROUND;
    return card->getchild(how, HXString(a1), kind, part);
}

// The callbacks, in the order of their slots.

char *setidlefunc(const char *a1, const char *, const char *, int *)
{
    // The first argument is the function's address passed in a text slot; a null one only removes
    // the present function. The default stack will call it, while callingstack is recorded as the
    // owner of its code, and the two can differ.
    if (HXdefaultstackptr != nullptr)
        HXdefaultstackptr->setidlefunc(
            reinterpret_cast<HXExternalIdle>(reinterpret_cast<uintptr_t>(a1)), callingstack);
    return nullptr;
}

char *setidlerate(const char *a1, const char *, const char *, int *)
{
    // The number itself travels in the pointer and is not read as text. It is held to 1 through
    // 65535: 0 becomes 1 and 70000 becomes 65535.
    intptr_t rate = reinterpret_cast<intptr_t>(a1);
    HXidlerate = rate < 1 ? 1 : rate > UINT16_MAX ? UINT16_MAX : (uint2)rate;
    return nullptr;
}

char *cardmessage(const char *a1, const char *, const char *, int *status)
{
    HXCard *card = currentcard();
    if (card == nullptr || a1 == nullptr) {
        *status = 1;
        return nullptr;
    }
    // HXcheckstack is false just while the message runs; the scope puts back its former value on
    // return.
    HXScoped nocheck(HXcheckstack, false);
    *status = statusof(card->domess(a1));
    return nullptr;
}

char *evalexpr(const char *a1, const char *, const char *, int *status)
{
    HXHandler *h = callinghandler();
    *status = 1;
    if (h == nullptr || a1 == nullptr)
        return nullptr;
    // Works on a copy, so the expression text and its result do not overwrite the value in the
    // calling handler's own execution point.
    HXExecPoint ep(*HXcurrentep);
    ep.setsvalue(HXString(a1));
    Exec_stat stat = h->eval(ep);
    *status = statusof(stat);
    if (stat != ES_NORMAL || !ep.tos())
        return nullptr;
    return copytext(ep.getsvalue());
}

char *getglobal(const char *a1, const char *, const char *, int *status)
{
    *status = 1;
    if (a1 == nullptr)
        return nullptr;
    // Searches the existing globals without making one: an unknown name returns null with the
    // status still 1, which tells it from a global that is empty.
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
        if (v->getname() == HXString(a1)) {
            HXExecPoint ep;
            v->eval(ep, false);
            if (!ep.tos())
                return nullptr;
            *status = 0;
            return copytext(ep.getsvalue());
        }
    return nullptr;
}

char *setglobal(const char *a1, const char *a2, const char *, int *status)
{
    *status = 1;
    if (a1 == nullptr)
        return nullptr;
    HXVariable *v = HXHandlerlist::getglobal(HXString(a1));
    HXExecPoint ep;
    // A null value is stored as empty text.
    ep.setsvalue(HXString(a2 != nullptr ? a2 : ""));
    if (v->set(ep, HXString(), false, true, false))
        *status = 0;
    return nullptr;
}

char *getfield(Chunk_term how, const char *a1, const char *a2, int *status)
{
    *status = 1;
    HXCard *card = currentcard();
    // findcontrol gives none when there is no current card, so once the field is known to exist,
    // card is not null either. setfield relies on the same.
    HXField *field = static_cast<HXField *>(findcontrol(how, CT_FIELD, a1, a2));
    if (field == nullptr)
        return nullptr;
    HXExecPoint ep;
    if (!field->gettext(card->getid(), ep) || !ep.tos())
        return nullptr;
    *status = 0;
    return copytext(ep.getsvalue());
}
char *getfieldbyname(const char *a1, const char *a2, const char *, int *status)
{
    return getfield(CT_EXPRESSION, a1, a2, status);
}
char *getfieldbyid(const char *a1, const char *a2, const char *, int *status)
{
    return getfield(CT_ID, a1, a2, status);
}

char *setfield(Chunk_term how, const char *a1, const char *a2, const char *a3, int *status)
{
    *status = 1;
    HXCard *card = currentcard();
    HXField *field = static_cast<HXField *>(findcontrol(how, CT_FIELD, a1, a2));
    if (field == nullptr)
        return nullptr;
    if (field->settext(card->getid(), HXString(a3 != nullptr ? a3 : ""), false))
        *status = 0;
    return nullptr;
}
char *setfieldbyname(const char *a1, const char *a2, const char *a3, int *status)
{
    return setfield(CT_EXPRESSION, a1, a2, a3, status);
}
char *setfieldbyid(const char *a1, const char *a2, const char *a3, int *status)
{
    return setfield(CT_ID, a1, a2, a3, status);
}

char *showimage(Chunk_term how, const char *a1, const char *a2, int *status)
{
    HXControl *image = findcontrol(how, CT_IMAGE, a1, a2);
    *status = image != nullptr ? 0 : 1;
    if (image != nullptr)
        image->redrawme(image->getrect(), false);
    return nullptr;
}
char *showimagebyname(const char *a1, const char *a2, const char *, int *status)
{
    return showimage(CT_EXPRESSION, a1, a2, status);
}
char *showimagebyid(const char *a1, const char *a2, const char *, int *status)
{
    return showimage(CT_ID, a1, a2, status);
}

char *getvariable(const char *a1, const char *, const char *, int *status)
{
    HXHandler *h = callinghandler();
    *status = 1;
    if (h == nullptr || a1 == nullptr)
        return nullptr;
    // The execution point carries the variable's name in and its value out.
    HXExecPoint ep(*HXcurrentep);
    ep.setsvalue(HXString(a1));
    Exec_stat stat = h->getvar(ep);
    *status = statusof(stat);
    if (stat != ES_NORMAL || !ep.tos())
        return nullptr;
    return copytext(ep.getsvalue());
}

char *setvariable(const char *a1, const char *a2, const char *, int *status)
{
    HXHandler *h = callinghandler();
    *status = 1;
    if (h == nullptr || a1 == nullptr)
        return nullptr;
    HXExecPoint ep(*HXcurrentep);
    ep.setsvalue(HXString(a2 != nullptr ? a2 : ""));
    *status = statusof(h->setvar(HXString(a1), ep));
    return nullptr;
}

// The value, or with a key the element's, as text; false when it cannot be had.
bool variabletext(HXVariable *v, const char *key, std::string &text)
{
    HXExecPoint ep(*HXcurrentep);
    // A null or empty key means the whole variable, so an element whose key is empty cannot be
    // reached this way.
    Boolean element = key != nullptr && key[0] != '\0';
    if (element)
        ep.setsvalue(HXString(key));
    v->eval(ep, element);
    // An array as a whole has no text and fails; getarray is the way to read one.
    if (ep.getformat() == VF_ARRAY || !ep.tos())
        return false;
    // std::string must not be given a null pointer, even with length 0, so an empty value is
    // assigned from "".
    text.assign(ep.getsvalue().getstring() != nullptr ? ep.getsvalue().getstring() : "",
                ep.getsvalue().getlength());
    return true;
}

char *getvariableex(const char *a1, const char *a2, const char *a3, int *status)
{
    *status = 1;
    HXVariable *v = findvariable(a1);
    // The third argument is a record to be filled in, not a text. The result goes there with its
    // length, so values holding zero bytes come through whole.
    HXExternalString *out = reinterpret_cast<HXExternalString *>(const_cast<char *>(a3));
    std::string text;
    if (v == nullptr || out == nullptr || !variabletext(v, a2, text))
        return nullptr;
    std::vector<std::string> &kept = handedout();
    kept.clear();
    kept.push_back(std::move(text));
    // The pointer is taken after the text has moved into the list: moving a short string can
    // change where its characters lie. The external must not free it.
    out->data = kept.back().data();
    out->length = kept.back().size();
    *status = 0;
    return nullptr;
}

// Stores the bytes into the variable, or with a key into its element.
bool storevariable(HXVariable *v, const char *key, const HXExternalString &bytes)
{
    // The length is checked while it still has its full width, before it is narrowed to uint4. No
    // data is accepted only together with length 0, which stores empty.
    if (bytes.length > HXS_maxvalue() || (bytes.length != 0 && bytes.data == nullptr))
        return false;
    HXExecPoint ep(*HXcurrentep);
    ep.setsvalue(HXString(bytes.data, (uint4)bytes.length));
    Boolean element = key != nullptr && key[0] != '\0';
    return v->set(ep, HXString(element ? key : ""), element, true, false);
}

char *setvariableex(const char *a1, const char *a2, const char *a3, int *status)
{
    *status = 1;
    HXVariable *v = findvariable(a1);
    const HXExternalString *in = reinterpret_cast<const HXExternalString *>(a3);
    if (v != nullptr && in != nullptr && storevariable(v, a2, *in))
        *status = 0;
    return nullptr;
}

// Made to be called twice: with a count of 0 or no keys array it reports just the number of
// elements, then with arrays of that size it fills them. The count passed in is the room in the
// arrays, and the count passed back is how many entries were written.
char *getarray(const char *a1, const char *, const char *a3, int *status)
{
    *status = 1;
    HXVariable *v = findvariable(a1);
    HXExternalArray *record = reinterpret_cast<HXExternalArray *>(const_cast<char *>(a3));
    if (v == nullptr || record == nullptr)
        return nullptr;
    *status = 0;
    if (!v->isarray())
        return nullptr;
    size_t elements = v->getfilled();
    if (record->count == 0 || record->keys == nullptr) {
        record->count = elements;
        return nullptr;
    }
    size_t n = record->count < elements ? record->count : elements;
    // Keys first, then the values: every text lives in the kept list, which must not grow
    // once pointers into it are handed out.
    std::vector<std::string> &kept = handedout();
    kept.clear();
    // Room for all keys and values at once. With 5 elements and room for 3, the keys take places 0
    // to 2 and the values 3 to 5, and no later push moves a text.
    kept.reserve(n * 2);
    std::vector<char *> keys(n);
    // From here n is the number of keys actually delivered, and the values are placed by it.
    n = v->getkeys(keys.data(), (uint4)n);
    for (size_t i = 0; i < n; i++)
        kept.emplace_back(keys[i]);
    for (size_t i = 0; i < n && record->values != nullptr; i++) {
        std::string text;
        // A value without text, such as a nested array, becomes empty instead of being skipped;
        // otherwise the value at n + i would no longer belong to key i.
        if (!variabletext(v, kept[i].c_str(), text))
            text.clear();
        kept.push_back(std::move(text));
    }
    record->count = n;
    for (size_t i = 0; i < n; i++) {
        record->keys[i] = const_cast<char *>(kept[i].c_str());
        if (record->values != nullptr) {
            record->values[i].data = kept[n + i].data();
            record->values[i].length = kept[n + i].size();
        }
    }
    return nullptr;
}

char *setarray(const char *a1, const char *, const char *a3, int *status)
{
    *status = 1;
    HXVariable *v = findvariable(a1);
    const HXExternalArray *record = reinterpret_cast<const HXExternalArray *>(a3);
    if (v == nullptr || record == nullptr || (record->count != 0 && record->values == nullptr))
        return nullptr;
    // The old contents go first, so a count of 0 leaves the variable cleared. If a later element
    // cannot be stored, the status is 1 and the elements stored before it stay.
    v->clear(true);
    for (size_t i = 0; i < record->count; i++) {
        // Missing keys are numbered from 1: three values without a keys array are stored under
        // "1", "2" and "3".
        std::string key = record->keys != nullptr && record->keys[i] != nullptr
                              ? std::string(record->keys[i])
                              : std::to_string(i + 1);
        if (!storevariable(v, key.c_str(), record->values[i]))
            return nullptr;
    }
    *status = 0;
    return nullptr;
}

// Every callback starts by letting go of what the last one handed out.
template <HXExternalCallback F>
char *callback(const char *a1, const char *a2, const char *a3, int *status)
{
    // Pointers a library got from get_variable_ex or get_array are dead from here on, whichever
    // callback it calls next.
    handedout().clear();
    // A library may pass no status pointer; the callbacks write through it untested, so they get
    // this one.
    int ignored = 0;
    return F(a1, a2, a3, status != nullptr ? status : &ignored);
}

// Libraries receive this table through getXtable and find a callback by its position, so entries
// must not be moved or removed. Some functions fill two neighbouring slots, and the second slot
// holds none.
const HXExternalCallback callbacks[HXX_NCALLBACKS] = {
    callback<setidlefunc>,     nullptr,                  callback<setidlerate>,
    callback<cardmessage>,     callback<cardmessage>,    callback<evalexpr>,
    callback<getglobal>,       callback<setglobal>,      callback<getfieldbyname>,
    callback<getfieldbyname>,  callback<getfieldbyid>,   callback<setfieldbyname>,
    callback<setfieldbyname>,  callback<setfieldbyid>,   callback<showimagebyname>,
    callback<showimagebyname>, callback<showimagebyid>,  callback<getvariable>,
    callback<setvariable>,     callback<getvariableex>,  callback<setvariableex>,
    callback<getarray>,        callback<setarray>,
};

} // namespace

// Loading and unloading.

void HXStack::start_externals()
{
    // Does nothing when the libraries are already loaded; unloadexternals has to come first for a
    // changed text to take effect.
    if (externals == nullptr || externalset != nullptr)
        return;
    // Loading native code that any stack names is refused in secure mode.
    if (HXnofiles)
        return;
    HXExternalSet *set = new HXExternalSet;
    const char *line = externals;
    // The limit counts libraries that loaded, not lines, so blank or failing lines use up none of
    // it.
    while (*line != '\0' && set->packages.size() < HX_MAX_EXTERNAL_PACKAGES) {
        const char *end = strchr(line, '\n');
        size_t length = end != nullptr ? (size_t)(end - line) : strlen(line);
        if (length != 0) {
            HXExternalPackage p;
            p.name.assign(line, length);
            char *path = HXS_resolvetext(line, (uint4)length);
            p.bundle = HXS_loadbundle(path);
            delete[] path;
            auto get = reinterpret_cast<HXExternalGetTable>(
                HXS_bundlefunction(p.bundle, "getXtable"));
            if (get != nullptr) {
                // getXtable is library code and may already use the callbacks: callingstack gives
                // an idle function its owner, and the running count holds back unloads until it
                // returns.
                HXScoped calling(callingstack, this);
                running++;
                get(callbacks, enginefree, &p.value, &p.table, &p.xfree);
                running--;
                unloadwaiting();
                // The library was given the addresses of fields in the local p, and this moves the
                // record away, so those addresses are good only during getXtable.
                set->packages.push_back(std::move(p));
            } else if (p.bundle != nullptr)
                HXS_unloadbundle(p.bundle);
        }
        if (end == nullptr)
            break;
        line = end + 1;
    }
    // Without a usable library the stack keeps no set, so a later call reads the externals text
    // again.
    if (set->packages.empty()) {
        delete set;
        return;
    }
    // Set only after the last line is done: while a getXtable runs, this stack's externals are not
    // yet found by executeHXExternal.
    externalset = set;
}

void HXStack::stop_externals()
{
    {
        // A stop restarts the walk: the stopped player has left the list.
        HXScoped locked(HXlockmessages, true);
        HXPlayer *p = HXPlayer::getfirstplayer();
        while (p != nullptr) {
            if (p->getstack() == this && p->playstop())
                p = HXPlayer::getfirstplayer();
            else
                p = p->getnextplayer();
        }
    }
    destroywindowshape();
    // Comes last, after the stack's players have stopped and its window shape is gone.
    unloadexternals();
}

void HXStack::unloadexternals()
{
    // Done before the test for a set: a stack without libraries may still be calling an idle
    // function from another stack's library.
    forgetidle(this);
    if (externalset == nullptr)
        return;
    // Libraries go in the reverse of their loading order. Where an external is running, unload
    // only queues them, but the set is deleted at once.
    for (size_t i = externalset->packages.size(); i > 0; i--)
        unload(externalset->packages[i - 1].bundle);
    delete externalset;
    externalset = nullptr;
}

// Calling.

Exec_stat HXStack::call_external(Handler_type type, const HXString &name, HXParameter *params,
                                 Boolean)
{
    return executeHXExternal(type, name, params);
}

Exec_stat HXStack::executeHXExternal(Handler_type type, const HXString &name,
                                     HXParameter *params)
{
    if (externalset == nullptr)
        return ES_NOT_HANDLED;
    // Table entries are marked "F" for functions and "C" for commands; any handler type other than
    // HT_FUNCTION looks for a command.
    const char *wanted = type == HT_FUNCTION ? "F" : "C";
    HXExternalHandler handler = nullptr;
    HXExternalFree xfree = nullptr;
    for (const HXExternalPackage &p : externalset->packages) {
        // A table ends at an entry with no name or an empty one, and is never read past
        // HX_MAX_EXTERNAL_ENTRIES. Libraries are searched in loading order, so the first of two
        // equal names wins.
        for (size_t i = 0; p.table != nullptr && i < HX_MAX_EXTERNAL_ENTRIES; i++) {
            const HXExternalEntry &e = p.table[i];
            if (e.name == nullptr || e.name[0] == '\0')
                break;
            if (e.type != nullptr && strcmp(e.type, wanted) == 0 && e.handler != nullptr
                && HXString(e.name) == name) {
                // Both pointers are copied out of the set, because the external may cause the set
                // to be deleted before xfree is needed.
                handler = e.handler;
                xfree = p.xfree;
                break;
            }
        }
        if (handler != nullptr)
            break;
    }
    if (handler == nullptr)
        return ES_NOT_HANDLED;

    std::vector<char *> args;
    HXExecPoint ep(this, nullptr, nullptr);
    for (HXParameter *pptr = params; pptr != nullptr; pptr = pptr->getnext()) {
        // One argument that fails or has no text stops the call before the external runs; the
        // copies made so far are freed.
        if (pptr->eval(ep) != ES_NORMAL || !ep.tos()) {
            for (char *a : args)
                delete[] a;
            return ES_ERROR;
        }
        // The same execution point is used again for the next parameter, so its text has to be
        // copied now.
        args.push_back(copytext(ep.getsvalue()));
    }
    // Ends the list in the manner of argv and is not counted: two parameters make three entries
    // and a count of 2.
    args.push_back(nullptr);

    char *retstring = nullptr;
    int pass = 0, error = 0;
    {
        HXScoped calling(callingstack, this);
        running++;
        handler(args.data(), (int)(args.size() - 1), &retstring, &pass, &error);
        running--;
    }
    // The stack may have gone while the external ran: nothing of it is touched from here.
    if (retstring != nullptr) {
        // The result is set before the library frees the text. xfree is library code too, so both
        // steps must come before unloadwaiting below.
        HXU_setresult(retstring);
        if (xfree != nullptr)
            xfree(retstring);
    } else
        HXU_setresult(nullptr);
    for (char *a : args)
        delete[] a;
    handedout().clear();
    unloadwaiting();
    // An error outranks a pass when the external sets both flags. The result has been set in
    // either case.
    if (error != 0)
        return ES_ERROR;
    return pass != 0 ? ES_PASS : ES_NORMAL;
}

// Idle functions.

void HXStack::setidlefunc(HXExternalIdle function, HXStack *owner)
{
    // Leaves at most one idle function for this stack to call, the new one replacing the old. With
    // no function given, the removal is all that happens.
    forgetidle(this);
    if (function == nullptr)
        return;
    idlefunctions().push_back({this, owner, function});
    // The timer takes the rate in force now. Without a screen the entry is still recorded, but no
    // timer is started.
    if (HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
}

Boolean HXStack::hasidlefunc() const
{
    for (const Idleentry &e : idlefunctions())
        if (e.stack == this)
            return true;
    return false;
}

void HXStack::external_idle()
{
    // Copied from the list before the call, since the function may install or remove idle
    // functions and so change the list.
    HXExternalIdle function = nullptr;
    HXStack *owner = nullptr;
    for (const Idleentry &e : idlefunctions())
        if (e.stack == this) {
            function = e.function;
            owner = e.owner;
        }
    if (function == nullptr)
        return;
    // The owner, not this stack, is the calling stack, so a function installed from inside this
    // one is again tied to the library that holds it.
    HXScoped calling(callingstack, owner);
    running++;
    function();
    running--;
    // Only now has the function's code returned, so a library dropped during the call can be
    // unmapped, provided no outer external is running.
    unloadwaiting();
}

// The lists of the loaded externals.

void HXStack::getexternallist(char type, HXExecPoint &ep) const
{
    // Entries are joined with line feeds and none at the end. A type of '\0' lists the libraries
    // as the externals text names them; 'C' or 'F' lists the commands or functions from their
    // tables.
    std::string list;
    bool first = true;
    auto add = [&](const char *text, size_t length) {
        if (!first)
            list += '\n';
        list.append(text, length);
        first = false;
    };
    if (externalset != nullptr)
        for (const HXExternalPackage &p : externalset->packages) {
            if (type == '\0') {
                add(p.name.data(), p.name.size());
                continue;
            }
            const char wanted[2] = {type, '\0'};
            for (size_t i = 0; p.table != nullptr && i < HX_MAX_EXTERNAL_ENTRIES; i++) {
                const HXExternalEntry &e = p.table[i];
                if (e.name == nullptr || e.name[0] == '\0')
                    break;
                if (e.type != nullptr && strcmp(e.type, wanted) == 0)
                    add(e.name, strlen(e.name));
            }
        }
    // If the list cannot be copied into ep, the result is empty and not what ep held before.
    if (!ep.copysvalue(list.data(), (uint4)list.size()))
        ep.clear();
}
