// The pattern cache.
#include "images/HXPixmaplist.h"

#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "images/HXImage.h"
#include "stacks/HXStack.h"

// Shares one pixmap per image id among the pattern slots that ask for it: allocpat returns the
// cached one or has the image build it, and freepat takes back one use. Pixmaps still held when
// the cache goes are freed here if there is a screen.
HXPixmaplist::~HXPixmaplist()
{
    for (Node &n : nodes)
        if (HXscreen != nullptr)
            HXscreen->freepixmap(n.pixmap);
}

drawable *HXPixmaplist::allocpat(uint4 id, HXObject *from)
{
    for (Node &n : nodes)
        if (n.id == id) {
            n.references++;
            return n.pixmap;
        }
    HXStack *stack = from != nullptr ? from->getstack() : nullptr;
    HXObject *o = stack != nullptr ? stack->getobjid(CT_IMAGE, id) : nullptr;
    if (o == nullptr || HXscreen == nullptr)
        return nullptr;
    drawable *pm = static_cast<HXImage *>(o)->createpat();
    if (pm == nullptr)
        return nullptr;
    nodes.push_back({id, pm, 1});
    return pm;
}

void HXPixmaplist::freepat(drawable *&pm)
{
    if (pm == nullptr)
        return;
    for (size_t i = 0; i < nodes.size(); i++)
        if (nodes[i].pixmap == pm) {
            // Nulled before the free below, which therefore works from the node's own pointer.
            pm = nullptr;
            if (--nodes[i].references == 0) {
                if (HXscreen != nullptr)
                    HXscreen->freepixmap(nodes[i].pixmap);
                nodes.erase(nodes.begin() + (long)i);
            }
            return;
        }
}
