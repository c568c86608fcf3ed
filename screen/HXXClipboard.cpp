// The CLIPBOARD and PRIMARY selections of an X display, over a connection of their own.
#include "screen/HXXClipboard.h"

#ifdef HX_HAVE_X11

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "system/HXDynlib.h"
#include "screen/HXXErrors.h"
#include "screen/HXXTransfer.h"

namespace {

// The Xlib functions of the layer, one row each.
#define HX_X_FUNCTIONS(F)      \
    F(XChangeProperty)         \
    F(XCloseDisplay)           \
    F(XConnectionNumber)       \
    F(XConvertSelection)       \
    F(XCreateSimpleWindow)     \
    F(XDefaultRootWindow)      \
    F(XDeleteProperty)         \
    F(XDestroyWindow)          \
    F(XEventsQueued)           \
    F(XExtendedMaxRequestSize) \
    F(XFree)                   \
    F(XGetSelectionOwner)      \
    F(XGetWindowProperty)      \
    F(XInternAtoms)            \
    F(XMaxRequestSize)         \
    F(XNextEvent)              \
    F(XOpenDisplay)            \
    F(XPending)                \
    F(XSelectInput)            \
    F(XSendEvent)              \
    F(XSetErrorHandler)        \
    F(XSetSelectionOwner)

struct XLibrary {
#define HX_X_SLOT(name) decltype(&::name) name;
    HX_X_FUNCTIONS(HX_X_SLOT)
#undef HX_X_SLOT
};

// The table, libX11.so.6 opened on the first call; nullptr when it or a function is missing.
const XLibrary *xlibrary()
{
    static XLibrary lib;
    static const bool loaded = [] {
        void *handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        bool ok = true;
#define HX_X_BIND(name) ok = ok && HXS_bindfn(handle, #name, lib.name);
        HX_X_FUNCTIONS(HX_X_BIND)
#undef HX_X_BIND
        if (!ok)
            dlclose(handle);
        return ok;
    }();
    return loaded ? &lib : nullptr;
}

// The atoms the layer uses, in the order of their names.
enum Atomindex {
    A_CLIPBOARD, A_TARGETS, A_TIMESTAMP, A_INCR, A_UTF8_STRING, A_TEXT, A_PLAIN, A_PLAINUTF8,
    A_PNG, A_PROPERTY, A_TIME, A_COUNT
};
const char *const atomnames[A_COUNT] = {
    "CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR", "UTF8_STRING", "TEXT", "text/plain",
    "text/plain;charset=utf-8", "image/png", "HX_SELECTION", "HX_TIME",
};

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Errors of the layer's own connection (a requestor's window gone in the middle of a
// transfer) are expected and ignored; Xlib's default would end the process. Others go to
// the handler that was there, and the handler is the layer's only while it is in Xlib.
Display *quietdisplay = nullptr;
XErrorHandler previous = nullptr;
int quietdepth = 0;

int quiet(Display *d, XErrorEvent *e)
{
    if (d == quietdisplay)
        return 0;
    return previous != nullptr ? previous(d, e) : 0;
}

struct Quiet {
    const XLibrary *x;
    Quiet(const XLibrary *lib, Display *d) : x(lib)
    {
        if (quietdepth++ == 0) {
            quietdisplay = d;
            previous = x->XSetErrorHandler(quiet);
        }
    }
    ~Quiet()
    {
        if (--quietdepth == 0) {
            x->XSetErrorHandler(previous);
            quietdisplay = nullptr;
        }
    }
};

// What the engine holds of one selection.
struct Selection {
    Atom atom = None;
    std::vector<std::pair<std::string, std::string>> items;   // flavour, the engine's form
    bool owner = false;
    Time since = CurrentTime;
    bool lost = false;

    const std::string *item(const char *flavour) const
    {
        for (const auto &i : items)
            if (i.first == flavour)
                return &i.second;
        return nullptr;
    }
};

// A value going to another program in INCR pieces, one each time it deletes the last.
struct Transfer {
    Window requestor;
    Atom property, type;
    std::string data;
    size_t offset;
    double deadline;
};

} // namespace

struct HXXClipboard::Impl {
    const XLibrary *x = nullptr;
    Display *d = nullptr;
    Window w = 0;
    int fd = -1;
    // Set from inside Xlib when the connection is lost: nothing more comes of it.
    bool lost = false;
    Atom atoms[A_COUNT] = {};
    size_t piece = 0;
    Selection selections[2];    // CLIPBOARD, PRIMARY
    std::vector<Transfer> transfers;
    // An owner that let a request go unanswered for the whole wait: not asked again, nor
    // waited for, until the next key or click.
    Window silent = None;

    Atom atom(Atomindex i) const { return atoms[i]; }
    Selection *selectionof(Atom a)
    {
        for (Selection &s : selections)
            if (s.atom == a)
                return &s;
        return nullptr;
    }
    // Whether the engine holds a selection, asked of the server: the word that another
    // program took it may still be on its way.
    bool owns(Selection &s)
    {
        bool holds = x->XGetSelectionOwner(d, s.atom) == w;
        if (s.owner && !holds)
            lose(s);
        return holds;
    }
    void lose(Selection &s)
    {
        s.owner = false;
        s.lost = true;
        s.items.clear();
    }

    // Reads events until one matches, serving the rest, for at most HX_XSEL_WAIT seconds
    // and never past until (a flood of other events ends it too).
    template <class Match> bool wait(Match match, XEvent &ev, double until = HUGE_VAL)
    {
        double end = std::min(seconds() + HX_XSEL_WAIT, until);
        for (;;) {
            while (x->XPending(d) > 0 && seconds() < end) {
                x->XNextEvent(d, &ev);
                if (match(ev))
                    return true;
                handle(ev);
            }
            double left = end - seconds();
            if (left <= 0.0 || lost)
                return false;
            struct pollfd p = {fd, POLLIN, 0};
            (void)poll(&p, 1, (int)std::ceil(left * 1000.0));
        }
    }

    // The server's time now, from a change to a property of the layer's own window.
    Time servertime()
    {
        unsigned char none = 0;
        x->XChangeProperty(d, w, atom(A_TIME), XA_INTEGER, 8, PropModeAppend, &none, 0);
        XEvent ev;
        bool got = wait([&](const XEvent &e) {
            return e.type == PropertyNotify && e.xproperty.window == w
                   && e.xproperty.atom == atom(A_TIME);
        }, ev);
        return got ? ev.xproperty.time : CurrentTime;
    }

    void handle(const XEvent &ev)
    {
        switch (ev.type) {
        case SelectionRequest:
            answer(ev.xselectionrequest);
            break;
        case SelectionClear: {
            // A clear of the engine's own, seen after it took the selection again, is stale.
            Selection *s = selectionof(ev.xselectionclear.selection);
            if (s != nullptr && s->owner)
                (void)owns(*s);
            break;
        }
        case PropertyNotify:
            if (ev.xproperty.state == PropertyDelete)
                sendpiece(ev.xproperty.window, ev.xproperty.atom);
            break;
        default:
            break;
        }
    }

    // The value of a target in the form it goes in, and its type; false for none held.
    bool valueof(const Selection &s, Atom target, std::string &value, Atom &type) const
    {
        const std::string *text = s.item(HXtextflavour);
        const std::string *picture = s.item(HXpictureflavour);
        if (target == atom(A_PNG) && picture != nullptr) {
            value = *picture;
            type = target;
            return true;
        }
        if (text == nullptr)
            return false;
        if (target == atom(A_UTF8_STRING) || target == atom(A_PLAINUTF8)) {
            value = HXX_utf8text(*text);
            type = target;
            return true;
        }
        if (target == XA_STRING || target == atom(A_TEXT) || target == atom(A_PLAIN)) {
            value = HXX_latin1text(*text);
            type = target == atom(A_PLAIN) ? target : XA_STRING;
            return true;
        }
        return false;
    }

    void answer(const XSelectionRequestEvent &req)
    {
        XSelectionEvent reply;
        memset(&reply, 0, sizeof reply);
        reply.type = SelectionNotify;
        reply.display = d;
        reply.requestor = req.requestor;
        reply.selection = req.selection;
        reply.target = req.target;
        reply.time = req.time;
        reply.property = None;
        // Clients of old name no property: the target is the property then.
        Atom property = req.property != None ? req.property : req.target;
        Selection *s = selectionof(req.selection);
        bool ours = s != nullptr && s->owner && req.owner == w
                    && (req.time == CurrentTime || req.time >= s->since);
        std::string value;
        Atom type = None;
        if (!ours) {
        } else if (req.target == atom(A_TARGETS)) {
            std::vector<long> list = {(long)atom(A_TARGETS), (long)atom(A_TIMESTAMP)};
            if (s->item(HXpictureflavour) != nullptr)
                list.push_back((long)atom(A_PNG));
            if (s->item(HXtextflavour) != nullptr)
                for (Atom a : {atom(A_UTF8_STRING), atom(A_PLAINUTF8), (Atom)XA_STRING,
                               atom(A_TEXT), atom(A_PLAIN)})
                    list.push_back((long)a);
            x->XChangeProperty(d, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                               reinterpret_cast<unsigned char *>(list.data()),
                               (int)list.size());
            reply.property = property;
        } else if (req.target == atom(A_TIMESTAMP)) {
            long t = (long)s->since;
            x->XChangeProperty(d, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                               reinterpret_cast<unsigned char *>(&t), 1);
            reply.property = property;
        } else if (valueof(*s, req.target, value, type)) {
            send(req.requestor, property, type, value);
            reply.property = property;
        }
        x->XSendEvent(d, req.requestor, False, NoEventMask,
                      reinterpret_cast<XEvent *>(&reply));
    }

    // A value whole, or its size as INCR and then its pieces as the requestor takes them.
    void send(Window requestor, Atom property, Atom type, const std::string &value)
    {
        if (value.size() <= piece) {
            x->XChangeProperty(d, requestor, property, type, 8, PropModeReplace,
                               reinterpret_cast<const unsigned char *>(value.data()),
                               (int)value.size());
            return;
        }
        for (size_t i = 0; i < transfers.size(); i++)
            if (transfers[i].requestor == requestor && transfers[i].property == property)
                transfers.erase(transfers.begin() + (long)i--);
        x->XSelectInput(d, requestor, PropertyChangeMask);
        long size = (long)value.size();
        x->XChangeProperty(d, requestor, property, atom(A_INCR), 32, PropModeReplace,
                           reinterpret_cast<unsigned char *>(&size), 1);
        transfers.push_back({requestor, property, type, value, 0, seconds() + HX_XSEL_WAIT});
    }

    // The requestor took a piece: the next one, an empty one at the end.
    void sendpiece(Window requestor, Atom property)
    {
        for (size_t i = 0; i < transfers.size(); i++) {
            Transfer &t = transfers[i];
            if (t.requestor != requestor || t.property != property)
                continue;
            size_t n = std::min(piece, t.data.size() - t.offset);
            x->XChangeProperty(d, requestor, property, t.type, 8, PropModeReplace,
                               reinterpret_cast<const unsigned char *>(t.data.data())
                                   + t.offset,
                               (int)n);
            t.offset += n;
            t.deadline = seconds() + HX_XSEL_WAIT;
            // The empty piece was sent: done.
            if (n == 0) {
                bool others = false;
                for (const Transfer &o : transfers)
                    others = others || (&o != &t && o.requestor == requestor);
                if (!others)
                    x->XSelectInput(d, requestor, NoEventMask);
                transfers.erase(transfers.begin() + (long)i);
            }
            return;
        }
    }

    void dropstale()
    {
        double now = seconds();
        for (size_t i = 0; i < transfers.size(); i++)
            if (transfers[i].deadline < now)
                transfers.erase(transfers.begin() + (long)i--);
    }

    // Reads the layer's property and deletes it.
    template <class Take> bool readproperty(Take take)
    {
        Atom type = None;
        int format = 0;
        unsigned long nitems = 0, after = 0;
        unsigned char *data = nullptr;
        if (x->XGetWindowProperty(d, w, atom(A_PROPERTY), 0, (long)(HX_MAX_FILE / 4 + 1), True,
                                  AnyPropertyType, &type, &format, &nitems, &after, &data)
            != Success)
            return false;
        bool ok = after == 0 && (data != nullptr || nitems == 0);
        if (ok)
            take(type, format, data, (size_t)nitems);
        if (data != nullptr)
            x->XFree(data);
        return ok;
    }

    // Asks the owner of a selection for target into the layer's property; false when it
    // refused or did not answer in time. An owner that did not answer is not waited for
    // again for the other targets of the same paste.
    bool convert(const Selection &s, Atom target)
    {
        Window owner = x->XGetSelectionOwner(d, s.atom);
        if (owner == None || owner == silent)
            return false;
        x->XDeleteProperty(d, w, atom(A_PROPERTY));
        x->XConvertSelection(d, s.atom, target, atom(A_PROPERTY), w, CurrentTime);
        XEvent ev;
        bool got = wait([&](const XEvent &e) {
            return e.type == SelectionNotify && e.xselection.requestor == w
                   && e.xselection.selection == s.atom && e.xselection.target == target;
        }, ev);
        if (!got)
            silent = owner;
        return got && ev.xselection.property != None;
    }

    // Another owner's value of target, whole or in INCR pieces.
    bool fetch(const Selection &s, Atom target, std::string &value, Atom &type)
    {
        if (!convert(s, target))
            return false;
        // However the owner paces its pieces, the whole read ends in time.
        double until = seconds() + HX_XSEL_READ;
        HXXReceive in;
        if (!readproperty([&](Atom t, int format, const unsigned char *data, size_t n) {
                type = t;
                in.first(t == atom(A_INCR), format, data, n);
            }))
            return false;
        // The delete of the INCR property asked for the first piece.
        while (in.state() == HXXReceive::MORE) {
            XEvent ev;
            if (!wait([&](const XEvent &e) {
                    return e.type == PropertyNotify && e.xproperty.window == w
                           && e.xproperty.atom == atom(A_PROPERTY)
                           && e.xproperty.state == PropertyNewValue;
                }, ev, until))
                return false;
            if (!readproperty([&](Atom t, int format, const unsigned char *data, size_t n) {
                    if (n != 0)
                        type = t;
                    in.piece(format, data, n);
                }))
                return false;
        }
        if (in.state() != HXXReceive::DONE)
            return false;
        value = in.value();
        return true;
    }

    std::vector<HXXTarget> known() const
    {
        return {{atom(A_PNG), HXpictureflavour},      {atom(A_UTF8_STRING), HXtextflavour},
                {atom(A_PLAINUTF8), HXtextflavour}, {XA_STRING, HXtextflavour},
                {atom(A_TEXT), HXtextflavour},      {atom(A_PLAIN), HXtextflavour}};
    }
};

HXXClipboard *HXXClipboard::open()
{
    const XLibrary *x = xlibrary();
    if (x == nullptr)
        return nullptr;
    Display *d = x->XOpenDisplay(nullptr);
    if (d == nullptr)
        return nullptr;
    Impl *impl = new Impl;
    impl->x = x;
    impl->d = d;
    HXS_xguard(d, &impl->lost);
    Quiet q(x, d);
    impl->fd = x->XConnectionNumber(d);
    impl->w = x->XCreateSimpleWindow(d, x->XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    x->XSelectInput(d, impl->w, PropertyChangeMask);
    if (x->XInternAtoms(d, const_cast<char **>(atomnames), A_COUNT, False, impl->atoms) == 0) {
        x->XDestroyWindow(d, impl->w);
        x->XCloseDisplay(d);
        delete impl;
        return nullptr;
    }
    long maxrequest = x->XExtendedMaxRequestSize(d);
    impl->piece = HXX_piecesize(maxrequest > 0 ? maxrequest : x->XMaxRequestSize(d));
    impl->selections[0].atom = impl->atom(A_CLIPBOARD);
    impl->selections[1].atom = XA_PRIMARY;
    return new HXXClipboard(impl, 0);
}

HXXClipboard::~HXXClipboard()
{
    // The primary selection's layer shares the connection, which the clipboard's owns.
    if (which != 0)
        return;
    delete second;
    {
        Quiet q(impl->x, impl->d);
        impl->x->XDestroyWindow(impl->d, impl->w);
        impl->x->XCloseDisplay(impl->d);
    }
    delete impl;
}

HXXClipboard *HXXClipboard::primary()
{
    if (which != 0)
        return this;
    if (second == nullptr)
        second = new HXXClipboard(impl, 1);
    return second;
}

void HXXClipboard::serve()
{
    if (impl->lost)
        return;
    Quiet q(impl->x, impl->d);
    XEvent ev;
    while (impl->x->XPending(impl->d) > 0) {
        impl->x->XNextEvent(impl->d, &ev);
        impl->handle(ev);
    }
    impl->dropstale();
}

bool HXXClipboard::busy() const
{
    return !impl->lost && !impl->transfers.empty();
}

int HXXClipboard::getfd() const
{
    return impl->lost ? -1 : impl->fd;
}

bool HXXClipboard::queued() const
{
    return !impl->lost && impl->x->XEventsQueued(impl->d, QueuedAlready) > 0;
}

std::vector<std::string> HXXClipboard::flavours()
{
    Quiet q(impl->x, impl->d);
    Selection &sel = impl->selections[which];
    std::vector<std::string> out;
    if (impl->owns(sel)) {
        for (const auto &i : sel.items)
            out.push_back(i.first);
        return out;
    }
    if (!impl->convert(sel, impl->atom(A_TARGETS)))
        return out;
    std::vector<unsigned long> targets;
    (void)impl->readproperty([&](Atom type, int format, const unsigned char *data, size_t n) {
        if (type != impl->atom(A_INCR))
            targets = HXX_atoms(format, data, n);
    });
    return HXX_flavours(targets, impl->known());
}

bool HXXClipboard::get(const char *flavour, std::string &data)
{
    Quiet q(impl->x, impl->d);
    Selection &sel = impl->selections[which];
    if (impl->owns(sel)) {
        const std::string *value = sel.item(flavour);
        if (value != nullptr)
            data = *value;
        return value != nullptr;
    }
    std::string value;
    Atom type = None;
    if (strcmp(flavour, HXpictureflavour) == 0) {
        if (!impl->fetch(sel, impl->atom(A_PNG), value, type))
            return false;
        data = value;
        return true;
    }
    if (strcmp(flavour, HXtextflavour) != 0)
        return false;
    if (!impl->fetch(sel, impl->atom(A_UTF8_STRING), value, type)
        && !impl->fetch(sel, XA_STRING, value, type))
        return false;
    data = HXX_enginetext(value, type == XA_STRING);
    return true;
}

bool HXXClipboard::put(const char *flavour, const std::string &data)
{
    if (strcmp(flavour, HXtextflavour) != 0 && strcmp(flavour, HXpictureflavour) != 0)
        return false;
    Quiet q(impl->x, impl->d);
    Selection &sel = impl->selections[which];
    bool replaced = false;
    for (auto &i : sel.items)
        if (i.first == flavour) {
            i.second = data;
            replaced = true;
        }
    if (!replaced)
        sel.items.emplace_back(flavour, data);
    if (sel.owner)
        return true;
    Time t = impl->servertime();
    impl->x->XSetSelectionOwner(impl->d, sel.atom, impl->w, t);
    if (impl->x->XGetSelectionOwner(impl->d, sel.atom) != impl->w) {
        sel.items.clear();
        return false;
    }
    sel.owner = true;
    sel.since = t;
    sel.lost = false;
    return true;
}

bool HXXClipboard::clear()
{
    Quiet q(impl->x, impl->d);
    Selection &sel = impl->selections[which];
    sel.items.clear();
    sel.owner = false;
    impl->x->XSetSelectionOwner(impl->d, sel.atom, None, CurrentTime);
    return true;
}

bool HXXClipboard::owned()
{
    Quiet q(impl->x, impl->d);
    return impl->owns(impl->selections[which]);
}

bool HXXClipboard::taken(bool ask)
{
    serve();
    // A key or a click begins a paste of its own: an owner that kept the last one waiting
    // in vain is asked, and waited for, once more.
    if (ask)
        impl->silent = None;
    Selection &sel = impl->selections[which];
    if (ask && sel.owner) {
        Quiet q(impl->x, impl->d);
        (void)impl->owns(sel);
    }
    bool was = sel.lost;
    sel.lost = false;
    return was;
}

#else

HXXClipboard *HXXClipboard::open()
{
    return nullptr;
}

HXXClipboard::~HXXClipboard() {}
HXXClipboard *HXXClipboard::primary() { return nullptr; }
std::vector<std::string> HXXClipboard::flavours() { return {}; }
bool HXXClipboard::get(const char *, std::string &) { return false; }
bool HXXClipboard::put(const char *, const std::string &) { return false; }
bool HXXClipboard::clear() { return false; }
bool HXXClipboard::owned() { return false; }
bool HXXClipboard::taken(bool) { return false; }
void HXXClipboard::serve() {}
bool HXXClipboard::busy() const { return false; }
int HXXClipboard::getfd() const { return -1; }
bool HXXClipboard::queued() const { return false; }

#endif
