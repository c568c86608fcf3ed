// The visual effect command and its queue.
#include "controls/HXVisualEffect.h"

#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"

HXEffectList *HXeffects = nullptr;

HXEffectList::~HXEffectList()
{
    delete[] name;
    delete[] sound;
}

void HXE_freeeffects(HXEffectList *&list)
{
    while (list != nullptr) {
        HXEffectList *n = list->next;
        delete list;
        list = n;
    }
}

HXVisualEffect::~HXVisualEffect()
{
    delete nameexp;
    delete soundexp;
    delete[] soundwords;
}

Parse_stat HXVisualEffect::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_VISUAL, TT_VISUAL, VE_EFFECT);
    Symbol_type stype;
    if (sp.next(stype) != PS_NORMAL) {
        HXperror->add(PE_VISUAL_BADEFFECT, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_VISUAL, te) == PS_NORMAL && te->code != VE_EFFECT)
        type = (uint1)te->code;
    sp.backup();
    if (sp.parseexp(true, false, &nameexp) != PS_NORMAL) {
        HXperror->add(PE_VISUAL_BADEFFECT, sp);
        return PS_ERROR;
    }
    return parsewords(sp);
}

Parse_stat HXVisualEffect::parsewords(HXScriptPoint &sp)
{
    while (true) {
        Symbol_type stype;
        Parse_stat stat = sp.next(stype);
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        if (stat != PS_NORMAL)
            return PS_ERROR;
        if (stype != ST_ID && stype != ST_LIT) {
            sp.backup();
            return PS_NORMAL;
        }
        const LT *te;
        if (sp.lookup(SP_VISUAL, te) != PS_NORMAL) {
            HXperror->add(PE_VISUAL_BADEFFECT, sp);
            return PS_ERROR;
        }
        uint1 code = (uint1)te->code;
        if (code >= VE_CLOSE && code <= VE_TOP) {
            if (direction != 0) {
                HXperror->add(PE_VISUAL_DUPDIRECTION, sp);
                return PS_ERROR;
            }
            direction = code;
        } else if (code == VE_VERY || (code >= VE_SLOW && code <= VE_FAST)) {
            if (speed == VE_VERY)
                speed = code == VE_FAST ? VE_VERY_FAST : VE_VERY_SLOW;
            else
                speed = code;
        } else if (code >= VE_BLACK && code <= VE_WHITE)
            image = code;
        else if (code == VE_SOUND) {
            // A sound that does not parse is not kept: the words of a value are parsed
            // without their errors being reported.
            HXExpression *sound = nullptr;
            if (sp.parseexp(true, false, &sound) != PS_NORMAL) {
                delete sound;
                HXperror->add(PE_VISUAL_BADEFFECT, sp);
                return PS_ERROR;
            }
            delete soundexp;
            soundexp = sound;
        }
    }
}

void HXVisualEffect::parsevalue(const HXString &value)
{
    // The words are parsed in place from a copy of the value, outside any handler, so
    // that a sound they name can go on viewing them in later runs.
    uint4 l = value.getlength();
    char *words = new char[(size_t)l + 1];
    if (l != 0)
        memcpy(words, value.getstring(), l);
    words[l] = '\0';
    HXExpression *keptname = nameexp, *keptsound = soundexp;
    uint2 keptline = line, keptpos = pos;
    nameexp = nullptr;
    soundexp = nullptr;
    {
        HXScriptPoint sp(nullptr, nullptr, words);
        sp.allowwordsastext(true);
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        (void)parse(sp);
    }
    line = keptline;
    pos = keptpos;
    delete nameexp;
    nameexp = keptname;
    // A sound named by the value is only a text: words that came from a field or a peer
    // must not call functions or read properties when the effect is queued.
    if (soundexp == nullptr || !HXExpression::isquiet(soundexp)) {
        delete soundexp;
        soundexp = keptsound;
        delete[] words;
        return;
    }
    delete keptsound;
    delete[] soundwords;
    soundwords = words;
}

Exec_stat HXVisualEffect::exec(HXExecPoint &ep)
{
    if (nameexp == nullptr || nameexp->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_VISUAL_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXEffectList *node = new HXEffectList;
    node->name = ep.getsvalue().clone();
    parsevalue(ep.getsvalue());
    if (soundexp != nullptr) {
        if (soundexp->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_VISUAL_BADEXP, line, pos);
            delete node;
            return ES_ERROR;
        }
        node->sound = ep.getsvalue().clone();
    }
    node->type = type;
    node->direction = direction;
    node->speed = speed;
    node->image = image;
    HXEffectList **end = &HXeffects;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = node;
    return ES_NORMAL;
}
