#include "SoftwareBlit.h"

#include <algorithm>
#include <cstring>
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

void StretchPixels(const uint32_t *source, int sourceStride, const RECT &src, bool mirror,
                   bool flip, uint32_t *target, int targetWidth, int targetHeight, int targetStride,
                   const RECT &dest, const PixelPacking &packing)
{
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (!source || !target || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const int x0 = std::max<int>(0, dest.left), x1 = std::min<int>(targetWidth, dest.right);
    const int y0 = std::max<int>(0, dest.top), y1 = std::min<int>(targetHeight, dest.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;

    std::vector<int> columns(x1 - x0);
    for (int x = x0; x < x1; ++x) {
        int sx = static_cast<int>(int64_t(x - dest.left) * sw / dw);
        if (mirror)
            sx = sw - 1 - sx;
        columns[x - x0] = src.left + sx;
    }
    // Same width, no mirror: each row is one straight copy.
    const bool straight = !mirror && dw == sw && packing.IsBgrx();
    const size_t rowBytes = size_t(x1 - x0) * sizeof(uint32_t);
    int previousRow = -1;
    for (int y = y0; y < y1; ++y) {
        int sy = static_cast<int>(int64_t(y - dest.top) * sh / dh);
        if (flip)
            sy = sh - 1 - sy;
        uint32_t *out = target + int64_t(y) * targetStride + x0;
        if (sy == previousRow && y > y0) {
            memcpy(out, out - targetStride, rowBytes);
            continue;
        }
        previousRow = sy;
        const uint32_t *row = source + int64_t(src.top + sy) * sourceStride;
        if (straight) {
            memcpy(out, row + columns[0], rowBytes);
        } else if (packing.IsBgrx()) {
            for (int x = 0; x < x1 - x0; ++x)
                out[x] = row[columns[x]];
        } else {
            for (int x = 0; x < x1 - x0; ++x) {
                const uint32_t p = row[columns[x]];
                out[x] = (((p >> 16) & 0xFF) << packing.redShift) |
                         (((p >> 8) & 0xFF) << packing.greenShift) |
                         ((p & 0xFF) << packing.blueShift);
            }
        }
    }
}

void ClearOutside(uint32_t *target, int width, int height, int stride, const RECT &keep)
{
    for (int row = 0; row < height; ++row) {
        uint32_t *line = target + int64_t(row) * stride;
        if (row < keep.top || row >= keep.bottom) {
            std::fill(line, line + width, 0u);
            continue;
        }
        std::fill(line, line + std::clamp<int>(keep.left, 0, width), 0u);
        if (keep.right < width)
            std::fill(line + std::max<int>(0, keep.right), line + width, 0u);
    }
}

} // namespace glasspan
