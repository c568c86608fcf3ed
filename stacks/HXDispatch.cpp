// The dispatcher: main stacks, inherited defaults, the end of the message path, lookups,
// the stack-file reader and writer, the search path and start-up.
//
// Start-up failures are reported here, on standard error with the program path, and make
// the whole start fail; loadfile itself prints nothing. Every path the search builds is a
// new[] string that is freed unless it is handed to the caller with its open stream.
//
// The reader's process-wide state (the stack key and the charset flag of the stream layer)
// is set for one file and cleared when that file is done, whatever the outcome.
#include "stacks/HXDispatch.h"

#include "controls/HXAudioClip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/HXFontlist.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcwrap.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXObjectList.h"
#include "objects/HXWalk.h"
#include "system/HXS_stackfiles.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

char HXdefaultcreator[9] = "QQQQQQQQ";

namespace {

const char homename[] = "hxhome.hx";
const char toolsname[] = "hxtools.hx";
const char mininame[] = "hxmini.hx";
// The name of the stack a plain script file becomes.
const char scriptname[] = "script";
// Searched for in the header of a stack file; the version follows it.
const char markerstring[] = "# Halvorix ";
const uint4 MARKERLENGTH = sizeof markerstring - 1;
const uint4 HEADERSIZE = 255;
// The engine's own stack-format version: only its first three characters are compared.
const char stackversion[] = "2.4.3";
// The header every written file starts with (the rest of its 255 bytes are NUL).
const char headertext[] = "#!/bin/sh\n"
                          "# Halvorix 2.4 stack\n"
                          "# The following is not ASCII text,\n"
                          "# so now would be a good time to q out of more\f\n"
                          "exec hx $0 \"$@\"\n";
// The last folder the search path tries.
const char installfolder[] = "/usr/local/halvorix";

// Reader and writer messages.
const char notastackstring[] = "file is not a stack";
const char transferstring[] = "stack was corrupted by a non-binary file transfer";
const char newerstring[] = "stack was produced by a newer version";
const char corruptstring[] = "stack is corrupted, check for ~ backup file";
const char homeloadedstring[] = "home stack already loaded";
const char standalonestring[] = "can't save into standalone";
const char nofilenamestring[] = "stack does not have a filename";
const char badpathstring[] = "can't open stack file, bad path";
const char nopermstring[] = "can't open stack file, no permission";
const char nobackupstring[] = "can't open stack backup file";
const char noopenstring[] = "can't open stack file";
const char writeerrorstring[] = "Error writing stack (disk full?)";
const char toodeepstring[] = "can't save stack: groups nested too deeply";

// Characters that the lower-cased form of a stack name tried as a file name replaces by
// an underscore.
const char namefilechars[] = "\r\n\t *?<>/\\()[]{}|'`\"";

// "folder/name" as a new[] string; folder may be empty (the root folder).
char *joinpath(const char *folder, size_t folderlength, const char *name)
{
    size_t namelength = strlen(name);
    char *path = new char[folderlength + namelength + 2];
    memcpy(path, folder, folderlength);
    path[folderlength] = '/';
    memcpy(path + folderlength + 1, name, namelength + 1);
    return path;
}

// Opens "folder/name" for reading at offset: true with the path handed over.
bool tryopen(const char *folder, size_t folderlength, const char *name, char **openpath,
             IO_header *&stream, uint4 offset)
{
    char *path = joinpath(folder, folderlength, name);
    stream = HXS_open(path, "rb", true, false, offset, true);
    if (stream == nullptr) {
        delete[] path;
        return false;
    }
    *openpath = path;
    return true;
}

bool tryopen(const char *folder, const char *name, char **openpath, IO_header *&stream)
{
    return folder != nullptr && tryopen(folder, strlen(folder), name, openpath, stream, 0);
}

// The current folder without a trailing "/", as a new[] string.
char *currentfolder()
{
    char *folder = HXS_getcurdir();
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '/')
        folder[length - 1] = '\0';
    return folder;
}

// Clears the read state of the stream layer when a file is done with.
class Readstate {
public:
    Readstate() = default;
    ~Readstate() {
        HXstackkey = nullptr;
        HXisotranslate = false;
    }
    Readstate(const Readstate &) = delete;
    Readstate &operator=(const Readstate &) = delete;
};

IO_stat fail(const char *message)
{
    HXresult->sets(HXString(message));
    return IO_ERROR;
}

// Finds the marker in a header: the offset of its first character.
bool findmarker(const char *header, uint4 &offset)
{
    HXString text(header, (uint4)strnlen(header, HEADERSIZE));
    return HXU_offset(HXString(markerstring), text, offset, false);
}

// Whether a file may be a stack, by its first bytes: the stack marker in its header, or the
// first bytes of a HyperCard file in one of its wrappings. True for a stream that cannot go
// back over what it read (a pipe), which is then left as it was: only the reader can tell.
// A file that shows neither is not read further, so a large one costs no more than a look.
bool maybestack(IO_header *stream)
{
    if (HXS_seek_set(stream, 0) != IO_NORMAL)
        return true;
    char head[HX_HC_HEAD];
    uint4 n = HX_HC_HEAD;
    IO_stat stat = IO_read(head, 1, n, stream);
    if (HXS_seek_set(stream, 0) != IO_NORMAL)
        return true;
    if (stat != IO_NORMAL && stat != IO_EOF)
        return false;
    uint4 offset;
    char header[HEADERSIZE + 1];
    memcpy(header, head, std::min(n, HEADERSIZE));
    header[std::min(n, HEADERSIZE)] = '\0';
    // As the importer takes them: MacBinary only for a stack's file type (zeros look like
    // its header), BinHex by its line alone.
    const uint1 *bytes = reinterpret_cast<const uint1 *>(head);
    return findmarker(header, offset) || hc_container(bytes, n, true) != HC_NOT_HYPERCARD
           || hc_container(bytes, n, false) == HC_BINHEX;
}

// Set when the screen could not be made (its event script or its display): it has said
// why, and the start fails without a word of the file, which is not at fault.
bool noscreen = false;

// The screen of the first stack file read: window-less without a user interface, else
// the screen over the engine's own pixels, with the default link colours allocated.
bool openscreen()
{
    if (HXscreen != nullptr)
        return true;
    HXscreen = HXdispatcher->makescreen(HXnoui);
    if (HXscreen == nullptr) {
        noscreen = true;
        return false;
    }
    // The window-less screen has nothing to open.
    if (HXscreen->windowscreen() == nullptr)
        return true;
    if (!HXscreen->open())
        return false;
    HXObject::alloccolors();
    HXscreen->setstatus("loading");
    HXColor links[] = {{0, 0, 0, 61374, 0, 0}, {0, 65535, 0, 0, 0, 0}, {0, 20804, 6241, 32824, 0, 0}};
    for (HXColor &c : links)
        HXscreen->alloccolor(c, false);
    return true;
}

// Takes a setting from the environment when it is there.
void readsettings()
{
    const char *creator = getenv("HXCREATOR");
    if (creator != nullptr && strlen(creator) == 8)
        memcpy(HXdefaultcreator, creator, 9);
    const char *key = getenv("HXCREATORKEY");
    if (key == nullptr || strlen(key) != 16)
        return;
    char parsed[9];
    for (int i = 0; i < 8; i++) {
        char pair[3] = {key[2 * i], key[2 * i + 1], '\0'};
        char *end;
        long byte = strtol(pair, &end, 16);
        if (*end != '\0' || byte == 0)
            return;     // a key byte may not be NUL
        parsed[i] = (char)byte;
    }
    parsed[8] = '\0';
    memcpy(HXcreatorkey, parsed, 9);
}

} // namespace

HXDispatch::HXDispatch()
    : stacks(nullptr), homestring(nullptr), homecreator(nullptr), startdir(nullptr),
      enginedir(nullptr)
{
    flags = 0;
    setname(strclone("dispatch"));
}

HXDispatch::~HXDispatch()
{
    delete[] homestring;
    delete[] homecreator;
    while (stacks != nullptr) {
        HXStack *last = static_cast<HXStack *>(stacks->prev());
        last->HXDLlist::remove(stacks);
        delete last;
    }
    delete[] startdir;
    delete[] enginedir;
    delete fontlist;
}

HXFontlist *HXDispatch::getfontlist()
{
    if (fontlist == nullptr)
        fontlist = new HXFontlist;
    return fontlist;
}

HXFontStruct *HXDispatch::loadfont(const HXString &name, uint2 &size, uint2 style,
                                   uint1 printer)
{
    return getfontlist()->getfont(name, size, style, printer != 0);
}

// Properties.

namespace {

enum Default_kind { DK_BLACK_PIXEL, DK_BACK_PIXEL, DK_WHITE_PIXEL, DK_TEXT, DK_NUMBER };

struct Defaultprop {
    Properties first;
    Properties last;
    Default_kind kind;
    const char *text;
    uint4 number;
};

// The pixels of the window-less screen: black is 0, white and the background all ones.
const uint4 BLACK_PIXEL = 0;
const uint4 WHITE_PIXEL = 0xFFFFFF;
// The line height of the engine's size-14 font, as its lines are laid out.
const uint4 DEFAULT_TEXT_HEIGHT = HX_heightfromsize(HX_ENGINE_FONT_SIZE);

const Defaultprop defaultprops[] = {
    // first              last                 kind             text         number
    {P_FORE_PIXEL,        P_FORE_PIXEL,        DK_BLACK_PIXEL,  nullptr,     0},
    {P_BACK_PIXEL,        P_BACK_PIXEL,        DK_BACK_PIXEL,   nullptr,     0},
    {P_HILITE_PIXEL,      P_FOURTH_PIXEL,      DK_BLACK_PIXEL,  nullptr,     0},
    {P_TOP_PIXEL,         P_TOP_PIXEL,         DK_WHITE_PIXEL,  nullptr,     0},
    {P_BOTTOM_PIXEL,      P_FOCUS_PIXEL,       DK_BLACK_PIXEL,  nullptr,     0},
    {P_FORE_COLOR,        P_FORE_COLOR,        DK_TEXT,         "black",     0},
    {P_BACK_COLOR,        P_HILITE_COLOR,      DK_TEXT,         "white",     0},
    {P_BORDER_COLOR,      P_FOCUS_COLOR,       DK_TEXT,         "black",     0},
    {P_FORE_PATTERN,      P_FOCUS_PATTERN,     DK_TEXT,         "",          0},
    {P_TEXT_ALIGN,        P_TEXT_ALIGN,        DK_TEXT,         "left",      0},
    {P_TEXT_FONT,         P_TEXT_FONT,         DK_TEXT,         "helvetica", 0},
    {P_TEXT_HEIGHT,       P_TEXT_HEIGHT,       DK_NUMBER,       nullptr,     DEFAULT_TEXT_HEIGHT},
    {P_TEXT_SIZE,         P_TEXT_SIZE,         DK_NUMBER,       nullptr,     14},
    {P_TEXT_STYLE,        P_TEXT_STYLE,        DK_TEXT,         "plain",     0},
};

} // namespace

Exec_stat HXDispatch::getprop(uint4, Properties which, HXExecPoint &ep, const HXString &,
                              Boolean)
{
    for (const Defaultprop &row : defaultprops) {
        if (which < row.first || which > row.last)
            continue;
        switch (row.kind) {
        case DK_BLACK_PIXEL:
            ep.setnvalue(BLACK_PIXEL);
            break;
        case DK_BACK_PIXEL:
        case DK_WHITE_PIXEL:
            ep.setnvalue(WHITE_PIXEL);
            break;
        case DK_TEXT:
            ep.setsvalue(HXString(row.text));
            break;
        case DK_NUMBER:
            ep.setnvalue(row.number);
            break;
        }
        return ES_NORMAL;
    }
    HXeerror->add(EE_OBJECT_GETNOPROP, 0, 0);
    return ES_ERROR;
}

Exec_stat HXDispatch::setprop(uint4, Properties, HXExecPoint &, const HXString &,
                              const HXString &, Boolean)
{
    return ES_NORMAL;
}

// Main stacks.

bool HXDispatch::ismainstack(const HXStack *stack) const
{
    if (stacks == nullptr)
        return false;
    for (const HXStack *s : HXDL_ring(stacks)) {
        if (s == stack)
            return true;
    }
    return false;
}

void HXDispatch::appendstack(HXStack *stack)
{
    stack->appendto(stacks);
}

void HXDispatch::removestack(HXStack *stack)
{
    stack->HXDLlist::remove(stacks);
}

void HXDispatch::destroystack(HXStack *stack, Boolean needremove)
{
    if (needremove)
        removestack(stack);
    if (stack == HXtopstackptr)
        HXtopstackptr = stacks;
    if (stack == HXdefaultstackptr)
        HXdefaultstackptr = HXtopstackptr;
    if (HXAudioClip::getmessagestack() == stack)
        HXAudioClip::setmessagestack(nullptr);
    HXScoped locked(HXlockmessages, true);
    delete stack;
}

void HXDispatch::getmainstacknames(HXExecPoint &ep)
{
    ep.clear();
    bool first = true;
    for (HXStack *s : HXDL_ring(stacks)) {
        ep.concat(HXString(s->getname() != nullptr ? s->getname() : ""), EC_RETURN, first);
        first = false;
    }
}

const char *HXDispatch::getcreator() const
{
    return homecreator != nullptr ? homecreator : HXdefaultcreator;
}

// Lookups.

HXStack *HXDispatch::findstackname(const HXString &sname)
{
    if (sname.getlength() == 0 || stacks == nullptr)
        return nullptr;
    for (HXStack *s : HXDL_ring(stacks)) {
        HXStack *found = s->findsubstackname(sname);
        if (found != nullptr)
            return found;
    }
    // Reading a stack file sends messages (reloadStack) whose handlers may delete any main
    // stack, the one walked included.
    for (HXStack *main : HXW_mainstacks(this)) {
        HXStack *found = main->findstackfile(sname);
        if (found != nullptr)
            return found;
    }

    // Reading a stack file is a file operation of the script that named it: in secure mode
    // a name that no open stack answers is no stack, whether a file has it or not.
    if (HXnofiles)
        return nullptr;
    // A main stack's own file names it, as its long id does (a file name, so not in secure
    // mode): the stack read from that file answers, never a second copy read again (which
    // an unnamed stack would give).
    for (HXStack *s : HXDL_ring(stacks)) {
        const char *file = s->getfilename();
        if (file != nullptr && strlen(file) == sname.getlength()
            && memcmp(file, sname.getstring(), sname.getlength()) == 0)
            return s;
    }
    // A name with a NUL byte names no file: as a path it would end early at another one.
    if (memchr(sname.getstring(), '\0', sname.getlength()) != nullptr)
        return nullptr;
    // The name as a file, then its lower-cased form as "name.hx" and "name.dwe".
    char *file = sname.clone();
    HXStack *stack = nullptr;
    if (loadfile(file, stack) == IO_NORMAL && stack != nullptr) {
        delete[] file;
        return stack;
    }
    delete[] file;
    uint4 length = sname.getlength();
    file = new char[length + 5];
    HXU_lower(file, sname);
    for (uint4 i = 0; i < length; i++)
        if (file[i] == '\0' || strchr(namefilechars, file[i]) != nullptr)
            file[i] = '_';
    static const char *const extensions[] = {".hx", ".dwe"};
    for (const char *ext : extensions) {
        memcpy(file + length, ext, strlen(ext) + 1);
        stack = nullptr;
        if (loadfile(file, stack) == IO_NORMAL && stack != nullptr)
            break;
        stack = nullptr;
    }
    delete[] file;
    return stack;
}

HXStack *HXDispatch::findstackid(uint4 id)
{
    if (id == 0 || stacks == nullptr)
        return nullptr;
    for (HXStack *s : HXDL_ring(stacks)) {
        HXStack *found = s->findsubstackid(id);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

HXObject *HXDispatch::getobjid(Chunk_term kind, uint4 id)
{
    if (id == 0)
        return nullptr;
    for (HXStack *main : HXDL_ring(stacks)) {
        HXObject *found = main->getsubstackobjid(kind, id);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// The message path.

Exec_stat HXDispatch::handle(Handler_type htype, const HXString &mname, HXParameter *params,
                             Boolean, Boolean)
{
    // The dispatcher has no script, so the object step runs only its recursion check.
    if (HXObject::handle(htype, mname, params, false, false) == ES_ERROR) {
        HXerrorptr = stacks;
        return ES_ERROR;
    }
    Exec_stat stat = HXObjectList::offer(HXbackscripts, htype, mname, params);
    return stat == ES_PASS ? ES_NOT_HANDLED : stat;
}

// Reading files.

IO_stat HXDispatch::readfile(const char *openpath, const char *inname, IO_header *&stream,
                             HXStack *&stack)
{
    stack = nullptr;
    char header[HEADERSIZE + 1];
    uint4 n = HEADERSIZE;
    uint4 offset = 0;
    if (IO_read(header, 1, n, stream) == IO_NORMAL && n == HEADERSIZE) {
        header[HEADERSIZE] = '\0';
        if (findmarker(header, offset)) {
            Readstate readstate;
            // A text-mode transfer turns the line feed before the marker into CR LF.
            if (offset == 0 || header[offset - 1] != '\n'
                || (offset > 1 && header[offset - 2] == '\r'))
                return fail(transferstring);
            if (!openscreen())
                return IO_ERROR;
            char version[4] = {0, 0, 0, 0};
            if (offset + MARKERLENGTH + 3 <= HEADERSIZE)
                memcpy(version, header + offset + MARKERLENGTH, 3);
            if (strncmp(version, stackversion, 3) > 0)
                return fail(newerstring);

            uint1 charset = 0, kind = 0;
            char *empty = nullptr;
            if (IO_read_uint1(&charset, stream) != IO_NORMAL
                || IO_read_uint1(&kind, stream) != IO_NORMAL
                || IO_read_string(empty, stream, 2) != IO_NORMAL)
                return fail(corruptstring);
            delete[] empty;
            HXisotranslate = charset != 1;

            // A stack read from memory (text a script holds) is never the home stack: it
            // must not become the owner of every main stack and the end of every message.
            bool home = kind == 1 && openpath != nullptr;
            if (home && homeloaded())
                return fail(homeloadedstring);
            HXStack *sptr = new HXStack;
            sptr->setparent(home || stacks == nullptr ? static_cast<HXObject *>(this) : stacks);
            sptr->setfilename(strclone(openpath));

            char *hstring = nullptr, *hcreator = nullptr;
            uint1 tag = 0;
            bool ok = true;
            if (home)
                ok = IO_read_string(hstring, stream, 2) == IO_NORMAL
                     && IO_read_string(hcreator, stream, 2) == IO_NORMAL;
            ok = ok && IO_read_uint1(&tag, stream) == IO_NORMAL && (tag == 3 || tag == 22)
                 && sptr->load(stream, version, tag) == IO_NORMAL
                 && sptr->load_substacks(stream, version) == IO_NORMAL
                 && IO_read_uint1(&tag, stream) == IO_NORMAL && tag == 0;
            if (!ok) {
                delete[] hstring;
                delete[] hcreator;
                HXstackkey = nullptr;
                destroystack(sptr, false);
                return fail(corruptstring);
            }

            if (home) {
                setflag(true, HX_DISPATCH_HOME_LOADED);
                delete[] homestring;
                delete[] homecreator;
                homestring = hstring;
                homecreator = hcreator;
                sptr->insertto(stacks);
                HXStack *s = sptr->next();
                while (s != sptr) {
                    s->setparent(sptr);
                    s = s->next();
                }
            } else {
                HXStack *loaded = nullptr;
                if (sptr->getname() != nullptr) {
                    for (HXStack *s : HXDL_ring(stacks)) {
                        if (strequal(s->getname(), sptr->getname())) {
                            loaded = s;
                            break;
                        }
                    }
                }
                if (loaded == nullptr)
                    appendstack(sptr);
                else {
                    destroystack(sptr, false);
                    if (strequal(loaded->getfilename(), openpath)) {
                        stack = loaded;
                        return IO_NORMAL;
                    }
                    char *lname = strclone(loaded->getname());
                    if (HXdefaultstackptr != nullptr)
                        (void)HXdefaultstackptr->message(HXreloadstackstring, HXString(lname),
                                                   HXString(openpath));
                    HXStack *again = nullptr;
                    for (HXStack *s : HXDL_ring(stacks)) {
                        if (strequal(s->getname(), lname)) {
                            again = s;
                            break;
                        }
                    }
                    delete[] lname;
                    stack = again;
                    return IO_NORMAL;
                }
            }
            sptr->extraopen();
            stack = sptr;
            return IO_NORMAL;
        }
    }

    // Not a stack file. A pipe or a device cannot go back over the header, whose bytes are
    // then kept.
    uint4 kept = HXS_seek_set(stream, 0) == IO_NORMAL ? 0 : n;
    // With stacks loaded any other file may be a HyperCard stack; before the first, only
    // one that names itself a stack is one, and any other file is a script.
    if (kept == 0 && (stacks != nullptr || hc_ishypercard(stream))) {
        if (!openscreen())
            return IO_ERROR;
        if (hc_import(inname != nullptr ? inname : openpath, stream, stack) != IO_NORMAL)
            return fail(notastackstring);
        return IO_NORMAL;
    }
    if (stacks != nullptr)
        return fail(notastackstring);

    // A plain script: its text and a line feed become the script of the stack "script".
    // It is read to its end whatever size the system reports: a pipe reports none.
    HXExecPoint rest;
    if (IO_read_to_eof(stream, rest) != IO_NORMAL)
        return IO_ERROR;
    uint4 restlength = rest.getsvalue().getlength();
    if ((uint64_t)kept + restlength > (uint64_t)UINT32_MAX - 2)
        return IO_ERROR;
    uint4 length = kept + restlength;
    char *text = new char[(size_t)length + 2];
    memcpy(text, header, kept);
    HXU_copybytes(text + kept, rest.getsvalue().getstring(), restlength);
    text[length] = '\n';
    text[length + 1] = '\0';

    HXnoui = true;
    // A plain script runs without windows, unless an event script gives it a screen.
    if (HXscreen == nullptr) {
        HXscreen = makescreen(true);
        if (HXscreen == nullptr) {
            noscreen = true;
            delete[] text;
            return IO_ERROR;
        }
        if (HXscreen->open() && HXscreen->windowscreen() != nullptr)
            HXObject::alloccolors();
    }
    HXStack *sptr = new HXStack;
    sptr->setname(strclone(scriptname));
    sptr->setparent(this);
    appendstack(sptr);
    HXdefaultstackptr = sptr;
    HXtopstackptr = sptr;
    if (!sptr->setscript(text))
        return IO_ERROR;
    stack = sptr;
    return IO_NORMAL;
}

// Writing files.

void HXDispatch::cleanup(IO_header *&stream, char *path)
{
    if (stream != nullptr)
        (void)HXS_close(stream);  // the partial file goes anyway
    if (path != nullptr) {
        HXS_unlink(path);
        HXS_releasetemp(path);
    }
    delete[] path;
}

IO_stat HXDispatch::savestack(HXStack *stack, const HXString &fname)
{
    if (X_standalone() && stack == stacks)
        return fail(standalonestring);
    char *resolved;
    if (fname.getlength() != 0)
        resolved = HXS_resolvetext(fname);   // none for a name with a NUL byte in it
    else if (stack->getfilename() != nullptr)
        resolved = HXS_resolvepath(stack->getfilename());
    else
        return fail(nofilenamestring);
    if (resolved == nullptr)
        return fail(badpathstring);
    // Through links the file at the end of them is written, and the links stay.
    char *target = HXS_savetarget(resolved);
    if (target == nullptr) {
        delete[] resolved;
        return fail(badpathstring);
    }
    IO_stat stat = writestack(stack, target);
    if (stat == IO_NORMAL)
        stack->setfilename(resolved);
    else
        delete[] resolved;
    delete[] target;
    return stat;
}

IO_stat HXDispatch::writestack(HXStack *stack, const char *resolved)
{
    if (HXS_noperm(resolved))
        return fail(nopermstring);
    // The file is renamed into place: a pipe, a device, a socket or a folder would be
    // replaced, not written.
    if (HXS_isspecial(resolved))
        return fail(noopenstring);
    // What the reader would refuse is not written.
    if (stack->groupnesting() > HX_MAX_GROUP_DEPTH)
        return fail(toodeepstring);

    // The new file is written beside the old one and replaces it only when complete.
    char *tmppath = nullptr;
    // A forced end of the engine while the file is written removes it, from the moment
    // it is made: no end comes between.
    sigset_t unblocked;
    HXS_blockend(unblocked);
    IO_header *stream = HXS_opentemp(resolved, tmppath);
    if (stream != nullptr)
        HXS_holdtemp(tmppath);
    HXS_unblockend(unblocked);
    if (stream == nullptr)
        return fail(noopenstring);
    char header[HEADERSIZE];
    memset(header, 0, sizeof header);
    memcpy(header, headertext, sizeof headertext - 1);
    bool home = homeloaded() && stack == stacks;
    HXstackkey = nullptr;
    IO_stat stat = IO_write(header, 1, HEADERSIZE, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint1(1, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint1(home ? 1 : 2, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_string(nullptr, stream, 2);
    if (stat == IO_NORMAL && home) {
        stat = IO_write_string(homestring, stream, 2);
        if (stat == IO_NORMAL)
            stat = IO_write_string(homecreator, stream, 2);
    }
    if (stat == IO_NORMAL)
        stat = stack->save(stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint1(0, stream);
    HXstackkey = nullptr;
    // Closing flushes: a full disk may only show here.
    if (stat == IO_NORMAL && HXS_close(stream) != IO_NORMAL)
        stat = IO_ERROR;
    if (stat != IO_NORMAL) {
        cleanup(stream, tmppath);
        return fail(writeerrorstring);
    }

    // The old file goes to the backup, the new one takes its place, the backup goes. A
    // forced end waits for all of it: between the renames the old file has no name but
    // the backup's.
    size_t length = strlen(resolved);
    char *backup = new char[length + 2];
    memcpy(backup, resolved, length);
    backup[length] = '~';
    backup[length + 1] = '\0';
    HXS_holdend();
    HXS_unlink(backup);
    bool existed = HXS_exists(resolved);
    HXS_copyperms(existed ? resolved : nullptr, tmppath);
    if (existed && !HXS_rename(resolved, backup)) {
        cleanup(stream, tmppath);
        HXS_releaseend();
        delete[] backup;
        return fail(nobackupstring);
    }
    if (!HXS_rename(tmppath, resolved)) {
        if (existed)
            HXS_rename(backup, resolved);
        cleanup(stream, tmppath);
        HXS_releaseend();
        delete[] backup;
        return fail(noopenstring);
    }
    HXS_releasetemp(tmppath);
    delete[] tmppath;
    HXS_unlink(backup);
    HXS_releaseend();
    delete[] backup;
    return IO_NORMAL;
}

// The search path.

IO_stat HXDispatch::loadfile(const char *name, HXStack *&stack, bool named)
{
    stack = nullptr;
    if (name == nullptr)
        return IO_ERROR;
    char *resolved = HXS_resolvepath(name);
    if (resolved == nullptr)
        return IO_ERROR;

    char *openpath = nullptr;
    IO_header *stream = HXS_open(resolved, "rb", true, false, 0, !named);
    if (stream != nullptr) {
        if (resolved[0] == '/' || (resolved[0] != '\0' && resolved[1] == ':')) {
            openpath = resolved;
            resolved = nullptr;
        } else {
            char *folder = currentfolder();
            openpath = joinpath(folder, strlen(folder), resolved);
            delete[] folder;
        }
    }
    delete[] resolved;

    const char *slash = strrchr(name, '/');
    const char *component = slash != nullptr ? slash + 1 : name;
    if (stream == nullptr) {
        char *folder = currentfolder();
        tryopen(folder, component, &openpath, stream);
        delete[] folder;
    }
    if (stream == nullptr && !openstartup(component, &openpath, stream)
        && !openenv(component, "HXPATH", &openpath, stream, 0)
        && !openenv(component, "PATH", &openpath, stream, 0)) {
        const char *homedir = getenv("HOME");
        if (homedir != nullptr) {
            size_t length = strlen(homedir);
            if (length > 0 && homedir[length - 1] == '/')
                length--;
            static const char *const subfolders[] = {"", "/stacks", "/components"};
            for (const char *sub : subfolders) {
                size_t sublength = strlen(sub);
                char *folder = new char[length + sublength + 1];
                memcpy(folder, homedir, length);
                memcpy(folder + length, sub, sublength + 1);
                bool opened = tryopen(folder, component, &openpath, stream);
                delete[] folder;
                if (opened)
                    break;
            }
        }
        if (stream == nullptr)
            tryopen(installfolder, component, &openpath, stream);
    }
    if (stream == nullptr)
        return IO_ERROR;

    // Once a stack is loaded a file can only be another stack, and one of any size that
    // shows none is left unread.
    if (stacks != nullptr && !maybestack(stream)) {
        (void)HXS_close(stream);   // only read from
        delete[] openpath;
        return fail(notastackstring);
    }
    // Read through a window: the records are then parsed from memory, and a file of any
    // size costs no more than the window (a stack's sparse tail is never read). A pipe stays
    // a stream.
    (void)HXS_readwindow(stream);
    IO_stat stat = readfile(openpath, name, stream, stack);
    (void)HXS_close(stream);   // only read from: a failing close loses nothing
    delete[] openpath;
    return stat;
}

bool HXDispatch::openstartup(const char *name, char **openpath, IO_header *&stream)
{
    return tryopen(startdir, name, openpath, stream) || tryopen(enginedir, name, openpath, stream);
}

bool HXDispatch::openenv(const char *name, const char *variable, char **openpath,
                         IO_header *&stream, uint4 offset)
{
    const char *value = getenv(variable);
    if (value == nullptr)
        return false;
    // An empty entry is an empty folder: "/name", the root folder.
    while (true) {
        const char *colon = strchr(value, ':');
        size_t length = colon != nullptr ? (size_t)(colon - value) : strlen(value);
        if (tryopen(value, length, name, openpath, stream, offset))
            return true;
        if (colon == nullptr)
            return false;
        value = colon + 1;
    }
}

// Start-up.

IO_stat HXDispatch::readstandalone(IO_header *stream)
{
    Readstate readstate;
    char header[HEADERSIZE + 1];
    uint4 n = HEADERSIZE;
    uint4 offset = 0;
    if (IO_read(header, 1, n, stream) != IO_NORMAL || n != HEADERSIZE)
        return IO_ERROR;
    header[HEADERSIZE] = '\0';
    if (!findmarker(header, offset))
        return IO_ERROR;
    char version[4] = {0, 0, 0, 0};
    if (offset + MARKERLENGTH + 3 <= HEADERSIZE)
        memcpy(version, header + offset + MARKERLENGTH, 3);
    uint1 charset = 0, kind = 0, tag = 0;
    char *empty = nullptr;
    if (IO_read_uint1(&charset, stream) != IO_NORMAL
        || IO_read_uint1(&kind, stream) != IO_NORMAL
        || IO_read_string(empty, stream, 2) != IO_NORMAL)
        return IO_ERROR;
    delete[] empty;
    HXisotranslate = charset != 1;
    HXStack *sptr = new HXStack;
    sptr->setparent(this);
    sptr->setfilename(strclone(HXcmd));
    // A stack half read stays in the ring: the process ends anyway.
    appendstack(sptr);
    if (IO_read_uint1(&tag, stream) != IO_NORMAL || (tag != 3 && tag != 22)
        || sptr->load(stream, version, tag) != IO_NORMAL
        || sptr->load_substacks(stream, version) != IO_NORMAL
        || IO_read_uint1(&tag, stream) != IO_NORMAL || tag != 0)
        return IO_ERROR;
    return IO_NORMAL;
}

IO_stat HXDispatch::startstandalone()
{
    if (!openscreen())
        return IO_ERROR;
    uint4 offset = (uint4)strtoul(HXstandalone + 8, nullptr, 10);
    IO_header *stream = HXS_open(HXcmd, "rb", true, false, offset);
    char *foundpath = nullptr;
    if (stream == nullptr) {
        const char *slash = strrchr(HXcmd, '/');
        if (!openenv(slash != nullptr ? slash + 1 : HXcmd, "PATH", &foundpath, stream, offset)) {
            fprintf(stderr, "%s: Can't open file %s, error was %d\n", HXcmd, HXcmd, errno);
            return IO_ERROR;
        }
    }
    (void)HXS_readwindow(stream);
    IO_stat stat = readstandalone(stream);
    (void)HXS_close(stream);      // read only: nothing is lost
    if (stat != IO_NORMAL) {
        fprintf(stderr, "%s: Error reading file %s\n", HXcmd, HXcmd);
        delete[] foundpath;
        return IO_ERROR;
    }
    HXStack *stack = stacks;
    if (foundpath != nullptr) {
        // The engine path stays the engine's own for the rest of the run.
        HXcmd = foundpath;
        stack->setfilename(strclone(foundpath));
    }
    HXdefaultstackptr = HXtopstackptr = stack;
    stack->extraopen();
    HXscreen->resetcursors();
    // The paint tools' shapes are made here once images exist.
    (void)stack->getfirstcard()->message(HXstartupstring, nullptr, true, false);  // reported
    // Without a user interface there is no window to open, as for a stack named on the
    // command line.
    if (HXwindowid == 0 && !HXquit && !HXnoui)
        stack->open();
    return IO_NORMAL;
}

IO_stat HXDispatch::startup(const char *stackname, const char *geometry)
{
    readsettings();
    delete[] startdir;
    startdir = HXS_getcurdir();
    delete[] enginedir;
    const char *slash = strrchr(HXcmd, '/');
    uint4 length = slash != nullptr ? (uint4)(slash - HXcmd) : 0;
    enginedir = new char[length + 1];
    memcpy(enginedir, HXcmd, length);
    enginedir[length] = '\0';

    if (X_standalone())
        return startstandalone();

    const char *name = stackname != nullptr ? stackname : homename;
    HXStack *stack = nullptr;
    IO_stat stat = loadfile(name, stack, stackname != nullptr);
    if (stat != IO_NORMAL) {
        if (noscreen)
            return IO_ERROR;
        if (HXwindowid != 0 && openscreen()) {
            HXscreen->setstatus("startup");
            HXscreen->close(true);
        }
        fprintf(stderr, "%s: Can't load stack or script %s\n", HXcmd, name);
        return stat == IO_NORMAL ? IO_ERROR : stat;
    }

    if (HXnoui) {
        // A stack file read without a user interface is the stack scripts start in.
        if (HXdefaultstackptr == nullptr && stack != nullptr)
            HXdefaultstackptr = HXtopstackptr = stack;
        if (HXdefaultstackptr == nullptr) {
            fprintf(stderr, "%s: No script supplied\n", HXcmd);
            return IO_ERROR;
        }
        // A stack whose script does not parse runs nothing, as a plain script that does
        // not parse: the parse prints where it failed, and the start fails.
        if (!HXdefaultstackptr->parsescript(true))
            return IO_ERROR;
        // Its errors are reported as it ends; they do not fail the start.
        (void)HXdefaultstackptr->message(HXstartupstring, nullptr, true, false);
        return IO_NORMAL;
    }

    HXStack *toopen = stack;
    bool homefirst = false;
    if (stackname != nullptr && HXscreen->querymods() == 2) {
        HXStack *homestack = nullptr;
        if (loadfile(homename, homestack) == IO_NORMAL && homestack != nullptr) {
            toopen = stacks;
            homefirst = true;
        }
    }
    if (toopen == nullptr || !strequal(toopen->getname(), toolsname)) {
        HXStack *tools = nullptr;
        if (loadfile(toolsname, tools) != IO_NORMAL && loadfile(mininame, tools) != IO_NORMAL
            && homeloaded()) {
            fprintf(stderr, "%s: Can't load stack %s\n", HXcmd, toolsname);
            HXscreen->close(true);
            return IO_ERROR;
        }
    }
    if (stacks == nullptr) {
        fprintf(stderr, "%s: Can't load stack or script %s\n", HXcmd, name);
        return IO_ERROR;
    }
    HXdefaultstackptr = HXtopstackptr = stacks;
    (void)stacks->getfirstcard()->message(HXstartupstring, nullptr, true, false);  // reported
    if (toopen == nullptr)
        toopen = stacks;
    if (geometry != nullptr) {
        HXRectangle r = toopen->getrect();
        if (HXscreen->position(geometry, r))
            toopen->setrect(r);
    }
    HXscreen->resetcursors();
    if (HXwindowid == 0 && !HXquit && ismainstack(toopen))
        toopen->open();
    // The paint tools' shapes are made here once images exist.
    if (homefirst && stacks->next() != stacks && !HXquit)
        stacks->next()->open();
    return IO_NORMAL;
}
