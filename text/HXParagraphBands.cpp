// A big text's paragraphs opened and measured in bands side by side, each band on a thread
// of its own: a field of hundreds of thousands of lines opens them all and measures them
// all before its card shows. What a band cannot do without the engine's other state (runs
// to open, lines to make) is left to the calling thread, after the bands.
#include "text/HXParagraph.h"

#include <vector>

#include "system/HXBands.h"

namespace {

// Below this many paragraphs a band's thread costs more than it saves.
const size_t RING_BANDS_FROM = 16384;
const uint4 RING_MOST_BANDS = 8;
// The ring is cut into bands at every this many paragraphs.
const size_t RING_MARK = 4096;

// One band of a ring: n paragraphs from first.
struct Ringband {
    HXParagraph *first;
    size_t n;
    // Opening (openband): the parent every paragraph is given.
    HXTextHost *host;
    // Measuring (measureband).
    HXFontStruct *font;
    bool wrap;
    uint2 room, fixedheight;
    HXRingMeasures found;
    std::vector<HXParagraph *> rest;    // left to the calling thread, in ring order
};

// Cuts marks into k bands of about as many paragraphs.
std::vector<Ringband> cut(const HXRingmarks &marks, uint4 k)
{
    std::vector<Ringband> bands(k);
    size_t n = marks.marks.size();
    for (uint4 j = 0; j < k; j++) {
        size_t from = n * j / k, to = n * (j + 1) / k;
        bands[j].first = marks.marks[from];
        bands[j].n = (to < n ? to * RING_MARK : marks.count) - from * RING_MARK;
    }
    return bands;
}

void runall(void *(*work)(void *), std::vector<Ringband> &bands)
{
    std::vector<void *> run;
    for (Ringband &b : bands)
        run.push_back(&b);
    HXS_runbands(work, run.data(), (uint4)run.size(), (size_t)256 << 10);
}

} // namespace

HXRingmarks HXParagraph::markring(HXParagraph *ring)
{
    HXRingmarks m;
    m.ring = ring;
    m.changes = changes;
    if (ring == nullptr)
        return m;
    for (HXParagraph *pg : HXDL_ring(ring)) {
        if (m.count % RING_MARK == 0)
            m.marks.push_back(pg);
        m.count++;
    }
    return m;
}

void *HXParagraph::openband(void *p)
{
    Ringband *b = static_cast<Ringband *>(p);
    HXParagraph *pg = b->first;
    for (size_t i = 0; i < b->n; i++, pg = pg->next()) {
        // A plain text's paragraph opens within itself; a run opens its font, colours and
        // image through the engine.
        if (pg->text != nullptr && pg->blocks == nullptr) {
            pg->setparent(b->host);
            pg->open();
        } else
            b->rest.push_back(pg);
    }
    return nullptr;
}

HXRingmarks HXParagraph::openring(HXParagraph *ring, HXTextHost *host)
{
    HXRingmarks marks = markring(ring);
    uint4 k = marks.count < RING_BANDS_FROM ? 1 : HXS_processors(RING_MOST_BANDS);
    if (k == 1) {
        if (ring != nullptr)
            for (HXParagraph *pg : HXDL_ring(ring)) {
                pg->setparent(host);
                pg->open();
            }
        marks.changes = changes;
        return marks;
    }
    std::vector<Ringband> bands = cut(marks, k);
    for (Ringband &b : bands)
        b.host = host;
    runall(openband, bands);
    for (const Ringband &b : bands)
        for (HXParagraph *pg : b.rest) {
            pg->setparent(host);
            pg->open();
        }
    marks.changes = changes;
    return marks;
}

void HXParagraph::countinto(HXRingMeasures &m, uint2 fixedheight)
{
    uint2 w, a, d;
    getmaxline(w, a, d);
    m.widths.count(this, w);
    if (a > m.ascent)
        m.ascent = a;
    if (d > m.descent)
        m.descent = d;
    m.height += getheight(fixedheight);
}

void *HXParagraph::measureband(void *p)
{
    Ringband *b = static_cast<Ringband *>(p);
    HXParagraph *pg = b->first;
    for (size_t i = 0; i < b->n; i++, pg = pg->next()) {
        // Measuring reads the font's widths and writes only the paragraph measured; lines
        // are made from the pool, which is the calling thread's.
        if (pg->lines == nullptr && pg->measure(b->font, b->wrap, b->room))
            pg->countinto(b->found, b->fixedheight);
        else
            b->rest.push_back(pg);
    }
    return nullptr;
}

HXRingMeasures HXParagraph::layoutring(HXParagraph *ring, HXFontStruct *font, bool wrap,
                                       uint2 room, uint2 fixedheight, const HXRingmarks *known)
{
    HXRingMeasures m;
    if (ring == nullptr)
        return m;
    HXRingmarks marks = known != nullptr && known->ring == ring && known->changes == changes
                        ? *known : markring(ring);
    uint4 k = marks.count < RING_BANDS_FROM ? 1 : HXS_processors(RING_MOST_BANDS);
    if (k == 1) {
        for (HXParagraph *pg : HXDL_ring(ring)) {
            pg->layout(font, wrap, room);
            pg->countinto(m, fixedheight);
        }
        return m;
    }
    std::vector<Ringband> bands = cut(marks, k);
    for (Ringband &b : bands) {
        b.font = font;
        b.wrap = wrap;
        b.room = room;
        b.fixedheight = fixedheight;
    }
    runall(measureband, bands);
    for (const Ringband &b : bands) {
        m.widths.count(b.found.widths);
        if (b.found.ascent > m.ascent)
            m.ascent = b.found.ascent;
        if (b.found.descent > m.descent)
            m.descent = b.found.descent;
        m.height += b.found.height;
        for (HXParagraph *pg : b.rest) {
            pg->layout(font, wrap, room);
            pg->countinto(m, fixedheight);
        }
    }
    return m;
}
