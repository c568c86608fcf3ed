// The clipboard of the display an SDL window is on, where that is not X (HXXClipboard): its
// text, which SDL offers as UTF-8 with line feeds, in the engine's flavour of Mac Roman with
// returns. SDL 2 carries no pictures, so only the text flavour is had.
#ifndef HX_SDLCLIPBOARD_H
#define HX_SDLCLIPBOARD_H

#include "screen/HXSysClipboard.h"

struct HXSDLClipboardLibrary;

class HXSDLClipboard : public HXSysClipboard {
    const HXSDLClipboardLibrary *lib;
    std::string last;           // the text put there last, as SDL holds it
    bool held = false;          // what is there is the engine's, as far as it has seen
    bool changed = false;       // the display told of a change since

public:
    // None when SDL's clipboard functions cannot be had.
    static HXSDLClipboard *open();
    // Over the given functions: open gives SDL's own.
    explicit HXSDLClipboard(const HXSDLClipboardLibrary *l) : lib(l) {}

    std::vector<std::string> flavours() override;
    bool get(const char *flavour, std::string &data) override;
    bool put(const char *flavour, const std::string &data) override;
    bool clear() override;
    bool taken(bool ask) override;
    // The display told of a change of its clipboard.
    void notice() { changed = true; }
};

#endif
