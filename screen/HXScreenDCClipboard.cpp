// The screen's side of the system clipboard: what it holds, its text and pictures, and
// putting the internal clipboard there. Text goes with a return between lines and comes
// back with line feeds; a picture goes as a PNG of what the image shows. Without the
// clipboard flag the same calls reach the display's primary selection, where it has one:
// the text selected with the mouse.
#include "screen/HXScreenDC.h"

#include <algorithm>
#include <cstring>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "images/HXImage.h"
#include "objects/HXCliplist.h"
#include "screen/HXEventSource.h"
#include "system/HXStream.h"
#include "screen/HXSysClipboard.h"

HXSysClipboard *HXScreenDC::sysclipboard()
{
    HXSysClipboard *c = source != nullptr ? source->clipboard() : nullptr;
    if (c != nullptr)
        return c;
    if (ownclipboard == nullptr)
        ownclipboard = new HXMemoryClipboard;
    return ownclipboard;
}

HXSysClipboard *HXScreenDC::primaryselection()
{
    return source != nullptr ? source->primary() : nullptr;
}

void HXScreenDC::checkclipboard(bool ask)
{
    HXSysClipboard *c = source != nullptr ? source->clipboard() : nullptr;
    if (c != nullptr && c->taken(ask) && HXclipboard != nullptr)
        HXclipboard->clear();
}

uint1 HXScreenDC::getselectiontype(Boolean)
{
    for (const std::string &f : sysclipboard()->flavours()) {
        if (f == HXtextflavour)
            return CM_TEXT;
        if (f == HXpictureflavour)
            return CM_IMAGE;
    }
    return CM_NOTHING;
}

char *HXScreenDC::gettextselection(drawable *, Boolean clipboard)
{
    std::string text;
    HXSysClipboard *c = clipboard ? sysclipboard() : primaryselection();
    if (c == nullptr || !c->get(HXtextflavour, text) || text.empty())
        return nullptr;
    std::replace(text.begin(), text.end(), '\r', '\n');
    char *out = new char[text.size() + 1];
    memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

HXImage *HXScreenDC::getimageselection(drawable *, Boolean clipboard)
{
    std::string png;
    if (!clipboard || !sysclipboard()->get(HXpictureflavour, png) || png.empty())
        return nullptr;
    IO_header *stream = HXS_copyopen(png.data(), (uint4)png.size());
    if (stream == nullptr)
        return nullptr;
    HXImage *image = new HXImage;
    uint1 stat = image->import(nullptr, stream, nullptr);
    (void)HXS_close(stream);
    // The import keeps the file and reads its header: a damaged picture shows only when
    // its pixels are decoded.
    HXBitmap *pixels = stat == IO_NORMAL ? image->shownpixels() : nullptr;
    bool decoded = pixels != nullptr;
    HXI_freebitmap(pixels);
    if (!decoded) {
        delete image;
        return nullptr;
    }
    return image;
}

Boolean HXScreenDC::grabselection(drawable *, Boolean clipboard, char *data)
{
    if (!clipboard) {
        // The primary selection holds the text given, the selection made with the mouse.
        std::string text = data != nullptr ? data : "";
        delete[] data;
        HXSysClipboard *p = primaryselection();
        if (p == nullptr)
            return false;
        std::replace(text.begin(), text.end(), '\n', '\r');
        return p->put(HXtextflavour, text);
    }
    delete[] data;
    HXSysClipboard *c = sysclipboard();
    if (!c->clear())
        return false;
    if (HXclipboard != nullptr && !HXclipboard->isempty()
        && HXclipboard->getentries()->getmode() == CM_IMAGE) {
        HXImage *image = static_cast<HXImage *>(HXclipboard->getentries()->getobject());
        HXExecPoint ep;
        if (image == nullptr
            || image->exportimage(nullptr, nullptr, ep, HXI_PAINT_PNG) != IO_NORMAL)
            return false;
        HXString png = ep.getsvalue();
        return c->put(HXpictureflavour, std::string(png.getstring(), png.getlength()));
    }
    char *internal = HXclipboard != nullptr ? HXclipboard->gettext() : nullptr;
    std::string text = internal != nullptr ? internal : "";
    delete[] internal;
    std::replace(text.begin(), text.end(), '\n', '\r');
    return c->put(HXtextflavour, text);
}

void HXScreenDC::ungrabselection(Boolean clipboard)
{
    if (clipboard) {
        (void)sysclipboard()->clear();
        return;
    }
    // Only the engine's own primary selection is given up: another program's stays for a
    // middle click to paste.
    HXSysClipboard *p = primaryselection();
    if (p != nullptr && p->owned())
        (void)p->clear();
}
