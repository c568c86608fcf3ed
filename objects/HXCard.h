// A card: one page of a stack.
//
// A card does not own its controls: the stack keeps every control in its control list and
// the card holds a ring of references by id, bottom layer first. A background is a group
// that several cards refer to. A card is either attached (in its stack's ring, its controls
// in the stack's list) or detached and owning its controls (CS_OWN_CONTROLS): deleted, cut,
// copied, or cloned without attaching. A detached card keeps its controls' per-card content
// in savedata until it is attached again.
//
// The card routes the stack's mouse and keyboard events to the control under the mouse or
// with the keyboard focus, or handles them itself by tool; it offers a message that started
// at itself or at a control placed directly on it to its background groups, top layer
// first, before its stack.
#ifndef HX_CARD_H
#define HX_CARD_H

#include "foundation/HXPool.h"
#include "objects/HXObject.h"
#include "script/HXEnums.h"

class HXCdata;
class HXControl;
class HXGroup;
class HXObjptr;

// Card flags.
#define CDF_CANT_DELETE 0x4000
#define CDF_MARKED 0x8000
#define CDF_DONT_SEARCH 0x10000
// Card state.
#define CS_OWN_CONTROLS 0x4000
#define CS_INSIDE 0x8000            // the mouse is inside the card, or the card holds it
#define CS_SELECTING 0xF00          // a selection rectangle is being dragged
#define CS_DELETING 0x10000         // del is under way: a handler it sends to may not delete again

class HXCard : public HXObject {
    friend struct HXCardProps;
    friend struct HXHcaccess;
    HXObjptr *objptrs;          // layer order, bottom first
    // Where findref last found a control, so that a walk asking for each control in layer
    // order goes on from there; none again whenever a reference is deleted.
    mutable HXObjptr *lastref = nullptr;
    HXObjptr *kfocused;
    HXObjptr *oldkfocused;      // the focus to give back when the card gets it again
    HXObjptr *mfocused;
    HXControl *defbutton;
    HXControl *odefbutton;      // the default button when the card opened
    Boolean mgrab;              // a control or the card holds the pressed mouse
    HXCdata *savedata;          // the controls' content while detached

public:
    HXCard();
    HXCard(const HXCard &cref);
    ~HXCard() override;
    // A stack holds them by the thousand: they come from the pool.
    static void *operator new(size_t size) { return HXPool::shared().allocate(size); }
    static void operator delete(void *block, size_t size) { HXPool::shared().release(block, size); }

    Chunk_term gettype() const override { return CT_CARD; }
    const char *gettypestring() override;
    void open() override;
    void close() override;
    void kfocus() override;
    Boolean kfocusnext(Boolean top) override;
    Boolean kfocusprev(Boolean bottom) override;
    void kunfocus() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean kup(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    void mfocustake(HXControl *target) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    Boolean clearabove(HXControl *target, const HXRectangle &area) override;
    void redrawme(const HXRectangle &area, Boolean force) override;
    void timer(const char *mname, HXParameter *params) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    Boolean cut(Boolean first) override;
    Boolean copy(Boolean first) override;
    Boolean del() override;
    void paste(HXObject *&pasted) override;
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean fromcard) override;

    // The record: tag 4, the object record, the property sets, then tag 7 and the id of
    // each reference. Loading stops at the first other tag, leaving the stream on it.
    IO_stat load(IO_header *stream, const char *version);
    IO_stat save(IO_header *stream);

    // Structure.
    HXObjptr *newcontrol(HXControl *control, Boolean redraw);
    Boolean removecontrol(HXControl *control, Boolean redraw, Boolean clearfocus);
    void clearfocus(HXObjptr *oldptr, HXObjptr *newptr);
    Boolean relayer(HXControl *control, uint2 layer);
    HXControl *getchild(Chunk_term how, const HXString &what, Chunk_term kind, Chunk_term part);
    Boolean count(Chunk_term kind, Chunk_term part, HXObject *stop, uint4 &n, Boolean hyper);
    Boolean countme(uint4 groupid, Boolean marked);
    HXCard *findname(Chunk_term kind, const HXString &cname);
    HXCard *findid(Chunk_term kind, uint4 id, Boolean alt);
    Boolean getchildid(uint4 id) { return checkid(id); }
    Boolean checkid(uint4 id);
    void resetid(uint4 oldid, uint4 newid);
    HXObjptr *getrefs();
    HXObjptr *peekrefs() const { return objptrs; }
    // The reference of a control that lies directly on the card, or none.
    HXObjptr *findref(const HXControl *control) const;
    Boolean places(const HXControl *control) const { return findref(control) != nullptr; }
    // Whether a control is a background: a group that passes messages as one.
    static bool isbackground(const HXControl *control);
    HXControl *getkfocused();
    HXControl *getmfocused();
    HXCard *clone(Boolean attach, Boolean controls);
    void clonedata(HXCard *from);
    void replacedata(HXStack *stack);
    void clean();
    void clear();
    void installaccels(HXStack *stack);
    void removeaccels(HXStack *stack);
    void selectedbutton(uint2 family, Boolean background, HXExecPoint &ep);
    // Whether a field of the card holds what for this card, fields in layer order (inside
    // groups too, except groups with dontSearch); false for a card with dontSearch. With
    // resume the fields before the found field are skipped; mark goes to HXField::find.
    Boolean find(HXExecPoint &ep, Find_mode mode, const HXString &what, Boolean resume,
                 Boolean mark);
    // A card-sized image on top, with the mouse focus: none until images exist.
    HXControl *createimage();
    HXCdata *getsavedata() const { return savedata; }
    void setmark(Boolean on) { setflag(on, CDF_MARKED); }
    Boolean getmark() const { return getflag(CDF_MARKED); }
    void resize(uint2 width, uint2 height);
    void setdefbutton(HXControl *button) { defbutton = button; }
    HXControl *getdefbutton() const { return defbutton != nullptr ? defbutton : odefbutton; }
    HXControl *getodefbutton() const { return odefbutton; }
    void freedefbutton(HXControl *button);
    void grab() { mgrab = true; }
    void ungrab() { mgrab = false; }
    Boolean getgrab() const { return mgrab; }

    // Events, focus and drawing (HXCardEvents.cpp).
    void kfocusset(HXControl *target);
    Boolean groupmessage(const char *mname, HXCard *other);
    void draw(HXDC *dc, const HXRectangle &dirty);
    void drawcardborder(HXDC *dc, const HXRectangle &dirty);
    HXRectangle computecrect();
    void updateselection(HXControl *control, const HXRectangle &oldrect,
                         const HXRectangle &newrect, HXRectangle &redraw);

    HXCard *next() const { return static_cast<HXCard *>(HXDLlist::next()); }
    HXCard *prev() const { return static_cast<HXCard *>(HXDLlist::prev()); }

private:
    void foraccels(void (HXControl::*op)(HXStack *), HXStack *stack);
    // Whether a reference passes the part filter of count and getchild.
    static Boolean candidate(HXControl *control, Chunk_term kind, Chunk_term part);
    // Sets the default buttons after a control took the focus.
    void updatedefbutton();
    // Moves the keyboard focus to the next (forward) or previous control that takes it,
    // from the first or last one with edge, else from the focused one.
    Boolean kfocusstep(Boolean forward, Boolean edge);
    // Gives the mouse focus to a reference, sending the leave and enter messages.
    void setmfocus(HXObjptr *ref);
};

// The selection rectangle being dragged and the point where the drag started, engine-wide.
extern HXRectangle HXselrect;
extern int2 HXselstartx;
extern int2 HXselstarty;

#endif
