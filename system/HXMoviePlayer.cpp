// Movies over FFmpeg: one demuxer and decoder for the picture, another for the sound, so
// that seeking for a frame never disturbs the sound being fed.
#include "system/HXMoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "system/HXAVLibrary.h"
#include "system/HXAudio.h"
#include "system/HXStream.h"
#include "system/HXSystem.h"

namespace {

// FFmpeg's functions: a movie is made only once they are loaded.
const HXAVLibrary &ff()
{
    return *HXS_avlibrary();
}

// The open movies by controller handle; handles count up and are never reused.
std::map<uint4, HXMoviePlayer *> &movies()
{
    // Built at the first call. The table only points at movies: open adds an entry, the destructor
    // erases it, and whoever called open owns the object.
    static std::map<uint4, HXMoviePlayer *> table;
    return table;
}
// Starts at 1, so the handle 0 of a movie whose open failed never matches an entry.
uint4 nexthandle = 1;

// How far ahead of the clock the sound is queued, in seconds.
const real8 SOUND_AHEAD = 0.5;
// A frame further ahead than this is reached by seeking rather than decoding on.
const int64_t DECODE_ON_MS = 2000;

// One stream of a file with its decoder.
struct Decoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    int stream = -1;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    // Set once the decoder has been told that no more packets come; next then only drains the
    // frames it still holds, until seek clears it.
    bool eof = false;

    ~Decoder() { close(); }
    // Works on a decoder opened only halfway and may run twice: FFmpeg's free calls accept null
    // and set the pointer to null, so the destructor can follow an earlier close.
    void close()
    {
        ff().av_frame_free(&frame);
        ff().av_packet_free(&packet);
        ff().avcodec_free_context(&codec);
        ff().avformat_close_input(&format);
        stream = -1;
    }
    // A false return leaves whatever was already made in place; the caller closes it. stream may
    // then be set without a codec, so nothing but close may follow a failure.
    bool open(const char *path, AVMediaType type)
    {
        if (ff().avformat_open_input(&format, path, nullptr, nullptr) < 0)
            return false;
        if (ff().avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec *decoder = nullptr;
        stream = ff().av_find_best_stream(format, type, -1, -1, &decoder, 0);
        if (stream < 0 || decoder == nullptr)
            return false;
        AVStream *s = format->streams[stream];
        // Cover art in a music file appears as a video stream holding one still picture; it does
        // not count as a movie's picture.
        if (type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return false;
        codec = ff().avcodec_alloc_context3(decoder);
        if (codec == nullptr || ff().avcodec_parameters_to_context(codec, s->codecpar) < 0
            || ff().avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        packet = ff().av_packet_alloc();
        frame = ff().av_frame_alloc();
        return packet != nullptr && frame != nullptr;
    }
    AVRational timebase() const { return format->streams[stream]->time_base; }
    // Changes stream ticks to milliseconds: with a time base of 1/12800, 512 ticks give 512 * 1000
    // / 12800 = 40.
    int64_t toms(int64_t pts) const
    {
        return ff().av_rescale_q(pts, timebase(), AVRational{1, 1000});
    }
    // Lands on a key frame at or before ms, so callers must decode on and drop what comes too
    // early.
    void seek(int64_t ms)
    {
        int64_t ts = ff().av_rescale_q(ms, AVRational{1, 1000}, timebase());
        (void)ff().av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
        // Frames and references from the old position must go before packets from the new one are
        // sent. This also lets a decoder that was drained at the end take packets again.
        ff().avcodec_flush_buffers(codec);
        eof = false;
    }
    // The next decoded frame into frame; false at the end or on an error.
    bool next()
    {
        // Asks the decoder first and reads a packet only when it wants more, since one packet may
        // yield no frame or several.
        while (true) {
            int got = ff().avcodec_receive_frame(codec, frame);
            if (got == 0)
                return true;
            if (got != AVERROR(EAGAIN) || eof)
                return false;
            int read = ff().av_read_frame(format, packet);
            if (read < 0) {
                // A failed read counts as the end. The null packet sent next makes the decoder
                // give up the frames it held back for reordering, which the following turns
                // collect.
                eof = true;
                (void)ff().avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                (void)ff().avcodec_send_packet(codec, packet);
            // Each packet read holds a reference to its data, which is dropped here for other
            // streams' packets too.
            ff().av_packet_unref(packet);
        }
    }
    // The frame's time counted from the stream's own start, or 0 when it carries none. At a time
    // base of 1/12800, a timestamp of 13824 in a stream starting at 1024 gives 12800 ticks, or
    // 1000 ms.
    int64_t framems() const
    {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        if (pts == AV_NOPTS_VALUE)
            return 0;
        int64_t start = format->streams[stream]->start_time;
        if (start != AV_NOPTS_VALUE)
            pts -= start;
        return toms(pts);
    }
};

} // namespace

// What one open movie holds from FFmpeg and the audio device. The destructor's body frees the
// frames, scaler and resampler; the voice and the two decoders then clean up as members.
struct HXMoviePlayer::Impl {
    Decoder video;
    Decoder sound;
    bool hasvideo = false;
    bool hassound = false;
    int videotrack = -1;        // stream indexes
    int soundtrack = -1;
    // The picture last decoded and the time it stands for.
    AVFrame *shown = nullptr;
    // Means something only while shown is set; likewise pendingms with pending.
    int64_t shownms = -1;
    AVFrame *pending = nullptr;     // decoded, due after the one shown
    int64_t pendingms = -1;
    SwsContext *scaler = nullptr;
    // The sound: resampled to 16 bits in the stream's own rate and channels.
    SwrContext *resampler = nullptr;
    HXAudioVoice voice;
    HXAudioFormat soundformat;
    // True while update should keep feeding the voice. It falls on stopsound and when the voice
    // refuses samples.
    bool soundstarted = false;
    // The end of the last sound frame queued, not the time being heard; feedsound compares it with
    // the clock.
    real8 queuedto = 0.0;       // movie seconds fed so far

    ~Impl()
    {
        ff().av_frame_free(&shown);
        ff().av_frame_free(&pending);
        ff().sws_freeContext(scaler);
        ff().swr_free(&resampler);
    }
};

HXMoviePlayer::HXMoviePlayer() : impl(new Impl) {}

HXMoviePlayer::~HXMoviePlayer()
{
    // The sound is stopped while impl still exists; members are destroyed only after this body.
    stopsound();
    movies().erase(handle);
}

HXMoviePlayer *HXMoviePlayer::find(uint4 h)
{
    auto it = movies().find(h);
    return it != movies().end() ? it->second : nullptr;
}

HXMoviePlayer *HXMoviePlayer::open(const char *name)
{
    if (name == nullptr || name[0] == '\0' || HXS_avlibrary() == nullptr)
        return nullptr;
    ff().av_log_set_level(AV_LOG_QUIET);
    // Held by a unique_ptr until the end, so that each early return destroys the movie and closes
    // its decoders.
    std::unique_ptr<HXMoviePlayer> m(new HXMoviePlayer);
    m->path = name;
    Impl &d = *m->impl;
    d.hasvideo = d.video.open(name, AVMEDIA_TYPE_VIDEO);
    if (!d.hasvideo)
        d.video.close();
    d.hassound = d.sound.open(name, AVMEDIA_TYPE_AUDIO);
    if (!d.hassound)
        d.sound.close();
    // The track list comes from the picture's demuxer if there is one. Both demuxers read the same
    // file, so the sound's stream index fits this list too.
    AVFormatContext *f = d.hasvideo ? d.video.format : d.hassound ? d.sound.format : nullptr;
    if (f == nullptr)
        return nullptr;
    d.videotrack = d.hasvideo ? d.video.stream : -1;
    d.soundtrack = d.hassound ? d.sound.stream : -1;
    // FFmpeg counts a file's duration in microseconds: 12345678 becomes 12345 ms. An unknown
    // duration is negative and leaves 0; a huge one is capped to fit 32 bits.
    if (f->duration > 0)
        m->duration = (uint4)std::min<int64_t>(f->duration / (AV_TIME_BASE / 1000), 0xFFFFFFF0);
    for (unsigned i = 0; i < f->nb_streams; i++) {
        AVStream *s = f->streams[i];
        Track t;
        t.id = i + 1;
        switch (s->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            t.kind = TK_VIDEO;
            break;
        case AVMEDIA_TYPE_AUDIO:
            t.kind = TK_SOUND;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            t.kind = TK_TEXT;
            break;
        default:
            t.kind = TK_OTHER;
            break;
        }
        const AVCodecDescriptor *c = ff().avcodec_descriptor_get(s->codecpar->codec_id);
        t.handler = c != nullptr ? c->name : "data";
        int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        // A start before zero is taken as 0, since offset is unsigned. A start of 1024 at a time
        // base of 1/12800 gives 80 ms.
        t.offset = (uint4)std::max<int64_t>(0, ff().av_rescale_q(start, s->time_base, {1, 1000}));
        int64_t length = s->duration != AV_NOPTS_VALUE
                             ? ff().av_rescale_q(s->duration, s->time_base, {1, 1000})
                             : m->duration;
        t.duration = (uint4)std::clamp<int64_t>(length, 0, 0xFFFFFFF0);
        // Of several video or sound streams, just the one each decoder chose starts enabled.
        t.enabled = (int)i == d.videotrack || (int)i == d.soundtrack;
        m->tracks.push_back(t);
    }
    m->high = m->duration;
    m->handle = nexthandle++;
    // Entered only when the movie is complete, so find never returns one half made.
    movies()[m->handle] = m.get();
    return m.release();
}

uint2 HXMoviePlayer::getwidth() const
{
    return impl->hasvideo && hastrack(TK_VIDEO) ? (uint2)impl->video.codec->width : 0;
}

uint2 HXMoviePlayer::getheight() const
{
    return impl->hasvideo && hastrack(TK_VIDEO) ? (uint2)impl->video.codec->height : 0;
}

bool HXMoviePlayer::hastrack(Trackkind kind) const
{
    for (const Track &t : tracks)
        if (t.kind == kind && t.enabled)
            return true;
    return false;
}

bool HXMoviePlayer::enabletracks(const std::vector<uint4> &ids)
{
    // All ids are checked before a track changes, which keeps a refused call without effect. Ids
    // run from 1 to the number of tracks.
    for (uint4 id : ids)
        if (id == 0 || id > tracks.size())
            return false;
    for (Track &t : tracks)
        t.enabled = std::find(ids.begin(), ids.end(), t.id) != ids.end();
    // Only stopping happens here: a sound track enabled during play is heard from the next play at
    // normal speed.
    if (!hastrack(TK_SOUND))
        stopsound();
    return true;
}

real8 HXMoviePlayer::getframerate() const
{
    if (!impl->hasvideo)
        return 0.0;
    AVRational r = impl->video.format->streams[impl->video.stream]->avg_frame_rate;
    // A stream that states no usable average rate is taken as 25 frames a second.
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 25.0;
}

// The clock.

uint4 HXMoviePlayer::gettime()
{
    if (rate == 0.0)
        return lasttime;
    // Movie time is worked out from the last clock start, not summed up, so calls add no drift:
    // base 1000, started 2 seconds ago at rate 2 gives 1000 + 2 * 1000 * 2 = 5000. lasttime is
    // left alone, so that update can still report the time before.
    real8 t = base + (HXS_time() - started) * 1000.0 * rate;
    return (uint4)std::clamp(t, (real8)low, (real8)high);
}

void HXMoviePlayer::settime(uint4 t)
{
    lasttime = std::min(t, duration);
    base = lasttime;
    started = HXS_time();
    // The voice holds sound queued for the old time, so it is dropped and fed afresh. base and
    // started must be set first, because feedsound reads the clock.
    if (impl->soundstarted) {
        stopsound();
        startsound();
    }
}

void HXMoviePlayer::setbounds(uint4 l, uint4 h)
{
    // high is settled first, because low is held under it: with a duration of 5000, bounds of 6000
    // and 8000 both become 5000.
    high = std::min(h, duration);
    low = std::min(l, high);
}

void HXMoviePlayer::play(real8 r)
{
    // The time must be taken before rate changes, since gettime works with the old rate.
    lasttime = gettime();
    // No speed divides or wraps: a rate is kept within what plays, and 0 is a pause.
    rate = std::isnan(r) ? 0.0 : std::clamp(r, -10.0, 10.0);
    // Playing from the bound it would run into starts at the other one; otherwise the next update
    // would end the movie at once.
    if (rate > 0.0 && lasttime >= high)
        lasttime = low;
    else if (rate < 0.0 && lasttime <= low)
        lasttime = high;
    base = lasttime;
    started = HXS_time();
    stopsound();
    // Samples are fed at their recorded speed, so every other rate, backward ones included, plays
    // silent.
    if (rate == 1.0)
        startsound();
}

HXMoviePlayer::Event HXMoviePlayer::update(uint4 &previous, uint4 &now)
{
    previous = lasttime;
    if (rate == 0.0) {
        now = lasttime;
        return ME_NONE;
    }
    real8 t = base + (HXS_time() - started) * 1000.0 * rate;
    Event e = ME_NONE;
    if ((rate > 0 && t >= high) || (rate < 0 && t <= low)) {
        // An empty range cannot loop, as it would wrap at every update; it ends instead.
        if (looping && high > low) {
            // The pass ends at the bound and the next begins at the other one.
            now = rate > 0 ? high : low;
            // now reports the bound reached while lasttime already holds the other, which becomes
            // previous at the next update. With bounds 1000 and 5000 going forward, now is 5000
            // and the next previous is 1000. Time past the bound is dropped.
            lasttime = rate > 0 ? low : high;
            base = lasttime;
            started = HXS_time();
            if (impl->soundstarted) {
                stopsound();
                startsound();
            }
            return ME_LOOPED;
        }
        lasttime = rate > 0 ? high : low;
        // From here gettime answers lasttime, which rests exactly on the bound.
        rate = 0.0;
        stopsound();
        e = ME_END;
    } else
        lasttime = (uint4)std::max(0.0, t);
    now = lasttime;
    if (impl->soundstarted)
        feedsound();
    return e;
}

// The sound.

void HXMoviePlayer::startsound()
{
    Impl &d = *impl;
    if (!d.hassound || !hastrack(TK_SOUND) || !HXS_audiosupported())
        return;
    AVCodecContext *c = d.sound.codec;
    // Sound with more than two channels is mixed down to two by the resampler.
    int channels = std::clamp(c->ch_layout.nb_channels, 1, 2);
    // Made once and kept for later starts, since the output format depends only on the decoder's.
    if (d.resampler == nullptr) {
        AVChannelLayout out;
        ff().av_channel_layout_default(&out, channels);
        if (ff().swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_S16, c->sample_rate,
                                &c->ch_layout, c->sample_fmt, c->sample_rate, 0, nullptr) < 0
            || ff().swr_init(d.resampler) < 0) {
            ff().swr_free(&d.resampler);
            return;
        }
    }
    d.soundformat.bytes = 2;
    d.soundformat.issigned = true;
    d.soundformat.bigendian = false;
    d.soundformat.channels = (uint2)channels;
    d.soundformat.rate = (uint4)c->sample_rate;
    // lasttime must already be the time the clock starts from; play, settime and update set it
    // before they come here.
    d.sound.seek(lasttime);
    d.queuedto = lasttime / 1000.0;
    d.soundstarted = true;
    feedsound();
}

void HXMoviePlayer::feedsound()
{
    Impl &d = *impl;
    real8 clock = gettime() / 1000.0;
    // A voice that has run dry must be started again; one still sounding takes more at its end.
    bool first = !d.voice.playing();
    // Fills up to half a second past the clock and returns: with the clock at 3.0, frames are
    // queued until one ends at 3.5 or later. update must come more often than that to keep the
    // sound whole.
    while (d.queuedto < clock + SOUND_AHEAD && d.sound.next()) {
        AVFrame *f = d.sound.frame;
        real8 at = d.sound.framems() / 1000.0;
        real8 end = at + (real8)f->nb_samples / f->sample_rate;
        if (end <= clock || f->sample_rate <= 0)
            continue;       // before where the clock is: seeking lands a little early
        // The rate stays the same, so the output needs no more sample frames than the input has.
        std::vector<uint1> out((size_t)f->nb_samples * d.soundformat.framebytes() + 64);
        uint8_t *o = out.data();
        int n = ff().swr_convert(d.resampler, &o, f->nb_samples, (const uint8_t **)f->extended_data,
                            f->nb_samples);
        if (n <= 0)
            continue;
        uint4 bytes = (uint4)n * d.soundformat.framebytes();
        bool ok = first ? d.voice.start(d.soundformat, out.data(), bytes, volume, false)
                        : d.voice.append(d.soundformat, out.data(), bytes, volume);
        if (!ok) {
            // Without a working voice the clock runs on in silence, and update stops calling here.
            d.soundstarted = false;
            return;
        }
        first = false;
        d.queuedto = end;
    }
}

void HXMoviePlayer::stopsound()
{
    if (impl->soundstarted)
        impl->voice.stop();
    impl->soundstarted = false;
}

// The picture.

bool HXMoviePlayer::frame(uint4 t, uint2 width, uint2 height, uint4 *pixels, uint4 stride)
{
    Impl &d = *impl;
    if (!d.hasvideo || !hastrack(TK_VIDEO) || width == 0 || height == 0)
        return false;
    Decoder &v = d.video;
    int64_t want = t;
    // The frame shown stays until the next one is due; a time behind it or far ahead is
    // reached from the key frame before it.
    if (d.shown == nullptr || want < d.shownms || want - d.shownms > DECODE_ON_MS) {
        // Both kept frames belong to the old position; leaving pending would show it at the wrong
        // time.
        v.seek(want);
        ff().av_frame_free(&d.shown);
        ff().av_frame_free(&d.pending);
    }
    while (true) {
        if (d.pending != nullptr) {
            if (d.pendingms > want)
                break;
            // The waiting frame has come due and replaces the one shown. The loop then decodes on,
            // in case a later frame is due as well.
            ff().av_frame_free(&d.shown);
            d.shown = d.pending;
            d.shownms = d.pendingms;
            d.pending = nullptr;
            continue;
        }
        if (!v.next())
            break;
        // A clone shares the picture's buffers by reference. It is needed because the decoder
        // reuses its own frame at the next call.
        AVFrame *copy = ff().av_frame_clone(v.frame);
        if (copy == nullptr)
            break;
        int64_t at = v.framems();
        // At 25 frames a second and want 1010, the frame at 1000 becomes shown and the one at 1040
        // goes to pending; a call for 1045 then shows it without seeking. The first frame after a
        // seek is shown even if late, so that there is a picture.
        if (at <= want || d.shown == nullptr) {
            ff().av_frame_free(&d.shown);
            d.shown = copy;
            d.shownms = at;
            if (at >= want)
                break;
        } else {
            // The first frame after the time waits for the next call.
            d.pending = copy;
            d.pendingms = at;
            break;
        }
    }
    if (d.shown == nullptr)
        return false;
    AVFrame *f = d.shown;
    // Returns the same scaler while sizes and format stay the same, and otherwise frees it and
    // makes a new one, so the old pointer must always be replaced by the result.
    d.scaler = ff().sws_getCachedContext(d.scaler, f->width, f->height, (AVPixelFormat)f->format,
                                    width, height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (d.scaler == nullptr)
        return false;
    uint8_t *dst[4] = {reinterpret_cast<uint8_t *>(pixels), nullptr, nullptr, nullptr};
    // FFmpeg wants the row length in bytes, while stride counts pixels of 4 bytes.
    int dststride[4] = {(int)(stride * 4), 0, 0, 0};
    ff().sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dststride);
    // BGR0 leaves the top byte as the scaler likes: pixels are 0xRRGGBB.
    for (uint2 y = 0; y < height; y++)
        for (uint2 x = 0; x < width; x++)
            pixels[(size_t)y * stride + x] &= 0xFFFFFF;
    return true;
}

namespace {

// The muxer writes and seeks through the stream's own file, never by its name again.
int writeout(void *opaque, uint8_t *buffer, int size)
{
    FILE *f = static_cast<FILE *>(opaque);
    // A short write counts as a failure, so a full disk reaches the muxer as an error.
    return fwrite(buffer, 1, (size_t)size, f) == (size_t)size ? size : AVERROR(EIO);
}

int64_t seekout(void *opaque, int64_t offset, int whence)
{
    FILE *f = static_cast<FILE *>(opaque);
    // FFmpeg asks for the size through this same call; a negative answer says it is not known.
    if (whence == AVSEEK_SIZE)
        return -1;
    // AVSEEK_FORCE is a flag mixed into whence that fseeko does not know.
    if (fseeko(f, (off_t)offset, whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(EIO);
    return (int64_t)ftello(f);
}

} // namespace

bool HXS_writesoundmovie(IO_header *stream, const uint1 *samples, uint4 nbytes,
                         const HXAudioFormat &format)
{
    if (stream == nullptr || stream->file == nullptr || (format.bytes != 1 && format.bytes != 2))
        return false;
    if (HXS_avlibrary() == nullptr)
        return false;
    // Samples are copied as they are, never swapped, so 16 bits must already be big-endian to
    // match the codec chosen below.
    if (format.channels == 0 || format.rate == 0 || (format.bytes == 2 && !format.bigendian))
        return false;
    AVFormatContext *out = nullptr;
    if (ff().avformat_alloc_output_context2(&out, nullptr, "mov", nullptr) < 0 || out == nullptr)
        return false;
    const int iosize = 65536;
    uint8_t *iobuffer = static_cast<uint8_t *>(ff().av_malloc(iosize));
    AVIOContext *io = iobuffer != nullptr
                          ? ff().avio_alloc_context(iobuffer, iosize, 1, stream->file, nullptr,
                                               writeout, seekout)
                          : nullptr;
    if (io == nullptr) {
        ff().av_free(iobuffer);
        ff().avformat_free_context(out);
        return false;
    }
    out->pb = io;
    bool ok = false;
    AVStream *s = ff().avformat_new_stream(out, nullptr);
    if (s != nullptr) {
        AVCodecParameters *p = s->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = format.bytes == 1 ? (format.issigned ? AV_CODEC_ID_PCM_S8 : AV_CODEC_ID_PCM_U8)
                                        : AV_CODEC_ID_PCM_S16BE;
        ff().av_channel_layout_default(&p->ch_layout, format.channels);
        p->sample_rate = (int)format.rate;
        p->bits_per_coded_sample = format.bytes * 8;
        p->block_align = (int)format.framebytes();
        // One tick is one sample frame, so packet times below are plain frame counts.
        s->time_base = AVRational{1, (int)format.rate};
        ok = ff().avformat_write_header(out, nullptr) >= 0;
    }
    const uint4 frame = format.framebytes();
    const uint4 chunk = 4096 * frame;
    int64_t at = 0;
    for (uint4 done = 0; ok && done + frame <= nbytes;) {
        // Whole sample frames only: with 4-byte frames, 40002 bytes go out as 16384, 16384 and
        // 7232, and the last 2 bytes are left out.
        uint4 n = std::min(chunk, (nbytes - done) / frame * frame);
        AVPacket *packet = ff().av_packet_alloc();
        ok = packet != nullptr && ff().av_new_packet(packet, (int)n) >= 0;
        if (ok) {
            memcpy(packet->data, samples + done, n);
            packet->stream_index = 0;
            // Counts sample frames written before this packet: 0, then 4096, then 8192.
            packet->pts = packet->dts = at;
            packet->duration = n / frame;
            at += n / frame;
            ok = ff().av_interleaved_write_frame(out, packet) >= 0;
        }
        ff().av_packet_free(&packet);
        done += n;
    }
    // The trailer holds the index a player needs, so the movie is of no use without it. It is
    // tried only if all before it went well.
    if (ok)
        ok = ff().av_write_trailer(out) >= 0;
    // The last bytes may still sit in the buffer; a write that fails here shows only in io->error,
    // so that is looked at after the flush.
    ff().avio_flush(io);
    if (io->error < 0)
        ok = false;
    // FFmpeg may have replaced the buffer it was given, so it is freed through io rather than
    // iobuffer. The stream's file stays open for its owner.
    ff().av_freep(&io->buffer);
    ff().avio_context_free(&io);
    out->pb = nullptr;
    ff().avformat_free_context(out);
    return ok;
}
