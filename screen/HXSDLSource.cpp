// The event source of a real window over SDL.
#include "screen/HXSDLSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "screen/HXKeys.h"
#include "screen/HXSDLKeys.h"
#include "screen/HXScreenDC.h"

#ifdef HX_HAVE_SDL
#include "screen/HXSDLClipboard.h"
#include "system/HXSDLLibrary.h"
#include "screen/HXXClipboard.h"
#endif

#ifdef HX_HAVE_SDL

namespace {

// How often the window's events are looked at when the display's connection cannot be
// waited on, and at the least in any case (SDL may hold events it already read).
const real8 POLL_INTERVAL = 0.1;
// How often while a transfer to another program is under way.
const real8 TRANSFER_INTERVAL = 0.005;
// How many cursors are kept made.
const size_t MAX_CURSORS = 32;

uint2 evmodsof(SDL_Keymod m)
{
    uint2 evmods = 0;
    if ((m & KMOD_SHIFT) != 0)
        evmods |= HX_EVM_SHIFT;
    // Control is this host's command key.
    if ((m & KMOD_CTRL) != 0)
        evmods |= HX_EVM_COMMAND;
    if ((m & KMOD_ALT) != 0)
        evmods |= HX_EVM_OPTION;
    if ((m & KMOD_GUI) != 0)
        evmods |= HX_EVM_COMMAND;
    if ((m & KMOD_CAPS) != 0)
        evmods |= HX_EVM_CAPSLOCK;
    return evmods;
}

} // namespace

struct HXSDLSource::Impl {
    const HXSDLLibrary *sdl = nullptr;
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    uint2 width = 0, height = 0;
    std::vector<uint4> pixels;
    // On X the selection itself, which carries pictures too; elsewhere SDL's text.
    HXXClipboard *xclipboard = nullptr;
    HXSDLClipboard *sdlclipboard = nullptr;
    HXSDLKeys keys;
    // The cursors made, the one shown last at the back: each shape is made once, as the
    // pointer goes back and forth between a few.
    struct Shape {
        uint1 bytes[64];    // the image's rows, then the mask's
        int hotx, hoty;
        bool operator==(const Shape &o) const
        {
            return memcmp(bytes, o.bytes, sizeof bytes) == 0 && hotx == o.hotx && hoty == o.hoty;
        }
    };
    struct Made {
        Shape shape;
        SDL_Cursor *cursor;
    };
    std::vector<Made> cursors;
    // The shape last given to the window; unshaped at first.
    bool shaped = false;
    HXRegion shape;
    // Set from inside Xlib when the display's connection is lost.
    bool lost = false;
    // The window or its connection went: what is left to tell of it (DESTROYED or LOST,
    // once), and nothing is asked of SDL any more.
    bool gone = false;
    bool told = false;
    HXRawEvent::Kind end = HXRawEvent::LOST;

    // Notes the end of the window once; what comes after it does not count.
    void ends(HXRawEvent::Kind why)
    {
        if (gone)
            return;
        gone = true;
        end = why;
    }
};

HXSDLSource *HXSDLSource::open(uint2 width, uint2 height)
{
    const HXSDLLibrary *sdl = HXS_sdllibrary();
    if (sdl == nullptr)
        return nullptr;
    // The window goes on $DISPLAY or nowhere: past a display that does not open SDL would
    // go on to other drivers, down to one whose windows show nowhere. $SDL_VIDEODRIVER
    // still chooses another.
    sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The click that gives the window the focus reaches it too, as every click in an
    // inactive window of this host does; SDL would drop it.
    sdl->SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Window *window = sdl->SDL_CreateWindow("Halvorix", SDL_WINDOWPOS_UNDEFINED,
                                               SDL_WINDOWPOS_UNDEFINED, width, height,
                                               SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer *renderer = sdl->SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture *texture = renderer != nullptr
                               ? sdl->SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, width,
                                                        height)
                               : nullptr;
    if (texture == nullptr) {
        if (renderer != nullptr)
            sdl->SDL_DestroyRenderer(renderer);
        sdl->SDL_DestroyWindow(window);
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    HXSDLSource *s = new HXSDLSource;
    s->impl = new Impl;
    s->impl->sdl = sdl;
    s->impl->window = window;
    s->impl->renderer = renderer;
    s->impl->texture = texture;
    s->impl->width = width;
    s->impl->height = height;
    s->impl->pixels.assign((size_t)width * height, 0);
    // A window manager that goes, another program that destroys the window or the
    // display's connection lost: none of them ends the process from inside Xlib.
    HXS_sdlguard(window, &s->impl->lost);
    sdl->SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    s->fd = HXS_sdldisplayfd(window);
    if (s->fd >= 0)
        s->impl->xclipboard = HXXClipboard::open();
    if (s->impl->xclipboard == nullptr)
        s->impl->sdlclipboard = HXSDLClipboard::open();
    return s;
}

HXSDLSource::~HXSDLSource()
{
    // A window that went is left as it is: SDL's closing down puts Xlib's own handlers back
    // before its last requests, and those fail on a destroyed window and end the process.
    if (impl != nullptr && !impl->gone) {
        const HXSDLLibrary *sdl = impl->sdl;
        for (const Impl::Made &m : impl->cursors)
            sdl->SDL_FreeCursor(m.cursor);
        sdl->SDL_DestroyTexture(impl->texture);
        sdl->SDL_DestroyRenderer(impl->renderer);
        sdl->SDL_DestroyWindow(impl->window);
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (impl != nullptr) {
        delete impl->xclipboard;
        delete impl->sdlclipboard;
        delete impl;
    }
}

uint1 HXSDLSource::heldcharacter(uint2 code) const
{
    return impl != nullptr ? impl->keys.heldcharacter(code) : 0;
}

HXSysClipboard *HXSDLSource::clipboard()
{
    if (impl == nullptr)
        return nullptr;
    if (impl->xclipboard != nullptr)
        return impl->xclipboard;
    return impl->sdlclipboard;
}

HXSysClipboard *HXSDLSource::primary()
{
    // Only X's selections carry it here.
    return impl != nullptr && impl->xclipboard != nullptr ? impl->xclipboard->primary() : nullptr;
}

int HXSDLSource::getservicefd() const
{
    return impl != nullptr && !impl->gone && impl->xclipboard != nullptr
               ? impl->xclipboard->getfd()
               : -1;
}

real8 HXSDLSource::timeuntil(real8)
{
    // The end of the window is told at once; after it nothing comes.
    if (impl->gone)
        return impl->told ? -1.0 : 0.0;
    // Events the display's connection read while the engine drew or asked something of
    // it no longer show on its descriptor: they wait in the library's queues.
    if (!impl->keys.empty())
        return 0.0;
    impl->sdl->SDL_PumpEvents();
    if (impl->lost)
        impl->ends(HXRawEvent::LOST);
    if (impl->gone || impl->sdl->SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return 0.0;
    // Requests read off the clipboard's connection while it waited for something else no
    // longer show on its descriptor.
    if (impl->xclipboard != nullptr && impl->xclipboard->queued())
        return 0.0;
    // A picture going to another program in pieces wants each piece sent soon.
    if (impl->xclipboard != nullptr && impl->xclipboard->busy())
        return TRANSFER_INTERVAL;
    return POLL_INTERVAL;
}

bool HXSDLSource::next(HXScreenDC &, real8, HXRawEvent &e)
{
    if (!impl->gone && impl->xclipboard != nullptr)
        impl->xclipboard->serve();
    SDL_Event ev;
    for (;;) {
        if (!impl->gone && impl->lost)
            impl->ends(HXRawEvent::LOST);
        if (impl->gone) {
            // The input before the end was taken; the descriptor is no longer waited on.
            fd = -1;
            if (impl->told)
                return false;
            impl->told = true;
            e = HXRawEvent();
            e.kind = impl->end;
            return true;
        }
        if (impl->keys.next(e))
            return true;
        if (!impl->sdl->SDL_PollEvent(&ev)) {
            if (impl->lost)
                continue;
            return false;
        }
        e = HXRawEvent();
        switch (ev.type) {
        case SDL_MOUSEMOTION:
            e.kind = HXRawEvent::MOVE;
            e.x = ev.motion.x;
            e.y = ev.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? HXRawEvent::DOWN : HXRawEvent::UP;
            e.x = ev.button.x;
            e.y = ev.button.y;
            e.button = ev.button.button == SDL_BUTTON_RIGHT ? 3 : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : 1;
            // The engine's second button is a control-click.
            if (e.button == 3)
                e.evmods = HX_EVM_CONTROL;
            return true;
        case SDL_MOUSEWHEEL:
            if (ev.wheel.y == 0)
                break;
            e.kind = HXRawEvent::WHEEL;
            e.delta = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            return true;
        case SDL_KEYDOWN:
            impl->keys.keydown(ev.key.keysym.scancode, ev.key.keysym.sym,
                               evmodsof((SDL_Keymod)ev.key.keysym.mod));
            break;
        case SDL_KEYUP:
            impl->keys.keyup(ev.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT:
            impl->keys.text(ev.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                e.kind = HXRawEvent::SUSPEND;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                e.kind = HXRawEvent::RESUME;
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
                e.kind = HXRawEvent::EXPOSE;
                return true;
            default:
                break;
            }
            break;
        case SDL_QUIT:
            e.kind = HXRawEvent::QUIT;
            return true;
        case SDL_CLIPBOARDUPDATE:
            if (impl->sdlclipboard != nullptr)
                impl->sdlclipboard->notice();
            break;
        case SDL_SYSWMEVENT:
            if (HXS_sdldestroyed(impl->window, ev))
                impl->ends(HXRawEvent::DESTROYED);
            break;
        default:
            break;
        }
    }
}

void HXSDLSource::present(HXScreenDC &screen)
{
    if (impl->gone)
        return;
    const HXPixmap *p = screen.getscreenpixmap();
    uint2 w = std::min(impl->width, p->getwidth());
    uint2 h = std::min(impl->height, p->getheight());
    for (uint2 y = 0; y < h; y++) {
        uint4 *row = impl->pixels.data() + (size_t)y * impl->width;
        if (p->getdepth() == 32) {
            const uint4 *src = reinterpret_cast<const uint4 *>(p->row(y));
            for (uint2 x = 0; x < w; x++)
                row[x] = 0xFF000000 | (src[x] & 0xFFFFFF);
        } else
            for (uint2 x = 0; x < w; x++)
                row[x] = 0xFF000000 | p->getrgb(x, y);
    }
    const HXSDLLibrary *sdl = impl->sdl;
    sdl->SDL_UpdateTexture(impl->texture, nullptr, impl->pixels.data(), impl->width * 4);
    sdl->SDL_RenderClear(impl->renderer);
    sdl->SDL_RenderCopy(impl->renderer, impl->texture, nullptr, nullptr);
    sdl->SDL_RenderPresent(impl->renderer);
}

void HXSDLSource::warp(int4 x, int4 y)
{
    if (!impl->gone)
        impl->sdl->SDL_WarpMouseInWindow(impl->window, x, y);
}

void HXSDLSource::showcursor(const uint2 *data, const uint2 *mask, int2 hotx, int2 hoty)
{
    if (impl->gone)
        return;
    Impl::Shape shape;
    for (int k = 0; k < 16; k++) {
        shape.bytes[2 * k] = (uint1)(data[k] >> 8);
        shape.bytes[2 * k + 1] = (uint1)data[k];
        shape.bytes[32 + 2 * k] = (uint1)(mask[k] >> 8);
        shape.bytes[32 + 2 * k + 1] = (uint1)mask[k];
    }
    // A hot spot made from an image may lie off the 16 by 16 cursor; SDL takes none there.
    shape.hotx = std::clamp<int>(hotx, 0, 15);
    shape.hoty = std::clamp<int>(hoty, 0, 15);
    std::vector<Impl::Made> &made = impl->cursors;
    auto it = std::find_if(made.begin(), made.end(),
                           [&](const Impl::Made &m) { return m.shape == shape; });
    if (it != made.end()) {
        Impl::Made m = *it;
        made.erase(it);
        made.push_back(m);
    } else {
        SDL_Cursor *cursor = impl->sdl->SDL_CreateCursor(shape.bytes, shape.bytes + 32, 16,
                                                         16, shape.hotx, shape.hoty);
        if (cursor == nullptr)
            return;
        made.push_back({shape, cursor});
    }
    impl->sdl->SDL_SetCursor(made.back().cursor);
    if (made.size() > MAX_CURSORS) {
        impl->sdl->SDL_FreeCursor(made.front().cursor);
        made.erase(made.begin());
    }
}

void HXSDLSource::setshape(const HXRegion *shape)
{
    if (impl->gone || (shape == nullptr ? !impl->shaped : impl->shaped && *shape == impl->shape))
        return;
    // Where the display has no shapes it is not asked again until the shape changes.
    (void)HXS_sdlsetshape(impl->window, shape);
    impl->shaped = shape != nullptr;
    impl->shape = shape != nullptr ? *shape : HXRegion();
}

#else

HXSDLSource *HXSDLSource::open(uint2, uint2)
{
    return nullptr;
}

HXSDLSource::~HXSDLSource() {}
int HXSDLSource::getservicefd() const { return -1; }
real8 HXSDLSource::timeuntil(real8) { return -1.0; }
bool HXSDLSource::next(HXScreenDC &, real8, HXRawEvent &) { return false; }
void HXSDLSource::present(HXScreenDC &) {}
void HXSDLSource::warp(int4, int4) {}
void HXSDLSource::showcursor(const uint2 *, const uint2 *, int2, int2) {}
void HXSDLSource::setshape(const HXRegion *) {}
uint1 HXSDLSource::heldcharacter(uint2) const { return 0; }
HXSysClipboard *HXSDLSource::clipboard() { return nullptr; }
HXSysClipboard *HXSDLSource::primary() { return nullptr; }

#endif
