// Players: the control, the play command's movie forms and the sound recorder.
#include "controls/HXPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/HXSoundFile.h"
#include "controls/HXVideoClip.h"
#include "objects/HXCard.h"
#include "stacks/HXStack.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXAudio.h"
#include "system/HXMoviePlayer.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"

namespace {

// The recorder: one for the engine.
struct Recorder {
    HXAudioInput input;
    // The sample layout asked of the input. recordsound fills it in before the input starts, and
    // exportrecording hands the same values to the file writers, so it must not change while a
    // recording runs.
    HXAudioFormat format;
    real8 rate = 0.0;           // hertz, as the file states it
    IO_header *temp = nullptr;  // the samples so far
    char *temppath = nullptr;
    // Owned, allocated with new[]: recordsound stores the caller's path here and freerecording
    // deletes it.
    char *destination = nullptr;
    // Bytes written to temp so far. exportrecording reads back exactly this many, so it grows only
    // after a write that succeeded.
    uint4 bytes = 0;
    bool failed = false;        // a write to the temporary file failed
};

Recorder &recorder()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // constructed.
    static Recorder r;
    return r;
}

// Milliseconds between takes of what the input captured.
const uint2 RECORD_POLL = 100;

// The recording rate in hertz from "recordrate" in kilohertz, as the export converts it: a
// ratio whose terms fit 16 bits, times 1000 in 16.16 fixed point. The rate is kept within
// what inputs offer, so that no term is 0 and none wraps.
real8 recordhertz(real8 kilohertz)
{
    // Not a number counts as 22.05. The limits 1 and 192 keep k between 170 and 32767, so the
    // division below never meets a zero.
    real8 rate = std::clamp(std::isnan(kilohertz) ? 22.05 : kilohertz, 1.0, 192.0);
    // k is the largest denominator for which rate * k still fits 16 bits. For 22.05, k is 1486 and
    // n is 32766; the fixed point quotient 1445055 then gives about 22049.79 hertz rather than
    // 22050.
    int2 k = (int2)std::min(32767.0, std::trunc(32767.0 / rate));
    int4 n = (int4)std::trunc(rate * k);
    // Widened to 64 bits before the shift, because n can be near 32767 and would overflow 32 bits
    // when moved up by 16.
    int4 fixed = (int4)(((int64_t)n << 16) / k);
    return fixed * 1000.0 / 65536.0;
}

void setresult(const char *text)
{
    if (HXresult != nullptr)
        (void)HXresult->copysvalue(HXString(text));
}

void setstatus(const char *form, int4 status)
{
    // The form must hold exactly one %d. A longer text is cut to 63 characters.
    char buffer[64];
    snprintf(buffer, sizeof buffer, form, (int)status);
    setresult(buffer);
}

void freerecording()
{
    Recorder &r = recorder();
    // The input stops before its file is closed and removed. This also runs after a start that
    // failed halfway, so each part is tested before it is released.
    r.input.stop();
    if (r.temp != nullptr)
        (void)HXS_close(r.temp);
    if (r.temppath != nullptr)
        (void)HXS_unlink(r.temppath);
    delete[] r.temppath;
    r.temppath = nullptr;
    delete[] r.destination;
    r.destination = nullptr;
    r.bytes = 0;
    r.failed = false;
}

// Writes the recording into the destination; 0, or the status of the failure.
int4 exportrecording()
{
    Recorder &r = recorder();
    uint1 kind = HXrecordformat;
    // Any format other than the three sound file kinds is written as a movie, so an unknown value
    // ends up there too.
    bool movie = kind != SK_AIFF && kind != SK_WAVE && kind != SK_ULAW;
    // One failed write spoils the whole recording: nothing is exported from a temporary file with
    // a gap in it.
    if (r.failed || r.temp == nullptr)
        return RS_WRITE;
    if (r.bytes == 0)
        return RS_NOTHING;
    std::vector<uint1> samples(r.bytes);
    // n goes in as the count wanted and is compared afterwards, so that a short read is treated as
    // a failure and not exported with trailing zeros.
    uint4 n = r.bytes;
    if (HXS_seek_set(r.temp, 0) != IO_NORMAL
        || HXS_read(samples.data(), 1, n, r.temp) != IO_NORMAL || n != r.bytes)
        return RS_WRITE;
    char *tmp = nullptr;
    IO_header *out = HXS_opentemp(r.destination, tmp);
    if (out == nullptr)
        return RS_WRITE;
    IO_stat stat = IO_NORMAL;
    if (movie) {
        if (!HXS_writesoundmovie(out, samples.data(), r.bytes, r.format))
            stat = IO_ERROR;
        // A failed close counts as a failed write, since buffered data may only reach the disk
        // then.
        if (HXS_close(out) != IO_NORMAL)
            stat = IO_ERROR;
    } else {
        std::string file = HXSF_write((Sound_filekind)kind, samples.data(), r.bytes,
                                      r.format.channels, r.format.bytes, r.rate);
        stat = HXS_write(file.data(), 1, (uint4)file.size(), out);
        if (HXS_close(out) != IO_NORMAL)
            stat = IO_ERROR;
    }
    // The destination is replaced only by a whole file.
    if (stat != IO_NORMAL || !HXS_rename(tmp, r.destination)) {
        (void)HXS_unlink(tmp);
        delete[] tmp;
        return RS_WRITE;
    }
    delete[] tmp;
    return 0;
}

} // namespace

HXPlayer *HXPlayer::prepared = nullptr;

HXPlayer::HXPlayer()
{
    rect.width = rect.height = 128;
    flags |= OF_TRAVERSAL_ON;
}

HXPlayer::HXPlayer(const HXPlayer &source)
    : HXControl(source), filename(strclone(source.filename)), rate(source.rate),
      ratecode(source.ratecode), starttime(source.starttime), endtime(source.endtime),
      callbacks(strclone(source.callbacks)), loudness(source.loudness)
{
    // The copy has no movie of its own, so state bits copied from a prepared source must not claim
    // one. The movie, the list link, the scale and the temporary file mark are not copied either
    // and keep their defaults.
    setstate(false, PS_PREPARED | PS_CLOSING);
}

HXPlayer::~HXPlayer()
{
    // The temporary players are clones served by the template's timer. They go first, while the
    // template still exists.
    if (this == HXtemplateplayer)
        freetemporaries();
    (void)playstop();
    freetmp();
    delete[] filename;
    delete[] callbacks;
    if (this == HXtemplateplayer) {
        // Stopped before HXtemplateplayer is cleared, because stoprecording cancels the polling
        // timer through that pointer.
        stoprecording();
        HXtemplateplayer = nullptr;
    }
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
}

HXControl *HXPlayer::clone(Boolean attach, Object_pos where)
{
    HXPlayer *copy = new HXPlayer(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

void HXPlayer::setplayrate(real8 r)
{
    rate = r;
    // Both forms are kept in step: rate is the number in use, ratecode the integer a saved record
    // holds.
    ratecode = encoderate(r);
    // A playing movie takes the new rate at once; 0 stops it.
    if (movie != nullptr && !ispaused())
        (void)playpause(false);
}

Chunk_term HXPlayer::gettype() const
{
    return CT_PLAYER;
}

const char *HXPlayer::gettypestring()
{
    return HXplayerstring;
}

void HXPlayer::timer(const char *mname, HXParameter *params)
{
    // Message names are compared by address, not by text, so a timer must be set with these same
    // global strings. The template player is tested first because the same name means the
    // recorder's poll for it and a time check for other players.
    if (mname == HXinternalstring && this == HXtemplateplayer) {
        handlerecord();
        // Armed again only while recording, so the poll ends by itself once the recording stops.
        if (HXrecording && HXscreen != nullptr)
            HXscreen->addtimer(this, HXinternalstring, RECORD_POLL);
        return;
    }
    if (mname == HXinternal2string) {
        if (this == HXtemplateplayer)
            reap();
        else
            tick();
        return;
    }
    if (mname == HXinternalstring) {
        checktimes();
        return;
    }
    if (mname == HXplaystoppedstring && disposable) {
        // A temporary player goes with its movie; its card hears that it stopped.
        HXCard *card = getcard();
        HXObject *target = card != nullptr ? static_cast<HXObject *>(card) : getstack();
        // The name and the target are fetched before the player stops, and nothing of the player
        // is touched after the message: a script that waits for events could let reap delete it.
        std::string name = getname() != nullptr ? getname() : "";
        stopdisposable();
        if (target != nullptr)
            (void)target->message(HXplaystoppedstring, HXString(name.c_str()));
        return;
    }
    HXControl::timer(mname, params);
}

// The play command's movie forms.

namespace {

// Temporary players made by the play command, and those that stopped, which go at the next
// event wait: a player cannot delete itself while its own message runs.
std::vector<HXPlayer *> &temporaries()
{
    static std::vector<HXPlayer *> list;
    return list;
}
std::vector<HXPlayer *> &stopped()
{
    static std::vector<HXPlayer *> list;
    return list;
}

} // namespace

void HXPlayer::dispose()
{
    auto &t = temporaries();
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    // Entered only once, since reap deletes each entry and a duplicate would be deleted twice.
    auto &s = stopped();
    if (std::find(s.begin(), s.end(), this) == s.end())
        s.push_back(this);
    // A timer without delay on the template player leads to reap, outside any method of this
    // player.
    if (HXscreen != nullptr && HXtemplateplayer != nullptr)
        HXscreen->addtimer(HXtemplateplayer, HXinternal2string, 0);
}

void HXPlayer::reap()
{
    std::vector<HXPlayer *> gone;
    // The list is emptied before the deletions, so a destructor that changes it cannot disturb the
    // loop.
    gone.swap(stopped());
    for (HXPlayer *p : gone)
        delete p;
}

void HXPlayer::freetemporaries()
{
    // Players already stopped go first, then those still in play. The two lists hold no player in
    // common, because dispose moves a player from one to the other.
    reap();
    std::vector<HXPlayer *> all;
    all.swap(temporaries());
    for (HXPlayer *p : all)
        delete p;
}

void HXPlayer::actonfirst(Boolean pause, Boolean stop, Boolean forward, Boolean back)
{
    if (prepared == nullptr)
        return;
    HXPlayer *p = prepared;
    // A step wins over pause, and pause over stop. With no flag set the movie resumes, and one
    // that cannot resume is stopped.
    if (forward)
        p->playstepforward();
    else if (back)
        p->playstepback();
    else if (pause)
        (void)p->playpause(true);
    else if (stop) {
        // Only a disposable player is stopped for good. A player that belongs to a card is merely
        // paused and stays prepared.
        if (p->disposable)
            p->stopdisposable();
        else
            (void)p->playpause(true);
    } else if (!p->playpause(false))
        (void)p->playstop();
}

HXPlayer *HXPlayer::findplaying(const HXString &value, Boolean byid, Boolean control,
                                Chunk_term level, HXStack *stack)
{
    if (control) {
        HXCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
        if (card == nullptr)
            return nullptr;
        // Any level other than the background searches the card's own controls.
        HXControl *c = card->getchild(byid ? CT_ID : CT_EXPRESSION, value, CT_PLAYER,
                                      level == CT_BACKGROUND ? CT_BACKGROUND : CT_CARD);
        return c != nullptr && c->gettype() == CT_PLAYER ? static_cast<HXPlayer *>(c) : nullptr;
    }
    uint4 id = 0;
    // A value that is not a number is compared with the names even when an id was asked for. The
    // list runs newest first, so of two players with one name the later prepared is found.
    bool number = byid && HXU_stoui4(value, id);
    for (HXPlayer *p = prepared; p != nullptr; p = p->nextplayer)
        if (number ? p->getaltid() == id
                   : p->getname() != nullptr && value == HXString(p->getname()))
            return p;
    return nullptr;
}

void HXPlayer::act(HXPlayer *p, Boolean pause, Boolean stop, Boolean forward, Boolean back,
                   Boolean prepare)
{
    // Pause is tested first here, unlike in actonfirst. With no action flag the movie starts from
    // the beginning of its life through playstart, unless it was only to be prepared.
    if (pause)
        (void)p->playpause(true);
    else if (forward)
        p->playstepforward();
    else if (back)
        p->playstepback();
    else if (stop) {
        if (p->disposable)
            p->stopdisposable();
        else
            (void)p->playpause(true);
    } else if (!prepare) {
        if (!p->playstart(""))
            (void)p->playstop();
    }
}

void HXPlayer::stopdisposable()
{
    // Stopped for good: the redraw of its place must not prepare the movie again.
    setstate(true, PS_CLOSING);
    (void)playstop();
    setstate(false, PS_CLOSING);
    dispose();
}

void HXPlayer::leave()
{
    // Its pending messages would go on to the card: none is delivered any more.
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    // A player can be open more than once, and the movie stops only when the last close brings the
    // count to 0.
    while (opened != 0)
        close();   // stops the movie, and a closed player redraws nothing
    // Without a parent the player no longer matches in cardgone or stackclosed while it waits to
    // be deleted.
    setparent(nullptr);
    dispose();
}

void HXPlayer::cardgone(const HXCard *card)
{
    if (card == nullptr)
        return;
    // A copy is walked because leave changes both lists. Stopped players are included: they keep
    // the card as parent until they are reaped.
    std::vector<HXPlayer *> all = temporaries();
    all.insert(all.end(), stopped().begin(), stopped().end());
    for (HXPlayer *p : all)
        if (p->getparent() == card)
            p->leave();
}

void HXPlayer::stackclosed(const HXStack *stack)
{
    std::vector<HXPlayer *> playing = temporaries();
    // The parent of a temporary player is its card, and the card's parent is the stack.
    for (HXPlayer *p : playing)
        if (p->getparent() != nullptr && p->getparent()->getparent() == stack)
            p->leave();
}

void HXPlayer::playtemporary(char *name, char *file, Boolean temporary, Boolean placed,
                             int2 x, int2 y, real8 scale, Boolean dontrefresh,
                             Boolean looping, Boolean prepare)
{
    HXCard *card = HXdefaultstackptr != nullptr ? HXdefaultstackptr->getcurcard() : nullptr;
    if (HXtemplateplayer == nullptr || card == nullptr) {
        // Ownership was passed in, so the early return must free both strings and remove a
        // temporary file itself.
        if (temporary && file != nullptr)
            (void)HXS_unlink(file);
        delete[] file;
        delete[] name;
        setresult("could not open movie file");
        return;
    }
    // Cloned without attaching: the player takes the template's settings but does not become one
    // of the card's controls.
    HXPlayer *p = static_cast<HXPlayer *>(HXtemplateplayer->clone(false, OP_NONE));
    p->setflag(false, OF_SHOW_BORDER);
    p->setfilename(name != nullptr ? name : "", file, temporary);
    delete[] name;
    p->setparent(card);
    if (prepare)
        p->setflag(false, OF_VISIBLE);
    HXRectangle c = card->getrect();
    p->rect.x = placed ? x : (int2)(c.width / 2);
    p->rect.y = placed ? y : (int2)(c.height / 2);
    // One pixel in size, so the position acts as the centre when resize fits the movie: a movie
    // 320 wide placed at x 400 gets x = 400 + 0 - 160 = 240.
    p->rect.width = p->rect.height = 1;
    p->scale = scale;
    p->setflag(dontrefresh, PF_DONT_REFRESH);
    if (looping)
        p->setflag(true, PF_LOOPING);
    // Listed before it opens, so cardgone and stackclosed can find it from then on.
    temporaries().push_back(p);
    p->open();
    Boolean ok = prepare ? p->prepare("") : p->playstart("");
    if (!ok) {
        auto &t = temporaries();
        // Taken off the list before the deletion, or a later walk would follow a dangling pointer.
        t.erase(std::remove(t.begin(), t.end(), p), t.end());
        delete p;
    }
}

// The recorder.

void HXPlayer::recordsound(char *path)
{
    // A recording still running is finished and exported first, because there is only one recorder
    // and its fields are about to be reused.
    stoprecording();
    Recorder &r = recorder();
    // Owned from here on, so freerecording releases the path on every failure below.
    r.destination = path;
    int4 status = 0;
    // Only uncompressed sound from the default input is accepted. Both settings are compared by
    // their first four characters.
    if (strncmp(HXrecordcompression, "raw ", 4) != 0 || strncmp(HXrecordinput, "dflt", 4) != 0)
        status = RS_UNSUPPORTED;
    if (status == 0) {
        r.format.bytes = HXrecordsamplesize > 8 ? 2 : 1;
        r.format.issigned = true;
        r.format.bigendian = true;
        r.format.channels = HXrecordchannels >= 2 ? 2 : 1;
        r.rate = recordhertz(HXrecordrate);
        // The input gets whole hertz, while r.rate keeps the fraction for the file header:
        // 22049.79 is captured at 22050.
        r.format.rate = (uint4)lrint(r.rate);
        r.temp = HX_opentempfile(r.temppath);
        if (r.temp == nullptr)
            status = RS_WRITE;
    }
    // The input starts last, when there is a file to hold what it captures.
    if (status == 0 && !r.input.start(r.format))
        status = RS_NO_INPUT;
    if (status != 0) {
        freerecording();
        setstatus("error %d starting recording", status);
        return;
    }
    HXrecording = true;
    setresult("");
    if (HXtemplateplayer != nullptr && HXscreen != nullptr)
        HXscreen->addtimer(HXtemplateplayer, HXinternalstring, RECORD_POLL);
}

void HXPlayer::handlerecord()
{
    Recorder &r = recorder();
    if (!HXrecording || !r.input.active())
        return;
    std::vector<uint1> got;
    (void)r.input.take(got);
    // After a failed write, later samples are dropped; the failure is reported when the recording
    // is exported.
    if (got.empty() || r.failed)
        return;
    // The second test keeps the byte count from wrapping past 32 bits. A recording that would grow
    // beyond that is marked as failed.
    if (HXS_write(got.data(), 1, (uint4)got.size(), r.temp) != IO_NORMAL
        || r.bytes > 0xFFFFFFFFu - got.size())
        r.failed = true;
    else
        r.bytes += (uint4)got.size();
}

void HXPlayer::stoprecording()
{
    if (!HXrecording)
        return;
    // Cleared first, so an empty result means success and only a failed export puts a text there.
    setresult("");
    // The last samples are taken while HXrecording is still true and the input active, since
    // handlerecord does nothing otherwise.
    handlerecord();
    HXrecording = false;
    if (HXtemplateplayer != nullptr && HXscreen != nullptr)
        HXscreen->cancelmessageobject(HXtemplateplayer, HXinternalstring);
    recorder().input.stop();
    int4 status = exportrecording();
    freerecording();
    // A recording without a single sample, for example, gives "error -3 exporting recording".
    if (status != 0)
        setstatus("error %d exporting recording", status);
}

void HXPlayer::getrecordloudness(HXExecPoint &ep)
{
    if (!HXrecording) {
        ep.setnvalue(0);
        return;
    }
    handlerecord();
    // Levels up to 255 become a percentage: 51 gives 20 and 255 gives 100.
    ep.setnvalue(recorder().input.getlevel() * 100 / 255);
}

void HXPlayer::getrecordcompressionlist(HXExecPoint &ep)
{
    // Recordings are written uncompressed: no movie library offers a compressor, so the
    // list is its first line and the result says why.
    ep.setsvalue(HXString("No compression,raw "));
    setresult("could not initialize quicktime");
}

void HXPlayer::geteffectlist(HXExecPoint &ep)
{
    // This host has no effects architecture: no effect is installed.
    ep.clear();
}

void HXPlayer::getversion(HXExecPoint &ep)
{
    ep.setsvalue(HXString("0.0"));
}
