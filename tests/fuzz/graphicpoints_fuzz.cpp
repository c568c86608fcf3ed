// libFuzzer target for the point lists scripts give a graphic as text (points,
// relativePoints, markerPoints). The first byte picks the style and the flags (filled,
// arrows, marker fill), the second which list the text sets; the rest is the text. The
// graphic is drawn, hit-tested, resized and flipped, and a list that no fill closes, read
// back and set again, keeps its points in order (a run of separators, read back as empty
// lines, may come back as one).
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/HXGraphic.h"
#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void set(HXGraphic *g, Properties which, const std::string &text)
{
    HXExecPoint ep;
    ep.setsvalue(HXString(text.data(), (uint4)text.size()));
    (void)g->setprop(0, which, ep, HXString(), HXString(), false);
}

std::string get(HXGraphic *g, Properties which)
{
    HXExecPoint ep;
    if (g->getprop(0, which, ep, HXString(), false) != ES_NORMAL)
        __builtin_trap();
    HXString s = ep.getsvalue();
    return std::string(s.getstring(), s.getlength());
}

// The points of a list's text, without the empty lines of its separators.
std::string pointsonly(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            out += text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    if (size < 2)
        return 0;
    static const char *const styles[] = {"polygon", "curve", "line", "regular",
                                         "rectangle", "oval", "roundrect", "polygon"};
    static const Properties lists[] = {P_POINTS, P_RELATIVE_POINTS, P_MARKER_POINTS,
                                       P_POINTS};
    HXGraphic *g = new HXGraphic;
    g->setrect({10, 10, 100, 60});
    set(g, P_STYLE, styles[data[0] & 7]);
    set(g, P_FILLED, data[0] & 8 ? "true" : "false");
    set(g, P_START_ARROW, data[0] & 16 ? "true" : "false");
    set(g, P_END_ARROW, data[0] & 32 ? "true" : "false");
    set(g, P_MARKER_FILLED, data[0] & 64 ? "true" : "false");
    Properties which = lists[data[1] & 3];
    std::string text((const char *)data + 2, size - 2);
    set(g, which, text);

    HXDC dc;
    g->draw(&dc, g->getrect());
    HXRectangle r = g->getrect();
    (void)g->maskrect({(int2)(r.x + r.width / 2), (int2)(r.y + r.height / 2), 1, 1});
    g->setrect({(int2)(r.x - 7), (int2)(r.y + 3), (uint2)(r.width * 2 + 1), (uint2)(r.height / 2 + 1)});
    g->fliph();
    g->flipv();
    g->setrect(r);
    g->draw(&dc, g->getrect());

    // What a list reads is what it takes: set again, it reads the same points. A fill
    // closes a list each time it is set, so one that starts with a separator gains a point.
    Properties back = which == P_MARKER_POINTS ? P_MARKER_POINTS : P_POINTS;
    bool closes = back == P_MARKER_POINTS ? (data[0] & 64) != 0 : (data[0] & 8) != 0;
    std::string once = get(g, back);
    set(g, back, once);
    if (!closes && pointsonly(get(g, back)) != pointsonly(once))
        __builtin_trap();
    delete g;
    return 0;
}
