// The internal clipboard: what the engine itself copied or cut.
//
// Objects (cards, controls, stacks, clips), an image or styled text, in the order of the
// selection they came from; every producer empties it first, so in practice it holds any
// number of objects, or one image, or one text, and the first entry decides. The entries
// own what they hold; objects are parented to their stack, so nothing on the clipboard
// hangs in a card or group. Emptying it also discards the undo records. Whenever something
// is put on it, the engine claims the system clipboard; when it is empty, paste falls back
// to the system clipboard for text and images.
#ifndef HX_CLIPLIST_H
#define HX_CLIPLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

class HXObject;
class HXImage;
class HXParagraph;
struct drawable;

enum Clipboard_mode {
    CM_NOTHING,
    CM_IMAGE,
    CM_OBJECT,
    CM_TEXT
};

class HXClipnode : public HXDLlist {
    uint1 mode;
    HXObject *object;       // CM_OBJECT; the image kinds hold an image object too
    HXDLlist *ring;         // CM_TEXT: the head of a ring of paragraphs

public:
    HXClipnode(Clipboard_mode m, HXObject *optr) : mode(m), object(optr), ring(nullptr) {}
    HXClipnode(HXDLlist *paragraphs) : mode(CM_TEXT), object(nullptr), ring(paragraphs) {}
    // Deletes what the entry holds.
    ~HXClipnode() override;
    Clipboard_mode getmode() const { return (Clipboard_mode)mode; }
    HXObject *getobject() const { return object; }
    HXDLlist *getring() const { return ring; }
    // Whether the entry belongs to an object that goes away.
    Boolean matchparent(HXObject *optr) const;
    // Drops the last element of the ring the entry holds, unless it is the only one.
    void clearlast();
    HXClipnode *next() const { return static_cast<HXClipnode *>(HXDLlist::next()); }
};

class HXCliplist {
    HXClipnode *entries;
    uint4 clears;           // counts the emptyings, which free the entries

public:
    HXCliplist() : entries(nullptr), clears(0) {}
    ~HXCliplist() { clear(); }
    HXCliplist(const HXCliplist &) = delete;
    HXCliplist &operator=(const HXCliplist &) = delete;

    // Empties the clipboard with messages locked; the undo records go too.
    void clear();
    // Empties it when its content belongs to optr; then deletes the ungrouped groups.
    void clearmatch(HXObject *optr);
    void clearlast();
    // Put content on the clipboard, which takes it over.
    void saveobject(HXObject *optr, drawable *window);
    // An image: pasted while a paint selection is edited into the card's last image, else
    // as a control.
    void saveimage(HXObject *image, drawable *window);
    // Appends the ring to the text on the clipboard (or stores it on an empty one).
    void savetext(HXDLlist *paragraphs, drawable *window);
    // Puts the content back: objects onto the default stack's current card (selected), text
    // and images by the kinds that take them. False when nothing could be pasted, or after
    // error 383 for objects going into a stack that cannot be modified. A handler of a
    // pasted object that empties the clipboard ends the paste there.
    Boolean paste(HXObject *&last);
    // Pastes the picture on the system clipboard, as paste pastes an image.
    Boolean pastesystemimage(HXObject *&last);
    // The mode of the first entry; for an empty clipboard, what the system clipboard holds.
    Clipboard_mode gettype() const;
    // The text held, lines joined by line feeds: a new string, the caller's; none when the
    // clipboard holds no text.
    char *gettext() const;
    Boolean isempty() const { return entries == nullptr; }
    HXClipnode *getentries() const { return entries; }
};

#endif
