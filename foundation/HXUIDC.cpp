// The user-interface context's queue records.
#include "foundation/HXUIDC.h"

#include <cstdio>
#include <ctime>

#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "platform/host/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXVariable.h"

HXUIDC::HXUIDC() : messages(nullptr), nmessages(0), maxmessages(0), messageid(0) {}

HXUIDC::~HXUIDC()
{
    // Nobody can deliver or cancel the records after this, so they go with the queue.
    while (nmessages != 0)
        cancelmessageindex(nmessages - 1, true);
    delete[] reinterpret_cast<char *>(messages);
}

void HXUIDC::appendmessage(const HXMessageList &m)
{
    if (nmessages == maxmessages) {
        char *data = reinterpret_cast<char *>(messages);
        HXU_realloc(&data, maxmessages, maxmessages + 1, sizeof(HXMessageList));
        messages = reinterpret_cast<HXMessageList *>(data);
        maxmessages++;
    }
    messages[nmessages++] = m;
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

void HXUIDC::addtimer(HXObject *optr, const char *name, uint2 delay)
{
    real8 time = HXS_time() + delay / 1000.0;
    for (uint2 i = 0; i < nmessages; i++)
        if (messages[i].object == optr && messages[i].message == name) {
            messages[i].time = time;
            return;
        }
    HXMessageList m = {optr, name, time, nullptr, 0, nullptr, false};
    appendmessage(m);
}

void HXUIDC::cancelmessageindex(uint2 i, Boolean dodelete)
{
    if (dodelete) {
        HXParameter *p = messages[i].params;
        while (p != nullptr) {
            HXParameter *next = p->getnext();
            delete p;
            p = next;
        }
        delete[] messages[i].ownedname;
    }
    nmessages--;
    for (uint2 j = i; j < nmessages; j++)
        messages[j] = messages[j + 1];
}

void HXUIDC::cancelmessageid(uint4 id)
{
    for (uint2 i = 0; i < nmessages; i++)
        if (messages[i].id == id) {
            cancelmessageindex(i, true);
            return;
        }
}

void HXUIDC::cancelmessageobject(HXObject *optr, const char *name)
{
    uint2 i = 0;
    while (i < nmessages) {
        if (messages[i].object == optr && (name == nullptr || messages[i].message == name))
            cancelmessageindex(i, true);
        else
            i++;
    }
}

Boolean HXUIDC::wait(real8 seconds, Boolean, Boolean)
{
    // Nothing delivers queued records or counts signals yet, so without a window system
    // the wait only lets the time pass, checking the quit flag every tenth of a second.
    real8 now = HXS_time();
    real8 end = now + (seconds < 0.0 ? 0.0 : seconds);
    for (;;) {
        siguser();
        if (HXquit)
            return true;
        if (now >= end)
            return false;
        real8 step = end - now < 0.1 ? end - now : 0.1;
        struct timespec ts = {0, (long)(step * 1e9)};
        nanosleep(&ts, nullptr);
        now = HXS_time();
    }
}

void HXUIDC::siguser()
{
    // The platform layer's signal handlers, which count user signals, come later.
}
