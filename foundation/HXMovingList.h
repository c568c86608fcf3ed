// Object moves: one node per moving object in a ring held by the screen (HXUIDC).
//
// A move glides the object's centre along a path, segment by segment, at a constant speed;
// positions follow from the clock, not from the number of steps taken, so a late step
// catches up. The screen's waits advance every move (HXUIDC::handlemoves); the move and
// stop commands and a control's destruction start and end them (addmove, stopmove).
#ifndef HX_MOVINGLIST_H
#define HX_MOVINGLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

class HXObject;

extern uint2 HXmovespeed;   // "movespeed": pixels per second, 200 at start
extern uint2 HXsyncrate;    // "syncrate": milliseconds between steps, 9 at start, at least 1
// The clock time of the last step made while moves were locked ("lockmoves", in
// foundation/HXSaveprops.h); 0 when they are not.
extern real8 HXmovelocktime;

class HXMovingList : public HXDLlist {
public:
    HXObject *object;       // not owned
    HXPoint *pts;           // the path of the centre; owned (a new[] block of char)
    uint2 lastpt;           // the number of points - 1: the number of segments
    uint2 curpt;            // the current segment runs from pts[curpt] to pts[curpt + 1]
    int2 donex;             // the object's left and top when its centre ends the segment
    int2 doney;
    real8 dx;               // the extent of the current segment
    real8 dy;
    real8 starttime;        // when the current segment started
    real8 duration;         // how long it takes
    real8 speed;            // pixels per second along the path
    Boolean waited;         // the caller waits for this move: it ends without a message

    HXMovingList(HXObject *optr, HXPoint *points, uint2 npoints, Boolean wait);
    ~HXMovingList() override;
    HXMovingList(const HXMovingList &) = delete;
    HXMovingList &operator=(const HXMovingList &) = delete;

    HXMovingList *next() const { return static_cast<HXMovingList *>(HXDLlist::next()); }
    HXMovingList *prev() const { return static_cast<HXMovingList *>(HXDLlist::prev()); }
};

#endif
