// The media functions.
#include "functions/HXMediaFunctions.h"

#include "controls/HXAudioClip.h"
#include "controls/HXPlayer.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "system/HXSystem.h"

// An empty player list and a list without a usable player give different values: with no player at
// all the value is "done", while players that are all not disposable leave it empty.
Exec_stat HXMovie::eval(HXExecPoint &ep)
{
    // Players that have just finished leave the list first.
    if (HXscreen != nullptr) {
        real8 now = HXS_time();
        real8 next = now;
        (void)HXscreen->handlepending(now, next, true);
    }
    HXPlayer *p = HXPlayer::getfirstplayer();
    if (p == nullptr) {
        ep.setsvalue(HXString("done"));
        return ES_NORMAL;
    }
    ep.clear();
    bool first = true;
    for (; p != nullptr; p = p->getnextplayer()) {
        if (!p->isdisposable())
            continue;
        // The name is read into a copy, because ep already holds the lines gathered so far and is
        // still needed for the next append.
        HXExecPoint name(ep);
        if (p->getprop(0, P_NAME, name, HXString(), false) != ES_NORMAL)
            return ES_ERROR;
        (void)ep.concat(name.getsvalue(), EC_RETURN, first);
        // Cleared only once a name went in, so a skipped player at the head of the list does not
        // use up the first place.
        first = false;
    }
    return ES_NORMAL;
}

Exec_stat HXSound::eval(HXExecPoint &ep)
{
    (void)HXU_play();
    // Asked for only after HXU_play has run, so the answer reflects the state that call leaves
    // behind.
    HXAudioClip *clip = HXAudioClip::getplaying();
    if (clip == nullptr) {
        ep.setsvalue(HXString("done"));
        return ES_NORMAL;
    }
    return clip->getprop(0, P_SHORT_NAME, ep, HXString(), false);
}

Exec_stat HXQTEffects::eval(HXExecPoint &ep)
{
    HXPlayer::geteffectlist(ep);
    return ES_NORMAL;
}

Exec_stat HXQTVersion::eval(HXExecPoint &ep)
{
    HXPlayer::getversion(ep);
    return ES_NORMAL;
}

Exec_stat HXRecordCompressionTypes::eval(HXExecPoint &ep)
{
    HXPlayer::getrecordcompressionlist(ep);
    return ES_NORMAL;
}

Exec_stat HXRecordLoudness::eval(HXExecPoint &ep)
{
    HXPlayer::getrecordloudness(ep);
    return ES_NORMAL;
}

HXMCISendString::~HXMCISendString()
{
    delete command;
}

// Written with "the", the function takes no parameter: command stays null, and eval tests for that
// before it uses it.
Parse_stat HXMCISendString::parse(HXScriptPoint &sp, Boolean the)
{
    if (the) {
        initpoint(sp);
        return PS_NORMAL;
    }
    if (get1param(sp, &command, the) != PS_NORMAL) {
        HXperror->add(PE_MCISENDSTRING_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMCISendString::eval(HXExecPoint &ep)
{
    if (command == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    if (command->eval(ep) != ES_NORMAL) {
        // A failing command gets a second error here, which carries this function's own line and
        // position.
        HXeerror->add(EE_MCISENDSTRING_BADPARAM, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
