// The screen's side of the system clipboard: what it holds, its text, and putting the
// internal clipboard there. Text goes with a return between lines and comes back with
// line feeds.
#include "platform/host/HXScreenDC.h"

#include <algorithm>
#include <cstring>

#include "foundation/HXGlobals.h"
#include "objects/HXCliplist.h"
#include "platform/host/HXEventSource.h"
#include "platform/host/HXSysClipboard.h"

HXSysClipboard *HXScreenDC::sysclipboard()
{
    HXSysClipboard *c = source != nullptr ? source->clipboard() : nullptr;
    if (c != nullptr)
        return c;
    if (ownclipboard == nullptr)
        ownclipboard = new HXMemoryClipboard;
    return ownclipboard;
}

void HXScreenDC::checkclipboard()
{
    HXSysClipboard *c = source != nullptr ? source->clipboard() : nullptr;
    if (c != nullptr && c->taken() && HXclipboard != nullptr)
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
    if (!clipboard || !sysclipboard()->get(HXtextflavour, text) || text.empty())
        return nullptr;
    std::replace(text.begin(), text.end(), '\r', '\n');
    char *out = new char[text.size() + 1];
    memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

Boolean HXScreenDC::grabselection(drawable *, Boolean clipboard, char *data)
{
    delete[] data;
    HXSysClipboard *c = sysclipboard();
    if (!clipboard || !c->clear())
        return false;
    // A picture copied in the engine is not put there: the clipboard then holds no text.
    char *internal = HXclipboard != nullptr ? HXclipboard->gettext() : nullptr;
    std::string text = internal != nullptr ? internal : "";
    delete[] internal;
    std::replace(text.begin(), text.end(), '\n', '\r');
    return c->put(HXtextflavour, text);
}

void HXScreenDC::ungrabselection(Boolean clipboard)
{
    if (clipboard)
        (void)sysclipboard()->clear();
}
