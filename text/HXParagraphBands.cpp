// A big text's paragraphs opened and measured in bands side by side, each band on a thread
// of its own: a field of hundreds of thousands of lines opens them all and measures them
// all before its card shows. What a band cannot do without the engine's other state (runs
// to open, lines to make) is left to the calling thread, after the bands.
#include "text/HXParagraph.h"

#include <vector>

#include "system/HXBands.h"

namespace {

// The first this many paragraphs of a ring are done as it is walked, on the calling
// thread: a band's thread costs more than a short ring takes. Only what follows them is
// cut into bands.
const size_t RING_HEAD = 16384;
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

// Cuts what marks found into up to k bands of about as many paragraphs.
std::vector<Ringband> cut(const HXRingmarks &marks, uint4 k)
{
    if (k > marks.marks.size())
        k = (uint4)marks.marks.size();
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

HXRingmarks HXParagraph::marktail(HXParagraph *ring, HXParagraph *from)
{
    HXRingmarks m;
    m.ring = ring;
    for (HXParagraph *pg = from; pg != ring; pg = pg->next()) {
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
    HXRingmarks marks;
    marks.ring = ring;
    // The head of the ring as it is walked; what follows it, when there is more, in bands.
    HXParagraph *pg = ring;
    for (size_t n = 0; pg != nullptr && n < RING_HEAD; n++) {
        pg->setparent(host);
        pg->open();
        pg = pg->next();
        if (pg == ring)
            pg = nullptr;
    }
    if (pg != nullptr) {
        marks = marktail(ring, pg);
        std::vector<Ringband> bands = cut(marks, HXS_processors(RING_MOST_BANDS));
        for (Ringband &b : bands)
            b.host = host;
        runall(openband, bands);
        for (const Ringband &b : bands)
            for (HXParagraph *later : b.rest) {
                later->setparent(host);
                later->open();
            }
    }
    marks.changes = changes;
    return marks;
}

void HXParagraph::countinto(HXRingMeasures &m, uint2 fixedheight)
{
    int4 w;
    uint2 a, d;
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
    // Whether the cuts still hold is asked before anything is laid out: laying out may
    // count changes of texts, never of the ring.
    bool holds = known != nullptr && known->ring == ring && known->changes == changes;
    HXParagraph *pg = ring;
    for (size_t n = 0; pg != nullptr && n < RING_HEAD; n++) {
        pg->layout(font, wrap, room);
        pg->countinto(m, fixedheight);
        pg = pg->next();
        if (pg == ring)
            pg = nullptr;
    }
    if (pg == nullptr)
        return m;
    HXRingmarks found;
    if (!holds)
        found = marktail(ring, pg);
    std::vector<Ringband> bands = cut(holds ? *known : found, HXS_processors(RING_MOST_BANDS));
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
        for (HXParagraph *later : b.rest) {
            later->layout(font, wrap, room);
            later->countinto(m, fixedheight);
        }
    }
    return m;
}
