// The tool tip: one small window for the whole engine that shows the tip of the control
// under the mouse once the mouse has rested there for the tool-tip delay, and closes 5
// seconds after the mouse last moved. It is a stack of its own with one card, opened by
// the "internal" timer and closed by "internal2".
#ifndef HX_TOOLTIP_H
#define HX_TOOLTIP_H

#include "stacks/HXStack.h"

class HXCard;
struct HXFontStruct;

class HXTooltip : public HXStack {
    char *tip = nullptr;            // a copy: the control may change or lose its own
    HXFontStruct *font = nullptr;   // the font list's
    int2 mx = 0, my = 0;
    HXCard *card = nullptr;
    Boolean shown = false;          // opened for this text already

public:
    // How long an open tip stays without the mouse moving, in milliseconds.
    static constexpr uint2 OPEN_TIME = 5000;
    static constexpr uint2 FONT_SIZE = 9;

    HXTooltip();
    ~HXTooltip() override;
    HXTooltip(const HXTooltip &) = delete;
    HXTooltip &operator=(const HXTooltip &) = delete;

    // The tip of the control under the mouse; none hides it.
    void settip(const char *text);
    const char *gettip() const { return tip; }
    // The mouse moved to x, y of a card's stack window.
    void mousemove(int2 x, int2 y, HXCard *where);
    // Forgets the card when it is this one (it closes).
    void clearmatch(HXCard *closing);
    void opentip();
    void closetip();
    void drawtip(const HXRectangle &dirty);
    void timer(const char *mname, HXParameter *params) override;
};

#endif
