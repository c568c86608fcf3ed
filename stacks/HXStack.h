// The stack: a window of cards, with its controls, clips and substacks.
//
// Only what start-up, the main loop and a plain script file need exists so far: a stack is
// an object, so it opens, closes and receives messages through HXObject's interface; its
// step of the message path runs its own script and then passes on to its owner.
#ifndef HX_STACK_H
#define HX_STACK_H

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"

#define HX_STACK_HC_ADDRESSING 0x400000
#define HX_STACK_CANT_MODIFY 0x40000
#define HX_STACK_HC_STACK 0x800000
// State bits.
#define HX_STACK_MARKED_MODE 0x20000   // card counting considers only marked cards
#define HX_STACK_KEYED 0x100000        // no password, or its password was given

class HXCard;
class HXControl;
class HXGroup;
struct HXFontStruct;

class HXStack : public HXObject {
    uint4 nextid = 1001;            // the last id given to an object of the stack
    drawable *window = nullptr;     // none while the stack is not open

protected:
    uint1 mode = WM_CLOSED;         // Window_mode the window was opened in

public:
    HXStack();
    ~HXStack() override;

    Chunk_term gettype() const override { return CT_STACK; }
    const char *gettypestring() override { return HXstackstring; }
    HXStack *getstack() override { return this; }

    // A main stack's long name and long id are "stack" and its name in quotes; the rest
    // are the properties every object has.
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective) override;

    // The stack's step of the message path: its own handler, then (when passing) its owner,
    // skipping a home stack that was not read from a file.
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override;
    // Makes text (new[], owned from here on) the stack's script and parses it. False after
    // a diagnostic on standard error when the script does not parse or has no handler.
    bool setscript(char *text);

    uint4 newid() { return ++nextid; }
    // "hcAddressing": the "card" and "bkgnd" prefixes of control names.
    Boolean hcaddress() const { return getflag(HX_STACK_HC_ADDRESSING); }
    // The tool in effect here: the engine's tool in a stack open as an editable top-level
    // window, else browse; the help tool stays the help tool.
    Tool gettool() const
    {
        if (mode == WM_TOP_LEVEL)
            return HXcurtool;
        return HXcurtool == T_HELP ? T_HELP : T_BROWSE;
    }
    drawable *getwindow() const { return window; }

    // For the debugger and message-box hooks (script/HXDebug.cpp). Until stacks have cards,
    // substacks and windows: a stack finds only itself by its own name, has no children,
    // is never open (mode 0) and cannot be opened or raised.
    HXStack *findstackname(const HXString &sname)
    {
        return getname() != nullptr && sname.getlength() > 0 && sname == HXString(getname())
            ? this
            : nullptr;
    }
    uint2 userlevel() const { return (uint2)(flags & 7); }
    uint2 getmode() const { return mode; }
    void raise() {}
    void openrect(const HXRectangle &, uint2) {}

    // For object moves and the tool chooser. No stack has an off-screen buffer, a menu bar
    // or a cursor of its own yet, so there is nothing to make, scroll, show or re-apply.
    void createpixmap(Boolean) {}
    uint2 getscroll() const { return 0; }
    void resetcursor(Boolean) {}
    void updatemenubar() {}

    // ---- The cards and controls of the stack, and its font table: what the object
    // model needs of its stack (stacks/HXStackObjects.cpp). ----
private:
    HXCard *cards = nullptr;            // ring in card order
    HXCard *curcard = nullptr;
    HXControl *controls = nullptr;      // the top-level controls in layer order
    HXGroup *editing = nullptr;         // the group edited on its own, or none
    HXControl *savecontrols = nullptr;  // the stack's controls, set aside meanwhile
    uint4 backgroundid = 0;             // while set, only cards placing that group count
    struct Fontentry {
        char *name;                     // owned
        uint2 size;
        uint2 style;
        HXFontStruct *font;             // loaded on first use; none until fonts exist
    };
    Fontentry *fonts = nullptr;
    uint2 nfonts = 0;
    HXRectangle pendingrect = {0, 0, 0, 0};
    Boolean redrawpending = false;
    // Deletes the cards, the controls and the font table (the destructor).
    void deleteobjects();

public:
    HXCard *getcards() const { return cards; }
    HXCard *getcurcard() const { return curcard; }
    HXControl *getcontrols() const { return controls; }
    // Takes the card: after the current card (which it becomes, "newCard" sent), or as
    // the only card of an empty stack.
    void appendcard(HXCard *card);
    // Unlinks the card: goes to the next one first, keeps one blank card in a stack that
    // would be left without; drops the card from the recent and pushed cards.
    void removecard(HXCard *card);
    // Moves a card to a position; 0 or 1 puts it first, a number past the end last.
    void renumber(HXCard *card, uint4 number);
    void appendcontrol(HXControl *control);
    void removecontrol(HXControl *control);
    // Makes the card current with the close and open messages. ES_ERROR when a handler
    // failed while the old card is still current.
    Exec_stat setcard(HXCard *card, Boolean addtorecent, Boolean dynamic);
    // A card by ordinal, id or name or number (kind card; the current card for this), else
    // a control of the current card. None when nothing matches.
    HXObject *getchild(Chunk_term spec, const HXString &value, Chunk_term kind);
    HXCard *getcardid(uint4 id);
    // A control of that kind and id anywhere among the stack's controls.
    HXControl *getcontrolid(Chunk_term kind, uint4 id);
    // A group among the stack's controls by ordinal, id or name or number.
    HXGroup *getbackground(Chunk_term spec, const HXString &value, Chunk_term kind);
    // Cards (honouring the background restriction and marked mode; counting stops at
    // stop), backgrounds, or the current card's controls of a kind. Always true.
    Boolean count(Chunk_term kind, Chunk_term restriction, HXObject *stop, uint2 &n);
    void setbackground(HXControl *group);
    void clearbackground() { backgroundid = 0; }
    void setmark() { setstate(true, HX_STACK_MARKED_MODE); }
    void clearmark() { setstate(false, HX_STACK_MARKED_MODE); }
    Boolean isediting() const { return editing != nullptr; }
    Boolean islocked() const { return getflag(HX_STACK_CANT_MODIFY); }
    Boolean iskeyed() const { return getstate(HX_STACK_KEYED); }
    Boolean hcstack() const { return getflag(HX_STACK_HC_STACK); }
    // Moves the keyboard focus within an open stack (none clears it).
    void kfocusset(HXControl *target);
    // The index of the (name, size, style) entry, appended when absent.
    uint2 loadfont(const char *fname, uint2 size, uint2 style);
    // An entry; an index outside the table gives helvetica 14 plain.
    void getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style,
                      HXFontStruct *&font);
    HXFontStruct *getfontstruct(uint2 index);
    uint2 getnfonts() const { return nfonts; }
    // Redrawing: while the screen is locked, or the stack has no window, areas gather
    // into the pending rectangle.
    void redraw(const HXRectangle &area);
    void redrawcontrol(HXControl *control, const HXRectangle &area);
    void setredraw(const HXRectangle &area);
    Boolean getredraw(HXRectangle &area) const;
    void clearredraw() { redrawpending = false; }
    // ---- end of the object model's part ----
};

#endif
