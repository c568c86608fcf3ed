// The internal clipboard.
#include "objects/HXCliplist.h"

#include "fields/HXField.h"
#include "text/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXStack.h"

HXClipnode::~HXClipnode()
{
    delete object;
    while (ring != nullptr) {
        HXDLlist *element = ring;
        element->remove(ring);
        delete element;
    }
}

Boolean HXClipnode::matchparent(HXObject *optr) const
{
    if (object != nullptr)
        return object == optr || object->getparent() == optr;
    // Text belongs to the field its paragraphs came from; fields make that known.
    return false;
}

void HXClipnode::clearlast()
{
    if (ring == nullptr || ring->prev() == ring)
        return;
    HXDLlist *last = ring->prev();
    last->remove(ring);
    delete last;
}

void HXCliplist::clear()
{
    clears++;
    {
        HXScoped locked(HXlockmessages, true);
        while (entries != nullptr) {
            HXClipnode *node = entries;
            node->remove(entries);
            delete node;
        }
    }
    if (HXundos != nullptr)
        HXundos->freestate();
}

void HXCliplist::clearmatch(HXObject *optr)
{
    if (entries != nullptr && entries->matchparent(optr))
        clear();
    while (HXungroupedgroups != nullptr) {
        HXGroup *g = HXungroupedgroups;
        g->remove(HXungroupedgroups);
        delete g;
    }
}

void HXCliplist::clearlast()
{
    if (entries != nullptr)
        entries->clearlast();
}

void HXCliplist::saveobject(HXObject *optr, drawable *window)
{
    if (optr == nullptr)
        return;
    HXClipnode *node = new HXClipnode(CM_OBJECT, optr);
    node->appendto(entries);
    if (optr->gettype() != CT_STACK)
        optr->setparent(optr->getstack());
    if (HXscreen != nullptr)
        HXscreen->grabselection(window, true, nullptr);
}

void HXCliplist::saveimage(HXObject *image, drawable *window)
{
    if (image == nullptr)
        return;
    HXClipnode *node = new HXClipnode(CM_IMAGE, image);
    node->appendto(entries);
    image->setparent(image->getstack());
    if (HXscreen != nullptr)
        HXscreen->grabselection(window, true, nullptr);
}

void HXCliplist::savetext(HXDLlist *paragraphs, drawable *window)
{
    if (paragraphs == nullptr)
        return;
    if (entries == nullptr) {
        HXClipnode *node = new HXClipnode(paragraphs);
        node->appendto(entries);
    } else if (entries->getmode() == CM_TEXT && entries->getring() != nullptr)
        entries->getring()->prev()->append(paragraphs);
    else {
        while (paragraphs != nullptr) {
            HXDLlist *element = paragraphs;
            element->remove(paragraphs);
            delete element;
        }
    }
    if (HXscreen != nullptr)
        HXscreen->grabselection(window, true, nullptr);
}

Clipboard_mode HXCliplist::gettype() const
{
    if (entries != nullptr)
        return entries->getmode();
    return HXscreen == nullptr ? CM_NOTHING : (Clipboard_mode)HXscreen->getselectiontype(false);
}

char *HXCliplist::gettext() const
{
    if (entries == nullptr || entries->getmode() != CM_TEXT || entries->getring() == nullptr)
        return nullptr;
    std::string text;
    HXDLlist *ring = entries->getring();
    for (HXDLlist *p : HXDL_ring(ring)) {
        HXParagraph *para = static_cast<HXParagraph *>(p);
        if (p != ring)
            text += '\n';
        text.append(para->gettext(), para->gettextlength());
    }
    return strclone(text.c_str());
}

namespace {

// Pastes a picture while a paint selection is being edited: that selection ends, and the
// picture floats in the last image of the default stack's current card, or in a new image
// made there when the card has none; whichever image held the selection keeps its own
// picture. last becomes the image pasted into (it stays as it was without a card); false
// after error 383 for a stack that cannot be modified, with the selection left as it was.
bool pasteintocard(HXImage *picture, HXObject *&last)
{
    HXStack *stack = HXdefaultstackptr;
    if (stack != nullptr && stack->islocked()) {
        HXeerror->add(EE_CLIPBOARD_CANTMODIFY, 0, 0);
        return false;
    }
    if (HXImage *owner = HXImage::getselowner())
        owner->endsel();
    HXCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
    if (card == nullptr)
        return true;
    HXControl *target = card->getchild(CT_LAST, HXString(), CT_IMAGE, CT_UNDEFINED);
    if (target == nullptr)
        target = card->createimage();
    if (target == nullptr || target->gettype() != CT_IMAGE)
        return true;
    static_cast<HXImage *>(target)->pasteimage(picture);
    last = target;
    return true;
}

} // namespace

Boolean HXCliplist::pastesystemimage(HXObject *&last)
{
    HXStack *stack = HXdefaultstackptr;
    drawable *window = stack != nullptr ? stack->getwindow() : nullptr;
    HXImage *image = HXscreen->getimageselection(window, true);
    if (image == nullptr)
        return false;
    if (HXImage::getselowner() != nullptr) {
        (void)pasteintocard(image, last);
    } else if (stack != nullptr && stack->islocked()) {
        HXeerror->add(EE_CLIPBOARD_CANTMODIFY, 0, 0);
    } else {
        image->setparent(stack);
        HXObject *pasted = nullptr;
        image->paste(pasted);
        last = pasted;
    }
    delete image;
    return last != nullptr;
}

Boolean HXCliplist::paste(HXObject *&last)
{
    last = nullptr;
    if (entries == nullptr) {
        // The system clipboard's picture goes into the image being painted, else onto the
        // current card as a new image; its text into the field holding the text focus.
        if (HXscreen != nullptr && HXscreen->getselectiontype(false) == CM_IMAGE)
            return pastesystemimage(last);
        if (HXactivefield == nullptr || HXscreen == nullptr)
            return false;
        HXStack *stack = HXactivefield->getstack();
        char *text = HXscreen->gettextselection(stack != nullptr ? stack->getwindow() : nullptr,
                                                true);
        // The read waits for the clipboard's holder: the field is the one active after it,
        // held here, as deleting the selection of a field without the focus ends its
        // being the active one.
        HXField *field = HXactivefield;
        if (text == nullptr || field == nullptr) {
            delete[] text;
            return false;
        }
        Boolean replaced = field->deleteselection(false);
        field->typetext(text, replaced);
        return true;
    }
    if (entries->getmode() == CM_OBJECT && HXselected != nullptr)
        HXselected->clear(false);
    if (HXselected != nullptr)
        HXselected->lockclear();
    uint4 before = clears;
    HXClipnode *node = entries;
    do {
        // An image pasted while a paint selection is edited floats in the card's picture.
        if (node->getmode() == CM_IMAGE && HXImage::getselowner() != nullptr) {
            if (!pasteintocard(static_cast<HXImage *>(node->getobject()), last)) {
                if (HXselected != nullptr)
                    HXselected->unlockclear();
                return false;
            }
        } else if (node->getmode() == CM_OBJECT || node->getmode() == CM_IMAGE) {
            HXObject *o = node->getobject();
            if (o->gettype() != CT_STACK && HXdefaultstackptr != nullptr
                && HXdefaultstackptr->islocked()) {
                HXeerror->add(EE_CLIPBOARD_CANTMODIFY, 0, 0);
                if (HXselected != nullptr)
                    HXselected->unlockclear();
                return false;
            }
            HXObject *pasted = nullptr;
            // A control refused where it would go (groups too deep) fails the paste.
            uint4 errors = HXeerror->getsvalue().getlength();
            o->paste(pasted);
            if (pasted == nullptr && HXeerror->getsvalue().getlength() > errors) {
                if (HXselected != nullptr)
                    HXselected->unlockclear();
                return false;
            }
            if (pasted != nullptr)
                last = pasted;
        } else if (node->getmode() == CM_TEXT && HXactivefield != nullptr
                   && node->getring() != nullptr) {
            HXactivefield->pastetext(static_cast<HXParagraph *>(node->getring()), nullptr);
        }
        // The handlers of its messages emptied the clipboard: node and the rest are freed.
        if (clears != before)
            break;
        node = node->next();
    } while (node != entries);
    if (HXselected != nullptr)
        HXselected->unlockclear();
    return true;
}
