// The printer: a drawing context into which cards are drawn for printing, with the page
// layout and the print properties.
//
// Each card drawn between startcard and endcard is recorded as a picture of its pixels,
// with the rectangle it gets on the paper: laid out in rows or columns at the print scale
// within the margins, gutters between, or at the rectangle setrect gave. Closing the
// outermost opening prints every recorded page as one PDF, written by the engine: to the
// file "printcommand" names, or through the system's print service ("lp", run without a
// shell) when "printcommand" is "lp" and an optional destination. Drawing is the screen's
// own, into an offscreen pixmap per card; the printer is a screen of its own so that
// printing works with or without windows.
#ifndef HX_PRINTERDC_H
#define HX_PRINTERDC_H

#include <string>
#include <vector>

#include "screen/HXScreenDC.h"

class HXExecPoint;
class HXString;

class HXPrinterDC : public HXScreenDC {
public:
    // One recorded card, or a page break (no picture).
    struct Entry {
        HXPixmap *picture;          // 32-bit, owned; none: a page break
        HXRectangle rect;           // on the paper, in points from its top-left corner
    };

    HXPrinterDC();
    ~HXPrinterDC() override;

    // The flags, scale, margins, gutters, paper size, positions, extent, pages begun and the
    // text attributes but the font back to their defaults.
    void reset();
    // The outermost open starts a job; every call raises the nesting. False (with the
    // reason in the result) when the job cannot start.
    Boolean open() override;
    // Lowers the nesting; at 0, or with force, prints the recorded pages. False (with the
    // reason in the result) when printing fails; the pages are kept then.
    Boolean close(Boolean force) override;
    void startcard(const HXRectangle &card) override;
    void endcard() override;
    Boolean cardborder() override { return cardborders; }
    uint2 getdepth() override;
    void setforeground(const HXColor &color) override;
    void setbackground(const HXColor &color) override;

    // The next card goes to target's top-left at the scale target width / source width.
    void setrect(const HXRectangle &target, const HXRectangle &source);
    // The part of the next cards to print, in card coordinates; none: the whole card.
    void setsource(const HXRectangle *source);
    void showpage();
    void setdialog() { dialog = true; }
    Boolean error() const { return false; }
    // The job's name (the default stack's title when printing starts).
    void setjobname(const char *name) { jobname = name != nullptr ? name : ""; }
    void swap_papersizes();
    // A Boolean print property; rotating swaps the paper's sides.
    void setswitch(uint2 which, Boolean on);
    // A text attribute of the printed text; false after the parser's error.
    bool settextatt(uint2 which, const HXString &value);

    // The print properties by their codes (77-91). setprop adds execution error 437 with
    // the value and answers false when the value does not parse.
    Exec_stat getprop(uint2 which, HXExecPoint &ep);
    Boolean setprop(uint2 which, const HXString &value);

    // For tests: the recorded entries of the job being printed.
    const std::vector<Entry> &getentries() const { return pages; }
    uint2 getopencount() const { return opencount; }

private:
    uint2 opencount = 0;
    std::vector<Entry> pages;
    Boolean cardborders = false, colors = true, rowsfirst = true, rotated = false;
    Boolean fixed = false, dialog = false;
    real8 scale = 1.0;
    real8 curx = 0, cury = 0, nextx = 0, nexty = 0;
    uint2 cardwidth = 0, cardheight = 0;
    int2 paperwidth = 612, paperheight = 792;
    int2 topmargin = 72, bottommargin = 72, leftmargin = 72, rightmargin = 72;
    uint2 extent = 0;
    int2 hgutter = 36, vgutter = 36;
    uint2 pagesbegun = 0;
    uint4 textalign = 0x200;
    char *textfont = nullptr;
    uint2 textsize = 14, textheight = 18, textstyle = 0x55;
    std::string command;            // "printcommand"
    std::string jobname;
    bool hassource = false;
    HXRectangle source = {0, 0, 0, 0};
    real8 fixedscale = 1.0;
    drawable *page = nullptr;       // the card being drawn
    HXRectangle pagecard = {0, 0, 0, 0};

    Boolean reterr(const char *message);
    void clearpages();
    // The PDF of the recorded pages; false when a picture cannot be compressed.
    bool makepdf(std::string &pdf) const;
    // Hands the PDF to the print service or writes it to its file; false with the result
    // set.
    bool deliver(const std::string &pdf);
};

#endif
