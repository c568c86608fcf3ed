// The player's movie: preparing and releasing it, playing, pausing, stepping and seeking,
// the selection, the tracks, the user callbacks and the messages of what the movie does.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controls/HXPlayer.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "system/HXMoviePlayer.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"

namespace {

// Opens a player's movie, runs it on a timer and closes it again. prepare creates the movie and
// links the player into the prepared list; playpause starts or halts it; each tick advances it,
// posts the callbacks it passed and asks for the next tick; playstop deletes the movie and unlinks
// the player. The movie pointer is null outside that span, so queries then answer with lasttime,
// zero or an empty text. Messages go through post, which queues them on HXscreen.
void setresult(const char *text)
{
    if (HXresult != nullptr)
        (void)HXresult->copysvalue(HXString(text));
}

// Milliseconds between the redraws of a playing movie at most and at least.
const real8 FASTEST_TICK = 10.0;
const real8 SLOWEST_TICK = 100.0;

} // namespace

void HXPlayer::post(const char *mname, const char *parameter)
{
    // A temporary player's end is its own timer, known by the name's address: it goes,
    // and its card hears that it stopped.
    if (disposable && mname == HXplaystoppedstring) {
        if (HXscreen != nullptr)
            HXscreen->addtimer(this, HXplaystoppedstring, 0);
        return;
    }
    // The texts are cloned because the message waits while the caller's text may go: checktimes,
    // for one, formats its number into a local array.
    if (HXscreen != nullptr)
        HXscreen->delaymessage(this, strclone(mname),
                               parameter != nullptr ? strclone(parameter) : nullptr);
}

Boolean HXPlayer::prepare(const char *)
{
    // A player without a file name also answers true but stays unprepared, so playpause has to
    // test PS_PREPARED again after playstart has called here.
    if (getstate(PS_PREPARED) || filename == nullptr)
        return true;
    if (opened == 0)
        return false;
    movie = HXMoviePlayer::open(filename);
    if (movie == nullptr) {
        // A temporary file is deleted and its name forgotten on failure; an ordinary file name
        // stays, so a later prepare tries it again.
        setresult("could not open movie file");
        freetmp();
        return false;
    }
    formattedwidth = movie->getwidth();
    formattedheight = movie->getheight();
    // resize runs on the rectangle reduced by t, and the negated amount afterwards undoes the
    // reduction, so both calls need the same t.
    uint2 t = gettransient();
    rect = HXU_reduce_rect(rect, (int2)t);
    resize();
    rect = HXU_reduce_rect(rect, (int2)-t);
    // lasttime holds the time kept by playstop, or one set while there was no movie.
    movie->settime(lasttime);
    movie->setlooping(getflag(PF_LOOPING));
    movie->setvolume((uint2)(loudness * 255 / 100));
    applybounds();
    // The state must be set before installusercallbacks, which only clears its list for an
    // unprepared player.
    setstate(true, PS_PREPARED);
    nextplayer = prepared;
    prepared = this;
    installusercallbacks();
    return true;
}

Boolean HXPlayer::playstart(const char *options)
{
    if (!prepare(options))
        return false;
    return playpause(false);
}

Boolean HXPlayer::playpause(Boolean pause)
{
    if (!getstate(PS_PREPARED))
        return false;
    uint4 now = movie->gettime();
    if (pause || rate == 0.0) {
        // A rate of 0 plays nothing: it stops the movie where it is.
        if (!pause || movie->isplaying()) {
            // A second pause of a standing movie posts nothing, while starting at rate 0 posts
            // even if the movie already stood still.
            movie->play(0.0);
            // Halting at or past the duration counts as stopped, which for a temporary player also
            // begins its end.
            post(now < getduration() ? HXplaypausedstring : HXplaystoppedstring);
        }
        if (HXscreen != nullptr)
            HXscreen->cancelmessageobject(this, HXinternal2string);
        return true;
    }
    // The end is exclusive: with a selection from 2000 to 5000, a movie at 5000 starts again from
    // 2000, while one at 3000 goes on from there.
    if (getflag(PF_PLAY_SELECTION) && starttime != HX_PLAYER_NO_TIME
        && (now < starttime || now >= endtime))
        movie->settime(starttime);
    // scheduletick gives up unless the movie reports that it is playing, so play comes first.
    movie->play(rate);
    post(HXplaystartedstring);
    scheduletick();
    return true;
}

void HXPlayer::playstepforward()
{
    if (!getstate(PS_PREPARED))
        return;
    (void)playpause(true);
    real8 fps = movie->getframerate();
    // A step is one frame: 30 frames a second give 1000 / 30, rounded to 33. The floor of 1 keeps
    // a very high frame rate from giving a step of zero, and a movie without a frame rate steps by
    // 100.
    uint4 step = fps > 0 ? (uint4)std::max(1.0, std::round(1000.0 / fps)) : 100;
    uint4 t = movie->gettime();
    setcurtime(std::min<uint4>(getduration(), t + step));
}

void HXPlayer::playstepback()
{
    if (!getstate(PS_PREPARED))
        return;
    (void)playpause(true);
    real8 fps = movie->getframerate();
    uint4 step = fps > 0 ? (uint4)std::max(1.0, std::round(1000.0 / fps)) : 100;
    uint4 t = movie->gettime();
    // Times are unsigned, so a step beyond the start would wrap to a huge value; at time 20 a step
    // of 33 gives 0.
    setcurtime(t > step ? t - step : 0);
}

Boolean HXPlayer::playstop()
{
    if (!getstate(PS_PREPARED))
        return false;
    // Read before the movie is deleted, so that getmoviecurtime still answers and the next prepare
    // resumes here.
    lasttime = movie->gettime();
    delete movie;
    movie = nullptr;
    for (HXPlayer **p = &prepared; *p != nullptr; p = &(*p)->nextplayer)
        if (*p == this) {
            *p = nextplayer;
            break;
        }
    // Cleared only after the unlinking above, which passes this link on to the predecessor or the
    // list head.
    nextplayer = nullptr;
    setstate(false, PS_PREPARED);
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, HXinternal2string);
    freetmp();
    if (opened != 0 && !getstate(PS_CLOSING) && getflag(OF_VISIBLE))
        redrawme(rect, false);
    return true;
}

// Takes ownership of file, which must come from new[] because it is freed with delete[]; name is
// only copied. The player becomes disposable, so save writes nothing for it.
void HXPlayer::setfilename(const char *name, char *file, Boolean temporary)
{
    setname(strclone(name));
    delete[] filename;
    filename = file;
    tempfile = temporary;
    disposable = true;
}

void HXPlayer::freetmp()
{
    if (!tempfile || filename == nullptr)
        return;
    (void)HXS_unlink(filename);
    delete[] filename;
    filename = nullptr;
    tempfile = false;
}

// The clock: each tick moves the movie on, sends the callbacks it passed and redraws.

void HXPlayer::scheduletick()
{
    if (HXscreen == nullptr || movie == nullptr || !movie->isplaying())
        return;
    real8 fps = movie->getframerate();
    // At 25 frames a second, rate 1 gives 40 ms and rate 2 gives 20. A rate below 1 does not
    // lengthen the interval, and a negative rate counts by its size.
    real8 ms = fps > 0 ? 1000.0 / (fps * std::max(1.0, std::fabs(rate))) : SLOWEST_TICK;
    HXscreen->addtimer(this, HXinternal2string,
                       (uint2)std::clamp(ms, FASTEST_TICK, SLOWEST_TICK));
}

void HXPlayer::tick()
{
    if (movie == nullptr)
        return;
    uint4 before, now;
    HXMoviePlayer::Event e = movie->update(before, now);
    firecallbacks(before, now);
    // Equal times match just the callbacks set for exactly that time, which catches one at the
    // point the loop came back to.
    if (e == HXMoviePlayer::ME_LOOPED)
        firecallbacks(movie->gettime(), movie->gettime());
    if (opened != 0 && getflag(OF_VISIBLE) && before != movie->gettime())
        redrawme(rect, false);
    if (e == HXMoviePlayer::ME_END)
        post(HXplaystoppedstring);
    else
        scheduletick();
}

// The callbacks whose time the movie passed going from one time to another, in the order
// it passed them; a time the movie starts at counts when it stands still there.
void HXPlayer::firecallbacks(uint4 from, uint4 to)
{
    // These pointers lead into usercallbacks, so that vector must not change before the last post.
    std::vector<const Usercallback *> due;
    for (const Usercallback &c : usercallbacks) {
        // The time left is excluded and the time reached is included, so adjoining ticks do not
        // fire a callback twice. From 100 to 200, one at 200 fires and one at 100 does not; going
        // back from 200 to 100 it is the reverse.
        bool passed = from <= to ? (c.time > from && c.time <= to) || (from == to && c.time == to)
                                 : c.time < from && c.time >= to;
        if (passed)
            due.push_back(&c);
    }
    std::stable_sort(due.begin(), due.end(), [from, to](const Usercallback *a,
                                                      const Usercallback *b) {
        return from <= to ? a->time < b->time : a->time > b->time;
    });
    for (const Usercallback *c : due)
        post(c->message.c_str(), c->parameter.c_str());
}

void HXPlayer::installusercallbacks()
{
    usercallbacks.clear();
    if (!getstate(PS_PREPARED) || callbacks == nullptr)
        return;
    // Each line is a time, a comma, a message name and an optional parameter. "1200,showTitle big
    // red" gives time 1200, message showTitle and parameter "big red"; without a parameter the
    // time's text "1200" is passed instead.
    const char *s = callbacks;
    while (*s != '\0') {
        const char *eol = strchr(s, '\n');
        std::string line(s, eol != nullptr ? (size_t)(eol - s) : strlen(s));
        s = eol != nullptr ? eol + 1 : s + line.size();
        size_t comma = line.find(',');
        // A line without a comma, even an empty one, ends the parsing, and the lines after it are
        // ignored.
        if (comma == std::string::npos)
            break;
        Usercallback c;
        std::string time = line.substr(0, comma);
        c.time = (uint4)strtoul(time.c_str(), nullptr, 10);
        size_t i = comma + 1;
        while (i < line.size() && isspace((unsigned char)line[i]))
            i++;
        size_t end = i;
        while (end < line.size() && !isspace((unsigned char)line[end]))
            end++;
        c.message = line.substr(i, end - i);
        if (c.message.empty())
            continue;
        c.parameter = end < line.size() ? line.substr(end + 1) : time;
        usercallbacks.push_back(c);
    }
}

void HXPlayer::deleteusercallbacks()
{
    usercallbacks.clear();
}

// What the movie reports.

uint4 HXPlayer::getduration() const
{
    return movie != nullptr ? movie->getduration() : 0;
}

uint4 HXPlayer::gettimescale() const
{
    return HXMoviePlayer::TIME_SCALE;
}

uint4 HXPlayer::getmoviecurtime() const
{
    return movie != nullptr ? movie->gettime() : lasttime;
}

void HXPlayer::setcurtime(uint4 t)
{
    lasttime = t;
    if (movie == nullptr)
        return;
    movie->settime(t);
    // lasttime already equals t, so the message goes out only if the movie settled on another time
    // than the one asked for.
    checktimes();
}

// The selection bounds playing when "playSelection" is on.
void HXPlayer::applybounds()
{
    if (movie == nullptr)
        return;
    if (getflag(PF_PLAY_SELECTION) && starttime != HX_PLAYER_NO_TIME
        && endtime != HX_PLAYER_NO_TIME)
        movie->setbounds(starttime, endtime);
    else
        movie->setbounds(0, movie->getduration());
}

void HXPlayer::setselection()
{
    applybounds();
}

void HXPlayer::checktimes()
{
    if (movie == nullptr)
        return;
    uint4 now = movie->gettime();
    if (now != lasttime) {
        lasttime = now;
        char number[16];
        snprintf(number, sizeof number, "%u", now);
        post(HXcurrenttimechangedstring, number);
    }
}

Boolean HXPlayer::ispaused() const
{
    return movie == nullptr || !movie->isplaying();
}

void HXPlayer::setloudness(uint2 l)
{
    loudness = l;
    if (movie != nullptr)
        movie->setvolume((uint2)(l * 255 / 100));
}

uint4 HXPlayer::getcontrollerid() const
{
    return movie != nullptr ? movie->gethandle() : 0;
}

// A controller another player holds: this player opens that movie for itself at the time
// it shows. Only handles of open movies are taken.
Boolean HXPlayer::adoptcontroller(uint4 id)
{
    HXMoviePlayer *other = HXMoviePlayer::find(id);
    if (other == nullptr || opened == 0)
        return false;
    // Path and time are copied before playstop, because the controller may be this player's own
    // movie, which playstop deletes.
    std::string path = other->getpath();
    uint4 at = other->gettime();
    (void)playstop();
    delete[] filename;
    filename = strclone(path.c_str());
    lasttime = at;
    return prepare("");
}

uint4 HXPlayer::gettrackcount() const
{
    return movie != nullptr ? (uint4)movie->gettracks().size() : 0;
}

std::string HXPlayer::gettracks(bool enabledonly) const
{
    std::string out;
    if (movie == nullptr)
        return out;
    for (const HXMoviePlayer::Track &t : movie->gettracks()) {
        if (enabledonly && !t.enabled)
            continue;
        if (!out.empty())
            out += '\n';
        out += std::to_string(t.id);
        if (!enabledonly)
            out += "," + t.handler + "," + std::to_string(t.offset) + ","
                   + std::to_string(t.duration);
    }
    return out;
}

bool HXPlayer::setenabledtracks(const std::string &lines)
{
    if (movie == nullptr)
        return false;
    std::vector<uint4> ids;
    size_t start = 0, n = 0;
    // At most as many lines are read as the movie has tracks, and empty lines count too. A line
    // that is not a number fails before the movie's tracks are touched.
    while (start <= lines.size() && n < movie->gettracks().size()) {
        size_t eol = lines.find('\n', start);
        std::string line = lines.substr(start, eol == std::string::npos ? std::string::npos
                                                                         : eol - start);
        n++;
        if (!line.empty()) {
            uint4 id;
            if (!HXU_stoui4(HXString(line.c_str()), id))
                return false;
            ids.push_back(id);
        }
        if (eol == std::string::npos)
            break;
        start = eol + 1;
    }
    if (!movie->enabletracks(ids))
        return false;
    formattedwidth = movie->getwidth();
    formattedheight = movie->getheight();
    resize();
    return true;
}

std::string HXPlayer::getmediatypes() const
{
    std::string out;
    if (movie == nullptr)
        return out;
    const struct {
        HXMoviePlayer::Trackkind kind;
        const char *word;
    } kinds[] = {{HXMoviePlayer::TK_VIDEO, "video"}, {HXMoviePlayer::TK_SOUND, "audio"},
                 {HXMoviePlayer::TK_TEXT, "text"}};
    for (const auto &k : kinds)
        if (movie->hastrack(k.kind)) {
            if (!out.empty())
                out += ',';
            out += k.word;
        }
    return out;
}

void HXPlayer::flagchanged(Properties which)
{
    if (movie == nullptr)
        return;
    if (which == P_LOOPING)
        movie->setlooping(getflag(PF_LOOPING));
    else if (which == P_PLAY_SELECTION)
        applybounds();
}

void HXPlayer::redrawcard()
{
    HXCard *card = opened != 0 ? getcard() : nullptr;
    if (card != nullptr)
        card->redrawme(card->getrect(), false);
}
