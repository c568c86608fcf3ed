// The printer: page layout, the recorded cards, the print properties and the PDF of a job.
//
// A PDF page is the paper size in points; each recorded card is an image of its pixels
// (8-bit RGB, zlib-compressed) placed at its rectangle, one card pixel a point at scale 1.
// The file is written whole into memory and then to its place, so a failed job leaves no
// half-written file behind.
#include "screen/HXPrinterDC.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "text/HXLine.h"
#include "text/HXTextAtts.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "system/HXStream.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSysState.h"
#include "system/HXSystem.h"
#include "script/HXEnums.h"

extern char **environ;

HXPrinterDC::HXPrinterDC() : HXScreenDC(32, 1, 1)
{
    // Named with its class because this class's own open starts a print job and counts it.
    HXScreenDC::open();
    reset();
}

HXPrinterDC::~HXPrinterDC()
{
    // A page is still held here when a card was started and never ended.
    if (page != nullptr)
        freepixmap(page);
    clearpages();
    delete[] textfont;
}

// The entries own their pictures. Page breaks hold a null picture, which delete ignores.
void HXPrinterDC::clearpages()
{
    for (Entry &e : pages)
        delete e.picture;
    pages.clear();
}

// Lengths are in points, 72 to the inch, so the default paper is 8.5 by 11 inches with margins of
// one inch and gutters of half an inch. The recorded pages, the command and the text font keep
// their values.
void HXPrinterDC::reset()
{
    cardborders = false;
    colors = true;
    rowsfirst = true;
    rotated = false;
    fixed = false;
    dialog = false;
    scale = 1.0;
    topmargin = bottommargin = leftmargin = rightmargin = 72;
    hgutter = vgutter = 36;
    paperwidth = 612;
    paperheight = 792;
    nextx = nexty = 0;
    extent = 0;
    pagesbegun = 0;
    textalign = 0x200;
    textsize = 14;
    textheight = HXF_heightfromsize(14);
    textstyle = 0x55;
    hassource = false;
}

// Returns false so that a caller can set the result and fail in one statement.
Boolean HXPrinterDC::reterr(const char *message)
{
    HXU_setresult(message);
    return false;
}

Boolean HXPrinterDC::open()
{
    // Opens nest: an inner one just raises the count that close lowers, and the job under way
    // keeps its pages.
    if (opencount++ > 0)
        return true;
    // Nothing here asks the user: the dialog flag only lasts until this job.
    dialog = false;
    curx = cury = nextx = nexty = 0;
    extent = 0;
    pagesbegun = 0;
    // Pages can be left over here from a job whose close failed, since close clears them only on
    // success.
    clearpages();
    return true;
}

// Fixes the place and scale of the next card only, as endcard drops the setting. The scale comes
// from the widths alone: a source 612 wide on a target 306 wide prints at 0.5, and a source
// without width at 1. The position is measured from the paper's corner, without margins.
void HXPrinterDC::setrect(const HXRectangle &target, const HXRectangle &source)
{
    fixed = true;
    fixedscale = source.width > 0 ? (real8)target.width / source.width : 1.0;
    nextx = target.x;
    nexty = target.y;
}

// The part is copied and applies to later cards too, until a call with null or a reset.
void HXPrinterDC::setsource(const HXRectangle *part)
{
    hassource = part != nullptr;
    if (part != nullptr)
        source = *part;
}

void HXPrinterDC::showpage()
{
    // An entry without a picture is the page break that makepdf looks for.
    pages.push_back({nullptr, {0, 0, 0, 0}});
    pagesbegun++;
    extent = 0;
    // The next page begins at its top-left corner.
    nextx = nexty = 0;
}

// Keeps the stored size as the page is laid out; a rotated page has its sides exchanged.
void HXPrinterDC::swap_papersizes()
{
    int2 w = paperwidth;
    paperwidth = paperheight;
    paperheight = w;
}

// Finds the card's place, records an entry for it and opens a pixmap to draw into; endcard must
// follow to fill the entry. By rows, with 468 points usable and cards 200 wide, the first goes to
// 0 and the second to 236, and the third would end at 672, so it begins a new row.
void HXPrinterDC::startcard(const HXRectangle &card)
{
    HXRectangle part = hassource ? source : card;
    cardwidth = part.width;
    cardheight = part.height;
    // The largest card height (width when going by columns) sets the step to the next row. It is
    // taken before the wrap, so it counts this card, and stays in card pixels until it is
    // multiplied by the scale.
    uint2 size = rowsfirst ? cardheight : cardwidth;
    if (size > extent)
        extent = size;
    real8 s = fixed ? fixedscale : scale;
    real8 w = cardwidth * s, h = cardheight * s;
    int2 offx = 0, offy = 0;
    if (!fixed) {
        curx = nextx;
        cury = nexty;
        // The flow is laid out inside the margins, from 0; the margins are added to the position
        // only at the end.
        real8 usablew = paperwidth - leftmargin - rightmargin;
        real8 usableh = paperheight - topmargin - bottommargin;
        if (rowsfirst) {
            bool newrow = false;
            // The cast drops the fraction, so a card that ends at 468.6 still fits in 468.
            if ((int2)(curx + w) > usablew) {
                curx = 0;
                cury += extent * scale + vgutter;
                newrow = true;
            }
            if ((int2)(cury + h) > usableh) {
                // Before the first card there is no page to end, so a first card taller than the
                // page does not leave an empty sheet ahead of it.
                if (pagesbegun > 0)
                    showpage();
                cury = 0;
            }
            nextx = newrow ? w + hgutter : curx + w + hgutter;
            nexty = cury;
        } else {
            // The same with the axes exchanged: cards go down the page and wrap to a new column on
            // the right.
            bool newcolumn = false;
            if ((int2)(cury + h) > usableh) {
                cury = 0;
                curx += extent * scale + hgutter;
                newcolumn = true;
            }
            if ((int2)(curx + w) > usablew) {
                if (pagesbegun > 0)
                    showpage();
                curx = 0;
            }
            nextx = curx;
            nexty = newcolumn ? h + vgutter : cury + h + vgutter;
        }
        if (pagesbegun == 0)
            pagesbegun = 1;
        offx = leftmargin;
        offy = topmargin;
    } else {
        // A fixed card takes the target's place as it is, and neither margins nor page limits
        // apply.
        curx = nextx;
        cury = nexty;
        if (pagesbegun == 0)
            pagesbegun = 1;
    }
    Entry e;
    e.picture = nullptr;
    // Positions are cut to whole points while sizes are rounded: x 72.9 becomes 72, a width of
    // 66.6 becomes 67.
    e.rect.x = (int2)std::trunc(curx + offx);
    e.rect.y = (int2)std::trunc(cury + offy);
    e.rect.width = (uint2)std::lround(w);
    e.rect.height = (uint2)std::lround(h);
    // The picture is null until endcard sets it, and a null picture reads as a page break, so the
    // PDF must not be made between the two calls.
    pages.push_back(e);
    // The card is drawn into a pixmap of its own, in card coordinates.
    if (page != nullptr)
        freepixmap(page);
    // Kept for endcard, which needs the card's origin to find the printed part in the pixmap.
    pagecard = card;
    // The pixmap has the size of the whole card even when a part is printed, and at least one
    // pixel each way.
    page = createpixmap(card.width > 0 ? card.width : 1, card.height > 0 ? card.height : 1, 32,
                        false);
    setdest(page, 0);
    HXRectangle frame = {0, 0, card.width, card.height};
    setclip(frame);
}

void HXPrinterDC::endcard()
{
    // Drawing is taken off the pixmap before it is freed below.
    setdest(nullptr, 0);
    if (page == nullptr || pages.empty())
        return;
    drawable *d = checkdrawable(page);
    // The entry that startcard added must still be the last one, so no page break may come between
    // the two calls.
    Entry &e = pages.back();
    if (d != nullptr && d->pixmap != nullptr) {
        // The part printed, out of the card as drawn.
        int4 x0 = hassource ? source.x - pagecard.x : 0, y0 = hassource ? source.y - pagecard.y : 0;
        HXPixmap *pic = HXPixmap::create(cardwidth > 0 ? cardwidth : 1, cardheight > 0 ? cardheight : 1, 32);
        if (pic != nullptr) {
            // Parts of the source that lie outside the drawn card stay white.
            pic->fill(0xFFFFFF);
            for (int4 y = 0; y < pic->getheight(); y++)
                for (int4 x = 0; x < pic->getwidth(); x++) {
                    if (!d->pixmap->contains(x0 + x, y0 + y))
                        continue;
                    HXRGB c = d->pixmap->getrgb(x0 + x, y0 + y);
                    // Without colours the page is black and white, split where the colour
                    // setter splits them.
                    if (!colors)
                        c = (uint4)HXRGB_red(c) * 257 + HXRGB_green(c) * 257 + HXRGB_blue(c) * 257 > 98302
                                ? 0xFFFFFF
                                : 0x000000;
                    // Without colours, a grey of 127 sums to 97917 after widening to 16 bits and
                    // turns black; 128 sums to 98688 and turns white.
                    pic->setrgb(x, y, c);
                }
        }
        e.picture = pic;
    }
    freepixmap(page);
    page = nullptr;
    // A rectangle from setrect serves one card; the next one flows again.
    fixed = false;
}

// The screen's depth also without colours: at depth 1 the objects would draw in their
// default black and white and no colour of theirs would reach the black-or-white rule below.
uint2 HXPrinterDC::getdepth() { return HXScreenDC::getdepth(); }

namespace {

// Uses the same limit as endcard on components that are already 16 bits wide. If the two differed,
// a colour could be set as white and then be printed black.
HXColor blackorwhite(const HXColor &c)
{
    HXColor bw = c;
    bool light = (uint4)c.red + c.green + c.blue > 98302;
    bw.red = bw.green = bw.blue = light ? 0xFFFF : 0;
    bw.pixel = light ? 0xFFFFFF : 0;
    return bw;
}

} // namespace

void HXPrinterDC::setforeground(const HXColor &color)
{
    HXScreenDC::setforeground(colors ? color : blackorwhite(color));
}

void HXPrinterDC::setbackground(const HXColor &color)
{
    HXScreenDC::setbackground(colors ? color : blackorwhite(color));
}

// Only the close that matches the first open, or a forced one, produces the job. False when no job
// is open.
Boolean HXPrinterDC::close(Boolean force)
{
    if (opencount == 0)
        return false;
    opencount--;
    if (opencount != 0 && !force)
        return true;
    // Cleared before the work, so a failed job is over as well and the next open starts a new one.
    opencount = 0;
    std::string pdf;
    if (!makepdf(pdf))
        return reterr("can't end document");
    // deliver has set the result itself when it fails.
    if (!deliver(pdf))
        return false;
    clearpages();
    pagesbegun = 0;
    return true;
}

// The PDF.

namespace {

// A PDF text string: the bytes with "(", ")" and "\" escaped, control bytes octal.
std::string pdfstring(const std::string &s)
{
    std::string out = "(";
    // The unsigned type keeps bytes above 127 positive; otherwise they would compare as less than
    // 32 and print as long octal numbers.
    for (unsigned char c : s) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 32 || c > 126) {
            char oct[8];
            // Three digits are always written, so a digit that follows in the text is not taken
            // into the code: a line feed becomes \012.
            snprintf(oct, sizeof oct, "\\%03o", c);
            out += oct;
        } else
            out += (char)c;
    }
    return out + ")";
}

// Writes at most two decimals without trailing zeros: 72.00 becomes "72" and 0.50 becomes "0.5".
// The zeros of 100 are kept, because the first loop stops at the decimal point. A tiny negative
// value ends as "-0" and is given as "0".
std::string number(real8 v)
{
    char b[32];
    snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

} // namespace

// Entry n of the vector is PDF object n + 1. The first three are filled in last, since the page
// tree has to list the pages. Each round of the outer loop takes the cards up to a page break and
// makes one page of them.
bool HXPrinterDC::makepdf(std::string &pdf) const
{
    // Objects: 1 catalog, 2 page tree, 3 info, then per page the page, its contents and
    // its images.
    std::vector<std::string> objects(3);
    std::vector<size_t> pageobjects;
    size_t i = 0;
    // The body runs once even for a job without cards, which gives one blank page, as a page tree
    // needs something to show. A break at the very end adds no page, but two in a row leave a
    // blank one between them.
    do {
        std::string content, xobjects;
        std::vector<std::string> images;
        for (; i < pages.size() && pages[i].picture != nullptr; i++) {
            const Entry &e = pages[i];
            const HXPixmap &p = *e.picture;
            // Three bytes a pixel, row by row from the top, the order in which a PDF image is
            // read.
            std::string rgb((size_t)p.getwidth() * p.getheight() * 3, '\0');
            size_t k = 0;
            for (int4 y = 0; y < p.getheight(); y++)
                for (int4 x = 0; x < p.getwidth(); x++) {
                    HXRGB c = p.getrgb(x, y);
                    rgb[k++] = (char)HXRGB_red(c);
                    rgb[k++] = (char)HXRGB_green(c);
                    rgb[k++] = (char)HXRGB_blue(c);
                }
            // compressBound gives the largest size the result can have; compress2 then puts the
            // real size in packedsize, and the string is cut to it so that /Length is exact.
            uLongf packedsize = compressBound((uLong)rgb.size());
            std::string packed(packedsize, '\0');
            if (compress2((Bytef *)&packed[0], &packedsize, (const Bytef *)rgb.data(), (uLong)rgb.size(),
                          Z_DEFAULT_COMPRESSION)
                != Z_OK)
                return false;
            packed.resize(packedsize);
            std::string name = "Im" + std::to_string(images.size() + 1);
            images.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.getwidth())
                             + " /Height " + std::to_string(p.getheight())
                             + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
                             + std::to_string(packed.size()) + " >>\nstream\n" + packed
                             + "\nendstream");
            // PDF measures up from the bottom of the page, the entries down from the top: on paper
            // 792 high, a card at y 72 and 200 high has its bottom at 520.
            real8 bottom = paperheight - (e.rect.y + (real8)e.rect.height);
            // An image fills a unit square, which the matrix stretches to the card's rectangle.
            // The q and Q around it keep the matrix from affecting the next card.
            content += "q " + number(e.rect.width) + " 0 0 " + number(e.rect.height) + " "
                       + number(e.rect.x) + " " + number(bottom) + " cm /" + name + " Do Q\n";
            // The line is one point wide and centred on its path, so half a point of inset keeps
            // it within the card's rectangle.
            if (cardborders)
                content += "q 0 G 1 w " + number(e.rect.x + 0.5) + " " + number(bottom + 0.5) + " "
                           + number(e.rect.width - 1.0) + " " + number(e.rect.height - 1.0)
                           + " re S Q\n";
        }
        // The numbers are worked out before the objects exist, so the pushes below must keep this
        // order: page, contents, images. On the first page these are 4, 5 and 6 onward.
        size_t pageobject = objects.size() + 1;
        size_t contentobject = pageobject + 1;
        for (size_t n = 0; n < images.size(); n++)
            xobjects += "/Im" + std::to_string(n + 1) + " " + std::to_string(contentobject + 1 + n) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(paperwidth) + " "
                          + std::to_string(paperheight) + "] /Resources << /XObject << " + xobjects
                          + ">> >> /Contents " + std::to_string(contentobject) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content
                          + "endstream");
        for (std::string &im : images)
            objects.push_back(std::move(im));
        pageobjects.push_back(pageobject);
        if (i < pages.size())
            i++;    // past the page break
    } while (i < pages.size());
    std::string kids;
    for (size_t p : pageobjects)
        kids += std::to_string(p) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageobjects.size()) + " >>";
    objects[2] = "<< /Title " + pdfstring(jobname) + " /Producer (Halvorix) >>";
    // The four bytes above 127 in the second line mark the file as binary for programs that would
    // otherwise treat it as text.
    pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t n = 0; n < objects.size(); n++) {
        // The cross-reference table needs the byte position where each object starts, so it is
        // noted before the object is added.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    // The table counts one more than the objects, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, with the blank before the line feed, since readers
        // find entry n by multiplying.
        snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1)
           + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return true;
}

namespace {

// Writes the file in place, the path read as every file's. As a save, it writes only a
// regular file: a pipe, a device, a socket or a folder at the path, or at the end of the
// links there, is refused, and the open never waits for a reader.
bool writewhole(const std::string &path, const std::string &bytes)
{
    char *resolved = HXS_resolvepath(path.c_str());
    IO_header *f = resolved == nullptr || HXS_isspecial(resolved)
                       ? nullptr
                       : HXS_open(resolved, "wb", false, false, 0, true);
    bool ok = f != nullptr && IO_write(bytes.data(), 1, (uint4)bytes.size(), f) == IO_NORMAL;
    if (f != nullptr) {
        // The close comes first in the expression so that it runs after a failed write too. Its
        // status counts, because buffered bytes may reach the disk only then.
        ok = HXS_close(f) == IO_NORMAL && ok;
        // A file that could not be completed is removed.
        if (!ok)
            HXS_unlink(resolved);
    }
    delete[] resolved;
    return ok;
}

} // namespace

// The command decides where the job goes: "lp", or "lp " and a destination, means the print
// service; other text is a file path, and an empty command means a file named after the job.
bool HXPrinterDC::deliver(const std::string &pdf)
{
    // A job goes to a file or to the print service; both are refused in secure mode.
    if (HXnofiles)
        return reterr("can't begin document");
    std::string trimmed = command;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    // The blank after "lp" matters: "lpages.pdf" is a file.
    bool service = trimmed == "lp" || trimmed.compare(0, 3, "lp ") == 0;
    if (!service) {
        std::string path = trimmed;
        if (path.empty()) {
            // No destination: a file named after the job in the current folder.
            std::string name = jobname.empty() ? "print" : jobname;
            // Slashes become dashes so that the name stays one file in the current folder: job
            // "a/b" gives "a-b.pdf".
            for (char &c : name)
                if (c == '/')
                    c = '-';
            path = name + ".pdf";
        }
        if (!writewhole(path, pdf))
            return reterr("can't end document");
        return true;
    }
    // What follows "lp" is one destination, even with blanks inside it.
    std::string destination = trimmed.size() > 3 ? trimmed.substr(3) : "";
    while (!destination.empty() && destination[0] == ' ')
        destination.erase(0, 1);
    // mkstemp replaces the six X characters in this array with a name not yet in use and creates
    // the file.
    char temp[] = "/tmp/hxprintXXXXXX";
    int fd = mkstemp(temp);
    if (fd < 0)
        return reterr("can't begin document");
    close(fd);
    if (!writewhole(temp, pdf)) {
        remove(temp);
        return reterr("can't end document");
    }
    // The destination and title are single arguments: no shell sees them.
    std::string title = jobname.empty() ? "print" : jobname;
    // The list points into title and destination, so both must stay unchanged until the process is
    // started.
    std::vector<const char *> argv = {"lp", "-s", "-t", title.c_str()};
    if (!destination.empty()) {
        argv.push_back("-d");
        argv.push_back(destination.c_str());
    }
    // Ends the options, so that what follows is read as a file name.
    argv.push_back("--");
    argv.push_back(temp);
    argv.push_back(nullptr);
    pid_t pid;
    int status = -1;
    bool ok = posix_spawnp(&pid, "lp", nullptr, nullptr, (char *const *)argv.data(), environ) == 0;
    if (ok) {
        // A signal can interrupt the wait, which is then repeated. The temporary file may go only
        // after lp has ended, as lp opens it by name.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            ;
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Removed whether or not the printing worked.
    remove(temp);
    if (!ok)
        return reterr("can't end document");
    return true;
}

// The print properties.

namespace {

void putbool(HXExecPoint &ep, Boolean b) { ep.setsvalue(HXU_btos(b)); }

} // namespace

// Writes the value of a print property into ep; a property not handled here gives an empty value.
Exec_stat HXPrinterDC::getprop(uint2 which, HXExecPoint &ep)
{
    char buffer[64];
    switch (which) {
    case P_PRINT_CARD_BORDERS:
        putbool(ep, cardborders);
        break;
    case P_PRINT_COLORS:
        putbool(ep, colors);
        break;
    case P_PRINT_COMMAND:
        ep.copysvalue(command.data(), (uint4)command.size());
        break;
    case P_PRINT_FONT_TABLE:
        ep.clear();
        break;
    case P_PRINT_GUTTERS:
        snprintf(buffer, sizeof buffer, "%d,%d", hgutter, vgutter);
        ep.copysvalue(buffer, (uint4)strlen(buffer));
        break;
    case P_PRINT_MARGINS:
        // Scripts see the order left, top, right, bottom; setprop reads the same order.
        snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", leftmargin, topmargin, rightmargin, bottommargin);
        ep.copysvalue(buffer, (uint4)strlen(buffer));
        break;
    case P_PRINT_PAPER_SIZE:
        // The stored sides are exchanged while rotated, so they are exchanged back: paper set as
        // 612,792 reads the same with rotation on.
        if (rotated)
            snprintf(buffer, sizeof buffer, "%d,%d", paperheight, paperwidth);
        else
            snprintf(buffer, sizeof buffer, "%d,%d", paperwidth, paperheight);
        ep.copysvalue(buffer, (uint4)strlen(buffer));
        break;
    case P_PRINT_ROTATED:
        putbool(ep, rotated);
        break;
    case P_PRINT_ROWS_FIRST:
        putbool(ep, rowsfirst);
        break;
    case P_PRINT_SCALE:
        ep.setnvalue(scale);
        break;
    case P_PRINT_TEXT_ALIGN:
    case P_PRINT_TEXT_FONT:
    case P_PRINT_TEXT_HEIGHT:
    case P_PRINT_TEXT_SIZE:
    case P_PRINT_TEXT_STYLE:
        // The offset turns a print text property into the general text property that the shared
        // code knows, so the two groups in the enumeration must keep this distance. settextatt
        // uses it too.
        HXF_unparsetextatts((Properties)(which + 145), ep, textalign, textfont, textheight, textsize,
                            textstyle);
        break;
    default:
        ep.clear();
        break;
    }
    return ES_NORMAL;
}

void HXPrinterDC::setswitch(uint2 which, Boolean on)
{
    if (which == P_PRINT_CARD_BORDERS)
        cardborders = on;
    else if (which == P_PRINT_COLORS)
        colors = on;
    else if (which == P_PRINT_ROWS_FIRST)
        rowsfirst = on;
    else {
        // The sides are swapped only on a change; setting rotation to true twice must not turn the
        // page back.
        if (on != rotated)
            swap_papersizes();
        rotated = on;
    }
}

bool HXPrinterDC::settextatt(uint2 which, const HXString &value)
{
    // The parser works on copies, so a value it refuses leaves the settings as they were.
    uint4 flags = textalign;
    char *name = nullptr;
    uint2 height = textheight, size = textsize, style = textstyle;
    if (!HXF_parsetextatts((Properties)(which + 145), value, flags, name, height, size, style)) {
        delete[] name;
        return false;
    }
    textalign = flags;
    textheight = height;
    textsize = size;
    textstyle = style;
    // The font name is an allocated string. Only the font property takes it over, in place of the
    // old one; otherwise it is freed.
    if (which == P_PRINT_TEXT_FONT) {
        delete[] textfont;
        textfont = name;
    } else
        delete[] name;
    return true;
}

// Values are parsed into locals and stored only when the whole value is good, so a bad third
// margin does not change the first two. A failure adds an error with the value, and a property not
// listed here is ignored and counts as success.
Boolean HXPrinterDC::setprop(uint2 which, const HXString &value)
{
    bool ok = true;
    Boolean b;
    int2 v[4];
    real8 r;
    switch (which) {
    case P_PRINT_CARD_BORDERS:
    case P_PRINT_COLORS:
    case P_PRINT_ROTATED:
    case P_PRINT_ROWS_FIRST:
        ok = HXU_stob(value, b);
        if (ok)
            setswitch(which, b);
        break;
    case P_PRINT_COMMAND:
        // Copied by length, so the string need not end in a zero byte.
        command.assign(value.getstring() != nullptr ? value.getstring() : "", value.getlength());
        break;
    case P_PRINT_GUTTERS:
        ok = HXU_stoi2x2(value, v[0], v[1]);
        if (ok) {
            hgutter = v[0];
            vgutter = v[1];
        }
        break;
    case P_PRINT_MARGINS:
        ok = HXU_stoi2x4(value, v[0], v[1], v[2], v[3]);
        if (ok) {
            leftmargin = v[0];
            topmargin = v[1];
            rightmargin = v[2];
            bottommargin = v[3];
        }
        break;
    case P_PRINT_PAPER_SIZE:
        ok = HXU_stoi2x2(value, v[0], v[1]);
        if (ok) {
            paperwidth = v[0];
            paperheight = v[1];
            // The script gives the size of the unrotated paper, so it is turned here to match how
            // a rotated page is stored.
            if (rotated)
                swap_papersizes();
        }
        break;
    case P_PRINT_SCALE:
        ok = HXU_stor8(value, r);
        if (ok)
            scale = r;
        break;
    case P_PRINT_TEXT_ALIGN:
    case P_PRINT_TEXT_FONT:
    case P_PRINT_TEXT_HEIGHT:
    case P_PRINT_TEXT_SIZE:
    case P_PRINT_TEXT_STYLE:
        // The parser adds its own error; the print property's follows it.
        ok = settextatt(which, value);
        break;
    default:
        break;
    }
    if (!ok) {
        HXeerror->add(EE_PROPERTY_BADPRINTPROP, 0, 0, value);
        return false;
    }
    return true;
}
