// What the image tests share: the real files of shared/testdata/images, importing a file
// into an image, the pixels an independent decoder gives for a file (pixels.py beside this
// header), and the comparison of a decoded frame with them.
#ifndef HX_IMAGETEST_H
#define HX_IMAGETEST_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXIO.h"
#include "images/HXImagedata.h"
#include "system/HXStream.h"

namespace imagetest {

// A file of the shared real files, by its path below images/ (the build finds the folder).
inline std::string shared(const std::string &name)
{
    std::string dir = HX_SHARED_DATA;
    EXPECT_NE(dir.find("testdata"), std::string::npos) << "the build found no shared/testdata";
    return dir + "/images/" + name;
}

// The output of a shell command; the test fails when it does not exit with 0.
inline std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

inline std::string quote(const std::string &s) { return "'" + s + "'"; }

// Imports path (and a PBM mask file) into image: the import's status.
inline int importfile(HXImagedata &image, const std::string &path, const char *maskpath = nullptr)
{
    IO_header *stream = HXS_open(path.c_str(), "rb", false, false, 0);
    if (stream == nullptr)
        return -1;
    IO_header *mask = maskpath != nullptr ? HXS_open(maskpath, "rb", false, false, 0) : nullptr;
    int stat = image.import(path.c_str(), stream, mask);
    (void)HXS_close(stream);
    if (mask != nullptr)
        (void)HXS_close(mask);
    return stat;
}

// RGBA pixels, 0xAARRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint4> rgba;
};

// The pictures pixels.py prints, one after another.
inline std::vector<Pixels> pictures(const std::string &path, const std::string &frame)
{
    // Found from the test data's folder when ctest names it: __FILE__ may be relative to the
    // build folder, not to where the test runs.
    const char *data = getenv("HX_TEST_DATA");
    std::string here = __FILE__;
    std::string tool = data != nullptr ? std::string(data) + "/../unit/images/pixels.py"
                                       : here.substr(0, here.rfind('/')) + "/pixels.py";
    std::string out = run(tool + " " + quote(path) + " " + frame + " 2>&1");
    std::vector<Pixels> all;
    size_t at = 0;
    while (at < out.size()) {
        Pixels p;
        size_t nl = out.find('\n', at);
        if (nl == std::string::npos
            || sscanf(out.c_str() + at, "%d %d", &p.width, &p.height) != 2) {
            ADD_FAILURE() << "no pixels for " << path << ": " << out.substr(at);
            break;
        }
        size_t end = nl + 1 + (size_t)p.width * p.height * 8;
        for (size_t i = nl + 1; i + 8 <= end && i + 8 <= out.size(); i += 8) {
            uint4 r = (uint4)std::stoul(out.substr(i, 2), nullptr, 16);
            uint4 g = (uint4)std::stoul(out.substr(i + 2, 2), nullptr, 16);
            uint4 b = (uint4)std::stoul(out.substr(i + 4, 2), nullptr, 16);
            uint4 a = (uint4)std::stoul(out.substr(i + 6, 2), nullptr, 16);
            p.rgba.push_back(a << 24 | r << 16 | g << 8 | b);
        }
        all.push_back(p);
        at = end + 1;
    }
    return all;
}

inline Pixels independent(const std::string &path, int frame = 0)
{
    std::vector<Pixels> p = pictures(path, std::to_string(frame));
    return p.empty() ? Pixels() : p[0];
}

// Every frame of a GIF.
inline std::vector<Pixels> independentframes(const std::string &path)
{
    return pictures(path, "all");
}

// "" when the frame shows what the independent decoder gives: the same size, the same
// opaque pixels (mask bit set, or alpha above 0) and, within tolerance, the same colour of
// each opaque pixel; with an alpha plane also the same alpha. Else the first difference.
inline std::string compare(const HXImageFrame &frame, const HXBitmap *alpha, const Pixels &p,
                           int tolerance = 0)
{
    if (frame.image == nullptr)
        return "no image";
    if (frame.image->width != p.width || frame.image->height != p.height)
        return "size " + std::to_string(frame.image->width) + "x"
               + std::to_string(frame.image->height) + " instead of " + std::to_string(p.width)
               + "x" + std::to_string(p.height);
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            uint4 want = p.rgba[(size_t)y * p.width + x];
            uint4 got = HXI_row32(frame.image, (uint2)y)[x];
            bool opaque = frame.mask == nullptr || HXI_getbit(frame.mask, (uint2)x, (uint2)y);
            std::string at = " at " + std::to_string(x) + "," + std::to_string(y);
            if (opaque != (want >> 24 != 0))
                return std::string(opaque ? "opaque" : "transparent") + at;
            if (alpha != nullptr && HXI_row((HXBitmap *)alpha, (uint2)y)[x] != want >> 24)
                return "alpha" + at;
            if (!opaque)
                continue;
            for (int shift = 0; shift < 24; shift += 8) {
                int d = (int)(got >> shift & 255) - (int)(want >> shift & 255);
                if (d > tolerance || -d > tolerance) {
                    char text[64];
                    snprintf(text, sizeof text, "%06X instead of %06X", got & 0xFFFFFF, want & 0xFFFFFF);
                    return text + at;
                }
            }
        }
    return "";
}

// A scratch folder of the test's own, removed with it.
class TempDir {
public:
    std::string path;
    TempDir()
    {
        char name[] = "/tmp/hximagesXXXXXX";
        path = mkdtemp(name) != nullptr ? name : "/tmp";
    }
    ~TempDir() { run("rm -rf " + quote(path)); }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

} // namespace imagetest

#endif
