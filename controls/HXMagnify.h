// The magnifier: a control that shows, eight times enlarged, the image being edited in
// magnify mode and lets the paint tools work in that view. It holds no picture: drawing
// and the mouse go to the magnified image. The last magnifier opened is the active one.
#ifndef HX_MAGNIFY_H
#define HX_MAGNIFY_H

#include "objects/HXControl.h"

constexpr uint1 HX_MAGNIFIER_TAG = 16;

class HXMagnify : public HXControl {
    // Set once this magnifier gave its stack the cursor of the image's stack.
    uint2 cursortaken = 0;

public:
    HXMagnify();
    HXMagnify(const HXMagnify &source);
    ~HXMagnify() override;
    HXMagnify &operator=(const HXMagnify &) = delete;

    Chunk_term gettype() const override;
    void open() override;
    void close() override;
    Boolean kfocusnext(Boolean top) override;
    Boolean kfocusprev(Boolean bottom) override;
    Boolean mfocus(int2 x, int2 y) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    // The object record alone: a magnifier has no property sets.
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
};

#endif
