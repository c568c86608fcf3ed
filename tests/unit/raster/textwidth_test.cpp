// A text's width is the sum of its bytes' widths in the font's table, for every length
// around the 64-byte steps the widths are summed in and for bytes on both sides of 128,
// and a text that ends where its memory ends is read no further.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "raster/HXFont.h"

namespace {

TEST(TextWidth, IsTheSumOfTheTable)
{
    HXFontStruct font = {};
    uint64_t seed = 7;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (uint1)(seed >> 56);
    };
    for (int c = 0; c < 256; c++)
        font.widths[c] = next();
    // The text ends at the end of a page whose next page cannot be read.
    long page = sysconf(_SC_PAGESIZE);
    char *two = (char *)mmap(nullptr, 2 * (size_t)page, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(two, MAP_FAILED);
    ASSERT_EQ(mprotect(two + page, (size_t)page, PROT_NONE), 0);
    for (uint2 length : {0, 1, 7, 8, 31, 32, 33, 63, 64, 65, 127, 128, 129, 300, 4000}) {
        char *text = two + page - length;
        int4 want = 0;
        for (uint2 i = 0; i < length; i++) {
            text[i] = (char)next();
            want += font.widths[(uint1)text[i]];
        }
        EXPECT_EQ(HXS_textwidth(&font, text, length), want) << length;
    }
    // Bytes at the table's edges: 0, 127, 128 and 255.
    const char edges[] = "\x00\x7f\x80\xff\x00\x7f\x80\xff\x00\x7f\x80\xff\x00\x7f\x80\xff"
                         "\x00\x7f\x80\xff\x00\x7f\x80\xff\x00\x7f\x80\xff\x00\x7f\x80\xff";
    int4 want = 8 * (font.widths[0] + font.widths[127] + font.widths[128] + font.widths[255]);
    EXPECT_EQ(HXS_textwidth(&font, edges, 32), want);
    munmap(two, 2 * (size_t)page);
}

} // namespace
