// The XPM reader: "/* XPM */" C source of a values line, colour lines and pixel lines.
//
// A colour line gives a key of characters-per-pixel characters and values for the context
// keys "s", "m", "g4", "g" and "c"; the highest-ranked of "m" to "c" wins. Values are "#"
// and hexadecimal digits, or "None", which makes the pixel transparent. A file that uses a
// key no colour line gave, or a colour this reader cannot read, is refused.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "codecs/HXCodec.h"
#include "foundation/HXUtil.h"
#include "system/HXLimits.h"

namespace {

// The next line, passing over one line that opens a comment.
bool nextskipping(HXCodecLines &lines, std::string &line)
{
    if (!lines.next(line))
        return false;
    if (line.compare(0, 2, "/*") == 0)
        return lines.next(line);
    return true;
}

int rank(const std::string &w)
{
    static const char *keys[] = {"s", "m", "g4", "g", "c"};
    for (int i = 0; i < 5; i++)
        if (w == keys[i])
            return i + 1;
    return 0;
}

constexpr uint4 TRANSPARENT = 0xFF000000;

} // namespace

// "#" and 6 hexadecimal digits give 0xRRGGBB; a digit that is not one counts 0. Shorter
// and longer "#" forms (3, 9 and 12 digits) keep the high bits of each component.
static bool XPMparsecolor(const std::string &text, uint4 &rgb)
{
    if (text == "None" || text == "none") {
        rgb = TRANSPARENT;
        return true;
    }
    if (text.empty() || text[0] != '#')
        return false;
    size_t digits = text.size() - 1;
    if (digits == 6) {
        rgb = 0;
        for (size_t i = 1; i <= 6; i++) {
            int d = HXU_hexvalue(text[i]);
            rgb = rgb << 4 | (uint4)(d < 0 ? 0 : d);
        }
        return true;
    }
    if (digits != 3 && digits != 9 && digits != 12)
        return false;
    size_t each = digits / 3;
    rgb = 0;
    for (size_t c = 0; c < 3; c++) {
        uint4 v = 0;
        for (size_t i = 0; i < each; i++) {
            int d = HXU_hexvalue(text[1 + c * each + i]);
            v = v << 4 | (uint4)(d < 0 ? 0 : d);
        }
        v = each == 1 ? v * 17 : v >> (4 * (each - 2));
        rgb = rgb << 8 | (v & 0xFF);
    }
    return true;
}

namespace {

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 9 && memcmp(head, "/* XPM */", 9) == 0 ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *file, size_t length, HXPicture &picture, const HXCodecOptions &)
{
    HXCodecLines lines = {file, file + length, 2047};
    std::string line;
    if (!lines.next(line) || line.compare(0, 9, "/* XPM */") != 0)
        return false;
    if (!lines.next(line) || line.compare(0, 11, "static char") != 0)
        return false;
    if (!lines.next(line))
        return false;
    if (line.compare(0, 2, "/*") == 0) {
        while (line.find("*/") == std::string::npos)
            if (!lines.next(line))
                return false;
        if (!lines.next(line))
            return false;
    }
    int width, height, ncolors, cpp;
    if (sscanf(line.c_str(), "\"%d %d %d %d\",", &width, &height, &ncolors, &cpp) != 4)
        return false;
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF || ncolors < 1
        || cpp < 1 || cpp > 8 || (uint64_t)width * height > HXI_MAX_PIXELS)
        return false;
    std::map<std::string, uint4> keys;
    for (int i = 0; i < ncolors; i++) {
        if (!nextskipping(lines, line))
            return false;
        size_t quote = line.find('"');
        if (quote == std::string::npos || line.size() < quote + 1 + cpp)
            return false;
        std::string key = line.substr(quote + 1, cpp);
        size_t close = line.find('"', quote + 1 + cpp);
        std::string words = line.substr(quote + 1 + cpp,
                                        close == std::string::npos ? std::string::npos
                                                                   : close - quote - 1 - cpp);
        // Values by rank; a word after a value that is not a key joins the value.
        std::string values[6];
        int current = 0;
        bool aftervalue = false;
        size_t at = 0;
        while (at < words.size()) {
            while (at < words.size() && (words[at] == ' ' || words[at] == '\t'))
                at++;
            size_t end = at;
            while (end < words.size() && words[end] != ' ' && words[end] != '\t')
                end++;
            if (end == at)
                break;
            std::string word = words.substr(at, end - at);
            at = end;
            int r = rank(word);
            if (r != 0 && !(current != 0 && !aftervalue)) {
                current = r;
                aftervalue = false;
            } else if (current == 0)
                return false;
            else if (aftervalue)
                values[current] += " " + word;
            else {
                values[current] = word;
                aftervalue = true;
            }
        }
        int best = 0;
        for (int r = 2; r <= 5; r++)
            if (!values[r].empty())
                best = r;
        uint4 rgb;
        if (best == 0 || !XPMparsecolor(values[best], rgb))
            return false;
        keys[key] = rgb;
    }
    if (!nextskipping(lines, line))
        return false;
    if (width == 0 || height == 0)
        return false;
    uint2 w = (uint2)width, h = (uint2)height;
    HXBitmap *image = HXI_newbitmap(32, w, h);
    HXBitmap *mask = HXI_newbitmap(1, w, h);
    if (image == nullptr || mask == nullptr) {
        HXI_freebitmap(image);
        HXI_freebitmap(mask);
        return false;
    }
    bool transparent = false, ok = true;
    uint4 count = 0, total = (uint4)w * h;
    size_t at = std::string::npos;
    while (ok && count < total) {
        if (at == std::string::npos || at >= line.size() || line[at] == '"') {
            if (at != std::string::npos && !lines.next(line)) {
                ok = false;
                break;
            }
            size_t quote = line.find('"');
            if (quote == std::string::npos) {
                ok = false;
                break;
            }
            at = quote + 1;
            continue;
        }
        if (at + cpp > line.size()) {
            ok = false;
            break;
        }
        auto found = keys.find(line.substr(at, cpp));
        if (found == keys.end()) {
            ok = false;
            break;
        }
        at += cpp;
        uint2 x = (uint2)(count % w), y = (uint2)(count / w);
        if (found->second == TRANSPARENT)
            transparent = true;
        else {
            HXI_row32(image, y)[x] = found->second;
            HXI_setbit(mask, x, y, true);
        }
        count++;
    }
    if (!ok) {
        HXI_freebitmap(image);
        HXI_freebitmap(mask);
        return false;
    }
    picture.pixwidth = w;
    picture.pixheight = h;
    HXI_freebitmap(picture.maskimage);
    if (transparent)
        picture.maskimage = mask;
    else
        HXI_freebitmap(mask);
    picture.frames.push_back({image, nullptr, 1});
    return true;
}

} // namespace

const HXCodec HXC_xpm = {"xpm", HXC_PICTURE, 0, recognise, decode,
                         nullptr, nullptr, nullptr, nullptr};
