// The dispatcher: the root object above all stacks, owner of the main stacks.
//
// One instance exists, made by start-up and kept in HXdispatcher. It owns the ring of main
// stacks (the home stack first when one was read), answers the inherited defaults, ends the
// message path (the back scripts), finds stacks by name and id, reads and writes stack
// files, finds them along the search path and starts the engine.
//
// A stack file is written to a new file in the same folder that replaces the old one only
// once it is complete, so a save that fails part-way leaves the old file as it was.
#ifndef HX_DISPATCH_H
#define HX_DISPATCH_H

#include "system/HXDefs.h"
#include "objects/HXObject.h"
#include "screen/HXEventTarget.h"

class HXStack;
class IO_header;

// Flags word bit: a home stack was read from a file (set once, never cleared).
#define HX_DISPATCH_HOME_LOADED 0x8000

// The creator given to new passwords when the home stack names none, and the key that
// 9-character creators are stored under. Settings: start-up takes them from "$HXCREATOR"
// and "$HXCREATORKEY" (16 hex digits) when those are set; the defaults are the values
// every stack so far was written with.
extern char HXdefaultcreator[];
extern char HXcreatorkey[9];

class HXFontlist;
struct HXFontStruct;

class HXUIDC;

// The dispatcher is also the screen's receiver of window events (HXDispatchEvents.cpp):
// it finds the stack behind a window and passes each event to it.
class HXDispatch : public HXObject, public HXEventTarget {
    HXStack *stacks;    // ring of the main stacks, the home stack first
    char *homestring;   // the first home-stack string of the file header, kept as read
    char *homecreator;  // the second: the creator string
    char *startdir;     // the current folder when the engine started
    char *enginedir;    // the engine file's folder: its path up to the last "/"
    HXFontlist *fontlist = nullptr;   // made on first use; fonts live until shutdown

    IO_stat startstandalone();
    IO_stat readstandalone(IO_header *stream);

public:
    HXDispatch();
    ~HXDispatch() override;

    // The inherited defaults of colours, patterns and text; error 347 for anything else.
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective) override;
    // Accepts every property and changes nothing.
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &key,
                      const HXString &value, Boolean effective) override;
    // The end of the message path: the recursion check (error 2, reported from the first
    // main stack), then the back scripts in list order.
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override;

    // Loads the stack named on the command line (none: the home stack), or the stack
    // appended to the engine's own file, and starts it. IO_NORMAL, else IO_ERROR after a
    // message on standard error.
    IO_stat startup(const char *stackname, const char *geometry);
    // Finds and reads a file by name along the search path: the name itself, then its last
    // component in the current folder, the start-up and engine folders, the folders of
    // "HXPATH" and "PATH", the home folder (and its "stacks" and "components") and
    // "/usr/local/halvorix". Returns readfile's status with its stack (possibly none), or
    // IO_ERROR without a message when nothing opens. Only regular files are opened, never
    // waiting: a name given on the command line (named) may also be a pipe to read from.
    IO_stat loadfile(const char *name, HXStack *&stack, bool named = false);
    // Tries "<folder>/<name>" with the start-up folder, then the engine folder. True with
    // the path (new[]) and the open stream.
    bool openstartup(const char *name, char **openpath, IO_header *&stream);
    // Tries "<folder>/<name>" with each colon-separated folder of an environment variable,
    // opening at offset. True with the path (new[]) and the stream of the first that opens.
    bool openenv(const char *name, const char *variable, char **openpath, IO_header *&stream,
                 uint4 offset);
    // Reads a file from an open stream at its start; openpath is where it was found, inname
    // the name it was asked for. IO_NORMAL with the stack (none when a handler of
    // "reloadStack" removed it), or IO_ERROR with the reason in the result when there is
    // one. A failure leaves the stacks loaded before untouched; the caller closes the stream.
    IO_stat readfile(const char *openpath, const char *inname, IO_header *&stream,
                     HXStack *&stack);
    // Writes a main stack and its substacks to filename (empty: the stack's own file).
    // IO_NORMAL, else IO_ERROR with the reason in the result and the old file intact.
    IO_stat savestack(HXStack *stack, const HXString &filename);
    // After a failed write: closes the stream when there is one and deletes the partial
    // file at path. Frees path.
    void cleanup(IO_header *&stream, char *path);

    // The first main stack: the home stack when one was loaded.
    HXStack *gethome() const { return stacks; }
    Boolean homeloaded() const { return getflag(HX_DISPATCH_HOME_LOADED); }
    bool ismainstack(const HXStack *stack) const;
    void appendstack(HXStack *stack);
    void removestack(HXStack *stack);
    // Deletes a stack with messages locked, first unlinking it from the main stacks when
    // needremove; the default-stack roles it held pass on.
    void destroystack(HXStack *stack, Boolean needremove);
    // The short names of the main stacks, one per line.
    void getmainstacknames(HXExecPoint &ep);
    // The home stack's creator, else the default creator.
    const char *getcreator() const;

    // Lookups over the main stacks in ring order; none when nothing matches.
    // By name: the main stacks and their substacks, their stack files, then the search path
    // with the name as given, lower-cased with ".hx" appended, and with ".dwe".
    HXStack *findstackname(const HXString &name);
    HXStack *findstackid(uint4 id);
    // An object of a kind by id in any main stack or its substacks.
    HXObject *getobjid(Chunk_term kind, uint4 id);

    // Fonts: the loaded font of a request (size receives the size used), through the font
    // list, which this makes on first use.
    HXFontStruct *loadfont(const HXString &name, uint2 &size, uint2 style, uint1 printer);
    HXFontlist *getfontlist();

    // The engine's screen: window-less with windowless (and no event script), else one
    // with windows whose events come here.
    HXUIDC *makescreen(bool windowless);

    // Window events (HXDispatchEvents.cpp). With no stack for the window every one does
    // nothing, but a key with the option key held still tries the menu mnemonics.
    HXStack *findstackd(drawable *w) override;
    void wmfocus(drawable *w, int2 x, int2 y) override;
    void wmunfocus(drawable *w) override;
    void wmdown(drawable *w, uint2 button) override;
    void wmup(drawable *w, uint2 button) override;
    void wdoubledown(drawable *w, uint2 button) override;
    void wdoubleup(drawable *w, uint2 button) override;
    Boolean wkdown(drawable *w, const char *key, uint4 keysym) override;
    void wkup(drawable *w, const char *key, uint4 keysym) override;
    Boolean menukeys(drawable *w) override;
    void wheel(HXStack *s, uint4 keysym) override;
    void wkfocus(drawable *w) override;
    void wkunfocus(drawable *w) override;
    void kfocusset(drawable *w);
    void iconify(HXStack *s) override;
    void uniconify(HXStack *s) override;
    // The close box: "closeStackRequest" to the current card; unless a handler takes it
    // the stack loses the focus, closes and may be destroyed.
    void wclose(drawable *w) override;
    void wquit() override;
    void configure(drawable *w) override;
    void redraw(drawable *w, const HXRectangle &rect) override;
    void cardmessage(const char *message, const char *param) override;
    Boolean cantabort() override;
    Cursor *imagecursor(uint4 id) override;
    drawable *gettracewindow() override;
    void getminmax(HXStack *s, HXRectangle &min, HXRectangle &max) override;
    void updatemenubar(HXMenulist &menus, Boolean force) override;
    void domenu(HXMenulist &menus, int2 menuid, uint2 item) override;

    // The object whose menu is open: it takes every key and mouse event while set.
    void addmenu(HXObject *menu);
    void removemenu() { menu = nullptr; }
    HXObject *getmenu() const { return menu; }
    void closemenus();
    // The stacks buttons build as their menus.
    void appendpanel(HXStack *stack);
    void removepanel(HXStack *stack);

private:
    // Writes the stack to the file at resolved, no link, by a new file renamed over it.
    IO_stat writestack(HXStack *stack, const char *resolved);

    HXObject *menu = nullptr;
    HXStack *panels = nullptr;          // ring, not owned here
    drawable *lastwindow = nullptr;     // where the last mouse move went
    int2 lastx = -32768, lasty = -32768;
};

#endif
