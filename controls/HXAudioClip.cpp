// Audio clips: import, record, properties, the conversions and playback.
#include "controls/HXAudioClip.h"

#include <algorithm>
#include <cstring>

#include "codecs/HXSoundFile.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXObjectProps.h"
#include "system/HXAudio.h"
#include "system/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// The one voice that clips play on.
HXAudioVoice &clipvoice()
{
    // A function-local static is built on the first call, so no voice exists until a clip first
    // tries to start.
    static HXAudioVoice voice;
    return voice;
}

// Polls: a looping clip often enough that its next pass is queued in time.
const uint2 POLL_LOOPING = 16;
// A clip that plays once only needs its end noticed, so it is polled less often; "playStopped" may
// lag behind the real end by about one such interval.
const uint2 POLL = 1000;

} // namespace

HXAudioClip *HXAudioClip::playing = nullptr;
HXStack *HXAudioClip::messagestack = nullptr;
Boolean HXAudioClip::looping = false;
Boolean HXAudioClip::supported = false;
// Separate from playing: stop() clears this but leaves playing set, so that HXU_play_message can
// still find the clip that has just ended.
Boolean HXAudioClip::sounding = false;
uint2 HXAudioClip::volume = 255;

HXAudioClip::HXAudioClip() = default;

// Copies the sample bytes and their form as they stand now, in a buffer of the copy's own. The
// kept import data and the disposable mark are not carried over; they start at their defaults.
HXAudioClip::HXAudioClip(const HXAudioClip &source)
    : HXObject(source), size(source.size), format(source.format),
      nchannels(source.nchannels), swidth(source.swidth), rate(source.rate),
      loudness(source.loudness)
{
    if (size != 0) {
        samples = new uint1[size];
        memcpy(samples, source.samples, size);
    }
}

HXAudioClip::~HXAudioClip()
{
    // The static pointer must not outlive the clip. HXU_play_message clears playing before it
    // deletes a clip, so this branch is skipped on that path.
    if (playing == this) {
        stop();
        playing = nullptr;
    }
    // Drops pending messages even for a clip that is not playing, since a queued timer would
    // otherwise call into freed memory.
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    delete[] samples;
    delete[] osamples;
}

Chunk_term HXAudioClip::gettype() const
{
    return CT_AUDIO_CLIP;
}

const char *HXAudioClip::gettypestring()
{
    return HXaudioclipstring;
}

void HXAudioClip::init()
{
    // Must be set before the getprop call: on the template clip that call runs refresh, which
    // stores loudness 0 when audio is unsupported and the output volume otherwise.
    supported = HXS_audiosupported();
    HXExecPoint ep;
    (void)getprop(0, P_PLAY_LOUDNESS, ep, HXString(), false);
}

uint2 HXAudioClip::getvolume()
{
    // Turns 0-255 into a percentage, doubling the one value to stand for two equal halves: 255
    // gives 510 * 50 / 255 = 100.
    return (uint2)((volume + volume) * 50 / 255);
}

void HXAudioClip::setvolume(uint2 percent)
{
    // Values above 100 are capped before scaling, and the division truncates: 100 stores 255, 50
    // stores 127.
    volume = (uint2)(std::min<uint2>(percent, 100) * 255 / 100);
}

Boolean HXAudioClip::import(const char *path, IO_header *stream)
{
    int64_t total = HXS_fsize(stream);
    // An empty file is refused, and the upper limit keeps the size within uint4 for the cast
    // below.
    if (total <= 0 || total > (int64_t)0xFFFFFFF0)
        return false;
    uint4 n = (uint4)total;
    uint1 *bytes = new uint1[n];
    // got goes in as the wanted count and is compared with n afterwards, so a short read is
    // refused too. No member changes until the file has been read and parsed, so a failed import
    // leaves the clip as it was.
    uint4 got = n;
    if (HXS_read(bytes, 1, got, stream) != IO_NORMAL || got != n) {
        delete[] bytes;
        return false;
    }
    HXSoundLayout layout;
    if (!HXSF_parse(bytes, n, layout)) {
        delete[] bytes;
        return false;
    }
    // Slides the sound data over the header within the same buffer; the ranges may overlap, hence
    // memmove. With offset 44 and length 1000, bytes 44-1043 move to 0-999. The buffer keeps its
    // full file length, but size counts only the data.
    memmove(bytes, bytes + layout.offset, layout.length);
    delete[] samples;
    samples = bytes;
    size = layout.length;
    format = layout.format;
    nchannels = layout.channels;
    swidth = layout.samplesize;
    rate = layout.rate;
    // Import data kept from the previous sound must go, or the next restore() would put the old
    // sound back.
    delete[] osamples;
    osamples = nullptr;
    osize = 0;
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    // "sounds/ding.wav" names the clip "ding.wav"; a path without a slash is used whole.
    setname(strclone(slash != nullptr ? slash + 1 : path));
    return true;
}

// Conversions.

void HXAudioClip::restore()
{
    // Without a kept original there is nothing to undo, so calling this on an unconverted clip
    // changes nothing.
    if (osamples == nullptr)
        return;
    delete[] samples;
    samples = osamples;
    size = osize;
    format = oformat;
    nchannels = onchannels;
    swidth = oswidth;
    rate = orate;
    // Ownership has moved to samples; leaving the pointer set would free the same buffer twice.
    osamples = nullptr;
    osize = 0;
}

// Keeps the high byte of each decoded 16-bit value and shifts it to the unsigned midpoint: 0
// becomes 128, and -256 (0xFF00) gives 255 + 128, which wraps to 127. One byte in gives one byte
// out, so size and swidth stay valid.
void HXAudioClip::mulawtounsigned()
{
    uint1 *converted = new uint1[size != 0 ? size : 1];
    for (uint4 i = 0; i < size; i++)
        converted[i] = (uint1)(((uint2)HXSF_ulaw2linear(samples[i]) >> 8) + 128);
    osamples = samples;
    osize = size;
    oformat = format;
    onchannels = nchannels;
    oswidth = swidth;
    orate = rate;
    samples = converted;
    format = SF_UNSIGNED;
}

void HXAudioClip::signedtounsigned()
{
    // One-byte samples move by 128 modulo 256, so -128 becomes 0 and 0 becomes 128. Two-byte
    // samples only have their bytes swapped; an odd last byte is left alone.
    if (swidth == 1)
        for (uint4 i = 0; i < size; i++)
            samples[i] = (uint1)(samples[i] + 128);
    else
        for (uint4 i = 0; i + 1 < size; i += 2)
            std::swap(samples[i], samples[i + 1]);
    format = SF_UNSIGNED;
}

void HXAudioClip::unsignedtosigned()
{
    // Mirrors signedtounsigned: byte 128 becomes 0. For two-byte samples the format tells byte
    // order rather than sign, as play() treats SF_UNSIGNED as little-endian, so 34 12 becomes 12
    // 34 and is then marked SF_SIGNED.
    if (swidth == 1)
        for (uint4 i = 0; i < size; i++)
            samples[i] = (uint1)(samples[i] - 128);
    else
        for (uint4 i = 0; i + 1 < size; i += 2)
            std::swap(samples[i], samples[i + 1]);
    format = SF_SIGNED;
}

// Playback.

void HXAudioClip::fallback()
{
    // Stands in for playback that could not start: "playStopped" is queued for the time the sound
    // would have ended, so scripts waiting for it still go on. It goes to the default stack's
    // current card, or to the stack itself when it has no card.
    if (HXscreen == nullptr || HXdefaultstackptr == nullptr)
        return;
    HXObject *card = HXdefaultstackptr->getcurcard();
    if (card == nullptr)
        card = HXdefaultstackptr;
    // Import refuses a rate or channel count of 0, so the division is safe.
    real8 seconds = (real8)size / ((real8)swidth * rate * nchannels);
    // The message carries the clip's name, or an empty string for an unnamed clip, as
    // HXU_play_message does after real playback.
    HXParameter *param = new HXParameter;
    param->setbuffer(strclone(getname() != nullptr ? getname() : ""),
                     (uint4)strlen(getname() != nullptr ? getname() : ""));
    // Posting gives the result the message's id: the play command's result stays its own.
    HXExecPoint saved;
    if (HXresult != nullptr) {
        HXresult->eval(saved, false);
        (void)saved.grabsvalue();
    }
    HXscreen->addmessage(card, strclone(HXplaystoppedstring), HXS_time() + seconds, param);
    if (HXresult != nullptr && !HXresult->set(saved, HXString(), false, false, false))
        HXresult->clear();
}

Boolean HXAudioClip::play()
{
    // The polling half: the clip already holds the voice, so this call only checks on it. The
    // stack to notify is filled in here if nobody has set one.
    if (sounding && playing == this) {
        if (messagestack == nullptr)
            messagestack = HXdefaultstackptr;
        if (clipvoice().playing())
            return true;
        // A silent voice means the end for a clip that plays once. A looping clip still counts as
        // playing, so its timer keeps running.
        if (!looping) {
            stop();
            return false;
        }
        return true;
    }
    // One voice serves all clips, so the other clip gives it up first; its stop() also cancels its
    // own poll.
    if (sounding && playing != nullptr && playing != this)
        playing->stop();
    if (size == 0 || nchannels == 0 || rate == 0) {
        fallback();
        return false;
    }
    // Afterwards one-byte samples are SF_UNSIGNED and two-byte samples SF_SIGNED, so playing the
    // clip again converts nothing until restore() or a new load or import changes the form.
    if (format == SF_MULAW)
        mulawtounsigned();
    else if (format == SF_SIGNED && swidth == 1)
        signedtounsigned();
    else if (format == SF_UNSIGNED && swidth == 2)
        unsignedtosigned();
    HXAudioFormat f;
    f.bytes = (uint1)swidth;
    f.issigned = !(format == SF_UNSIGNED && swidth == 1);
    f.bigendian = format != SF_UNSIGNED;
    f.channels = nchannels;
    f.rate = rate;
    // Scales the clip's loudness by the output volume to a gain of 0-255. Loudness 50 at volume
    // 127 gives 127, then 127 * 127 / 255 = 63.
    uint2 gain = (uint2)((uint4)loudness * 255 / 100 * volume / 255);
    if (!clipvoice().start(f, samples, size, gain, looping)) {
        fallback();
        return false;
    }
    // Both are set only once the voice has accepted the sound; together they send later calls into
    // the polling branch above.
    sounding = true;
    playing = this;
    return true;
}

void HXAudioClip::stop()
{
    // The cancelled messages are this clip's, but the voice is the shared one, so it falls silent
    // whichever clip is asked.
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    if (sounding) {
        clipvoice().stop();
        sounding = false;
    }
}

void HXAudioClip::timer(const char *, HXParameter *)
{
    // Each poll queues the next one, so the chain ends by itself when play() returns false.
    if (play()) {
        if (HXscreen != nullptr)
            HXscreen->addtimer(this, HXinternalstring, looping ? POLL_LOOPING : POLL);
        return;
    }
    // A clip that could not start may not be the playing one, and fallback has then posted its
    // message. HXU_play_message may delete this object, so nothing may touch members after it.
    if (playing == this)
        HXU_play_message();
}

// Editing.

Boolean HXAudioClip::cut(Boolean home)
{
    // del() only takes the clip out of its stack and leaves the object alive. It then goes to the
    // clipboard or, without one, is deleted, so the caller must not use it afterwards in that
    // case.
    if (!del())
        return false;
    if (HXclipboard != nullptr) {
        if (home)
            HXclipboard->clear();
        HXclipboard->saveobject(this, getw());
    } else
        delete this;
    return true;
}

Boolean HXAudioClip::copy(Boolean home)
{
    if (HXclipboard == nullptr)
        return false;
    if (home)
        HXclipboard->clear();
    // The clipboard gets a duplicate, as the original stays in its stack.
    HXclipboard->saveobject(new HXAudioClip(*this), getw());
    return true;
}

Boolean HXAudioClip::del()
{
    if (HXStack *stack = getstack())
        stack->removeaclip(this);
    return true;
}

void HXAudioClip::paste(HXObject *&pasted)
{
    // The caller sees null when there is no default stack to paste into.
    pasted = nullptr;
    if (HXdefaultstackptr == nullptr)
        return;
    HXAudioClip *copy = new HXAudioClip(*this);
    HXdefaultstackptr->appendaclip(copy);
    pasted = copy;
}

// The record.

IO_stat HXAudioClip::save(IO_header *stream)
{
    // Must come before size and samples are written, so that a mu-law clip that has been played is
    // saved as imported.
    restore();
    // Brought up to date before the base record, because load() consults this flag to decide
    // whether a loudness field follows.
    setflag(loudness != 100, AC_LOUDNESS);
    IO_stat stat = IO_write_uint1(20, stream);
    if (stat == IO_NORMAL)
        stat = HXObject::save(stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint4(size, stream);
    if (stat == IO_NORMAL && size != 0)
        stat = IO_write(samples, 1, size, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(format, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(nchannels, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(swidth, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(rate, stream);
    if (stat == IO_NORMAL && getflag(AC_LOUDNESS))
        stat = IO_write_uint2(loudness, stream);
    if (stat == IO_NORMAL)
        stat = savepsets(stream);
    return stat;
}

IO_stat HXAudioClip::load(IO_header *stream, const char *version)
{
    // The tag that save() writes first is not read here, so the stream must already be past it.
    // The fields below must keep the order of save().
    IO_stat stat = HXObject::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    uint4 n = 0;
    if ((stat = IO_read_uint4(&n, stream)) != IO_NORMAL)
        return stat;
    // Emptied first, so a failed read leaves a clip with no samples and size 0 rather than a stale
    // pointer.
    delete[] samples;
    samples = nullptr;
    size = 0;
    if (n != 0) {
        char *bytes = nullptr;
        // Checked against the bytes left, so a lying count costs no memory.
        if ((stat = IO_read_record(bytes, n, stream)) != IO_NORMAL)
            return stat;
        samples = reinterpret_cast<uint1 *>(bytes);
        size = n;
    }
    if ((stat = IO_read_uint2(&format, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&nchannels, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&swidth, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&rate, stream)) != IO_NORMAL)
        return stat;
    // The default for records without the field; save() leaves it out when the loudness is 100.
    loudness = 100;
    if (getflag(AC_LOUDNESS) && (stat = IO_read_uint2(&loudness, stream)) != IO_NORMAL)
        return stat;
    return loadpsets(stream);
}

// Properties.

struct HXAudioClipProps : HXObjectProps {
    static const Row rows[];

    static HXAudioClip *clip(HXObject *o) { return static_cast<HXAudioClip *>(o); }
    // The template clip stands for the system's output volume.
    static void refresh(HXAudioClip *a)
    {
        if (a == HXtemplateaudio)
            a->loudness = HXAudioClip::supported ? HXAudioClip::getvolume() : 0;
    }

    static Exec_stat getsize(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(clip(o)->size);
        return ES_NORMAL;
    }
    static Exec_stat getloudness(HXObject *o, const Row &, Call &c)
    {
        refresh(clip(o));
        c.ep.setnvalue(clip(o)->loudness);
        return ES_NORMAL;
    }
    static Exec_stat getdestination(HXObject *o, const Row &, Call &c)
    {
        refresh(clip(o));
        c.ep.setsvalue(HXString(o->getflag(AC_EXTERNAL) ? "external" : "internal"));
        return ES_NORMAL;
    }
    static void settemplate(HXAudioClip *a)
    {
        // The counterpart of refresh: setting the template clip's loudness changes the output
        // volume, while on other clips it changes only that clip.
        if (a == HXtemplateaudio)
            HXAudioClip::setvolume(a->loudness);
    }
    static Exec_stat setloudness(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        int4 v;
        // Text that is not a number is an error and leaves the loudness unchanged; numbers out of
        // range are clamped, so 150 becomes 100 and -5 becomes 0.
        if (!HXU_stoi4(text, v)) {
            HXeerror->add(EE_AUDIOCLIP_BADLOUDNESS, 0, 0, text);
            return ES_ERROR;
        }
        HXAudioClip *a = clip(o);
        a->loudness = (uint2)std::clamp<int4>(v, 0, 100);
        o->setflag(a->loudness != 100, AC_LOUDNESS);
        settemplate(a);
        return ES_NORMAL;
    }
    static Exec_stat setdestination(HXObject *o, const Row &, Call &c)
    {
        HXString value = c.ep.getsvalue();
        // Any value other than "external" selects internal, without an error.
        o->setflag(value == HXString("external"), AC_EXTERNAL);
        settemplate(clip(o));
        return ES_NORMAL;
    }
};

// The size has no setter, as it follows from the samples.
const HXObjectProps::Row HXAudioClipProps::rows[] = {
    {P_PLAY_LOUDNESS, PK_OWN, 0, getloudness, setloudness},
    {P_PLAY_DESTINATION, PK_OWN, 0, getdestination, setdestination},
    {P_SIZE, PK_OWN, 0, getsize, nullptr},
};

Exec_stat HXAudioClip::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &index, Boolean effective)
{
    // Passed along with the table so that the lookup can reach HXObject's own properties.
    auto base = [&] { return HXObject::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXAudioClipProps::rows, which, parid, ep, index, effective,
                              base);
}

Exec_stat HXAudioClip::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &pname, const HXString &index, Boolean effective)
{
    HXObjectProps::Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] { return HXObject::setprop(parid, which, ep, pname, index, effective); };
    return HXObjectProps::set(this, HXAudioClipProps::rows, which, c, base);
}

// The hooks.

Boolean HXU_play()
{
    HXAudioClip *clip = HXAudioClip::getplaying();
    if (clip == nullptr)
        return false;
    if (clip->play())
        return true;
    // play() has already silenced the voice but left playing set, which HXU_play_message needs.
    HXU_play_message();
    return false;
}

void HXU_play_stop()
{
    HXAudioClip *clip = HXAudioClip::getplaying();
    if (clip == nullptr)
        return;
    clip->stop();
    HXU_play_message();
}

void HXU_play_message()
{
    HXAudioClip *clip = HXAudioClip::getplaying();
    if (clip == nullptr)
        return;
    // Cleared before the handler runs, so a sound that the handler starts is not wiped out
    // afterwards; the message stack is cleared early for the same reason.
    HXAudioClip::setplaying(nullptr);
    HXStack *stack = HXAudioClip::getmessagestack();
    if (stack != nullptr) {
        HXAudioClip::setmessagestack(nullptr);
        HXString name(clip->getname() != nullptr ? clip->getname() : "");
        // The name is copied because the clip may be deleted before the message is sent.
        char *copy = name.clone();
        // A disposable clip goes before the handler runs, which may play another sound.
        if (clip->isdisposable())
            delete clip;
        // A stack run as a plain script has no card: the stack itself hears it.
        HXObject *target = stack->getcurcard();
        if (target == nullptr)
            target = stack;
        (void)target->message(HXplaystoppedstring, HXString(copy));
        delete[] copy;
        return;
    }
    if (clip->isdisposable())
        delete clip;
}
