// What the importer sets directly on the objects it builds.
//
// Scripts set these through properties and stack files through records, both with side
// effects an import must not have: a script set through its property is parsed at once, a
// font set through three properties leaves two stray entries in the font table, a card
// appended through its stack becomes current with its messages. The importer builds
// closed objects of a stack that is not open yet, so it sets the fields themselves.
#ifndef HX_HCACCESS_H
#define HX_HCACCESS_H

#include "controls/HXAudioClip.h"
#include "codecs/HXSoundFile.h"
#include "fields/HXField.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXObjptr.h"
#include "stacks/HXStack.h"

struct HXHcaccess {
    // A font of the object's own from the stack's font table, with its line height.
    static void setfont(HXObject *o, HXStack *stack, const char *name, uint2 size, uint2 style,
                        uint2 height)
    {
        o->fontindex = stack->loadfont(name, size, style);
        o->fontheight = height;
        o->flags |= OF_HAS_FONT;
    }
    static void setheight(HXObject *o, uint2 height) { o->fontheight = height; }
    // Takes text (new[], or none) as the script, unparsed until it is first needed.
    static void setscript(HXObject *o, char *text) { o->replacescript(text); }
    static void setaltid(HXObject *o, uint2 id) { o->altid = id; }
    static void setrect(HXObject *o, const HXRectangle &r) { o->rect = r; }
    // Appends a content record to the field's, keeping its card id as it is. A second
    // record for the same card is dropped: a field shows one text on a card.
    static void addcdata(HXField *f, HXCdata *c)
    {
        if (f->cardindex.find(c->getid()) != nullptr) {
            delete c;
            return;
        }
        f->linkdata(c, false);
    }
    // Appends a card to the stack's cards; the first becomes the current card.
    static void appendcard(HXStack *s, HXCard *c)
    {
        c->setparent(s);
        c->appendto(s->cards);
        s->indexcard(c);
        if (s->curcard == nullptr)
            s->curcard = c;
    }
    // Gives a new clip its sound: signed 8-bit samples (new[], taken) of one channel.
    static void setsound(HXAudioClip *clip, uint1 *samples, uint4 size, uint2 rate)
    {
        delete[] clip->samples;
        clip->samples = samples;
        clip->size = size;
        clip->format = SF_SIGNED;
        clip->nchannels = 1;
        clip->swidth = 1;
        clip->rate = rate;
    }
    // Appends a reference by id to a control that may not be built yet.
    static void addref(HXCard *card, uint4 id)
    {
        HXObjptr *ref = new HXObjptr;
        ref->setid(id);
        ref->setparent(card);
        ref->appendto(card->objptrs);
    }
};

#endif
