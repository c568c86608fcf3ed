// The audio devices: output voices, capture and the beep.
#include "system/HXAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <unistd.h>

#ifdef HX_HAVE_SDL
#include "system/HXDynlib.h"
#include "system/HXSDLLibrary.h"
#endif

namespace {

// The beep's tone is made at this rate.
const uint4 HX_BEEP_RATE = 22050;

// Every voice, so that shutdown can close them all; a handful at most.
std::vector<HXAudioVoice *> &voices()
{
    static std::vector<HXAudioVoice *> list;
    return list;
}

#ifdef HX_HAVE_SDL

// SDL's audio, started once; none when the library or every driver failed.
const HXSDLAudioLibrary *audio()
{
    static const HXSDLAudioLibrary *lib = [] {
        const HXSDLAudioLibrary *l = HXS_sdlaudiolibrary();
        // SDL's own notes (the disk driver announces itself) would reach standard error.
        if (l != nullptr)
            l->SDL_LogSetOutputFunction([](void *, int, SDL_LogPriority, const char *) {},
                                        nullptr);
        if (l != nullptr && l->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

// ALSA, when SDL plays through it, writes lines of its own to standard error as a device
// opens: without a sound card eight for every beep. While SDL opens a device they are held,
// and written as ALSA writes them only when the device opens: where there is no sound,
// sounds and beeps are silent and say nothing. ALSA's handler has this shape.
typedef void (*Alsahandler)(const char *file, int line, const char *function, int err,
                            const char *fmt, ...);

std::mutex alsalock;            // SDL's threads may report too
std::string alsaheld;
const char *(*alsastrerror)(int) = nullptr;

// Keeps one of ALSA's lines, as its own handler words it; a few pages at most.
void holdalsa(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
    char text[1024];
    int n = snprintf(text, sizeof text, "ALSA lib %s:%i:(%s) ", file, line, function);
    if (n < 0)
        return;
    if ((size_t)n < sizeof text) {
        va_list args;
        va_start(args, fmt);
        int more = vsnprintf(text + n, sizeof text - (size_t)n, fmt, args);
        va_end(args);
        if (more > 0)
            n += more;
    }
    std::string kept(text, std::min<size_t>((size_t)n, sizeof text - 1));
    if (err != 0 && alsastrerror != nullptr) {
        kept += ": ";
        kept += alsastrerror(err);
    }
    kept += '\n';
    std::lock_guard<std::mutex> hold(alsalock);
    if (alsaheld.size() < 16384)
        alsaheld += kept;
}

// ALSA's lines held for the length of a device's open, when SDL has loaded ALSA.
class Alsahold {
    void *library = nullptr;
    int (*sethandler)(Alsahandler) = nullptr;

public:
    Alsahold()
    {
        library = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr || !HXS_bindfn(library, "snd_lib_error_set_handler", sethandler))
            return;
        (void)HXS_bindfn(library, "snd_strerror", alsastrerror);
        sethandler(holdalsa);
    }
    ~Alsahold()
    {
        if (sethandler != nullptr)
            sethandler(nullptr);    // ALSA's own handler again
        if (library != nullptr)
            dlclose(library);
        std::lock_guard<std::mutex> hold(alsalock);
        alsaheld.clear();
    }
    Alsahold(const Alsahold &) = delete;
    Alsahold &operator=(const Alsahold &) = delete;

    // Writes what ALSA said when the device opened, and lets it go when none did.
    void opened(bool sound)
    {
        std::lock_guard<std::mutex> hold(alsalock);
        if (sound && !alsaheld.empty())
            (void)fputs(alsaheld.c_str(), stderr);
        alsaheld.clear();
    }
};

// The SDL format of samples as the device takes them (24-bit samples are widened to 32).
uint2 sdlformat(const HXAudioFormat &f)
{
    switch (f.bytes) {
    case 1:
        return f.issigned ? AUDIO_S8 : AUDIO_U8;
    case 2:
        return f.bigendian ? AUDIO_S16MSB : AUDIO_S16LSB;
    default:
        return f.bigendian ? AUDIO_S32MSB : AUDIO_S32LSB;
    }
}

#endif

// Frames of one device buffer: about 20 ms, a power of two.
uint2 bufferframes(uint4 rate)
{
    uint2 frames = 256;
    while (frames < 4096 && frames * 50u < rate)
        frames = (uint2)(frames * 2);
    return frames;
}

int4 readsample(const uint1 *p, uint1 bytes, bool bigendian, bool issigned)
{
    uint4 v = 0;
    for (uint1 i = 0; i < bytes; i++)
        v |= (uint4)p[bigendian ? i : bytes - 1 - i] << (8 * (bytes - 1 - i));
    if (!issigned)
        return (int4)v - (int4)(1u << (8 * bytes - 1));
    uint4 sign = 1u << (8 * bytes - 1);
    return (int4)((v ^ sign) - sign);
}

void writesample(uint1 *p, int4 s, uint1 bytes, bool bigendian, bool issigned)
{
    uint4 v = (uint4)s;
    if (!issigned)
        v += 1u << (8 * bytes - 1);
    for (uint1 i = 0; i < bytes; i++)
        p[bigendian ? i : bytes - 1 - i] = (uint1)(v >> (8 * (bytes - 1 - i)));
}

// Samples as the device takes them: 24-bit ones widened to 32, the gain applied (255
// leaves every byte as it was).
void convert(const HXAudioFormat &f, const uint1 *data, uint4 nbytes, uint2 gain,
             std::vector<uint1> &out)
{
    uint1 outbytes = f.bytes == 3 ? 4 : f.bytes;
    uint4 count = nbytes / f.bytes;
    out.resize((size_t)count * outbytes);
    if (f.bytes == outbytes && gain >= 255) {
        memcpy(out.data(), data, (size_t)count * f.bytes);
        return;
    }
    for (uint4 i = 0; i < count; i++) {
        int4 s = readsample(data + (size_t)i * f.bytes, f.bytes, f.bigendian, f.issigned);
        if (gain < 255)
            s = (int4)((int64_t)s * gain / 255);
        if (outbytes != f.bytes)
            s = (int4)((uint4)s << 8);
        writesample(out.data() + (size_t)i * outbytes, s, outbytes, f.bigendian, f.issigned);
    }
}

} // namespace

HXAudioVoice::~HXAudioVoice()
{
    close();
}

bool HXAudioVoice::opendevice(uint2 format, uint2 channels, uint4 rate)
{
#ifdef HX_HAVE_SDL
    const HXSDLAudioLibrary *sdl = audio();
    if (sdl == nullptr)
        return false;
    if (device != 0 && devformat == format && devchannels == channels && devrate == rate)
        return true;
    close();
    SDL_AudioSpec want, have;
    memset(&want, 0, sizeof want);
    want.freq = (int)rate;
    want.format = format;
    want.channels = (Uint8)channels;
    want.samples = bufferframes(rate);
    // No changes allowed: SDL converts for a device that differs, so what is queued is what
    // the stream is.
    Alsahold alsa;
    SDL_AudioDeviceID id = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    alsa.opened(id != 0);
    if (id == 0)
        return false;
    device = id;
    devformat = format;
    devchannels = channels;
    devrate = rate;
    std::vector<HXAudioVoice *> &list = voices();
    bool known = false;
    for (HXAudioVoice *v : list)
        known = known || v == this;
    if (!known)
        list.push_back(this);
    sdl->SDL_PauseAudioDevice(device, 0);
    return true;
#else
    (void)format;
    (void)channels;
    (void)rate;
    return false;
#endif
}

bool HXAudioVoice::start(const HXAudioFormat &format, const uint1 *data, uint4 nbytes,
                         uint2 gain, bool loop)
{
#ifdef HX_HAVE_SDL
    if (format.bytes < 1 || format.bytes > 4 || format.channels == 0 || format.channels > 8
        || format.rate == 0)
        return false;
    if (!opendevice(sdlformat(format), format.channels, format.rate))
        return false;
    const HXSDLAudioLibrary *sdl = audio();
    sdl->SDL_ClearQueuedAudio(device);
    nbytes -= nbytes % format.framebytes();
    convert(format, data, nbytes, gain, pass);
    looping = loop && !pass.empty();
    if (!pass.empty() && sdl->SDL_QueueAudio(device, pass.data(), (Uint32)pass.size()) != 0)
        return false;
    return true;
#else
    (void)format;
    (void)data;
    (void)nbytes;
    (void)gain;
    (void)loop;
    return false;
#endif
}

bool HXAudioVoice::append(const HXAudioFormat &format, const uint1 *data, uint4 nbytes,
                          uint2 gain)
{
#ifdef HX_HAVE_SDL
    if (device == 0 || format.bytes < 1 || format.bytes > 4 || devformat != sdlformat(format)
        || devchannels != format.channels || devrate != format.rate)
        return false;
    std::vector<uint1> piece;
    convert(format, data, nbytes - nbytes % format.framebytes(), gain, piece);
    return piece.empty()
           || audio()->SDL_QueueAudio(device, piece.data(), (Uint32)piece.size()) == 0;
#else
    (void)format;
    (void)data;
    (void)nbytes;
    (void)gain;
    return false;
#endif
}

uint4 HXAudioVoice::queued()
{
#ifdef HX_HAVE_SDL
    return device == 0 ? 0 : audio()->SDL_GetQueuedAudioSize(device);
#else
    return 0;
#endif
}

bool HXAudioVoice::playing()
{
#ifdef HX_HAVE_SDL
    if (device == 0)
        return false;
    uint4 left = queued();
    // The next pass joins the queue while this one still sounds, so a loop has no gap.
    if (looping && left < pass.size()
        && audio()->SDL_QueueAudio(device, pass.data(), (Uint32)pass.size()) == 0)
        left += (uint4)pass.size();
    return left != 0;
#else
    return false;
#endif
}

void HXAudioVoice::stop()
{
    looping = false;
    pass.clear();
#ifdef HX_HAVE_SDL
    if (device != 0)
        audio()->SDL_ClearQueuedAudio(device);
#endif
}

void HXAudioVoice::close()
{
    stop();
#ifdef HX_HAVE_SDL
    if (device != 0)
        audio()->SDL_CloseAudioDevice(device);
#endif
    device = 0;
    std::vector<HXAudioVoice *> &list = voices();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == this) {
            list.erase(list.begin() + (long)i);
            break;
        }
}

HXAudioInput::~HXAudioInput()
{
    stop();
}

bool HXAudioInput::start(const HXAudioFormat &f)
{
    stop();
#ifdef HX_HAVE_SDL
    const HXSDLAudioLibrary *sdl = audio();
    if (sdl == nullptr || (f.bytes != 1 && f.bytes != 2) || f.channels == 0 || f.channels > 2
        || f.rate == 0)
        return false;
    SDL_AudioSpec want, have;
    memset(&want, 0, sizeof want);
    want.freq = (int)f.rate;
    want.format = sdlformat(f);
    want.channels = (Uint8)f.channels;
    want.samples = bufferframes(f.rate);
    Alsahold alsa;
    SDL_AudioDeviceID id = sdl->SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    alsa.opened(id != 0);
    if (id == 0)
        return false;
    device = id;
    format = f;
    level = 0;
    sdl->SDL_PauseAudioDevice(device, 0);
    return true;
#else
    (void)f;
    return false;
#endif
}

bool HXAudioInput::take(std::vector<uint1> &out)
{
#ifdef HX_HAVE_SDL
    if (device == 0)
        return false;
    const HXSDLAudioLibrary *sdl = audio();
    uint1 buffer[8192];
    uint4 peak = 0;
    bool any = false;
    while (true) {
        Uint32 n = sdl->SDL_DequeueAudio(device, buffer, sizeof buffer);
        n -= n % format.framebytes();
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
        any = true;
        for (Uint32 i = 0; i < n; i += format.bytes) {
            int4 s = readsample(buffer + i, format.bytes, format.bigendian, format.issigned);
            uint4 magnitude = (uint4)(s < 0 ? -(int64_t)s : s);
            if (magnitude > peak)
                peak = magnitude;
        }
    }
    if (any) {
        uint4 full = 1u << (8 * format.bytes - 1);
        level = (uint2)(peak >= full ? 255 : peak * 255 / full);
    }
    return true;
#else
    (void)out;
    return false;
#endif
}

void HXAudioInput::stop()
{
#ifdef HX_HAVE_SDL
    if (device != 0)
        audio()->SDL_CloseAudioDevice(device);
#endif
    device = 0;
    level = 0;
}

void HXS_beep(uint2 pitch, uint2 duration, uint2 loudness)
{
    static HXAudioVoice voice;
    uint4 frames = (uint4)((uint64_t)duration * HX_BEEP_RATE / 1000);
    std::vector<uint1> bytes((size_t)frames * 2);
    real8 amplitude = 32767.0 * (loudness > 100 ? 100 : loudness) / 100.0;
    for (uint4 i = 0; i < frames; i++) {
        int4 s = (int4)lrint(amplitude * sin(2.0 * M_PI * pitch * i / HX_BEEP_RATE));
        bytes[2 * i] = (uint1)(s >> 8);
        bytes[2 * i + 1] = (uint1)s;
    }
    HXAudioFormat f;
    f.bytes = 2;
    f.rate = HX_BEEP_RATE;
    // A beep while one sounds follows it, as beeps one after another do.
    if (voice.queued() == 0 || !voice.append(f, bytes.data(), (uint4)bytes.size(), 255))
        (void)voice.start(f, bytes.data(), (uint4)bytes.size(), 255, false);
}

bool HXS_audiosupported()
{
#ifdef HX_HAVE_SDL
    // Not loaded here: start-up asks, and most runs never sound.
    return true;
#else
    return false;
#endif
}

void HXS_audioclose()
{
    // What is still queued (a last beep) is heard out, for a bounded time.
    for (int i = 0; i < 300; i++) {
        bool busy = false;
        for (HXAudioVoice *v : voices())
            busy = busy || v->queued() != 0;
        if (!busy)
            break;
        usleep(10000);
    }
    std::vector<HXAudioVoice *> list = voices();
    for (HXAudioVoice *v : list)
        v->close();
}
