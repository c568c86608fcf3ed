// The event source of a real window over SDL.
#include "screen/HXSDLSource.h"

#include <vector>

#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"

#ifdef HX_HAVE_SDL
#include "screen/HXSDLClipboard.h"
#include "system/HXSDLLibrary.h"
#include "screen/HXXClipboard.h"
#endif

namespace {

// scancode, virtual key code
struct Scanrow {
    int scancode;
    uint2 code;
};

// The keys of the standard layout by their SDL scancode numbers (letters 4-29, digits
// 30-39, then the rest in scancode order).
const Scanrow scanrows[] = {
    {4, 0},    {5, 11},   {6, 8},    {7, 2},    {8, 14},   {9, 3},    {10, 5},   {11, 4},
    {12, 34},  {13, 38},  {14, 40},  {15, 37},  {16, 46},  {17, 45},  {18, 31},  {19, 35},
    {20, 12},  {21, 15},  {22, 1},   {23, 17},  {24, 32},  {25, 9},   {26, 13},  {27, 7},
    {28, 16},  {29, 6},   {30, 18},  {31, 19},  {32, 20},  {33, 21},  {34, 23},  {35, 22},
    {36, 26},  {37, 28},  {38, 25},  {39, 29},  {40, 36},  {41, 53},  {42, 51},  {43, 48},
    {44, 49},  {45, 27},  {46, 24},  {47, 33},  {48, 30},  {49, 42},  {51, 41},  {52, 39},
    {53, 50},  {54, 43},  {55, 47},  {56, 44},  {57, 57},  {58, 122}, {59, 120}, {60, 99},
    {61, 118}, {62, 96},  {63, 97},  {64, 98},  {65, 100}, {66, 101}, {67, 109}, {68, 103},
    {69, 111}, {73, 114}, {74, 115}, {75, 116}, {76, 117}, {77, 119}, {78, 121}, {79, 124},
    {80, 123}, {81, 125}, {82, 126}, {83, 71},  {84, 75},  {85, 67},  {86, 78},  {87, 69},
    {88, 76},  {89, 83},  {90, 84},  {91, 85},  {92, 86},  {93, 87},  {94, 88},  {95, 89},
    {96, 91},  {97, 92},  {98, 82},  {99, 65},  {103, 81}, {224, 59}, {225, 56}, {226, 58},
    {227, 55}, {228, 59}, {229, 56}, {230, 58}, {231, 55},
};

} // namespace

uint2 HXS_sdlkeycode(int scancode)
{
    for (const Scanrow &r : scanrows)
        if (r.scancode == scancode)
            return r.code;
    return 0xFFFF;
}

#ifdef HX_HAVE_SDL

namespace {

// How often the window's events are looked at when the display's connection cannot be
// waited on, and at the least in any case (SDL may hold events it already read).
const real8 POLL_INTERVAL = 0.1;
// How often while a transfer to another program is under way.
const real8 TRANSFER_INTERVAL = 0.005;

uint2 evmodsof(SDL_Keymod m)
{
    uint2 evmods = 0;
    if ((m & KMOD_SHIFT) != 0)
        evmods |= HX_EVM_SHIFT;
    if ((m & KMOD_CTRL) != 0)
        evmods |= HX_EVM_CONTROL;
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
};

HXSDLSource *HXSDLSource::open(uint2 width, uint2 height)
{
    const HXSDLLibrary *sdl = HXS_sdllibrary();
    if (sdl == nullptr)
        return nullptr;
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
    s->fd = HXS_sdldisplayfd(window);
    if (s->fd >= 0)
        s->impl->xclipboard = HXXClipboard::open();
    if (s->impl->xclipboard == nullptr)
        s->impl->sdlclipboard = HXSDLClipboard::open();
    return s;
}

HXSDLSource::~HXSDLSource()
{
    if (impl != nullptr) {
        const HXSDLLibrary *sdl = impl->sdl;
        sdl->SDL_DestroyTexture(impl->texture);
        sdl->SDL_DestroyRenderer(impl->renderer);
        sdl->SDL_DestroyWindow(impl->window);
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete impl->xclipboard;
        delete impl->sdlclipboard;
        delete impl;
    }
}

HXSysClipboard *HXSDLSource::clipboard()
{
    if (impl == nullptr)
        return nullptr;
    if (impl->xclipboard != nullptr)
        return impl->xclipboard;
    return impl->sdlclipboard;
}

int HXSDLSource::getservicefd() const
{
    return impl != nullptr && impl->xclipboard != nullptr ? impl->xclipboard->getfd() : -1;
}

real8 HXSDLSource::timeuntil(real8)
{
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
    if (impl->xclipboard != nullptr)
        impl->xclipboard->serve();
    SDL_Event ev;
    while (impl->sdl->SDL_PollEvent(&ev)) {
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
        case SDL_KEYUP: {
            uint2 code = HXS_sdlkeycode(ev.key.keysym.scancode);
            if (code == 0xFFFF)
                break;
            e.kind = ev.type == SDL_KEYDOWN ? HXRawEvent::KEYDOWN : HXRawEvent::KEYUP;
            e.code = code;
            e.character = HXS_keychar(code, evmodsof((SDL_Keymod)ev.key.keysym.mod));
            return true;
        }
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
        default:
            break;
        }
    }
    return false;
}

void HXSDLSource::present(HXScreenDC &screen)
{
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
    impl->sdl->SDL_WarpMouseInWindow(impl->window, x, y);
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
HXSysClipboard *HXSDLSource::clipboard() { return nullptr; }

#endif
