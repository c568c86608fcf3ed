// The magnifier control: its record, and the drawing and mouse it hands to the image in
// magnify mode.
#include "controls/HXMagnify.h"

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXIO.h"
#include "images/HXImage.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXStack.h"

HXMagnify::HXMagnify() = default;

// Only the HXControl part is copied; cursortaken starts at 0, so the copy takes the cursor for
// itself.
HXMagnify::HXMagnify(const HXMagnify &source) : HXControl(source) {}

HXMagnify::~HXMagnify()
{
    // Each close must lower opened, or this would not end. The last one also does the clean-up in
    // HXMagnify::close.
    while (opened != 0)
        close();
    // The shared pointer must not outlive this object. Another magnifier that has become the
    // active one is left in place.
    if (HXImage::getmagnifier() == this)
        HXImage::setmagnifier(nullptr);
}

Chunk_term HXMagnify::gettype() const
{
    return CT_MAGNIFIER;
}

void HXMagnify::open()
{
    HXControl::open();
    // Each open makes this the active magnifier, so one opened earlier stops drawing and taking
    // the mouse until it is opened again.
    HXImage::setmagnifier(this);
    cursortaken = 0;
}

void HXMagnify::close()
{
    HXControl::close();
    // Opens are counted, and only the last close goes on. The image then ends its magnify mode
    // while the magnifier pointer is still set.
    if (opened != 0)
        return;
    if (HXImage *image = HXImage::getmagimage())
        image->endmag(false);
    if (HXImage::getmagnifier() == this)
        HXImage::setmagnifier(nullptr);
}

Boolean HXMagnify::kfocusnext(Boolean)
{
    return false;
}

Boolean HXMagnify::kfocusprev(Boolean)
{
    return false;
}

Boolean HXMagnify::mfocus(int2 x, int2 y)
{
    HXImage *image = HXImage::getmagimage();
    if (image == nullptr || HXImage::getmagnifier() != this)
        return false;
    // While the image is busy the mouse is followed outside the rectangle too, so a drag does not
    // break off at the edge.
    if (!HXU_point_in_rect(rect, x, y) && !image->magbusy())
        return false;
    // The cursor is taken once per visit, not at every move. The mark is set even when one of the
    // stacks is missing, and munfocus clears it for the next visit.
    if (cursortaken == 0) {
        HXStack *mine = getstack(), *theirs = image->getstack();
        if (mine != nullptr && theirs != nullptr)
            mine->setcursor(HXcursors[theirs->getcursor()], true);
        cursortaken = 1;
    }
    // The image gets positions counted from the magnifier's corner: with rect.x at 200, an x of
    // 210 becomes 10, and 195 during a drag becomes -5.
    return image->magmfocus((int2)(x - rect.x), (int2)(y - rect.y));
}

void HXMagnify::munfocus()
{
    cursortaken = 0;
}

// The button methods pass on the button alone; the position has gone to the image through mfocus.
// Without a magnified image, or when another magnifier is active, they return false and the image
// is not called.
Boolean HXMagnify::mdown(uint2 which)
{
    HXImage *image = HXImage::getmagimage();
    return image != nullptr && HXImage::getmagnifier() == this && image->magmdown(which);
}

Boolean HXMagnify::mup(uint2 which)
{
    HXImage *image = HXImage::getmagimage();
    return image != nullptr && HXImage::getmagnifier() == this && image->magmup(which);
}

Boolean HXMagnify::doubledown(uint2 which)
{
    HXImage *image = HXImage::getmagimage();
    return image != nullptr && HXImage::getmagnifier() == this && image->magdoubledown(which);
}

Boolean HXMagnify::doubleup(uint2 which)
{
    HXImage *image = HXImage::getmagimage();
    return image != nullptr && HXImage::getmagnifier() == this && image->magdoubleup(which);
}

void HXMagnify::draw(HXDC *dc, const HXRectangle &dirty)
{
    HXImage *image = HXImage::getmagimage();
    if (image == nullptr || HXImage::getmagnifier() != this)
        return;
    // The clip is taken in the coordinates of rect and only then shifted to the view's own. With
    // rect from 100 to 180 and a dirty area from 90 to 130, the image redraws x 0, width 30.
    HXRectangle r = HXU_intersect_rect(dirty, rect);
    if (r.width == 0 || r.height == 0)
        return;
    r.x = (int2)(r.x - rect.x);
    r.y = (int2)(r.y - rect.y);
    image->magredrawrect(dc, r);
}

// The tag comes first and is not read by load, which expects to start at the object record.
IO_stat HXMagnify::save(IO_header *stream)
{
    IO_stat stat = IO_write_uint1(HX_MAGNIFIER_TAG, stream);
    if (stat == IO_NORMAL)
        stat = HXControl::save(stream);
    return stat;
}

IO_stat HXMagnify::load(IO_header *stream, const char *version)
{
    return HXControl::load(stream, version);
}

HXControl *HXMagnify::clone(Boolean attach, Object_pos where)
{
    HXMagnify *copy = new HXMagnify(*this);
    if (attach)
        copy->attach(where);
    return copy;
}
