// The colour palette: the screen's palette as a grid of cells, one of which the user picks.
// The pick is a screen pixel, read and set as a colour through "selectedColor".
#ifndef HX_COLOR_PALETTE_H
#define HX_COLOR_PALETTE_H

#include "objects/HXControl.h"

constexpr uint1 HX_COLOR_PALETTE_TAG = 17;

class HXColors : public HXControl {
    uint4 selectedcolor = 0;

public:
    HXColors() = default;
    HXColors(const HXColors &source);
    HXColors &operator=(const HXColors &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    Boolean mfocus(int2 x, int2 y) override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;

    uint4 getselectedcolor() const { return selectedcolor; }
    // The columns and rows of the grid on a screen of this depth.
    static void getcells(uint2 depth, uint2 &columns, uint2 &rows);
    // Cell (c, r) of the grid in the rectangle.
    static HXRectangle cellrect(const HXRectangle &r, uint2 c, uint2 rw, uint2 columns,
                                uint2 rows);

private:
    Tool tool() const;
};

#endif
