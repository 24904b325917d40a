#include "SoftwareBlit.h"

#include <algorithm>
#include <libyuv/scale_argb.h>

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

namespace
{

bool Inside(const RECT &rect, int width, int height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= width && rect.bottom <= height;
}

} // namespace

bool ScalePixels(const uint32_t *source, int sourceWidth, int sourceHeight, int sourceStride,
                 const RECT &src, bool mirror, bool flip, uint32_t *target, int targetWidth,
                 int targetHeight, int targetStride, const RECT &dest)
{
    if (!source || !target || !Inside(src, sourceWidth, sourceHeight) ||
        !Inside(dest, targetWidth, targetHeight))
        return false;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const uint32_t *from = source + int64_t(src.top) * sourceStride + src.left;
    uint32_t *to = target + int64_t(dest.top) * targetStride + dest.left;
    // Nearest pixel, as the OpenGL ES displayer samples: exact colours, and
    // libyuv mirrors for a negative width and flips for a negative height.
    // (Its filtered modes darken by up to two levels and, scaling up, ignore
    // the negative width.)
    return libyuv::ARGBScale(reinterpret_cast<const uint8_t *>(from), sourceStride * 4,
                             mirror ? -sw : sw, flip ? -sh : sh, reinterpret_cast<uint8_t *>(to),
                             targetStride * 4, dest.right - dest.left, dest.bottom - dest.top,
                             libyuv::kFilterNone) == 0;
}

void RepackPixels(uint32_t *target, int stride, const RECT &rect, const PixelPacking &packing)
{
    if (packing.IsBgrx())
        return;
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t *line = target + int64_t(y) * stride;
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t p = line[x];
            line[x] = (((p >> 16) & 0xFF) << packing.redShift) |
                      (((p >> 8) & 0xFF) << packing.greenShift) | ((p & 0xFF) << packing.blueShift);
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
