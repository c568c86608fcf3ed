// Engine start-up, main loop and shutdown.
//
// Every argument that becomes a "$" global is numbered by the count of argument-variable
// names, and all arguments pass before any environment entry is added, so the numbers run
// from 0 without gaps in argument order. The variables view their names in HXargvars
// without copying them: those names live until the process ends.
#include "foundation/HXDepth.h"
#include "foundation/HXInit.h"

#include "controls/HXAudioClip.h"
#include "controls/HXButton.h"
#include "controls/HXEPS.h"
#include "controls/HXGraphic.h"
#include "controls/HXPlayer.h"
#include "controls/HXScrollbar.h"
#include "controls/HXVideoClip.h"
#include "fields/HXField.h"
#include "images/HXImage.h"
#include "images/HXPixmaplist.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilScript.h"
#include "system/HXAudio.h"
#include "screen/HXPrinterDC.h"
#include "system/HXProcess.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "stacks/HXTooltip.h"

// The "-g" argument, handed to the dispatcher's start-up with the first stack.
static const char *geometry = nullptr;

// Printed exactly so, though some long forms it shows differ from those the parser accepts.
static const char usage[] =
    "Halvorix engine version %s\n"
    "          Usage: %s [-d[isplay] displayname] \n"
    "          [-f[iles] (disable access to files and processes)\n"
    "          [-g[eometry] ={+-}<xoffset>{+-}<yoffset>]\n"
    "          [-i[nput] fd] read commands from fd (0 is stdin) or named pipe\n"
    "          [-m[map]] (don't memory map files)\n"
    "          [-n[opixmaps]] (draw direct to screen)\n"
    "          [-p[ointerfocus]] (use active focus)\n"
    "          [-s[haredoff]] (don't use shared memory server extension)\n"
    "          [+s[haredon]] (use shared memory server extension)\n"
    "          [-u[i]] (don't create graphical user interface)\n"
    "          [-v[isualid] n] (use visual id n as listed from xdpyinfo)\n"
    "          [-w[indowid] n] (watch window id n for commands)\n"
    "          [stackname(s) | argument(s)]\n";

bool byte_swapped()
{
    uint2 one = 1;
    uint1 first;
    memcpy(&first, &one, 1);
    return first != 0;
}

bool X_standalone()
{
    return HXstandalone[8] != 'X';
}

// Appends p to a heap array of pointers, which doubles when full: a command line of many
// thousands of arguments is read in linear time.
static void appendpointer(char **&array, uint4 &count, char *p)
{
    HXU_growarray(array, count);
    array[count++] = p;
}

// A window id for -w: a whole number that fits 32 bits. The engine's number reader lets
// longer numbers wrap, which would name another window.
static bool readwindowid(const char *text, uint4 &id)
{
    real8 n;
    return HXU_stoui4(HXString(text), id) && HXU_stor8(HXString(text), n, false) && n >= 0.0
        && n <= (real8)UINT32_MAX && (real8)id == n;
}

// A new global named by name (which it views, not copies), holding value, at the head of
// the global-variable list.
static HXVariable *newglobal(const char *name, const char *value)
{
    HXVariable *var = new HXVariable(HXString(name));
    if (value != nullptr)
        var->copysvalue(HXString(value));
    var->setnext(HXglobals);
    HXglobals = var;
    return var;
}

void create_var(char *arg)
{
    // "$" and the ten digits a 32-bit count can reach.
    char *name = new char[16];
    snprintf(name, 16, "$%u", (unsigned)HXnargvars);
    appendpointer(HXargvars, HXnargvars, name);
    newglobal(name, arg);
    appendpointer(HXstacknames, HXnstacknames, arg);
}

// Whether arg is exactly the short or the long form of an option.
static bool isoption(const char *arg, const char *shortform, const char *longform)
{
    return strcmp(arg, shortform) == 0 || (longform != nullptr && strcmp(arg, longform) == 0);
}

// The value of the option at argv[i], advancing i past it: the next argument when there is
// one and (unless any is set) it does not begin with "-"; else none.
static char *optionvalue(int argc, char *argv[], int &i, bool any)
{
    if (i + 1 >= argc || (!any && argv[i + 1][0] == '-'))
        return nullptr;
    return argv[++i];
}

// Opens a named input; a pipe that nobody writes to yet must not hold up the start.
// Belongs with the system layer once it has a raw open of its own.
static int4 rawopen(const char *name)
{
    return open(name, O_RDONLY | O_NONBLOCK);
}

bool X_parseargs(int argc, char *argv[])
{
    // Without a first argument the program has no path; messages still need one.
    static char nopath[] = "";
    char *program = argc > 0 && argv[0] != nullptr ? argv[0] : nopath;
    HXcmd = program;
    if (X_standalone())
        create_var(program);

    for (int i = 1; i < argc; i++) {
        char *arg = argv[i];
        if (isoption(arg, "-d", "-display")) {
            HXdisplayname = optionvalue(argc, argv, i, false);
            if (HXdisplayname == nullptr) {
                fprintf(stderr, "%s: bad display name\n", HXcmd);
                return false;
            }
        } else if (isoption(arg, "-f", "-files")) {
            HXnofiles = true;
        } else if (isoption(arg, "-g", "-geometry")) {
            geometry = optionvalue(argc, argv, i, true);
            if (geometry == nullptr) {
                fprintf(stderr, "%s: bad geometry\n", HXcmd);
                return false;
            }
        } else if (isoption(arg, "-i", "-input")) {
            const char *input = optionvalue(argc, argv, i, false);
            if (input == nullptr) {
                fprintf(stderr, "%s: missing input file descriptor/name\n", HXcmd);
                return false;
            }
            int4 fd;
            if (!HXU_stoi4(HXString(input), fd)) {
                fd = rawopen(input);
                if (fd == -1) {
                    fprintf(stderr, "%s: bad input file descriptor/name %s\n", HXcmd, input);
                    return false;
                }
            }
            HXinputfd = fd;
        } else if (isoption(arg, "-m", "-mmap")) {
            HXmmap = false;
        } else if (isoption(arg, "-n", "-nopixmaps")) {
            HXnopixmaps = true;
        } else if (isoption(arg, "-p", "-pointerfocus")) {
            HXpointerfocus = true;
        } else if (isoption(arg, "-s", "-sharedoff")) {
            HXshmoff = true;
        } else if (isoption(arg, "+s", "+sharedon")) {
            HXshmon = true;
        } else if (isoption(arg, "-u", "-ui")) {
            HXnoui = true;
        } else if (isoption(arg, "-v", "-visualed")) {
            const char *id = optionvalue(argc, argv, i, false);
            if (id == nullptr || !HXU_stoui4(HXString(id), HXvisualid)) {
                fprintf(stderr, "%s: bad visual id\n", HXcmd);
                return false;
            }
        } else if (isoption(arg, "-w", "-windowid")) {
            const char *id = optionvalue(argc, argv, i, false);
            if (id == nullptr || !readwindowid(id, HXwindowid)) {
                fprintf(stderr, "%s: bad window id\n", HXcmd);
                return false;
            }
        } else if (strcmp(arg, "-h") == 0 && HXglobals == nullptr) {
            fprintf(stderr, usage, HXversionstring, HXcmd);
            return false;
        } else if (strncmp(arg, "-psn", 4) != 0 && arg[0] != '\0') {
            create_var(arg);
        }
    }
    return true;
}

void X_makeglobals(char *envp[])
{
    char *msgname = strclone("msg");
    HXmsgvar = newglobal(msgname, nullptr);
    HXmsgvar->setname(msgname);
    char *eachname = strclone("each");
    HXeachvar = newglobal(eachname, nullptr);
    HXeachvar->setname(eachname);

    for (char **e = envp; e != nullptr && *e != nullptr; e++) {
        const char *entry = *e;
        if (entry[0] < 'A' || entry[0] > 'Z')
            continue;
        // An entry without "=" is all name and an empty value.
        const char *equals = strchr(entry, '=');
        size_t namelength = equals != nullptr ? (size_t)(equals - entry) : strlen(entry);
        const char *value = equals != nullptr ? equals + 1 : entry + namelength;
        char *name = new char[namelength + 2];
        name[0] = '$';
        memcpy(name + 1, entry, namelength);
        name[namelength + 1] = '\0';
        appendpointer(HXargvars, HXnargvars, name);
        newglobal(name, value);
        if (strcmp(name, "$HXNOFILES") == 0 && value[0] != '0')
            HXnofiles = true;
    }
}

void X_settextdefaults()
{
    HXvcplayer = strclone("");
    HXfiletype = strclone("ttxtTEXT");
    const char *slash = strrchr(HXcmd, '/');
    const char *program = slash != nullptr ? slash + 1 : HXcmd;
    bool dwe = strlen(program) >= 3 && HXU_strncasecmp(program, "dwe", 3) == 0;
    HXstackfiletype = strclone(dwe ? "DwemDSTK" : "HXLVHSTK");
    HXserialcontrolsettings = strclone("baud=9600 parity=N data=8 stop=1");
}

bool X_init(int argc, char *argv[], char *envp[], void *externals)
{
    char base;
    // Only ever compared with later stack positions, never dereferenced.
    HXstackbase = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(&base));
    HXrecursionlimit = HXDepth::clamprecursion(HXrecursionlimit);
    HXswapped = byte_swapped();
    HXexternals = externals;
    HXtruestring = HXtruetext;
    HXfalsestring = HXfalsetext;
    HXnullstring = HXemptytext;

    if (!X_parseargs(argc, argv))
        return false;

    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("HXresult"));
    HXurlresult = new HXVariable(HXString("HXurlresult"));
    HXdialogdata = new HXVariable(HXString("HXdialogdata"));

    HXS_init();
    // Before any script runs: startUp may be what a termination signal finds stuck.
    HXS_watchtermination();
    HXU_init();
    HXprinter = new HXPrinterDC;
    HXpatterns = new HXPixmaplist;

    X_makeglobals(envp);

    // The templates of the other kinds come with their kinds.
    HXtemplatestack = new HXStack;
    HXtemplateaudio = new HXAudioClip;
    HXtemplateaudio->init();
    HXtemplatevideo = new HXVideoClip;
    HXtemplateplayer = new HXPlayer;
    HXtemplatecard = new HXCard;
    HXtemplategroup = new HXGroup;
    HXtemplatefield = new HXField;
    HXtemplateimage = new HXImage;
    HXtemplatebutton = new HXButton;
    HXtemplateeps = new HXEPS;
    HXtemplategraphic = new HXGraphic;
    HXtemplatescrollbar = new HXScrollbar;
    HXtooltip = new HXTooltip;
    HXclipboard = new HXCliplist;
    HXundos = new HXUndolist;
    HXselected = new HXSellist;
    HXrecent = new HXCardlist;
    HXcstack = new HXCardlist;
    HXstacks = new HXStacklist;
    HXtodestroy = new HXStacklist;

    X_settextdefaults();

    HXdispatcher = new HXDispatch;
    const char *first = !X_standalone() && HXnstacknames > 0 ? HXstacknames[0] : nullptr;
    if (HXdispatcher->startup(first, geometry) != IO_NORMAL)
        return false;

    if (HXstacknames != nullptr) {
        for (uint4 i = 1; i < HXnstacknames; i++) {
            HXStack *stack = nullptr;
            if (HXdispatcher->loadfile(HXstacknames[i], stack, true) == IO_NORMAL
                && stack != nullptr)
                stack->open();
        }
        delete[] HXstacknames;
        HXstacknames = nullptr;
        HXnstacknames = 0;
        HXeerror->clear();
    }

    // The EPS template comes with EPS objects.
    HXscreen->expose();
    HXscreen->setstatus("ready");
    return true;
}

void X_main_loop()
{
    while (!HXquit) {
        // Sockets closed since the last wait are gone before the engine asks whether any
        // is left.
        if (HXnsockets != 0)
            (void)IO_cleansockets(HXS_time());
        if (HXwindowid == 0 && HXiconifiedstacks == 0 && HXstacks->isempty()
            && HXnsockets == 0) {
            if (HXdefaultstackptr != nullptr)
                (void)HXdefaultstackptr->message(HXshutdownstring);   // stops whatever it answers
            HXquit = true;
            break;
        }
        HXscreen->wait(60.0, true, true);

        HXU_resetprops(true);
        HXinterrupt = false;
        // An interrupt or hangup signal stops what runs; with nothing running it is done.
        HXabortsignal = 0;
        if (!HXtodestroy->isempty() || HXtodelete != nullptr) {
            // The tip may be the text of an object about to go.
            HXtooltip->settip(nullptr);
            while (HXtodelete != nullptr) {
                HXObject *object = HXtodelete;
                object->remove(HXtodelete);
                delete object;
            }
            HXtodestroy->destroy();
        }
        HXU_cleaninserted();
        HXscreen->siguser();
        HXdefaultstackptr = HXtopstackptr;
    }
}

int4 X_close()
{
    HXstacks->closeall();
    if (HXselected != nullptr)
        HXselected->clear(false);
    HXscreen->setdest(nullptr, 0);
    HXscreen->destroybackdrop();
    HXscreen->setstatus(HXdonestring);
    HXU_play_stop();
    HXPlayer::stoprecording();
    HXlockmessages = true;
    HXS_killall();
    delete HXprinter;
    HXprinter = nullptr;
    HXObject::freecolors();
    HXscreen->close(true);
    HXS_audioclose();
    return HXexitcode;
}
