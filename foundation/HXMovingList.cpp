// Object moves and the screen's move services.
//
// A step never sends a message while it walks the ring: a "moveStopped" handler could
// stop, start or delete moves, freeing the node the walk goes on with. So the message of a
// finished move is queued (HXUIDC::delaymessage) and arrives from the queue, which drops
// it when its object is destroyed first.
#include "foundation/HXMovingList.h"

#include <cmath>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

uint2 HXmovespeed = 200;
uint2 HXsyncrate = 9;
real8 HXmovelocktime = 0.0;

namespace {

real8 seglength(const HXPoint *pts, uint2 i)
{
    return hypot((real8)(pts[i + 1].x - pts[i].x), (real8)(pts[i + 1].y - pts[i].y));
}

// Starts segment i: its extent and the object position that ends it.
void startsegment(HXMovingList *node, uint2 i)
{
    const HXRectangle &rect = node->object->getrect();
    node->curpt = i;
    node->dx = node->pts[i + 1].x - node->pts[i].x;
    node->dy = node->pts[i + 1].y - node->pts[i].y;
    node->donex = (int2)(node->pts[i + 1].x - rect.width / 2);
    node->doney = (int2)(node->pts[i + 1].y - rect.height / 2);
}

// Moves the object's top left to (x, y), redrawing where it was and where it is.
bool place(HXObject *optr, int x, int y)
{
    const HXRectangle old = optr->getrect();
    if (old.x == x && old.y == y)
        return false;
    HXRectangle rect = old;
    rect.x = (int2)x;
    rect.y = (int2)y;
    optr->setrect(rect);
    optr->redrawme(HXU_union_rect(old, rect), true);
    return true;
}

// Puts the object's centre on p.
bool center(HXObject *optr, const HXPoint &p)
{
    const HXRectangle &rect = optr->getrect();
    return place(optr, p.x - rect.width / 2, p.y - rect.height / 2);
}

} // namespace

HXMovingList::HXMovingList(HXObject *optr, HXPoint *points, uint2 npoints, Boolean wait)
    : object(optr), pts(points), lastpt((uint2)(npoints - 1)), curpt(0), donex(0), doney(0),
      dx(0.0), dy(0.0), starttime(0.0), duration(0.0), speed(0.0), waited(wait)
{
}

HXMovingList::~HXMovingList()
{
    delete[] reinterpret_cast<char *>(pts);
}

void HXUIDC::addmove(HXObject *optr, HXPoint *pts, uint2 npts, real8 &duration,
                     Boolean waited)
{
    stopmove(optr, false);
    if (npts < 2) {
        // A path needs a segment; the command never asks for less.
        delete[] reinterpret_cast<char *>(pts);
        duration = 0.0;
        return;
    }
    HXMovingList *node = new HXMovingList(optr, pts, npts, waited);
    node->appendto(moving);
    startsegment(node, 0);
    real8 length = 0.0;
    for (uint2 i = 0; i < node->lastpt; i++)
        length += seglength(pts, i);
    if (duration == 0.0) {
        // A move speed of 0 moves at once: at no speed the move would never end.
        node->speed = HXmovespeed != 0 ? (real8)HXmovespeed : HUGE_VAL;
        duration = length / node->speed;
    } else
        node->speed = length / duration;
    node->duration = seglength(pts, 0) / node->speed;
    center(optr, pts[0]);
    HXStack *stack = optr->getstack();
    if (stack != nullptr)
        stack->createpixmap(true);
    node->starttime = HXS_time();
}

void HXUIDC::stopmove(HXObject *optr, Boolean finish)
{
    HXMovingList *node = moving;
    if (node == nullptr)
        return;
    while (node->object != optr) {
        node = node->next();
        if (node == moving)
            return;
    }
    node->remove(moving);
    if (finish)
        center(optr, node->pts[node->lastpt]);
    delete node;
}

void HXUIDC::listmoves(HXExecPoint &ep)
{
    ep.clear();
    bool first = true;
    for (HXMovingList *node : HXDL_ring(moving)) {
        HXExecPoint id(ep);
        if (node->object->getprop(0, P_LONG_ID, id, HXString(), false) != ES_NORMAL)
            id.clear();
        ep.concat(id.getsvalue(), EC_RETURN, first);
        first = false;
    }
}

void HXUIDC::handlemoves(real8 &curtime, real8 &eventtime)
{
    // The next step is due a sync interval from now, unless the caller must wake earlier.
    real8 nextstep = curtime + HXsyncrate / 1000.0;
    if (nextstep < eventtime)
        eventtime = nextstep;
    if (moving == nullptr)
        return;
    if (HXlockmoves) {
        // Locked moves keep their place in time: every start moves on by the locked time.
        if (HXmovelocktime != 0.0) {
            for (HXMovingList *node : HXDL_ring(moving))
                node->starttime += curtime - HXmovelocktime;
        }
        HXmovelocktime = curtime;
        return;
    }
    HXmovelocktime = 0.0;

    bool moved = false;
    uint4 n = 0;
    for ([[maybe_unused]] HXMovingList *node : HXDL_ring(moving))
        n++;
    HXMovingList *node = moving;
    for (uint4 i = 0; i < n; i++) {
        HXMovingList *nextnode = node->next();
        HXObject *optr = node->object;
        const HXRectangle rect = optr->getrect();
        real8 elapsed = curtime - node->starttime;
        int x, y;
        bool done = false;
        real8 overshoot = 0.0;
        // A segment of no length (or of no time) is done at once.
        if (elapsed >= node->duration || !(node->duration > 0.0)
            || (rect.x == node->donex && rect.y == node->doney)) {
            x = node->donex;
            y = node->doney;
            overshoot = elapsed - node->duration;
            done = true;
        } else {
            const HXPoint &from = node->pts[node->curpt];
            x = from.x - rect.width / 2 + (int)(node->dx * elapsed / node->duration);
            y = from.y - rect.height / 2 + (int)(node->dy * elapsed / node->duration);
        }
        if (place(optr, x, y))
            moved = true;
        if (done && node->curpt + 1 < node->lastpt) {
            // Skip the segments that the overshoot already covers.
            do {
                startsegment(node, (uint2)(node->curpt + 1));
                real8 time = seglength(node->pts, node->curpt) / node->speed;
                overshoot -= time;
            } while (overshoot > 0.0 && node->curpt + 1 < node->lastpt);
            node->duration = -overshoot;
            node->starttime = curtime;
        } else if (done) {
            HXMovingList *before = node->prev();
            node->remove(moving);
            if (moving != nullptr)
                moving = before;
            if (!node->waited)
                delaymessage(optr, strclone(HXmovestoppedstring));
            delete node;
        }
        node = nextnode;
    }
    if (moved && moving != nullptr)
        flush(moving->object->getw());
}
