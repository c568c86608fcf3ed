// The pattern cache: the pattern pixmaps made from images for the objects' pattern slots,
// one per image id however many slots use it, freed with the last of them.
#ifndef HX_PIXMAPLIST_H
#define HX_PIXMAPLIST_H

#include <vector>

#include "system/HXDefs.h"

class HXObject;
struct drawable;

class HXPixmaplist {
    struct Node {
        uint4 id;
        drawable *pixmap;   // owned
        uint2 references;
    };
    std::vector<Node> nodes;

public:
    HXPixmaplist() = default;
    ~HXPixmaplist();
    HXPixmaplist(const HXPixmaplist &) = delete;
    HXPixmaplist &operator=(const HXPixmaplist &) = delete;

    // The pattern of the image with that id, found from from's stack, counted once more;
    // none when no image has the id.
    drawable *allocpat(uint4 id, HXObject *from);
    // Gives up one reference of pm (none after); a pixmap the cache does not hold is left.
    void freepat(drawable *&pm);
    size_t count() const { return nodes.size(); }
};

#endif
