// Pictures from outside: any bytes played into a small pixmap, scaled, within a clip.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/HXPict.h"
#include "raster/HXRaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<HXPixmap> target(HXPixmap::create(96, 64, 32));
    HXPort port(target.get());
    port.setcliprect({4, 4, 90, 60});
    HXBox frame = {0, 0, 96, 64};
    HXBox own;
    // Half the inputs are drawn at the picture's own size, half onto the fixed frame.
    if (size > 0 && (data[size - 1] & 1) && HXS_pictureframe(data, size, own) && !own.isempty())
        frame = own;
    HXS_drawpicture(port, data, size, frame);
    return 0;
}
