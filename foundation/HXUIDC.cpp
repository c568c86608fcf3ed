// The user-interface context: the window-less bodies, the bitmaps they make, the queue and
// the base wait.
#include "foundation/HXUIDC.h"

#include "system/HXAudio.h"

#include <cassert>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "controls/HXButton.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "raster/HXBitmap.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXObject.h"
#include "raster/HXPixmap.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// The smallest queue array; from there it doubles.
const uint4 MIN_MESSAGES = 8;

void freeparams(HXParameter *p)
{
    while (p != nullptr) {
        HXParameter *next = p->getnext();
        delete p;
        p = next;
    }
}

} // namespace

uint2 HXwaitdepth = 0;
uint4 HXdispatchlevel = 0;

HXEventnode::HXEventnode(const EventRecord &e)
{
    event.what = e.what;
    event.message = e.message;
    event.when = e.when;
    event.wherev = e.wherev;
    event.whereh = e.whereh;
    event.modifiers = e.modifiers;
}

// A socket's message goes to the queue of the screen in use.
static void postsocket(HXObject *optr, const char *message, uint2 n, char **params,
                       const uint4 *lengths)
{
    if (HXscreen == nullptr) {
        for (uint2 i = 0; i < n; i++)
            delete[] params[i];
        return;
    }
    HXscreen->delayparams(optr, strclone(message), n, params, lengths);
}

// The system layer waits on the screen, not dispatching, so that a long shell command or a
// full pipe leaves the engine drawing and can be stopped.
static bool systemidle(real8 seconds)
{
    if (HXscreen == nullptr) {
        (void)HXS_poll(seconds, -1);
        return HXinterrupt || HXabortsignal || HXtermsignal;
    }
    return HXscreen->quietwait(seconds) || HXinterrupt;
}

// Quiet waits in progress, however nested.
static uint4 quietwaits = 0;

// The time a termination signal gives "shutDown": past it the handler's next wait or
// loop turn stops it, and the engine closes down. The signal's alarm ends the engine
// anyway 0.8 seconds after the signal (HXS_watchtermination).
static const real8 SHUTDOWN_TIME = 0.4;
// While the signal's shutDown runs within its time: the HXS_time at which that ends.
static bool shuttingdown = false;
static real8 shutdownend = 0.0;
// Once the signal's shutDown has ended or had its time: no script runs from then on.
static bool shutdownover = false;

HXUIDC::HXUIDC()
    : messages(nullptr), nmessages(0), maxmessages(0), messageid(0), lockmods(false)
{
    HXsocketpost = postsocket;
    HXidlehook = systemidle;
}

HXUIDC::~HXUIDC()
{
    while (nmessages != 0)
        cancelmessageindex(nmessages - 1, true);
    delete[] reinterpret_cast<char *>(messages);
}

// Window-less bodies.

Boolean HXUIDC::getwindowgeometry(drawable *, HXRectangle &rect)
{
    rect.x = 0;
    rect.y = 0;
    rect.width = 32;
    rect.height = 32;
    return true;
}

Boolean HXUIDC::getpixmapgeometry(drawable *, uint2 &width, uint2 &height, uint2 &depth)
{
    width = 32;
    height = 32;
    depth = 8;
    return true;
}

char *HXUIDC::gettextselection(drawable *, Boolean)
{
    return empty();
}

Boolean HXUIDC::grabselection(drawable *, Boolean, char *data)
{
    delete[] data;
    return false;
}

HXBitmap *HXUIDC::createimage(uint2 depth, uint2 width, uint2 height, Boolean set,
                              uint1 value, Boolean, Boolean)
{
    uint4 bytesperline = (((uint4)width * depth + 31) / 8) & ~(uint4)3;
    HXBitmap *image =
        HXB_newbitmap(width, height, (uint1)depth, (uint1)depth, bytesperline, false);
    if (image != nullptr && set)
        memset(image->data, value, (size_t)bytesperline * height);
    return image;
}

void HXUIDC::destroyimage(HXBitmap *image)
{
    if (image == nullptr)
        return;
    HXB_freedata(image->data);
    delete image;
}

HXBitmap *HXUIDC::copyimage(HXBitmap *source, Boolean invert)
{
    if (source == nullptr)
        return nullptr;
    HXBitmap *image = HXB_newbitmap(source->width, source->height, source->depth,
                                    source->bits_per_pixel, source->bytes_per_line, false);
    if (image == nullptr)
        return nullptr;
    char *data = image->data;
    *image = *source;
    image->data = data;
    size_t size = (size_t)source->bytes_per_line * source->height;
    if (source->data != nullptr)
        memcpy(data, source->data, size);
    else
        memset(data, 0, size);
    if (invert)
        for (size_t i = 0; i < size; i++)
            data[i] = (char)~data[i];
    return image;
}

HXBitmap *HXUIDC::getimage(drawable *, int2, int2, uint2 width, uint2 height, Boolean)
{
    uint4 bytesperline = ((uint4)width + 3) & ~(uint4)3;
    HXBitmap *image = HXB_newbitmap(width, height, 8, 8, bytesperline, false);
    if (image != nullptr)
        memset(image->data, 0, (size_t)bytesperline * height);
    return image;
}

void HXUIDC::updatemenubar(Boolean)
{
    if (HXdefaultmenubar == nullptr)
        HXdefaultmenubar = HXmenubar;
    HXObject *g = HXmenubar != nullptr ? HXmenubar : HXdefaultmenubar;
    if (g == nullptr || g->gettype() != CT_GROUP)
        return;
    // findmenu sends no message: the group's ring stays as it is during the walk.
    HXControl *ring = static_cast<HXGroup *>(g)->peekcontrols();
    for (HXControl *c : HXDL_ring(ring)) {
        if (HXButton *b = dynamic_cast<HXButton *>(c))
            (void)b->findmenu();
    }
}

HXColor *HXUIDC::getaccentcolors()
{
    if (HXlook == LF_AM)
        HXlook = LF_MAC;
    return nullptr;
}

// The queue.

void HXUIDC::appendmessage(const HXMessageList &m)
{
    if (nmessages == maxmessages) {
        // Doubling keeps a script that queues many messages linear; a 32-bit count holds
        // more records than memory does.
        uint4 newmax = maxmessages < MIN_MESSAGES ? MIN_MESSAGES : maxmessages * 2;
        char *data = reinterpret_cast<char *>(messages);
        HXU_realloc(&data, nmessages, newmax, sizeof(HXMessageList));
        messages = reinterpret_cast<HXMessageList *>(data);
        maxmessages = newmax;
    }
    messages[nmessages++] = m;
}

void HXUIDC::beep()
{
    HXS_beep(1440, 500, 100);
}

void HXUIDC::addmessage(HXObject *optr, char *name, real8 time, HXParameter *params,
                        Boolean fromscript)
{
    HXMessageList m = {optr, name, time, params, ++messageid, name, fromscript};
    appendmessage(m);
    if (HXresult != nullptr) {
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%u", messageid);
        HXresult->copysvalue(HXString(buffer));
    }
}

void HXUIDC::delaymessage(HXObject *optr, char *name, char *p1, char *p2)
{
    // A message for no object could never be delivered.
    if (optr == nullptr) {
        delete[] name;
        delete[] p1;
        delete[] p2;
        return;
    }
    HXParameter *params = nullptr;
    if (p1 != nullptr) {
        params = new HXParameter;
        params->setbuffer(p1, (uint4)strlen(p1));
        if (p2 != nullptr) {
            HXParameter *second = new HXParameter;
            second->setbuffer(p2, (uint4)strlen(p2));
            params->setnext(second);
        }
    } else
        delete[] p2;
    HXMessageList m = {optr, name, HXS_time(), params, ++messageid, name, false};
    appendmessage(m);
}

void HXUIDC::delayparams(HXObject *optr, char *name, uint2 n, char **params,
                         const uint4 *lengths)
{
    if (optr == nullptr) {
        delete[] name;
        for (uint2 i = 0; i < n; i++)
            delete[] params[i];
        return;
    }
    HXParameter *first = nullptr, *last = nullptr;
    for (uint2 i = 0; i < n; i++) {
        HXParameter *p = new HXParameter;
        p->setbuffer(params[i], lengths[i]);
        if (last == nullptr)
            first = p;
        else
            last->setnext(p);
        last = p;
    }
    HXMessageList m = {optr, name, HXS_time(), first, ++messageid, name, false};
    appendmessage(m);
}

void HXUIDC::addtimer(HXObject *optr, const char *name, uint2 delay)
{
    real8 time = HXS_time() + delay / 1000.0;
    for (uint4 i = 0; i < nmessages; i++)
        if (messages[i].object == optr && messages[i].message == name) {
            messages[i].time = time;
            return;
        }
    HXMessageList m = {optr, name, time, nullptr, 0, nullptr, false};
    appendmessage(m);
}

void HXUIDC::cancelmessageindex(uint4 i, Boolean dodelete)
{
    assert(i < nmessages);
    if (dodelete) {
        freeparams(messages[i].params);
        delete[] messages[i].ownedname;
    }
    nmessages--;
    // The later records move down one, so the array keeps the order of arrival.
    memmove(&messages[i], &messages[i + 1], (size_t)(nmessages - i) * sizeof(HXMessageList));
}

void HXUIDC::cancelmessageid(uint4 id)
{
    for (uint4 i = 0; i < nmessages; i++)
        if (messages[i].id == id) {
            cancelmessageindex(i, true);
            return;
        }
}

bool HXUIDC::hasdue(real8 now) const
{
    for (uint4 i = 0; i < nmessages; i++)
        if (messages[i].time <= now)
            return true;
    return false;
}

void HXUIDC::cancelmessageobject(HXObject *optr, const char *name)
{
    uint4 i = 0;
    while (i < nmessages) {
        if (messages[i].object == optr && (name == nullptr || messages[i].message == name))
            cancelmessageindex(i, true);
        else
            i++;
    }
}

void HXUIDC::queuednames(std::vector<const char *> &names) const
{
    for (uint4 i = 0; i < nmessages; i++)
        if (messages[i].ownedname != nullptr)
            names.push_back(messages[i].ownedname);
}

void HXUIDC::listmessages(HXExecPoint &ep)
{
    // Put together in a buffer of its own that doubles, so a long queue lists in linear
    // time, and handed to ep once.
    char *list = nullptr;
    size_t length = 0;
    size_t size = 0;
    char *number = nullptr;
    uint4 numbersize = 0;
    for (uint4 i = 0; i < nmessages; i++) {
        const HXMessageList &m = messages[i];
        if (m.id == 0)
            continue;
        char id[16];
        int idlength = snprintf(id, sizeof id, "%u", m.id);
        uint4 timelength = HXU_r8tos(number, numbersize, m.time, 6, 6, 0);
        HXExecPoint oep(ep);
        oep.clear();
        if (m.object->getprop(0, P_LONG_ID, oep, HXString(), false) != ES_NORMAL)
            oep.clear();
        const HXString &longid = oep.getsvalue();
        size_t namelength = strlen(m.message);
        size_t needed = length + (length != 0 ? 1 : 0) + (size_t)idlength + timelength
            + namelength + longid.getlength() + 3;
        if (needed > size) {
            size_t newsize = size == 0 ? 256 : size;
            while (newsize < needed)
                newsize *= 2;
            char *grown = new char[newsize];
            if (length != 0)
                memcpy(grown, list, length);
            delete[] list;
            list = grown;
            size = newsize;
        }
        if (length != 0)
            list[length++] = '\n';
        memcpy(list + length, id, (size_t)idlength);
        length += (size_t)idlength;
        list[length++] = ',';
        memcpy(list + length, number, timelength);
        length += timelength;
        list[length++] = ',';
        memcpy(list + length, m.message, namelength);
        length += namelength;
        list[length++] = ',';
        if (longid.getlength() != 0)
            memcpy(list + length, longid.getstring(), longid.getlength());
        length += longid.getlength();
    }
    ep.clear();
    if (length != 0)
        ep.copysvalue(list, (uint4)length);
    delete[] list;
    HXU_freetext(number);
}

Boolean HXUIDC::handlepending(real8 &curtime, real8 &eventtime, Boolean dispatching)
{
    Boolean handled = false;
    while (nmessages != 0) {
        // The earliest eligible record; of equal times the first queued. Only timers
        // while not dispatching.
        uint4 chosen = nmessages;
        for (uint4 i = 0; i < nmessages; i++)
            if ((dispatching || messages[i].id == 0)
                && (chosen == nmessages || messages[i].time < messages[chosen].time))
                chosen = i;
        if (chosen == nmessages)
            break;
        HXMessageList &m = messages[chosen];
        if (m.time > curtime) {
            if (m.time < eventtime)
                eventtime = m.time;
            break;
        }
        if (!dispatching && strcmp(m.message, HXidlestring) == 0) {
            // Idle handlers wait for a dispatching wait; the rate is never below 1.
            m.time = curtime + (HXidlerate == 0 ? 1 : HXidlerate) / 1000.0;
            continue;
        }

        handled = true;
        HXObject *optr = m.object;
        const char *name = m.message;
        HXParameter *params = m.params;
        char *ownedname = m.ownedname;
        Boolean fromscript = m.fromscript;
        // Out of the queue first: the handler must not find or cancel it.
        cancelmessageindex(chosen, false);
        HXSaveprops sp;
        HXU_saveprops(sp);
        HXU_resetprops(false);
        optr->deliver(name, params, fromscript);
        HXU_restoreprops(sp);
        freeparams(params);
        delete[] ownedname;
        curtime = HXS_time();
    }
    if (moving != nullptr)
        handlemoves(curtime, eventtime);
    real8 sockettime = IO_cleansockets(curtime);
    if (sockettime < eventtime)
        eventtime = sockettime;
    return handled;
}

Boolean HXUIDC::wait(real8 seconds, Boolean dispatching, Boolean anyevent)
{
    HXWaitcount counted;
    real8 now = HXS_time();
    real8 end = waitend(now + (seconds < 0.0 ? 0.0 : seconds));
    do {
        real8 eventtime = end;
        Boolean handled = handlepending(now, eventtime, dispatching);
        siguser();
        if (HXquit)
            return true;
        // Sockets are served here too: without windows nothing else would.
        if (HXnsockets != 0 && HXS_handle_sockets()) {
            handled = true;
            eventtime = now;
        }
        // A wait for the first event ends with the delivery, not at the next record.
        if (anyevent && handled)
            return false;
        if (now < eventtime) {
            Boolean input = HXS_poll(eventtime - now, 0);
            if (anyevent && input)
                return false;
            now = HXS_time();
        }
    } while (now < end);
    return overtime();
}

// Where a signal goes: the default stack's current card, or the stack itself while it has
// no card.
static HXObject *signaltarget()
{
    if (HXdefaultstackptr == nullptr)
        return nullptr;
    HXCard *card = HXdefaultstackptr->getcurcard();
    return card != nullptr ? static_cast<HXObject *>(card) : HXdefaultstackptr;
}

Boolean HXUIDC::abortkey()
{
    // A script that never waits still ends when the engine is asked to.
    if (HXtermsignal && quietwaits == 0)
        siguser();
    // Asked only once a termination signal came: this runs at every statement.
    return HXterminating && signalstops();
}

Boolean HXUIDC::signalstops()
{
    (void)overtime();
    return shutdownover;
}

real8 HXUIDC::waitend(real8 end)
{
    return shuttingdown && end > shutdownend ? shutdownend : end;
}

Boolean HXUIDC::overtime()
{
    if (!shuttingdown || HXS_time() < shutdownend)
        return false;
    shuttingdown = false;
    shutdownover = true;
    HXquit = true;
    HXexitall = true;
    return true;
}

Boolean HXUIDC::stoppedbysignal()
{
    return HXterminating && !shuttingdown;
}

// The termination signal ends the engine as quit does, without asking: "shutDown" goes to
// the default stack and has its time, every running handler ends, and the main loop
// closes down.
static void terminate()
{
    static bool terminating = false;
    if (terminating)
        return;
    terminating = true;
    HXS_telltermination();
    if (HXdefaultstackptr != nullptr) {
        shutdownend = HXS_time() + SHUTDOWN_TIME;
        shuttingdown = true;
        (void)HXdefaultstackptr->message(HXshutdownstring);   // stops whatever it answers
        shuttingdown = false;
    }
    // The call or loop turn that noticed the signal, and startUp when that has not been
    // sent yet, do not go on after shutDown.
    shutdownover = true;
    HXexitcode = -1;
    HXquit = true;
    HXexitall = true;
}

Boolean HXUIDC::quietwait(real8 seconds)
{
    if (HXtermsignal || overtime())
        return true;
    quietwaits++;
    Boolean aborted = wait(seconds, false, true);
    quietwaits--;
    return aborted || HXtermsignal;
}

void HXUIDC::siguser()
{
    if (HXchildsignal)
        HXS_checkprocesses();
    if (quietwaits != 0)
        return;
    if (HXtermsignal) {
        HXtermsignal = 0;
        terminate();
    }
    // The signal messages are notifications: their handlers' errors are reported by the
    // message path.
    while (HXsigusr1.load() != 0) {
        HXsigusr1--;
        if (HXObject *target = signaltarget())
            (void)target->message(HXsignalstring, HXString("1"));
    }
    while (HXsigusr2.load() != 0) {
        HXsigusr2--;
        if (HXObject *target = signaltarget())
            (void)target->message(HXsignalstring, HXString("2"));
    }
}
