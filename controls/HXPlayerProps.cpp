// The player's properties. What needs the movie reads as an unprepared player's when there
// is none: no time, no tracks, the default time scale.
#include <cmath>
#include <cstring>
#include <string>

#include "controls/HXPlayer.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXObjectProps.h"

namespace {

// Connects the script's properties to HXPlayer through a table that gives each property a getter
// and, where it can be written, a setter. getprop and setprop hand the table to HXObjectProps
// along with a base function that leads to HXControl. A setter takes its value from c.ep, returns
// ES_ERROR once nan has recorded a bad value, and marks c.dirty when the player has to be redrawn
// afterwards. Changes that concern an open movie go through HXPlayer's methods, so the movie
// follows the stored values.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// Returns ES_ERROR so that a setter can record the error and leave in a single statement.
Exec_stat nan(const HXString &text)
{
    HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
    return ES_ERROR;
}

// Accepts 0 to 4294967295 and drops the fraction, so 1500.7 becomes 1500. On failure the error is
// already recorded and v is untouched; the caller just returns ES_ERROR.
bool getuint4(Call &c, uint4 &v)
{
    HXString text = c.ep.getsvalue();
    real8 r;
    // NaN needs its own test because it compares false with both limits and would reach the cast.
    if (!HXU_stor8(text, r) || std::isnan(r) || r < 0 || r > 4294967295.0) {
        (void)nan(text);
        return false;
    }
    v = (uint4)r;
    return true;
}

// Empty text becomes null, which is how the player stores "no file" and "no callbacks". Other text
// is copied into a new[] block that the caller owns and frees with delete[].
char *copyornone(const HXString &text)
{
    if (text.getlength() == 0)
        return nullptr;
    char *s = new char[text.getlength() + 1];
    memcpy(s, text.getstring(), text.getlength());
    s[text.getlength()] = '\0';
    return s;
}

} // namespace

struct HXPlayerProps : HXObjectProps {
    static const Row rows[];

    // The cast is unchecked; it holds because HXPlayer's getprop and setprop pass themselves as
    // the object.
    static HXPlayer *player(HXObject *o) { return static_cast<HXPlayer *>(o); }

    static Exec_stat getfilename(HXObject *o, const Row &, Call &c)
    {
        const char *f = player(o)->filename;
        c.ep.setsvalue(HXString(f != nullptr ? f : ""));
        return ES_NORMAL;
    }
    static Exec_stat setfilename(HXObject *o, const Row &, Call &c)
    {
        HXPlayer *p = player(o);
        HXString text = c.ep.getsvalue();
        // Setting the same name again, ignoring case, changes nothing: the movie plays on and the
        // selection is kept.
        if (p->filename != nullptr && text.getlength() == strlen(p->filename)
            && strncasecmp(text.getstring(), p->filename, text.getlength()) == 0)
            return ES_NORMAL;
        if (p->filename == nullptr && text.getlength() == 0)
            return ES_NORMAL;
        (void)p->playstop();
        // The old selection was measured on the old movie, so it does not carry over to the new
        // file.
        p->starttime = p->endtime = HX_PLAYER_NO_TIME;
        // playstop may have freed a temporary file's name already; it leaves null then, which
        // delete[] accepts.
        delete[] p->filename;
        p->filename = copyornone(text);
        (void)p->prepare("");
        p->redrawcard();
        return ES_NORMAL;
    }
    static Exec_stat getloudness(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->getloudness());
        return ES_NORMAL;
    }
    static Exec_stat setloudness(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        uint2 v;
        if (!HXU_stoui2(text, v))
            return nan(text);
        // Values above 100 are lowered to 100, which keeps the volume that setloudness derives
        // within 255.
        player(o)->setloudness(v > 100 ? 100 : v);
        return ES_NORMAL;
    }
    // A flag the movie follows: the movie hears of a change.
    static Exec_stat setmovieflag(HXObject *o, const Row &row, Call &c)
    {
        HXPlayer *p = player(o);
        // While PF_ALWAYS_BUFFER is on, a new value for the badge is accepted without an error but
        // ignored.
        if (row.which == P_SHOW_BADGE && p->getflag(PF_ALWAYS_BUFFER))
            return ES_NORMAL;
        Boolean changed;
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        if (changed)
            p->flagchanged(row.which);
        c.dirty = changed;
        return ES_NORMAL;
    }
    static Exec_stat setshowcontroller(HXObject *o, const Row &row, Call &c)
    {
        HXPlayer *p = player(o);
        Boolean was = p->getflag(PF_SHOW_CONTROLLER);
        Boolean changed;
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        if (changed) {
            // setbit has already changed the flag. It is put back first, so that showcontroller is
            // called with the player still in its old state.
            p->setflag(was, PF_SHOW_CONTROLLER);
            p->showcontroller(!was);
        }
        return ES_NORMAL;
    }
    static Exec_stat getcallbacks(HXObject *o, const Row &, Call &c)
    {
        const char *s = player(o)->callbacks;
        c.ep.setsvalue(HXString(s != nullptr ? s : ""));
        return ES_NORMAL;
    }
    static Exec_stat setcallbacks(HXObject *o, const Row &, Call &c)
    {
        HXPlayer *p = player(o);
        // The parsed list goes first, then the text is replaced and parsed anew. Without a
        // prepared movie the list stays empty until prepare parses the stored text.
        p->deleteusercallbacks();
        delete[] p->callbacks;
        p->callbacks = copyornone(c.ep.getsvalue());
        p->installusercallbacks();
        return ES_NORMAL;
    }
    static Exec_stat getcurrenttime(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->getmoviecurtime());
        return ES_NORMAL;
    }
    static Exec_stat setcurrenttime(HXObject *o, const Row &, Call &c)
    {
        uint4 v;
        if (!getuint4(c, v))
            return ES_ERROR;
        player(o)->setcurtime(v);
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat getduration(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->getduration());
        return ES_NORMAL;
    }
    static Exec_stat gettimescale(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->gettimescale());
        return ES_NORMAL;
    }
    static Exec_stat getplayrate(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->rate);
        return ES_NORMAL;
    }
    static Exec_stat setplayrate(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        real8 r;
        // Negative rates are passed on; text that is no number and NaN are refused.
        if (!HXU_stor8(text, r) || std::isnan(r))
            return nan(text);
        player(o)->setplayrate(r);
        return ES_NORMAL;
    }
    static Exec_stat gettime(HXObject *o, const Row &row, Call &c)
    {
        HXPlayer *p = player(o);
        uint4 t = row.which == P_START_TIME ? p->starttime : p->endtime;
        // An unset time reads as empty, matching settime, where empty text unsets the selection.
        if (t == HX_PLAYER_NO_TIME)
            c.ep.clear();
        else
            c.ep.setnvalue(t);
        return ES_NORMAL;
    }
    // Serves both ends of the selection and leaves them either both unset or both set, with the
    // start no later than the end.
    static Exec_stat settime(HXObject *o, const Row &row, Call &c)
    {
        HXPlayer *p = player(o);
        // Empty text for either property clears both ends.
        if (c.ep.getsvalue().getlength() == 0) {
            p->starttime = p->endtime = HX_PLAYER_NO_TIME;
        } else {
            uint4 v;
            if (!getuint4(c, v))
                return ES_ERROR;
            if (row.which == P_START_TIME) {
                p->starttime = v;
                // A start without an end selects up to the movie's end: 500 in a movie of 3000
                // gives 500 to 3000. With no movie the duration is 0, so the next test raises the
                // end to 500 as well.
                if (p->endtime == HX_PLAYER_NO_TIME)
                    p->endtime = p->getduration();
                if (p->endtime < p->starttime)
                    p->endtime = p->starttime;
            } else {
                p->endtime = v;
                if (p->starttime == HX_PLAYER_NO_TIME)
                    p->starttime = 0;
                // The value just set wins and the other end gives way: with 500 to 3000 selected,
                // an end of 200 moves the start to 200.
                if (p->endtime < p->starttime)
                    p->starttime = p->endtime;
            }
        }
        p->setselection();
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat getpaused(HXObject *o, const Row &, Call &c)
    {
        c.ep.setsvalue(HXU_btos(player(o)->ispaused()));
        return ES_NORMAL;
    }
    static Exec_stat setpaused(HXObject *o, const Row &, Call &c)
    {
        // Any text other than "true", in whatever case, counts as false and starts the movie. An
        // unprepared player ignores the value without an error.
        HXString text = c.ep.getsvalue();
        (void)player(o)->playpause(text.getlength() == 4
                                   && strncasecmp(text.getstring(), "true", 4) == 0);
        return ES_NORMAL;
    }
    static Exec_stat getcontrollerid(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->getcontrollerid());
        return ES_NORMAL;
    }
    static Exec_stat setcontrollerid(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        const char *s = text.getstring();
        uint4 l = text.getlength(), n = 0;
        // Only the text before the first space is read as the number, so "12 abc" means 12.
        while (n < l && s[n] != ' ')
            n++;
        uint4 id = 0;
        // Zero is what getcontrollerid answers without a movie, so it is refused here.
        // adoptcontroller runs last because it stops the current movie once it has found the other
        // one.
        if (!HXU_stoui4(HXString(s, n), id) || id == 0 || !player(o)->adoptcontroller(id))
            return nan(text);
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat gettrackcount(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(player(o)->gettrackcount());
        return ES_NORMAL;
    }
    static Exec_stat gettracks(HXObject *o, const Row &, Call &c)
    {
        std::string s = player(o)->gettracks(false);
        c.ep.copysvalue(s.data(), (uint4)s.size());
        return ES_NORMAL;
    }
    static Exec_stat getenabledtracks(HXObject *o, const Row &, Call &c)
    {
        std::string s = player(o)->gettracks(true);
        c.ep.copysvalue(s.data(), (uint4)s.size());
        return ES_NORMAL;
    }
    static Exec_stat setenabledtracks(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        if (!player(o)->setenabledtracks(std::string(text.getstring(), text.getlength())))
            return nan(text);
        // The enabled tracks can change the movie's formatted size, so the card is redrawn and not
        // just the player's rectangle.
        player(o)->redrawcard();
        return ES_NORMAL;
    }
    static Exec_stat getmediatypes(HXObject *o, const Row &, Call &c)
    {
        std::string s = player(o)->getmediatypes();
        c.ep.copysvalue(s.data(), (uint4)s.size());
        return ES_NORMAL;
    }
    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c)
    {
        HXPlayer *p = player(o);
        // playstop does not reset these sizes, so they still describe the last movie opened after
        // it has been released.
        c.ep.setnvalue(row.which == P_FORMATTED_WIDTH ? p->formattedwidth : p->formattedheight);
        return ES_NORMAL;
    }
    // Panoramas and object movies are not played here: the VR properties answer as for a
    // movie without a VR track.
    static Exec_stat getvrnumber(HXObject *, const Row &, Call &c)
    {
        c.ep.setnvalue(0);
        return ES_NORMAL;
    }
    static Exec_stat setvrnode(HXObject *, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        uint2 v;
        // The number is checked for form and then dropped, so reading the property back still
        // gives 0.
        return HXU_stoui2(text, v) ? ES_NORMAL : nan(text);
    }
    static Exec_stat setvrangle(HXObject *, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        real8 v;
        return HXU_stor8(text, v) ? ES_NORMAL : nan(text);
    }
};

// PK_FLAG rows carry the PF_ bit their shared functions work on, while PK_OWN rows pass 0 and use
// functions that know their own field. gettime, settime and getformatted serve two rows each and
// tell them apart by row.which, so a new row for them needs a matching case there.
const Row HXPlayerProps::rows[] = {
    {P_ALWAYS_BUFFER, PK_FLAG, PF_ALWAYS_BUFFER, getflagrow, setmovieflag},
    {P_CALLBACKS, PK_OWN, 0, getcallbacks, setcallbacks},
    {P_CONSTRAINTS, PK_OWN, 0, getempty, nullptr},
    {P_CURRENT_NODE, PK_OWN, 0, getvrnumber, setvrnode},
    {P_CURRENT_TIME, PK_OWN, 0, getcurrenttime, setcurrenttime},
    {P_DONT_REFRESH, PK_FLAG, PF_DONT_REFRESH, getflagrow, setflagrow},
    {P_DURATION, PK_OWN, 0, getduration, nullptr},
    {P_ENABLED_TRACKS, PK_OWN, 0, getenabledtracks, setenabledtracks},
    {P_END_TIME, PK_OWN, 0, gettime, settime},
    {P_FILE_NAME, PK_OWN, 0, getfilename, setfilename},
    {P_FORMATTED_HEIGHT, PK_OWN, 0, getformatted, nullptr},
    {P_FORMATTED_WIDTH, PK_OWN, 0, getformatted, nullptr},
    {P_HOT_SPOTS, PK_OWN, 0, getempty, nullptr},
    {P_LOOPING, PK_FLAG, PF_LOOPING, getflagrow, setmovieflag},
    {P_MEDIA_TYPES, PK_OWN, 0, getmediatypes, nullptr},
    {P_MOVIE_CONTROLLER_ID, PK_OWN, 0, getcontrollerid, setcontrollerid},
    {P_NODES, PK_OWN, 0, getempty, nullptr},
    {P_PAN, PK_OWN, 0, getvrnumber, setvrangle},
    {P_PAUSED, PK_OWN, 0, getpaused, setpaused},
    {P_PLAY_LOUDNESS, PK_OWN, 0, getloudness, setloudness},
    {P_PLAY_RATE, PK_OWN, 0, getplayrate, setplayrate},
    {P_PLAY_SELECTION, PK_FLAG, PF_PLAY_SELECTION, getflagrow, setmovieflag},
    {P_SHOW_BADGE, PK_FLAG, PF_SHOW_BADGE, getflagrow, setmovieflag},
    {P_SHOW_CONTROLLER, PK_FLAG, PF_SHOW_CONTROLLER, getflagrow, setshowcontroller},
    {P_SHOW_SELECTION, PK_FLAG, PF_SHOW_SELECTION, getflagrow, setmovieflag},
    {P_START_TIME, PK_OWN, 0, gettime, settime},
    {P_TILT, PK_OWN, 0, getvrnumber, setvrangle},
    {P_TIME_SCALE, PK_OWN, 0, gettimescale, nullptr},
    {P_TRACK_COUNT, PK_OWN, 0, gettrackcount, nullptr},
    {P_TRACKS, PK_OWN, 0, gettracks, nullptr},
    {P_ZOOM, PK_OWN, 0, getvrnumber, setvrangle},
};

Exec_stat HXPlayer::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &index, Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXPlayerProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXPlayer::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &pname, const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] {
        switch (which) {
        case P_VISIBLE:
        case P_INVISIBLE: {
            uint4 was = flags;
            Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
            // The movie is released only when the set changed the flags and left the player
            // hidden; hiding a hidden player again does nothing.
            if (stat == ES_NORMAL && flags != was && !getflag(OF_VISIBLE))
                (void)playstop();
            return stat;
        }
        case P_SHOW_BORDER:
        case P_BORDER_WIDTH: {
            Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
            if (stat == ES_NORMAL) {
                // The rectangle keeps its values; it is set again because the border drawn within
                // it has changed.
                setrect(rect);
                if (opened != 0)
                    redrawme(rect, false);
            }
            return stat;
        }
        default:
            return HXControl::setprop(parid, which, ep, pname, index, effective);
        }
    };
    // The closing function reads the dirty mark that a setter left in c, and skips the redraw for
    // a closed or hidden player.
    return HXObjectProps::set(this, HXPlayerProps::rows, which, c, base, [&] {
        if (c.dirty && opened != 0 && getflag(OF_VISIBLE))
            redrawme(rect, false);
    });
}
