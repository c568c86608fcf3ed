// The event source of a real window: the composited screen shown on a display through
// SDL, whose mouse, keyboard, wheel, focus and expose events become the screen's input.
//
// SDL is the window, the event source and the blitter only: every pixel is the engine's.
// The window is the size of the screen and shows it at 1:1.
#ifndef HX_SDLSOURCE_H
#define HX_SDLSOURCE_H

#include "screen/HXEventSource.h"

union SDL_Event;

class HXSDLSource : public HXEventSource {
public:
    // A source showing a screen of that size, or none when no display can be opened
    // (or SDL cannot be loaded, or this build has no SDL).
    static HXSDLSource *open(uint2 width, uint2 height);
    ~HXSDLSource() override;

    int getfd() const override { return fd; }
    int getservicefd() const override;
    real8 timeuntil(real8 now) override;
    bool next(HXScreenDC &screen, real8 now, HXRawEvent &event) override;
    void present(HXScreenDC &screen) override;
    void warp(int4 x, int4 y) override;
    void showcursor(const uint2 *data, const uint2 *mask, int2 hotx, int2 hoty) override;
    void setshape(const HXRegion *shape) override;
    bool shows() const override { return true; }
    uint1 heldcharacter(uint2 code) const override;
    HXSysClipboard *clipboard() override;
    HXSysClipboard *primary() override;

private:
    HXSDLSource() {}
    struct Impl;
    Impl *impl = nullptr;
    int fd = -1;
};

// The descriptor of the display connection behind an SDL window, -1 when it cannot be had.
// Kept apart from the screen's headers: the window system's own names clash with the
// engine's.
int HXS_sdldisplayfd(void *sdlwindow);
// Gives the X window behind an SDL window the shape of a region (none: its whole
// rectangle again); false where it is not on X or the display has no shape extension.
// A shape of more boxes than one request holds goes in several.
bool HXS_sdlsetshape(void *sdlwindow, const HXRegion *shape);
// Keeps the X connection behind an SDL window from ending the process (HXXErrors.h): a
// failed request is dropped, and the connection's loss sets *lost.
void HXS_sdlguard(void *sdlwindow, bool *lost);
// Whether an event (SDL's wrapping of a window system event, SDL_SYSWMEVENT) says that
// the X window behind an SDL window was destroyed.
bool HXS_sdldestroyed(void *sdlwindow, const SDL_Event &event);

#endif
