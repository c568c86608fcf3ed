// Shared by the tests that compare drawing with the reference images in tests/data/snapshots:
// with HX_REGENERATE_SNAPSHOTS set the drawing becomes the reference instead (look at the new
// images before committing them).
#ifndef HX_TEST_SNAPSHOT_H
#define HX_TEST_SNAPSHOT_H

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/HXScreenDC.h"

// The path of a reference image.
inline std::string snapshotpath(const std::string &name)
{
    const char *dir = getenv("HX_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/snapshots/" + name;
}

// The RGB rows of a PNG file; empty when it cannot be read.
inline std::vector<uint1> readpng(const std::string &path, uint4 &w, uint4 &h)
{
    std::vector<uint1> pixels;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        pixels.clear();
        return pixels;
    }
    w = image.width;
    h = image.height;
    return pixels;
}

// Compares a pixmap of the screen with the reference image called name, pixel for pixel,
// naming the first difference.
inline void comparesnapshot(HXScreenDC *screen, drawable *image, const std::string &name)
{
    std::string path = snapshotpath(name);
    if (getenv("HX_REGENERATE_SNAPSHOTS") != nullptr) {
        ASSERT_TRUE(screen->writepixmappng(image, path.c_str())) << path;
        return;
    }
    std::string drawn = std::string(testing::TempDir()) + name;
    ASSERT_TRUE(screen->writepixmappng(image, drawn.c_str()));
    uint4 w = 0, h = 0, dw = 0, dh = 0;
    std::vector<uint1> expected = readpng(path, w, h);
    std::vector<uint1> got = readpng(drawn, dw, dh);
    ASSERT_FALSE(expected.empty()) << "no reference image " << path;
    ASSERT_FALSE(got.empty()) << drawn;
    ASSERT_EQ(w, dw);
    ASSERT_EQ(h, dh);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got.size(); i++)
        if (got[i] != expected[i] && differ++ == 0)
            first = i;
    EXPECT_EQ(differ, 0u) << name << ": first difference at x " << (first / 3) % w << ", y "
                          << first / 3 / w << " (drawn: " << drawn << ")";
    remove(drawn.c_str());
}

#endif
