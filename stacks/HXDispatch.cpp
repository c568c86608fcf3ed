// The dispatcher: the end of the message path, the search path for stack files, the
// plain-script reader and start-up.
//
// Start-up failures are reported here, on standard error with the program path, and make
// the whole start fail; loadfile itself prints nothing. Every path the search builds is a
// new[] string that is freed unless it is handed to the caller with its open stream.
#include "stacks/HXDispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectList.h"
#include "platform/host/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

const char homename[] = "hxhome.hx";
// The name of the stack a plain script file becomes.
const char scriptname[] = "script";
// Searched for in the header of a stack file.
const char markerstring[] = "# Halvorix ";
const uint4 HEADERSIZE = 255;
const char notastackstring[] = "file is not a stack";
// The last folder the search path tries.
const char installfolder[] = "/usr/local/halvorix";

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
    stream = HXS_open(path, "rb", true, false, offset);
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

} // namespace

HXDispatch::HXDispatch() : stacks(nullptr), startdir(nullptr), enginedir(nullptr)
{
    flags = 0;
    setname(strclone("dispatch"));
}

HXDispatch::~HXDispatch()
{
    while (stacks != nullptr) {
        HXStack *last = static_cast<HXStack *>(stacks->prev());
        last->HXDLlist::remove(stacks);
        delete last;
    }
    delete[] startdir;
    delete[] enginedir;
}

// Main stacks.

bool HXDispatch::ismainstack(const HXStack *stack) const
{
    if (stacks == nullptr)
        return false;
    const HXStack *s = stacks;
    do {
        if (s == stack)
            return true;
        s = static_cast<const HXStack *>(s->next());
    } while (s != stacks);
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
    // A playing audio clip's message stack is cleared here once audio clips exist.
    Boolean oldlock = HXlockmessages;
    HXlockmessages = true;
    delete stack;
    HXlockmessages = oldlock;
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

IO_stat HXDispatch::readfile(const char *, const char *, IO_header *&stream, HXStack *&stack)
{
    stack = nullptr;
    char header[HEADERSIZE];
    uint4 n = HEADERSIZE;
    if (IO_read(header, 1, n, stream) == IO_NORMAL && n == HEADERSIZE) {
        uint4 offset;
        HXString text(header, (uint4)strnlen(header, HEADERSIZE));
        if (HXU_offset(HXString(markerstring), text, offset, false)) {
            // The records of a stack file are read by the stack object, which comes later.
            return IO_ERROR;
        }
    }

    // Not a stack file.
    if (HXS_seek_set(stream, 0) != IO_NORMAL)
        return IO_ERROR;
    if (stacks != nullptr) {
        // HyperCard stacks are converted here once the importer exists.
        HXresult->sets(HXString(notastackstring));
        return IO_ERROR;
    }

    // A plain script: its text and a line feed become the script of the stack "script".
    int64_t size = HXS_fsize(stream);
    if (size < 0 || size > (int64_t)UINT32_MAX - 2)
        return IO_ERROR;
    uint4 length = (uint4)size;
    char *text = new char[(size_t)length + 2];
    if (length != 0 && IO_read(text, 1, length, stream) != IO_NORMAL) {
        delete[] text;
        return IO_ERROR;
    }
    text[length] = '\n';
    text[length + 1] = '\0';

    HXnoui = true;
    if (HXscreen == nullptr)
        HXscreen = new HXUIDC;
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

IO_stat HXDispatch::loadfile(const char *name, HXStack *&stack)
{
    stack = nullptr;
    if (name == nullptr)
        return IO_ERROR;
    char *resolved = HXS_resolvepath(name);
    if (resolved == nullptr)
        return IO_ERROR;

    char *openpath = nullptr;
    IO_header *stream = HXS_open(resolved, "rb", true, false, 0);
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
        const char *home = getenv("HOME");
        if (home != nullptr) {
            size_t length = strlen(home);
            if (length > 0 && home[length - 1] == '/')
                length--;
            static const char *const subfolders[] = {"", "/stacks", "/components"};
            for (const char *sub : subfolders) {
                size_t sublength = strlen(sub);
                char *folder = new char[length + sublength + 1];
                memcpy(folder, home, length);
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

IO_stat HXDispatch::startup(const char *stackname, const char *)
{
    delete[] startdir;
    startdir = HXS_getcurdir();
    delete[] enginedir;
    const char *slash = strrchr(HXcmd, '/');
    uint4 length = slash != nullptr ? (uint4)(slash - HXcmd) : 0;
    enginedir = new char[length + 1];
    memcpy(enginedir, HXcmd, length);
    enginedir[length] = '\0';

    if (X_standalone()) {
        // The appended stack is read by the stack-file reader, which does not exist yet.
        fprintf(stderr, "%s: Error reading file %s\n", HXcmd, HXcmd);
        return IO_ERROR;
    }
    const char *name = stackname != nullptr ? stackname : homename;
    HXStack *stack = nullptr;
    IO_stat stat = loadfile(name, stack);
    if (stat != IO_NORMAL) {
        // With "-w" the screen is opened and closed again for the watched window; the
        // screen comes with the platform layer.
        fprintf(stderr, "%s: Can't load stack or script %s\n", HXcmd, name);
        return stat;
    }

    if (HXnoui) {
        if (HXdefaultstackptr == nullptr) {
            fprintf(stderr, "%s: No script supplied\n", HXcmd);
            return IO_ERROR;
        }
        // Its errors are reported as it ends; they do not fail the start.
        (void)HXdefaultstackptr->message(HXstartupstring, nullptr, true, false);
        return IO_NORMAL;
    }
    // With a user interface only a stack file can have loaded, and none can be read yet:
    // the tools stack, "startUp" to the first card and opening the stack come with cards
    // and stack windows.
    return IO_ERROR;
}
