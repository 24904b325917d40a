#include "SoftwareBlit.h"

#include "StreamingStores.h"

#include <algorithm>
#include <cstring>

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

NearestRows::NearestRows(const RECT &source, int targetRows, bool flip)
    : m_top(source.top), m_height(source.bottom - source.top),
      m_step(targetRows > 0 ? static_cast<int>((int64_t(m_height) << 16) / targetRows) : 0),
      m_flip(flip)
{
}

int NearestRows::operator()(int targetRow) const
{
    const int row = static_cast<int>((m_step / 2 + int64_t(targetRow) * m_step) >> 16);
    return m_top + (m_flip ? m_height - 1 - row : row);
}

bool ScalePixels(const uint32_t *source, int sourceWidth, int sourceHeight, int sourceStride,
                 const RECT &src, bool mirror, bool flip, uint32_t *target, int targetWidth,
                 int targetHeight, int targetStride, const RECT &dest, const PixelPacking &packing,
                 bool streaming, ScaleScratch &scratch)
{
    if (!source || !target || !Inside(src, sourceWidth, sourceHeight) ||
        !Inside(dest, targetWidth, targetHeight))
        return false;
    const int sw = src.right - src.left;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // With ordinary stores and nothing to repack, a row is scaled straight
    // into the target and the rows that repeat it copy it from there;
    // otherwise it is made in scratch and copied into every row that shows it.
    const bool inPlace = !streaming && packing.IsBgrx();
    if (!inPlace)
        scratch.row.resize(size_t(dw));
    // Nearest pixel, as the OpenGL ES displayer samples: exact colours.
    scratch.columns.Prepare(sw, dw, mirror);
    const NearestRows rows(src, dh, flip);
    // Scaling up, a picture row shows in a run of target rows; the most a
    // run can hold bounds the rows handed to the scaler at once.
    constexpr int kMostAtOnce = 8;
    uint32_t *run[kMostAtOnce];
    for (int row = 0; row < dh;) {
        const int sourceRow = rows(row);
        int count = 0;
        do
            run[count++] = target + int64_t(dest.top + row++) * targetStride + dest.left;
        while (row < dh && count < kMostAtOnce && rows(row) == sourceRow);
        const uint32_t *from = source + int64_t(sourceRow) * sourceStride + src.left;
        // Straight into every row of the run where it can be streamed.
        if (streaming && packing.IsBgrx() && scratch.columns.ScaleStreamed(from, run, count))
            continue;
        uint32_t *scaled = inPlace ? run[0] : scratch.row.data();
        scratch.columns.Scale(from, scaled);
        RepackPixels(scaled, dw, packing);
        for (int i = 0; i < count; ++i) {
            if (run[i] == scaled)
                continue;
            if (streaming)
                StreamCopy(run[i], scaled, size_t(dw) * 4);
            else
                std::memcpy(run[i], scaled, size_t(dw) * 4);
        }
    }
    return true;
}

void RepackPixels(uint32_t *pixels, int count, const PixelPacking &packing)
{
    if (packing.IsBgrx())
        return;
    for (int x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        pixels[x] = (((p >> 16) & 0xFF) << packing.redShift) |
                    (((p >> 8) & 0xFF) << packing.greenShift) | ((p & 0xFF) << packing.blueShift);
    }
}

void ClearOutside(uint32_t *target, int width, int height, int stride, const RECT &keep,
                  bool streaming)
{
    const auto clear = [streaming](uint32_t *from, int count) {
        if (streaming)
            StreamFill(from, 0, size_t(count));
        else
            std::fill_n(from, count, 0u);
    };
    for (int row = 0; row < height; ++row) {
        uint32_t *line = target + int64_t(row) * stride;
        if (row < keep.top || row >= keep.bottom) {
            clear(line, width);
            continue;
        }
        const int left = std::clamp<int>(keep.left, 0, width);
        clear(line, left);
        if (keep.right < width) {
            const int right = std::max<int>(0, keep.right);
            clear(line + right, width - right);
        }
    }
}

} // namespace glasspan
