// Images in a field's text: a run whose image source names an image of the stack shows
// that image in place of its characters.
//
// The run holds the image open while it is open itself and is one of the image's users,
// so that a new frame redraws it here and a deleted image is forgotten (HXBlock).
#include "fields/HXField.h"

#include "text/HXBlock.h"
#include "foundation/HXGlobals.h"
#include "images/HXImage.h"
#include "stacks/HXStack.h"

HXImage *HXField::openimage(const char *source, HXBlock *user)
{
    HXStack *stack = getstack();
    if (stack == nullptr || source == nullptr)
        return nullptr;
    HXObject *found = stack->getobjname(CT_IMAGE, HXString(source));
    if (found == nullptr || found->gettype() != CT_IMAGE)
        return nullptr;
    HXImage *image = static_cast<HXImage *>(found);
    // Opened with its pixels made at once, so that the text draws it as soon as it shows.
    Boolean buffered = HXbufferimages;
    HXbufferimages = true;
    image->open();
    HXbufferimages = buffered;
    image->addneed(user);
    return image;
}

void HXField::closeimage(HXImage *image, HXBlock *user)
{
    image->removeneed(user);
    image->close();
}

bool HXField::getimagesize(HXImage *image, uint2 &width, uint2 &height)
{
    const HXRectangle &r = image->getrect();
    width = r.width;
    height = r.height;
    return true;
}

void HXField::redrawtext(const HXRectangle &area)
{
    redrawme(area, false);
}

void HXField::drawimage(HXDC *dc, HXImage *image, int2 x, int2 y)
{
    const HXRectangle &r = image->getrect();
    image->drawcentered(dc, (int2)(x + r.width / 2), (int2)(y - r.height / 2), false);
}
