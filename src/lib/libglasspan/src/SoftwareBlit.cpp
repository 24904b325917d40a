#include "SoftwareBlit.h"

#include <algorithm>
#include <vector>

namespace glasspan
{

RECT ComputeSoftwareDestination(int dw, int dh, int pw, int ph, bool keepAspect)
{
    RECT dest = {0, 0, dw, dh};
    if (!keepAspect || pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0)
        return dest;
    const int64_t widthByPicture = int64_t(dw) * ph;
    const int64_t heightByPicture = int64_t(dh) * pw;
    if (widthByPicture < heightByPicture) {
        const int offset = static_cast<int>((dh - int64_t(dw) * ph / pw) / 2);
        dest.top = offset;
        dest.bottom = dh - offset;
    } else if (heightByPicture < widthByPicture) {
        const int offset = static_cast<int>((dw - int64_t(dh) * pw / ph) / 2);
        dest.left = offset;
        dest.right = dw - offset;
    }
    return dest;
}

void StretchBgr24ToPixels(const uint8_t *source, int sourceStride, const RECT &src, bool mirror,
                          bool flip, uint32_t *target, int targetWidth, int targetHeight,
                          int targetStride, const RECT &dest, const PixelPacking &packing)
{
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (!source || !target || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const int x0 = std::max<int>(0, dest.left), x1 = std::min<int>(targetWidth, dest.right);
    const int y0 = std::max<int>(0, dest.top), y1 = std::min<int>(targetHeight, dest.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;

    std::vector<int> columnOffset(x1 - x0);
    for (int x = x0; x < x1; ++x) {
        int sx = static_cast<int>(int64_t(x - dest.left) * sw / dw);
        if (mirror)
            sx = sw - 1 - sx;
        columnOffset[x - x0] = (src.left + sx) * 3;
    }
    for (int y = y0; y < y1; ++y) {
        int sy = static_cast<int>(int64_t(y - dest.top) * sh / dh);
        if (flip)
            sy = sh - 1 - sy;
        const uint8_t *row = source + int64_t(src.top + sy) * sourceStride;
        uint32_t *out = target + int64_t(y) * targetStride;
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = row + columnOffset[x - x0];
            out[x] = (uint32_t(p[2]) << packing.redShift) | (uint32_t(p[1]) << packing.greenShift) |
                     (uint32_t(p[0]) << packing.blueShift);
        }
    }
}

} // namespace glasspan
