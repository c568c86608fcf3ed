// The text, font and style conversions of the HyperCard importer.
#include "hcimport/HXHcconvert.h"

#include <cstring>

namespace {

// The replacement of a byte, or none when it stays.
const char *replacement(uint1 c)
{
    switch (c) {
    case 0xC2:
        return "\\";
    case 0xAD:
        return "<>";
    case 0xB2:
        return "<=";
    case 0xB3:
        return ">=";
    default:
        return nullptr;
    }
}

} // namespace

// The caller owns the result and frees it with delete[]. An empty view has a null pointer and size
// 0, which gives none here.
char *convert_string(const char *text, uint4 length)
{
    if (text == nullptr || length == 0)
        return nullptr;
    // Sized exactly: every occurrence of a two-character replacement adds one byte.
    uint4 converted = convert_position(text, length, length);
    // The cast widens the length before the terminator is added. Four bytes with one 0xAD among
    // them convert to 5, so 6 are allocated.
    char *out = new char[(size_t)converted + 1];
    char *o = out;
    for (uint4 i = 0; i < length; i++) {
        uint1 c = (uint1)text[i];
        const char *r = replacement(c);
        if (r != nullptr) {
            size_t n = strlen(r);
            memcpy(o, r, n);
            o += n;
        } else
            *o++ = c == '\r' ? '\n' : (char)c;
    }
    *o = '\0';
    return out;
}

// Counts the growth before position only. In the bytes a, 0xB2, b, position 1 stays 1 and position
// 2 becomes 3. 0xC2 turns into a single character and so shifts nothing.
uint4 convert_position(const char *text, uint4 length, uint4 position)
{
    if (position > length)
        position = length;
    uint4 result = position;
    for (uint4 i = 0; i < position; i++) {
        const char *r = replacement((uint1)text[i]);
        if (r != nullptr && r[1] != '\0')
            result++;
    }
    return result;
}

// Names match exactly, case included; an unknown or null name gives helvetica.
const char *convert_font(const char *name)
{
    static const struct {
        const char *hypercard;
        const char *engine;
    } fonts[] = {
        {"Courier", "courier"},     {"Monaco", "courier"},   {"Chicago", "helvetica"},
        {"Geneva", "helvetica"},    {"Helvetica", "helvetica"}, {"New York", "times"},
        {"Times", "times"},         {"Palatino", "times"},
    };
    if (name != nullptr)
        for (const auto &f : fonts)
            if (strcmp(name, f.hypercard) == 0)
                return f.engine;
    return "helvetica";
}

uint2 convert_style(uint2 style)
{
    // Without this test 0xFFFF would read as every style bit set.
    if (style == 0xFFFF)
        return HC_PLAIN_STYLE;
    uint2 result = HC_PLAIN_STYLE;
    // Bold assigns the word while the others add to it, so it has to come first: 0x300, bold and
    // italic, gives 0x157. Outline has no bit here; the parts' build shows it as a text colour.
    if (style & HC_STYLE_BOLD)
        result = 0x57;
    if (style & HC_STYLE_ITALIC)
        result += 0x100;
    if (style & HC_STYLE_UNDERLINE)
        result += 0x1000;
    if (style & HC_STYLE_GROUP)
        result += 0x4000;
    return result;
}
