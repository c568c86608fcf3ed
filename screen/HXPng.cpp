// The PNG writer over libpng, encoding into memory so that a failure never leaves the
// encoder half way through a file.
#include "screen/HXPng.h"

#include <cstdio>
#include <png.h>

#include "raster/HXPixmap.h"

namespace {

void appendbytes(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint1> *out = static_cast<std::vector<uint1> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noflush(png_structp) {}

} // namespace

bool HXS_encodepng(const HXPixmap &pixmap, std::vector<uint1> &out)
{
    out.clear();
    uint2 w = pixmap.getwidth(), h = pixmap.getheight();
    if (w == 0 || h == 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint1> row((size_t)w * 3);
    // libpng reports failures by a long jump; nothing with a destructor is made below it.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, appendbytes, noflush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint2 y = 0; y < h; y++) {
        for (uint2 x = 0; x < w; x++) {
            HXRGB c = pixmap.getrgb(x, y);
            row[(size_t)x * 3] = HXRGB_red(c);
            row[(size_t)x * 3 + 1] = HXRGB_green(c);
            row[(size_t)x * 3 + 2] = HXRGB_blue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool HXS_writepng(const HXPixmap &pixmap, const char *path)
{
    std::vector<uint1> bytes;
    if (path == nullptr || !HXS_encodepng(pixmap, bytes))
        return false;
    FILE *f = fopen(path, "wb");
    if (f == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0)
        ok = false;
    return ok;
}
