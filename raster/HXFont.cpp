// Fonts over FreeType and fontconfig.
//
// Styles the font files lack are made: bold by emboldening the outline (one pixel wider),
// italic by slanting it. Outline draws the rim one pixel around the glyph and leaves its
// inside alone; shadow does the same with a second rim one pixel down and right. Condense
// takes one pixel from each advance, extend adds one, outline adds one and shadow two.
#include "raster/HXFont.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include "raster/HXRaster.h"
#include "system/HXS_text.h"

namespace {

// The classic names and the installed families that draw them.
struct Alias {
    const char *name;
    const char *family;
};
// HXS_getfnum searches this table before the installed families, so a name listed here gets its
// substitute even when a font of that name is installed.
const Alias aliases[] = {
    {"Helvetica", "Liberation Sans"}, {"Times", "Liberation Serif"},
    {"Courier", "Liberation Mono"},   {"Geneva", "DejaVu Sans"},
    {"Chicago", "DejaVu Sans"},       {"Charcoal", "DejaVu Sans"},
    {"Monaco", "DejaVu Sans Mono"},   {"New York", "DejaVu Serif"},
};
// Stands for font number 0, and HXS_newfont falls back on it for a number that has no family.
const char *const SYSTEM_FAMILY = "DejaVu Sans";

FT_Library library = nullptr;
bool fcready = false;
// Number n > 0 is families[n - 1]; 0 is the system family.
std::vector<std::string> families;
// Filled once by start(), sorted and without exact duplicates.
std::vector<std::string> installed;

// Brings up both libraries on first use. Each part is remembered separately, so a later call
// repeats just the part that failed.
bool start()
{
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return false;
    }
    if (!fcready) {
        fcready = FcInit() == FcTrue;
        if (fcready) {
            // Fontconfig's caches are released at exit, when no pattern is left.
            atexit(FcFini);
            FcPattern *pattern = FcPatternCreate();
            // Asks for the family name alone, since nothing else of the listed fonts is read.
            FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, (char *)nullptr);
            FcFontSet *set = FcFontList(nullptr, pattern, os);
            if (set != nullptr) {
                for (int i = 0; i < set->nfont; i++) {
                    FcChar8 *family = nullptr;
                    // The string belongs to the font set, so it is copied into installed before
                    // the set is destroyed below. Index 0 takes the first name of a font that has
                    // several.
                    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) ==
                            FcResultMatch &&
                        family != nullptr)
                        installed.push_back((const char *)family);
                }
                FcFontSetDestroy(set);
            }
            FcObjectSetDestroy(os);
            FcPatternDestroy(pattern);
            // unique drops only neighbouring equals, so the sort has to come first.
            std::sort(installed.begin(), installed.end());
            installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
        }
    }
    return library != nullptr && fcready;
}

// Gives a family its number, adding it on first use. Entries are not removed or reordered, so a
// number handed out keeps its meaning while the program runs. Case is ignored in the comparison.
int2 numberof(const std::string &family)
{
    for (size_t i = 0; i < families.size(); i++)
        if (strcasecmp(families[i].c_str(), family.c_str()) == 0)
            return (int2)(i + 1);
    // Keeps the number within a signed 16-bit value: the last one given is 32766, and a further
    // new family gets 0, the system family.
    if (families.size() >= 0x7FFE)
        return 0;
    families.push_back(family);
    return (int2)families.size();
}

// One rendered glyph, filled on first drawing by makeglyph. left runs from the pen to the box's
// left edge and top from the baseline up to its first row; coverage holds width bytes per row, 0
// to 255, and stays empty when there is nothing to draw.
struct Glyph {
    bool made = false;
    int4 left = 0, top = 0, width = 0, height = 0;
    std::vector<uint1> coverage;
};

} // namespace

// The FreeType side of a font, owned by HXFontStruct::glyphs. The face has a single glyph slot
// that each load overwrites, so a result must be taken out before the next glyph is loaded.
struct HXFontFace {
    FT_Face face = nullptr;
    bool fakebold = false;
    bool fakeitalic = false;
    Glyph glyphs[256];
    int4 advances[256] = {};   // with the face's extra widths
};

// 0 means the system family, and is also the answer for an unknown name. For example, "times" is
// found in the alias table and yields the number of "Liberation Serif".
int2 HXS_getfnum(const char *name)
{
    if (name == nullptr || *name == '\0' || !start())
        return 0;
    for (const Alias &a : aliases)
        if (strcasecmp(a.name, name) == 0)
            return numberof(a.family);
    for (const std::string &f : installed)
        if (strcasecmp(f.c_str(), name) == 0)
            return numberof(f);
    return 0;
}

std::string HXS_fontfamily(int2 fnum)
{
    if (fnum == 0)
        return SYSTEM_FAMILY;
    if (fnum < 0 || (size_t)fnum > families.size())
        return "";
    return families[fnum - 1];
}

std::string HXS_fontnames()
{
    std::string result;
    if (!start())
        return result;
    for (const std::string &f : installed) {
        // Names that are empty or start with "." or "%" are kept out of the list, though
        // HXS_getfnum still finds the latter two by name.
        if (f.empty() || f[0] == '.' || f[0] == '%')
            continue;
        if (!result.empty())
            result += '\n';
        result += f;
    }
    return result;
}

namespace {

// The font file for a family and face, and whether the file is bold and italic itself.
bool findfile(const std::string &family, uint2 face, std::string &file, int &index, bool &isbold,
              bool &isitalic)
{
    // Fontconfig answers with the nearest font it has, which may be of another family or lack the
    // wanted style. That is why weight and slant are read back from the match instead of being
    // taken from the request.
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)family.c_str());
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        (face & HX_FACE_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT,
                        (face & HX_FACE_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to be applied to the pattern before FcFontMatch, which expects a
    // completed one.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8 *path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
        file = (const char *)path;
        // A collection file holds several faces; the index says which of them to open.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        // These values stay in place when the match does not state its weight or slant.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Demibold already counts as bold, so such a file is not emboldened a second time.
        isbold = weight >= FC_WEIGHT_DEMIBOLD;
        isitalic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

// Shadow takes precedence over outline, while condense and extend add to either: shadow with
// condense gives 2 - 1 = 1. Condense alone gives -1, so callers must clamp the sum.
int4 extrawidth(uint2 face)
{
    int4 extra = 0;
    if (face & HX_FACE_SHADOW)
        extra += 2;
    else if (face & HX_FACE_OUTLINE)
        extra += 1;
    if (face & HX_FACE_CONDENSE)
        extra -= 1;
    if (face & HX_FACE_EXTEND)
        extra += 1;
    return extra;
}

// Loads the outline of a byte's glyph into the face's slot, styled.
bool loadglyph(HXFontFace *f, uint1 byte)
{
    // Text bytes are Mac Roman while the face is asked by Unicode. A character the face lacks
    // gives index 0, its missing-glyph shape.
    FT_UInt index = FT_Get_Char_Index(f->face, HXS_macromanunicode(byte));
    // Embedded bitmaps are refused because the slanting and emboldening below work on outlines.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    if (f->fakeitalic)
        FT_GlyphSlot_Oblique(f->face->glyph);
    if (f->fakebold) {
        // FreeType counts in 64ths of a pixel, so 64 is one pixel. The advance grows by the same
        // amount, or the thicker letters would crowd each other.
        FT_Outline_Embolden(&f->face->glyph->outline, 64);
        f->face->glyph->advance.x += 64;
    }
    return true;
}

void makeglyph(HXFontStruct *font, uint1 byte)
{
    HXFontFace *f = font->glyphs;
    Glyph &g = f->glyphs[byte];
    // Set before anything can fail, so a glyph that cannot be loaded is left empty and not tried
    // again at each drawing.
    g.made = true;
    if (!loadglyph(f, byte) || FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    FT_Bitmap &bm = f->face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    int4 w = (int4)bm.width, h = (int4)bm.rows;
    int4 left = f->face->glyph->bitmap_left, top = f->face->glyph->bitmap_top;
    std::vector<uint1> cov((size_t)w * h);
    // Source rows are pitch bytes apart, which may be more than w; the copy packs them tightly.
    for (int4 y = 0; y < h; y++)
        memcpy(&cov[(size_t)y * w], bm.buffer + (ptrdiff_t)y * bm.pitch, (size_t)w);
    if (font->face & (HX_FACE_OUTLINE | HX_FACE_SHADOW)) {
        // Grow the box by two pixels each way, then take the rim around the glyph.
        int4 nw = w + 4, nh = h + 4;
        std::vector<uint1> inner((size_t)nw * nh, 0), rim((size_t)nw * nh, 0);
        // The glyph is placed one pixel in from the top left, which leaves three free columns and
        // rows at the right and bottom. The rim takes one of them, and the shadow's shifted rim a
        // second.
        for (int4 y = 0; y < h; y++)
            for (int4 x = 0; x < w; x++)
                inner[(size_t)(y + 1) * nw + x + 1] = cov[(size_t)y * w + x];
        // Pass 0 makes the rim around the glyph; pass 1, for shadow, makes it again one pixel
        // right and down.
        int4 shifts = (font->face & HX_FACE_SHADOW) ? 2 : 1;
        for (int4 s = 0; s < shifts; s++)
            for (int4 y = 0; y < nh; y++)
                for (int4 x = 0; x < nw; x++) {
                    // Takes the strongest coverage of the 3 by 3 pixels around the source point,
                    // which spreads the glyph by one pixel on each side. The larger value of the
                    // passes is kept.
                    uint1 m = 0;
                    for (int4 dy = -1; dy <= 1; dy++)
                        for (int4 dx = -1; dx <= 1; dx++) {
                            int4 sx = x + dx - s, sy = y + dy - s;
                            if (sx >= 0 && sy >= 0 && sx < nw && sy < nh)
                                m = std::max(m, inner[(size_t)sy * nw + sx]);
                        }
                    uint1 &r = rim[(size_t)y * nw + x];
                    r = std::max(r, m);
                }
        // Takes the glyph itself out again. A solid pixel gives 255 - 255 = 0, and an edge pixel
        // of 100 beside a solid one keeps 155.
        for (size_t i = 0; i < rim.size(); i++)
            rim[i] = rim[i] > inner[i] ? (uint1)(rim[i] - inner[i]) : 0;
        cov.swap(rim);
        w = nw;
        h = nh;
        // Makes up for the one-pixel margin at the top left, so the glyph's inside stays where the
        // plain glyph would be.
        left -= 1;
        top += 1;
    }
    g.left = left;
    g.top = top;
    g.width = w;
    g.height = h;
    g.coverage.swap(cov);
}

} // namespace

// Opens the face, decides which styles to fake, then measures all 256 bytes. Bitmaps are not
// rendered here; makeglyph does that when a byte is first drawn. The result is freed with
// HXS_freefont.
HXFontStruct *HXS_newfont(int2 fnum, uint2 size, uint2 face)
{
    if (!start())
        return nullptr;
    if (size == 0)
        size = 12;
    // Only the rendering size is limited; the font's size, ascent and descent below follow the
    // size asked for.
    uint2 pixels = std::min(size, HX_MAX_TEXT_SIZE);
    std::string family = HXS_fontfamily(fnum);
    if (family.empty())
        family = SYSTEM_FAMILY;
    std::string file;
    int index = 0;
    bool isbold = false, isitalic = false;
    if (!findfile(family, face, file, index, isbold, isitalic))
        return nullptr;
    HXFontFace *f = new HXFontFace;
    if (FT_New_Face(library, file.c_str(), index, &f->face) != 0 ||
        FT_Set_Pixel_Sizes(f->face, 0, pixels) != 0) {
        if (f->face != nullptr)
            FT_Done_Face(f->face);
        delete f;
        return nullptr;
    }
    // Must be set before the width loop, since loadglyph reads both flags and a faked bold changes
    // the advance.
    f->fakebold = (face & HX_FACE_BOLD) && !isbold;
    f->fakeitalic = (face & HX_FACE_ITALIC) && !isitalic;

    HXFontStruct *font = new HXFontStruct;
    memset(font, 0, sizeof *font);
    font->fontnumber = fnum;
    font->size = (int2)size;
    font->face = (int2)face;
    font->glyphs = f;
    const FT_Size_Metrics &m = f->face->size->metrics;
    // Metrics are in 64ths of a pixel and are rounded up: 641 gives (641 + 63) >> 6 = 11. The
    // descender is negative below the baseline, hence the sign change.
    font->fontascent = (int4)((m.ascender + 63) >> 6);
    font->fontdescent = (int4)((-m.descender + 63) >> 6);
    // Ascent and descent are rounded up separately and can together exceed the height, so the
    // leading is held at 0 or more.
    font->leading = std::max((int4)((m.height + 63) >> 6) - font->fontascent - font->fontdescent,
                             (int4)0);
    // These follow from the size, not from the file. Size 12 gives 11 and 12 / 7 + 1 = 2, and the
    // ascent becomes 12 when the file's own ascent and descent add up to more than 12.
    font->ascent = size - 1;
    font->descent = size / 7 + 1;
    if (size < font->fontascent + font->fontdescent)
        font->ascent++;
    int4 extra = extrawidth(face);
    for (int b = 0; b < 256; b++) {
        int4 advance = 0;
        if (loadglyph(f, (uint1)b))
            advance = (int4)((f->face->glyph->advance.x + 32) >> 6);
        // Condense would take a zero advance to -1 and move the pen backwards. A glyph that failed
        // to load gets the style's extra width alone.
        advance = std::max(advance + extra, (int4)0);
        f->advances[b] = advance;
        // widths holds one byte per entry and caps at 255; this flag sends HXS_textwidth to the
        // full advances instead.
        if (advance > 255)
            font->wide = 1;
        font->widths[b] = (uint1)std::min(advance, (int4)255);
    }
    return font;
}

void HXS_freefont(HXFontStruct *font)
{
    if (font == nullptr)
        return;
    if (font->glyphs != nullptr) {
        // The face is closed first, since its only handle lies in the structure deleted next.
        FT_Done_Face(font->glyphs->face);
        delete font->glyphs;
    }
    delete font;
}

// Layout measures every paragraph of a field as it opens: four sums, so that the additions
// do not wait on each other. Out of line, so that the short runs line breaking measures a
// word at a time keep a call without its set-up.
[[gnu::noinline]] static uint4 sumwidths(const uint1 *widths, const uint1 *t, const uint1 *end)
{
    // No sum can overflow: the length is 16 bits, so the total is at most 65535 * 255 = 16711425.
    uint4 w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    for (; end - t >= 4; t += 4) {
        w0 += widths[t[0]];
        w1 += widths[t[1]];
        w2 += widths[t[2]];
        w3 += widths[t[3]];
    }
    while (t < end)
        w0 += widths[*t++];
    return w0 + w1 + w2 + w3;
}

// The same 64 bytes at a time where the processor can look a byte up in a 256-entry table
// in one step (two 128-byte table lookups and a choice by the top bit); the last bytes,
// fewer than 64, are read under a mask, which reads nothing past the text.
#define HX_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

HX_VBMI static inline __m512i widthsums(const __m512i *table, __m512i bytes, __mmask64 keep)
{
    // The lookup uses the low seven bits of each byte, so both halves of the table are read and
    // the top bit picks one. Byte 193 has low bits 65, and the high half gives widths[128 + 65].
    __m512i low = _mm512_permutex2var_epi8(table[0], bytes, table[1]);
    __m512i high = _mm512_permutex2var_epi8(table[2], bytes, table[3]);
    __m512i w = _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
    // Bytes outside keep were loaded as 0 and looked up as widths[0], so they must be zeroed after
    // the lookup. The sum of differences from zero then adds each group of eight widths into a
    // 64-bit lane.
    return _mm512_sad_epu8(_mm512_maskz_mov_epi8(keep, w), _mm512_setzero_si512());
}

HX_VBMI static uint4 sumwidths_vbmi(const uint1 *widths, const uint1 *t, size_t n)
{
    const __m512i table[4] = {_mm512_loadu_si512(widths), _mm512_loadu_si512(widths + 64),
                              _mm512_loadu_si512(widths + 128), _mm512_loadu_si512(widths + 192)};
    __m512i sums = _mm512_setzero_si512();
    for (; n >= 64; t += 64, n -= 64)
        sums = _mm512_add_epi64(sums, widthsums(table, _mm512_loadu_si512(t), ~(__mmask64)0));
    if (n > 0) {
        // n is 1 to 63 here, so the shift is defined; 5 bytes left give a mask of five ones.
        __mmask64 keep = ((__mmask64)1 << n) - 1;
        sums = _mm512_add_epi64(sums, widthsums(table, _mm512_maskz_loadu_epi8(keep, t), keep));
    }
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, sums);
    uint4 width = 0;
    for (uint64_t lane : lanes)
        width += (uint4)lane;
    return width;
}

int4 HXS_textwidth(HXFontStruct *font, const char *text, uint2 length)
{
    if (font == nullptr || text == nullptr)
        return 0;
    const uint1 *t = (const uint1 *)text;
    // Checked first, because the faster paths below read the capped byte widths.
    if (font->wide && font->glyphs != nullptr) {
        const int4 *advances = font->glyphs->advances;
        int4 width = 0;
        for (uint2 i = 0; i < length; i++)
            width += advances[t[i]];
        return width;
    }
    const uint1 *widths = font->widths;
    if (length >= 32) {
        // The processor is asked once. The wide routine may run only where these instructions
        // exist, as they would otherwise end the process.
        static const bool vbmi = (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi")
                                  && __builtin_cpu_supports("avx512bw"));
        if (vbmi)
            return (int4)sumwidths_vbmi(widths, t, length);
    }
    if (length >= 8)
        return (int4)sumwidths(widths, t, t + length);
    uint4 width = 0;
    for (uint2 i = 0; i < length; i++)
        width += widths[t[i]];
    return (int4)width;
}

void HXS_drawtext(HXPort &port, HXFontStruct *font, int4 x, int4 y, const char *text,
                  uint2 length, uint2 mode, bool opaque)
{
    if (font == nullptr || font->glyphs == nullptr || text == nullptr || length == 0)
        return;
    // Equals the distance the pen travels below, so the background and the underline cover the
    // same span as the text.
    int4 width = HXS_textwidth(font, text, length);
    if (opaque) {
        // erase paints with the port's background pattern, so white is put in for the call and the
        // port's own pattern restored after it.
        HXPattern saved = port.backpattern;
        port.backpattern = HXS_whitepattern;
        port.erase(HXRegion(HXBox{x, y - font->ascent, x + width, y + font->descent}));
        port.backpattern = saved;
    }
    // Bit 8 is dropped for this comparison only. Copy and or are both drawn as or with smooth set,
    // while another mode is passed on whole with smooth off.
    uint2 base = mode & ~8u;
    bool smooth = base == HXM_SRCCOPY || base == HXM_SRCOR;
    uint2 glyphmode = smooth ? (uint2)HXM_SRCOR : mode;
    int4 pen = x;
    for (uint2 i = 0; i < length; i++) {
        uint1 b = (uint1)text[i];
        Glyph &g = font->glyphs->glyphs[b];
        if (!g.made)
            makeglyph(font, b);
        // A blank or failed glyph draws nothing, yet the pen still moves by its advance.
        if (!g.coverage.empty())
            port.drawcoverage(g.coverage.data(), g.width, g.height, g.width, pen + g.left,
                              y - g.top, glyphmode, smooth);
        pen += font->glyphs->advances[b];
    }
    if ((font->face & HX_FACE_UNDERLINE) && width > 0) {
        // One row of full coverage, placed a pixel below the baseline position y. The width test
        // keeps out text whose advances are all zero.
        std::vector<uint1> line((size_t)width, 255);
        port.drawcoverage(line.data(), width, 1, width, x, y + 1, glyphmode, smooth);
    }
}
