// The image codecs on whole files, for bench/images.sh:
//   image_bench decode FILE          imports FILE and writes every frame as a PPM to stdout
//   image_bench encode gif|jpeg|png FILE
//                                    imports FILE, decodes it and exports the pixels to
//                                    stdout in that format
// so that each run does the same work as netpbm or libjpeg commands on the same file (for
// encoding: the peer's decoder piped into its encoder).
#include <cstdio>
#include <cstring>

#include "foundation/HXExecPoint.h"
#include "foundation/HXIO.h"
#include "images/HXImagedata.h"
#include "system/HXStream.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s decode FILE | encode gif|jpeg|png FILE\n", argv[0]);
        return 2;
    }
    bool encode = strcmp(argv[1], "encode") == 0;
    const char *path = argv[encode ? 3 : 2];
    IO_header *in = HXS_open(path, "rb", false, false, 0);
    HXImagedata image;
    if (in == nullptr || image.import(path, in, nullptr) != 0) {
        fprintf(stderr, "%s: cannot import %s\n", argv[0], path);
        return 1;
    }
    (void)HXS_close(in);
    IO_header *out = HXS_open("/dev/stdout", "wb", false, false, 0);
    if (!image.decompress())
        return 1;
    if (encode) {
        uint1 format = strcmp(argv[2], "gif") == 0    ? HXI_PAINT_GIF
                       : strcmp(argv[2], "jpeg") == 0 ? HXI_PAINT_JPEG
                                                      : HXI_PAINT_PNG;
        HXExecPoint ep;
        int stat = image.exportimage(out, nullptr, ep, format, &image.frames[0]);
        (void)HXS_close(out);
        return stat == 0 ? 0 : 1;
    }
    HXImagedata writer;
    writer.flags = HXI_TRUE_COLOR;
    HXImageSink sink(out);
    for (HXImageFrame &f : image.frames)
        writer.encode(HXC_pnm, f.image, sink);
    (void)HXS_close(out);
    return sink.ok() ? 0 : 1;
}
