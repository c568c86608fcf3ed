// play, prepare, beep, breakpoint and record.
#include "commands/HXMediaCommands.h"

#include <cstring>

#include "controls/HXAudioClip.h"
#include "controls/HXPlayer.h"
#include "controls/HXVideoClip.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// The control words of the play table.
enum {
    // These codes are compared with what a lookup in the play table returns, so they must stay
    // equal to that table's. None may be 0, because playword returns 0 when it finds no play word.
    PW_AUDIO = 1,
    PW_BACK = 2,
    PW_FORWARD = 3,
    PW_LOOPING = 4,
    PW_OPTIONS = 5,
    PW_PAUSE = 6,
    PW_PLAYER = 7,
    PW_RESUME = 8,
    PW_STEP = 9,
    PW_STOP = 10,
    PW_TEMPO = 11,
    PW_VIDEO = 12
};

// A value this long is the movie's data itself, not a path or URL.
const uint4 MOVIE_DATA_LENGTH = 1024;

// Whether a text has a URL's scheme ("file:", "http:" and the like; not a drive letter),
// the only texts a fetch turns into data: any other text would play as samples.
bool isurl(const HXString &text)
{
    return text.getlength() > 2 && text.getstring()[1] != ':'
        && memchr(text.getstring(), ':', text.getlength()) != nullptr;
}

// Half a second between beeps.
const real8 BEEP_GAP = 0.5;

// The play word at the script point, or 0 (the point as it was).
uint2 playword(HXScriptPoint &sp)
{
    // A token that is not a play word is put back here. A play word stays consumed, so a caller
    // that gets a code it has no use for must call sp.backup() itself.
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return 0;
    const LT *te;
    if (type == ST_ID && sp.lookup(SP_PLAY, te) == PS_NORMAL)
        return te->code;
    sp.backup();
    return 0;
}

// Parses an expression with errors locked; false with the point as it was.
bool tryexp(HXScriptPoint &sp, HXExpression *&exp)
{
    // The lock is raised by one rather than set, so a caller's own lock still holds inside. After
    // a failure the half-built expression is deleted and the pointer cleared, which keeps the
    // owner's destructor from deleting it twice.
    HXScriptPoint saved(sp);
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    Parse_stat stat = sp.parseexp(false, true, &exp);
    quiet.restore();
    if (stat == PS_NORMAL)
        return true;
    delete exp;
    exp = nullptr;
    sp = saved;
    return false;
}

} // namespace

HXMM::~HXMM()
{
    delete clip;
    delete tempo;
    delete location;
    delete options;
    delete stack;
}

// Reads in three stages: leading words in any order, which only set flags; then the clip with its
// optional "of" stack; then trailing words, which differ for movies and sounds. Each stage puts
// back the token it cannot use, so the next one starts at the right place.
Parse_stat HXMM::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    while (true) {
        Symbol_type type;
        if (sp.next(type) != PS_NORMAL)
            break;
        const LT *te;
        if (type != ST_ID) {
            sp.backup();
            break;
        }
        if (sp.lookup(SP_PLAY, te) == PS_NORMAL) {
            uint2 code = te->code;
            if (code == PW_STEP) {
                // Stepping implies a movie, so "play step" needs no video word. "step back" sets
                // stepback alone, "step forward" sets stepforward, and a bare "step" falls through
                // to stepforward below.
                video = true;
                uint2 w = playword(sp);
                if (w == PW_FORWARD) {
                    stepforward = true;
                    w = playword(sp);
                }
                if (w == PW_BACK)
                    stepback = true;
                else if (w != 0)
                    sp.backup();
                if (!stepback)
                    stepforward = true;
                continue;
            }
            if (code == PW_PAUSE || code == PW_RESUME || code == PW_STOP || code == PW_AUDIO
                || code == PW_VIDEO || code == PW_PLAYER) {
                // Pause sets the flag and resume clears it; any other word leaves it alone. Resume
                // has no flag of its own, so execvideo sees it as a command with every control
                // flag false.
                pause = code == PW_PAUSE ? true : code == PW_RESUME ? false : pause;
                stop = stop || code == PW_STOP;
                audio = audio || code == PW_AUDIO;
                video = video || code == PW_VIDEO;
                player = player || code == PW_PLAYER;
                continue;
            }
            // Looping, tempo and options are in the same table but belong after the clip. They end
            // the loop and are read again further down.
            sp.backup();
            break;
        }
        if (sp.lookup(SP_FACTOR, te) == PS_NORMAL) {
            if (te->type == TT_CHUNK && (te->code == CT_BACKGROUND || te->code == CT_CARD)) {
                // Card or background only narrows where a playing movie is looked for; execvideo
                // hands the level to findplaying.
                level = (Chunk_term)te->code;
                continue;
            }
            if (te->type == TT_PROPERTY && te->code == P_ID) {
                refkind = CT_ID;
                continue;
            }
        }
        sp.backup();
        break;
    }
    // A stop that names neither video nor player means the sound. It is complete without a clip,
    // since exec stops the sound for the audio flag and then returns on the null clip.
    if (stop && !video && !player) {
        audio = true;
        return PS_NORMAL;
    }
    if (!audio && !video && !player)
        audio = true;
    sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_URL);
    if (!tryexp(sp, clip)) {
        // Step and stop may go without a clip, and exec then acts on the first player. tryexp has
        // put the point back, so what follows is left for the next statement.
        if (stepforward || stepback || stop)
            return PS_NORMAL;
        HXperror->add(PE_PLAY_BADCLIP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_OF) == PS_NORMAL) {
        // The chunk is stored in the member before it is parsed, so the destructor frees it when
        // the parse fails.
        stack = new HXChunk(false);
        if (stack->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_PLAY_BADSTACK, sp);
            return PS_ERROR;
        }
    }
    uint2 w = playword(sp);
    if (w == PW_LOOPING)
        looping = true;
    else if (w != 0)
        sp.backup();
    // From here the two kinds part. Movies take "at" and then options, in that order, and return;
    // sounds go on to tempo and notes.
    if (video || player) {
        if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL
            && sp.parseexp(false, true, &location) != PS_NORMAL) {
            HXperror->add(PE_PLAY_BADLOC, sp);
            return PS_ERROR;
        }
        w = playword(sp);
        if (w == PW_OPTIONS) {
            if (sp.parseexp(false, true, &options) != PS_NORMAL) {
                HXperror->add(PE_PLAY_BADOPTIONS, sp);
                return PS_ERROR;
            }
        } else if (w != 0)
            sp.backup();
        return PS_NORMAL;
    }
    w = playword(sp);
    if (w == PW_TEMPO) {
        if (sp.parseexp(false, true, &tempo) != PS_NORMAL) {
            HXperror->add(PE_PLAY_BADTEMPO, sp);
            return PS_ERROR;
        }
    } else if (w != 0)
        sp.backup();
    // Notes are read and not played: this engine has no synthesiser.
    (void)tryexp(sp, location);
    return PS_NORMAL;
}

Exec_stat HXMM::exec(HXExecPoint &ep)
{
    // Most playback failures are reported as text in the result while the command still ends
    // normally. Clearing it first keeps an old text from looking like a failure of this command.
    HXresult->clear();
    if (audio)
        HXU_play_stop();
    if (clip == nullptr) {
        if (video)
            HXPlayer::actonfirst(pause, stop, stepforward, stepback);
        return ES_NORMAL;
    }
    // Clips are looked up from the default stack unless "of" named an object, in which case the
    // stack holding that object is used.
    HXStack *sptr = HXdefaultstackptr;
    if (stack != nullptr) {
        HXObject *optr = nullptr;
        uint4 part;
        if (!stack->getobj(ep, optr, part, true) || optr == nullptr
            || (sptr = optr->getstack()) == nullptr) {
            HXeerror->add(EE_PLAY_BADCLIP, line, pos);
            return ES_ERROR;
        }
    }
    // The clip's value stays in ep, where execaudio and execvideo pick it up. Nothing may evaluate
    // into ep between this line and those calls.
    if (clip->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_PLAY_BADCLIP, line, pos);
        return ES_ERROR;
    }
    if (video || player)
        return execvideo(ep, sptr);
    return execaudio(ep, sptr);
}

// Looks for the sound in a fixed order: a clip by the reference given, a clip by name, a file,
// then a URL. Only the last two build a new clip; a clip found in the stack is played as it is.
Exec_stat HXMM::execaudio(HXExecPoint &ep, HXStack *sptr)
{
    if (!HXAudioClip::issupported()) {
        (void)HXresult->copysvalue(HXString("no sound support"));
        return ES_NORMAL;
    }
    HXString value = ep.getsvalue();
    HXAudioClip *aclip = nullptr;
    if (sptr != nullptr) {
        HXObject *found = sptr->getAV(refkind, value, CT_AUDIO_CLIP);
        if (found == nullptr)
            found = sptr->getobjname(CT_AUDIO_CLIP, value);
        aclip = static_cast<HXAudioClip *>(found);
    }
    if (aclip == nullptr) {
        // The resolved path belongs to this method and is deleted on every way out of the block.
        // With HXnofiles set the file is not opened, though a URL is still tried.
        char *path = HXS_resolvetext(value);
        IO_header *stream = nullptr;
        if (path != nullptr && HXS_exists(path, true) && !HXnofiles)
            stream = HXS_open(path, "rb", false, false, 0);
        if (stream == nullptr) {
            // Only a URL is fetched: the name of a file that is not there is no sound.
            HXExecPoint url(ep);
            if (isurl(value))
                HXU_geturl(url);
            else
                url.clear();
            if (url.getsvalue().getlength() == 0) {
                delete[] path;
                (void)HXresult->copysvalue(HXString("no data in audioClip"));
                return ES_NORMAL;
            }
            // The fetched bytes go with url at the end of this block.
            stream = HXS_copyopen(url.getsvalue());
            if (stream == nullptr) {
                delete[] path;
                (void)HXresult->copysvalue(HXString("error reading audioClip"));
                return ES_NORMAL;
            }
        }
        aclip = new HXAudioClip;
        // No stack owns a clip made here, so it is marked disposable before anything can play it.
        // A clip found in the stack never gets this mark from here.
        aclip->setdisposable();
        char *name = value.clone();
        Boolean ok = aclip->import(name, stream);
        delete[] name;
        delete[] path;
        (void)HXS_close(stream);
        // A file that is not a sound says so in the result, as the other failures do: an
        // error without a code would tell the handler nothing.
        if (!ok) {
            delete aclip;
            (void)HXresult->copysvalue(HXString("error reading audioClip"));
            return ES_NORMAL;
        }
    }
    HXAudioClip::setplaying(aclip);
    HXAudioClip::setlooping(looping);
    // The timer is set only if playback started and this clip is still the current one. A looping
    // clip gets the much shorter interval, 16 against 1000.
    if (HXU_play() && HXAudioClip::getplaying() == aclip && HXscreen != nullptr)
        HXscreen->addtimer(aclip, HXinternalstring, looping ? 16 : 1000);
    return ES_NORMAL;
}

// Tries a movie that is already playing first, then a clip in the stack, then a file, then a fetch
// or raw data. The later sources all end in a file name for playtemporary.
Exec_stat HXMM::execvideo(HXExecPoint &ep, HXStack *sptr)
{
    HXPlayer *found = HXPlayer::findplaying(ep.getsvalue(), refkind == CT_ID, player, level,
                                            sptr);
    if (found != nullptr) {
        // Preparing must not reveal the movie, so only a real play makes the found player visible.
        if (!prepare)
            found->setflag(true, OF_VISIBLE);
        HXPlayer::act(found, pause, stop, stepforward, stepback, prepare);
        return ES_NORMAL;
    }
    // Control words act on a running movie only. Without this exit, pausing a movie that is not
    // open would go on and open it.
    if (pause || stop || stepforward || stepback) {
        (void)HXresult->copysvalue(HXString("videoClip is not playing"));
        return ES_NORMAL;
    }
    HXString value = ep.getsvalue();
    char *file = nullptr;
    char *name = nullptr;
    Boolean temporary = false;
    // Scale and refresh start from the template, or from 1.0 and off without one. A clip found in
    // the stack replaces both with its own settings.
    real8 scale = HXtemplatevideo != nullptr ? HXtemplatevideo->getscale() : 1.0;
    Boolean dontrefresh = HXtemplatevideo != nullptr
                          && HXtemplatevideo->getflag(VC_DONT_REFRESH);
    HXObject *vfound = sptr != nullptr ? sptr->getAV(refkind, value, CT_VIDEO_CLIP) : nullptr;
    if (vfound == nullptr && sptr != nullptr)
        vfound = sptr->getobjname(CT_VIDEO_CLIP, value);
    if (vfound != nullptr) {
        HXVideoClip *vclip = static_cast<HXVideoClip *>(vfound);
        name = strclone(vclip->getname() != nullptr ? vclip->getname() : "");
        file = vclip->getfile();
        temporary = true;
        scale = vclip->getscale();
        dontrefresh = vclip->getflag(VC_DONT_REFRESH);
    } else {
        HXExecPoint data(ep);
        // A value of 1023 bytes is still tried as a path or URL, while one of 1024 is written out
        // as movie data without looking for a file.
        bool isdata = value.getlength() >= MOVIE_DATA_LENGTH;
        if (!isdata) {
            char *path = HXS_resolvetext(value);
            if (path != nullptr && HXS_exists(path, true) && !HXnofiles) {
                file = path;
                name = value.clone();
            } else {
                delete[] path;
                HXU_geturl(data);
                if (data.getsvalue().getlength() == 0) {
                    (void)HXresult->copysvalue(HXString("no data in videoClip"));
                    return ES_NORMAL;
                }
                isdata = true;
            }
        }
        if (isdata) {
            // By now data holds either the caller's value, when that was the movie itself, or the
            // bytes just fetched over it. Both go through the same temporary file.
            HXString bytes = data.getsvalue();
            IO_header *stream = HX_opentempfile(file);
            if (stream == nullptr) {
                (void)HXresult->copysvalue(HXString("error opening temp file"));
                return ES_NORMAL;
            }
            IO_stat stat = HXS_write(bytes.getstring(), 1, bytes.getlength(), stream);
            // The close stands first in the condition so that it runs even after a failed write.
            // Its own status counts too, since buffered bytes may only fail to reach the disk
            // then.
            if (HXS_close(stream) != IO_NORMAL || stat != IO_NORMAL) {
                (void)HXS_unlink(file);
                delete[] file;
                (void)HXresult->copysvalue(HXString("error writing videoClip"));
                return ES_NORMAL;
            }
            temporary = true;
        }
    }
    // From here on file and name are held by this method, and each failing exit must delete both.
    // Only a temporary file is also removed from disk; one the user named is left there.
    HXExecPoint where(ep);
    if (location != nullptr && location->eval(where) != ES_NORMAL) {
        if (temporary && file != nullptr)
            (void)HXS_unlink(file);
        delete[] file;
        delete[] name;
        HXeerror->add(EE_PLAY_BADLOC, line, pos);
        return ES_ERROR;
    }
    int2 x = 0, y = 0;
    bool placed = location != nullptr;
    if (placed && !HXU_stoi2x2(where.getsvalue(), x, y)) {
        if (temporary && file != nullptr)
            (void)HXS_unlink(file);
        delete[] file;
        delete[] name;
        HXeerror->add(EE_PLAY_BADLOC, line, pos, where.getsvalue());
        return ES_ERROR;
    }
    HXExecPoint opts(ep);
    if (options != nullptr && options->eval(opts) != ES_NORMAL) {
        if (temporary && file != nullptr)
            (void)HXS_unlink(file);
        delete[] file;
        delete[] name;
        HXeerror->add(EE_PLAY_BADOPTIONS, line, pos);
        return ES_ERROR;
    }
    // Unlike the exits above, nothing is deleted after this call. The temporary flag goes along
    // with the file name, so the player can tell a scratch file from the user's own.
    HXPlayer::playtemporary(name, file, temporary, placed, x, y, scale, dontrefresh,
                            looping, prepare);
    return ES_NORMAL;
}

// beep

HXBeep::~HXBeep()
{
    delete count;
}

Parse_stat HXBeep::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    (void)tryexp(sp, count);
    return PS_NORMAL;
}

Exec_stat HXBeep::exec(HXExecPoint &ep)
{
    uint4 n = 1;
    if (count != nullptr) {
        if (count->eval(ep) != ES_NORMAL || !ep.ton()) {
            HXeerror->add(EE_BEEP_BADEXP, line, pos);
            return ES_ERROR;
        }
        real8 v = ep.getnvalue();
        // The range is checked before the cast, because converting a number that does not fit in
        // uint4 is undefined. So -1 gives no beep, 2.7 gives two, and a huge count stops at the
        // largest uint4.
        n = v <= 0.0 ? 0 : v >= 4294967295.0 ? 0xFFFFFFFFu : (uint4)v;
    }
    // The gap comes before each beep but the first, so a single beep returns at once and three
    // beeps wait one second in total.
    for (uint4 i = 0; i < n; i++) {
        if (i != 0 && HXscreen->wait(BEEP_GAP, false, false))
            break;  // quitting
        // An abort ends a long run of beeps rather than leaving the engine deaf to it.
        if (i != 0 && (HXinterrupt || HXscreen->abortkey()))
            break;
        HXscreen->beep();
    }
    return ES_NORMAL;
}

// breakpoint

Exec_stat HXBreakPoint::exec(HXExecPoint &ep)
{
    // Without HXtrace the statement does nothing, so breakpoints may stay in scripts that run
    // normally.
    if (HXtrace)
        HXB_break(ep, line, pos);
    return ES_NORMAL;
}

// record

HXRecord::~HXRecord()
{
    delete file;
}

Parse_stat HXRecord::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    // "record [sound] [file] <file>".
    for (int i = 0; i < 2; i++) {
        // Two passes allow for both optional words. In "record sound file x" each pass eats one
        // and x is left; in "record x" the first pass puts x back and stops.
        if (sp.next(type) != PS_NORMAL)
            break;
        if (type == ST_ID
            && (sp.gettoken() == HXString("sound") || sp.gettoken() == HXString("file")))
            continue;
        sp.backup();
        break;
    }
    if (sp.parseexp(false, true, &file) != PS_NORMAL) {
        HXperror->add(PE_RECORD_BADFILE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRecord::exec(HXExecPoint &ep)
{
    // A file expression that fails and a ban on file access give the same error, raised before any
    // path is resolved.
    if (file->eval(ep) != ES_NORMAL || HXnofiles) {
        HXeerror->add(EE_RECORD_BADFILE, line, pos);
        return ES_ERROR;
    }
    char *path = HXS_resolvetext(ep.getsvalue());
    if (path == nullptr) {
        HXeerror->add(EE_RECORD_BADFILE, line, pos);
        return ES_ERROR;
    }
    HXPlayer::recordsound(path);
    return ES_NORMAL;
}
