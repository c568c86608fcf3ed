// The visual effect command and the queue of effects it fills.
//
// "visual [effect] <name> [direction] [speed] [to image] [with sound <name>]" appends one
// node to the engine's queue; the next card change of a stack, or the end of a screen
// lock, plays the whole queue in order and empties it (HXStack::effectrect). The name's
// value is read again at each run as the statement's own words, so its words set the
// effect too, and what they set stays in the statement for its later runs.
#ifndef HX_VISUALEFFECT_H
#define HX_VISUALEFFECT_H

#include "script/HXStatement.h"

// One queued effect; the texts are owned.
struct HXEffectList {
    HXEffectList *next = nullptr;
    char *name = nullptr;
    char *sound = nullptr;
    uint1 type = 0;             // Visual_effects: the effect (0 one named by its text)
    uint1 direction = 0;
    uint1 speed = VE_NORMAL;
    uint1 image = VE_CARD;      // what the effect ends on

    HXEffectList() = default;
    HXEffectList(const HXEffectList &) = delete;
    HXEffectList &operator=(const HXEffectList &) = delete;
    ~HXEffectList();
};

// The queue, oldest first; none when empty.
extern HXEffectList *HXeffects;
// Deletes every node of a list.
void HXE_freeeffects(HXEffectList *&list);

class HXVisualEffect : public HXStatement {
    HXExpression *nameexp = nullptr;
    HXExpression *soundexp = nullptr;
    // The value whose words gave soundexp, which views them; none for a written sound.
    char *soundwords = nullptr;
    uint1 type = 0;
    uint1 direction = 0;
    uint1 speed = VE_NORMAL;
    uint1 image = VE_CARD;

    // The effect words after the name, to the end of the statement.
    Parse_stat parsewords(HXScriptPoint &sp);
    // Parses the words of a name's value over the statement's settings, quietly.
    void parsevalue(const HXString &value);

public:
    ~HXVisualEffect() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
