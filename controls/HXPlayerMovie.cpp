// The player's movie: preparing and releasing it, playing, pausing, stepping and seeking,
// the selection, the tracks and the user callbacks.
#include <cstring>

#include "controls/HXPlayer.h"
#include "foundation/HXGlobals.h"
#include "objects/HXCard.h"
#include "platform/host/HXS_stackfiles.h"
#include "platform/host/HXSystem.h"
#include "script/HXVariable.h"

namespace {

void setresult(const char *text)
{
    if (HXresult != nullptr)
        (void)HXresult->copysvalue(HXString(text));
}

} // namespace

Boolean HXPlayer::prepare(const char *)
{
    if (getstate(PS_PREPARED) || filename == nullptr)
        return true;
    if (opened == 0)
        return false;
    setresult("could not open movie file");
    freetmp();
    return false;
}

Boolean HXPlayer::playstart(const char *options)
{
    Boolean ok = prepare(options);
    (void)playpause(false);
    return ok;
}

Boolean HXPlayer::playpause(Boolean)
{
    return false;
}

void HXPlayer::playstepforward() {}

void HXPlayer::playstepback() {}

Boolean HXPlayer::playstop()
{
    if (!getstate(PS_PREPARED))
        return false;
    setstate(false, PS_PREPARED);
    return true;
}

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

uint4 HXPlayer::getduration() const
{
    return 0;
}

uint4 HXPlayer::gettimescale() const
{
    return 1000;
}

uint4 HXPlayer::getmoviecurtime() const
{
    return lasttime;
}

void HXPlayer::setcurtime(uint4 t)
{
    lasttime = t;
}

void HXPlayer::setselection() {}

Boolean HXPlayer::ispaused() const
{
    return true;
}

void HXPlayer::setloudness(uint2 l)
{
    loudness = l;
}

uint4 HXPlayer::getcontrollerid() const
{
    return 0;
}

Boolean HXPlayer::adoptcontroller(uint4)
{
    return false;
}

uint4 HXPlayer::gettrackcount() const
{
    return 0;
}

std::string HXPlayer::gettracks(bool) const
{
    return std::string();
}

bool HXPlayer::setenabledtracks(const std::string &)
{
    return false;
}

std::string HXPlayer::getmediatypes() const
{
    return std::string();
}

void HXPlayer::flagchanged(Properties) {}

void HXPlayer::installusercallbacks() {}

void HXPlayer::deleteusercallbacks() {}

void HXPlayer::redrawcard()
{
    HXCard *card = opened != 0 ? getcard() : nullptr;
    if (card != nullptr)
        card->redrawme(card->getrect(), false);
}
