// The user-interface context: the engine's one interface to the display, with the
// pending-message and timer queue.
//
// So far only the window-less base exists (without a user interface every drawing, window
// and event call is harmless), with the queue's records: what is queued for later (messages
// a script sends in a time, error dialogs, socket and movie callbacks, internal timers) is
// kept here until delivered or cancelled. Delivery goes through HXObject::deliver, which is
// told whether a script supplied the record's parameters.
#ifndef HX_UIDC_H
#define HX_UIDC_H

#include "foundation/HXDefs.h"

class HXObject;
class HXParameter;
struct drawable;

// One queued message or timer.
struct HXMessageList {
    HXObject *object;       // not owned
    const char *message;    // a timer's name is a names-table constant, compared by pointer
    real8 time;             // fire time, seconds on the HXS_time clock
    HXParameter *params;    // owned list
    uint4 id;               // 0 marks an internal timer
    char *ownedname;        // freed with the record: the name of a sent or delayed message
    Boolean fromscript;     // a script supplied the parameters (the send command)
};

class HXUIDC {
protected:
    HXMessageList *messages;
    uint2 nmessages;
    uint2 maxmessages;
    uint4 messageid;        // the last id given out; ids only grow

    // Appends a record; the array grows one record at a time.
    void appendmessage(const HXMessageList &m);

public:
    HXUIDC();
    virtual ~HXUIDC();
    HXUIDC(const HXUIDC &) = delete;
    HXUIDC &operator=(const HXUIDC &) = delete;

    virtual void setstatus(const char *) {}
    // False when a pixmap's contents were lost.
    virtual Boolean setdest(drawable *, uint2) { return true; }
    virtual Boolean open() { return true; }
    virtual Boolean close(Boolean) { return true; }
    // Pushes pending drawing of a window to the screen.
    virtual void flush(drawable *) {}
    virtual void destroybackdrop() {}
    // Draws every exposed window now.
    virtual void expose() {}
    // True when the user asked to interrupt.
    virtual Boolean abortkey() { return false; }
    // Waits up to seconds (dispatching: sent messages may be delivered; anyevent: return
    // after the first one handled). True when the engine is quitting.
    virtual Boolean wait(real8 seconds, Boolean dispatching, Boolean anyevent);
    // Sends the "signal" messages for the user signals counted since the last call.
    void siguser();

    // Queues name (owned) for object at an absolute time with params (owned), under the
    // next id, which becomes the result. fromscript: a script supplied the parameters.
    virtual void addmessage(HXObject *optr, char *name, real8 time, HXParameter *params,
                            Boolean fromscript = false);
    // Queues name (owned) for object now, with up to two parameters whose text it owns
    // (p2 only with p1).
    virtual void delaymessage(HXObject *optr, char *name, char *p1 = nullptr,
                              char *p2 = nullptr);
    // An internal timer delay milliseconds from now; an object's pending timer of the same
    // name pointer only gets the new time.
    void addtimer(HXObject *optr, const char *name, uint2 delay);
    void cancelmessageindex(uint2 i, Boolean dodelete);
    void cancelmessageid(uint4 id);
    // Every record of the object, or with name only those of that name pointer.
    void cancelmessageobject(HXObject *optr, const char *name);
};

#endif
