#include "Yv12ToBgrx.h"

#include <libyuv/convert_argb.h>

namespace glasspan
{

bool ConvertYv12ToBgrx(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                       int uvStride, int width, int height, uint8_t *dst, int dstStride)
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return false;
    // libyuv's "ARGB" is a little-endian word: bytes blue, green, red, alpha.
    return libyuv::I420ToARGB(y, yStride, u, uvStride, v, uvStride, dst, dstStride, width,
                              height) == 0;
}

} // namespace glasspan
