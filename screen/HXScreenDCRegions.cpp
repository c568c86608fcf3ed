// Clip regions handed out to objects: made, combined, moved and used as the clip.
#include "screen/HXScreenDC.h"

// Lets a handle through only while the list of regions holds it. The methods below then treat null
// as an empty operand, or as nothing to do.
OpaqueRgnHandle *HXScreenDC::checkregion(OpaqueRgnHandle *r) const
{
    return regions.holds(r) ? r : nullptr;
}

OpaqueRgnHandle *HXScreenDC::createregion()
{
    OpaqueRgnHandle *r = new OpaqueRgnHandle;
    // A handle the list did not take would be refused by checkregion ever after, so it is deleted
    // at once.
    if (regions.add(r) == 0) {
        delete r;
        return nullptr;
    }
    return r;
}

void HXScreenDC::destroyregion(OpaqueRgnHandle *r)
{
    // Deleting only what the list gave up makes a second destroy of the same handle harmless.
    if (regions.remove(r))
        delete r;
}

void HXScreenDC::unionrectwithregion(HXRectangle &rect, OpaqueRgnHandle *source,
                                     OpaqueRgnHandle *destination)
{
    source = checkregion(source);
    destination = checkregion(destination);
    if (destination == nullptr)
        return;
    // The result is built apart from the handles, so source and destination may be the same
    // region.
    HXRegion result(tobox(rect));
    if (source != nullptr)
        result.unite(source->region);
    destination->region = result;
}

void HXScreenDC::subtractregion(OpaqueRgnHandle *a, OpaqueRgnHandle *b, OpaqueRgnHandle *result)
{
    a = checkregion(a);
    b = checkregion(b);
    result = checkregion(result);
    if (result == nullptr)
        return;
    // A missing first operand counts as empty, which makes the result empty; a missing second one
    // leaves the first unchanged.
    HXRegion r = a != nullptr ? a->region : HXRegion();
    if (b != nullptr)
        r.subtract(b->region);
    result->region = r;
}

void HXScreenDC::setoffsetregion(OpaqueRgnHandle *r, int2 x, int2 y)
{
    r = checkregion(r);
    if (r == nullptr)
        return;
    // The region moves by the difference from the offset set last: after 10, 5 a call with 30, 5
    // shifts it by 20, 0.
    r->region.offset((int4)x - regionx, (int4)y - regiony);
    regionx = x;
    regiony = y;
    port.setclip(r->region);
}

void HXScreenDC::setregion(OpaqueRgnHandle *r)
{
    r = checkregion(r);
    if (r != nullptr)
        port.setclip(r->region);
}
