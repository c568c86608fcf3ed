// A group: a control that owns a ring of child controls, bottom layer first.
//
// A group clips and draws its children inside its rectangle, fits that rectangle to them
// (unless lockLocation), can show a label in its border and scroll its content, and passes
// keyboard and mouse events on to its children; groups nest. A background is a group that
// several cards place: the same object with the same children shows on each of them, and
// with backgroundBehavior (flag 0x1000000 clear) it takes the messages its cards do not
// handle. Only direct button children form a radio family.
#ifndef HX_GROUP_H
#define HX_GROUP_H

#include "objects/HXControl.h"
#include "system/HXLimits.h"

// Whether a group at depth (the outermost at 1) may still be read.
inline bool HX_group_depth_ok(uint2 depth) { return depth <= HX_MAX_GROUP_DEPTH; }

// Group flags.
#define GF_RADIO_BEHAVIOR 0x4000
#define GF_TAB_GROUP_BEHAVIOR 0x8000
#define GF_CANT_DELETE 0x10000
#define GF_DONT_SEARCH 0x20000
#define GF_SHOW_NAME 0x40000
#define GF_HAS_MARGINS 0x80000
#define GF_HAS_LABEL 0x200000
#define GF_NOT_BACKGROUND 0x1000000
// A group being made by a drag.
#define CS_GROUP_CREATING 0x40000000

class HXGroup : public HXControl {
    friend struct HXGroupProps;
    HXControl *controls;        // owned
    HXControl *kfocused;
    HXControl *savedkfocus;     // gets the focus when the group does
    HXControl *keychild;        // handling a key press right now
    HXControl *mfocusedchild;
    HXControl *vscrollbar;      // owned, not in controls
    HXControl *hscrollbar;
    int4 hoffset;
    int4 voffset;
    uint2 scrollbarwidth;
    Boolean mousegrab;
    char *label;
    HXRectangle minrect;
    uint2 layer;                // the layer recorded by getcontrols; 65535 when none

public:
    HXGroup();
    HXGroup(const HXGroup &gref);
    ~HXGroup() override;

    Chunk_term gettype() const override { return CT_GROUP; }
    const char *gettypestring() override;
    void open() override;
    void close() override;
    void kfocus() override;
    Boolean kfocusnext(Boolean top) override;
    Boolean kfocusprev(Boolean top) override;
    void kunfocus() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean kup(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    Boolean clearabove(HXControl *target, const HXRectangle &area) override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    Boolean del() override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    Boolean kfocusset(HXControl *target) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
    HXControl *findnum(Chunk_term kind, uint2 &n) override;
    HXControl *findname(Chunk_term kind, const HXString &cname) override;
    HXControl *findid(Chunk_term kind, uint4 id, Boolean alt) override;
    Boolean count(Chunk_term kind, HXObject *stop, uint4 &n) override;
    Boolean maskrect(const HXRectangle &srect) override;
    void installaccels(HXStack *stack) override;
    void removeaccels(HXStack *stack) override;
    HXCdata *getdata(uint4 cardid, Boolean clone) override;
    void replacedata(HXCdata *&data, uint4 cardid) override;
    void compactdata() override;
    void resetfontindex(HXStack *oldstack) override;
    Boolean hscroll(int4 offset) override;
    Boolean vscroll(int4 offset, Boolean doredraw) override;
    void readscrollbars() override;
    void setsbrects() override;
    void resetscrollbars(Boolean move) override;

    // The record after tag 5: children are read until tag 6; any tag no child has ends
    // the record, left on the stream for the enclosing reader.
    IO_stat load(IO_header *stream, const char *version) override;

    // Children.
    void makegroup(HXControl *list, HXObject *newparent);
    // The group a new grouping takes: the last one ungrouped, else one from the template.
    static HXGroup *takegroup();
    HXControl *getcontrols();
    HXControl *peekcontrols() const { return controls; }
    // Whether a handler of a control in the ring, or of one nested inside it, is running:
    // such a control must not be freed under its script.
    static Boolean ringrunning(HXControl *list);
    static Boolean running(const HXControl *control);
    // The levels of groups a control holds, itself included (0 for a control that is no
    // group), and the most of a ring's controls.
    static uint2 nesting(const HXControl *control);
    static uint2 ringnesting(const HXControl *list);
    // The groups a new child of owner stands in: the groups from owner up and, on the card
    // of a stack that edits a group, that group and the groups around it.
    static uint2 depthof(const HXObject *owner);
    // Whether levels more groups may go into owner.
    static bool fits(const HXObject *owner, uint2 levels);
    void setcontrols(HXControl *list);
    void appendcontrol(HXControl *control);
    void removecontrol(HXControl *control, Boolean cf);
    void clearfocus(HXControl *control);
    HXControl *getkfocused() const { return kfocused; }
    HXControl *getmfocused() const { return mfocusedchild; }
    HXControl *getchild(Chunk_term etype, const HXString &expression, Chunk_term otype,
                        Chunk_term ptype);
    void setlayer(uint2 l) { layer = l; }
    HXControl *gethscrollbar() const { return hscrollbar; }
    HXControl *getvscrollbar() const { return vscrollbar; }
    Boolean isbackground() const { return !getflag(GF_NOT_BACKGROUND); }

    // Geometry.
    void computecrect();
    // The children's rectangle with the margins and the border: what computeminrect
    // makes the formatted rectangle.
    HXRectangle fitrect() const;
    Boolean computeminrect();
    void boundcontrols();
    HXRectangle getgrect();
    void drawbord(HXDC *dc, const HXRectangle &dirty);
    // The group's rectangle, visibility or place on a card changed: its stack's window
    // follows when this is the menu-bar group.
    void moved();

    // Radio families (HXGroupEvents.cpp); parid 0 means the current card.
    void radio(uint4 parid, HXControl *control);
    uint2 gethilited(uint4 parid);
    HXControl *gethilitedbutton(uint4 parid);
    uint4 gethilitedid(uint4 parid);
    const char *gethilitedname(uint4 parid);
    void sethilited(uint4 parid, uint2 n);
    void sethilitedid(uint4 parid, uint4 id);
    void sethilitedname(uint4 parid, const HXString &bname);
    void setchildprops(uint4 parid, Properties which, HXExecPoint &value);

private:
    void focuschild(HXControl *child);
    Boolean leavefocus();
    // Scrolls the children by delta along one axis, moving the pixels that stay or redrawing.
    Boolean scrollby(Boolean horizontal, int4 delta, Boolean doredraw);
    // The font's ascent and descent for the label (the engine's own estimate while no
    // font metrics exist).
    void labelmetrics(int2 &ascent, int2 &descent);
};

// Groups dissolved by ungroup, kept so that grouping the same controls again gives back
// the same group (head first).
extern HXGroup *HXungroupedgroups;

#endif
