// A list of stacks: the open-stacks list and the list of stacks queued for destruction.
//
// Nodes point at stacks without owning them; the open-stacks list is kept front-most
// first; a stack is in it at most once. The open-stacks list also chooses the top stack,
// keeps palettes and modal windows in front, redraws the open stacks and keeps the
// keyboard tables of menu buttons (accelerators, mnemonics).
#ifndef HX_STACKLIST_H
#define HX_STACKLIST_H

#include <vector>

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "script/HXEnums.h"

class HXStack;
class HXControl;
class HXExecPoint;
struct drawable;

// The stack the "topstack" function answers: the front-most stack of the lowest mode.
extern HXStack *HXtopstack;
// The stack whose window has the keyboard focus, or none.
extern HXStack *HXfocusstackptr;

class HXStacknode : public HXDLlist {
    HXStack *stack;

public:
    explicit HXStacknode(HXStack *s) : stack(s) {}
    HXStack *getstack() const { return stack; }
    HXStacknode *next() const { return static_cast<HXStacknode *>(HXDLlist::next()); }
    HXStacknode *prev() const { return static_cast<HXStacknode *>(HXDLlist::prev()); }
};

// A key that activates a menu button while its stack holds the keyboard focus.
struct HXAccelerator {
    uint2 key;
    uint1 modifiers;    // 1 shift, 2 command, 4 option, 8 control, 0x80 caps lock
    HXControl *button;
    HXStack *stack;
};

// The letter that, with the option key, opens a menu button; stored lower-cased.
struct HXMnemonic {
    char key;
    HXControl *button;
};

class HXStacklist {
    HXStacknode *stacks;    // ring, front-most first; none when empty
    std::vector<HXAccelerator> accelerators;
    std::vector<HXMnemonic> mnemonics;
    Boolean restacking = false;
    Boolean palettesshown = false;

    HXStacknode *find(const HXStack *stack) const;

public:
    HXStacklist();
    // Deletes the nodes, not the stacks.
    ~HXStacklist();
    HXStacklist(const HXStacklist &) = delete;
    HXStacklist &operator=(const HXStacklist &) = delete;

    bool isempty() const { return stacks == nullptr; }
    // Whether the stack is in the list.
    bool holds(const HXStack *stack) const;
    // The ring of nodes, front first; none when empty.
    HXStacknode *getnodes() const { return stacks; }
    // The front-most stack; none when the list is empty.
    HXStack *gettop() const { return stacks == nullptr ? nullptr : stacks->getstack(); }
    // Puts a stack at the front; one that is in the list already moves there. On the
    // open-stacks list the top stack is chosen again.
    void add(HXStack *stack);
    // Puts a stack at the back (the destruction queue).
    void append(HXStack *stack);
    // Takes a stack out of the list and chooses the top stack again.
    void remove(HXStack *stack);
    // Brings a stack (none: nothing) to the front and chooses the top stack: the
    // front-most of mode 1, else of mode 2, and so on. Nothing while restacking.
    void top(HXStack *stack);
    // A stack whose window comes to the front: top, then restack, so that the palettes and
    // modal dialogs that stay in front of its window stay ahead of it in the list, and the
    // modal dialogs ahead of the palettes, as the screen shows them.
    void bringtofront(HXStack *stack);
    // Redraws what each stack has pending (everything with force), back to front; a stack
    // marked for reopening is opened again and the pass starts over.
    void redrawall(Boolean force);
    // Closes every stack of the list, front first, emptying the list; a stack a close
    // handler opens is closed in a pass after.
    void closeall();
    // With messages locked, empties the list and has the dispatcher destroy each stack.
    void destroy();
    // The n-th stack from the front (from 1); none past the end or on a menu or tool-tip
    // stack.
    HXStack *getstack(uint2 n) const;
    // A property of every stack from the front, one per line, without menu and tool-tip
    // stacks.
    void stackprops(HXExecPoint &ep, Properties which);
    // Keeps palettes and modal dialogs in front of a stack coming to the front: the window
    // of the back-most of them, which other windows go behind, or none. The screen keeps
    // its windows in those layers itself.
    drawable *restack(HXStack *stack);
    // Hides the visible palettes while the engine is switched out, shows them again after.
    void hidepalettes(Boolean hide);
    // Re-arms the "idle" timers of every open stack and its current card.
    void restartidle();

    // The keyboard tables.
    void addaccelerator(HXControl *button, HXStack *stack, uint2 key, uint1 modifiers);
    // Without a stack every entry of the button goes; with one, its first entry there.
    void deleteaccelerator(HXControl *button, HXStack *stack);
    void changeaccelerator(HXControl *button, uint2 key, uint1 modifiers);
    // The button whose accelerator the key and the modifiers held are, in the focused
    // stack (shift and caps lock aside); none.
    HXControl *findaccelerator(uint2 key, uint1 modifiers) const;
    // Activates the button of an accelerator: true when one was found.
    Boolean doaccelerator(uint2 key);
    const std::vector<HXAccelerator> &getaccelerators() const { return accelerators; }
    void addmenu(HXControl *button, char key);
    void deletemenu(HXControl *button);
    // The first menu button of the front-most stack that has one for the letter; none.
    HXControl *findmnemonic(char key) const;
};

#endif
