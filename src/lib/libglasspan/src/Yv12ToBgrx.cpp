#include "Yv12ToBgrx.h"

#include "StreamingStores.h"

#include <algorithm>
#include <libyuv/convert_argb.h>

namespace glasspan
{
namespace
{

// Rows made per step of the streamed conversion: even, so that each step
// starts on a chroma row, and few, so that the step's pixels stay in the L1 cache.
constexpr int kStripRows = 2;

} // namespace

bool ConvertYv12ToBgrx(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                       int uvStride, int width, int height, uint8_t *dst, int dstStride)
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return false;
    // libyuv's "ARGB" is a little-endian word: bytes blue, green, red, alpha.
    return libyuv::I420ToARGB(y, yStride, u, uvStride, v, uvStride, dst, dstStride, width,
                              height) == 0;
}

bool ConvertYv12ToBgrxRows(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                           int uvStride, int width, const std::vector<uint8_t> &wanted,
                           uint8_t *dst, int dstStride)
{
    const int height = static_cast<int>(wanted.size());
    for (int first = 0; first < height;) {
        if (!wanted[first]) {
            ++first;
            continue;
        }
        // libyuv takes the next chroma row after each odd row of a call, so
        // a run that starts on an odd row has that row converted alone.
        int end = first + 1;
        if (first % 2 == 0)
            while (end < height && wanted[end])
                ++end;
        const int chromaRow = first / 2;
        if (!ConvertYv12ToBgrx(y + int64_t(first) * yStride, yStride,
                               u + int64_t(chromaRow) * uvStride, v + int64_t(chromaRow) * uvStride,
                               uvStride, width, end - first, dst + int64_t(first) * dstStride,
                               dstStride))
            return false;
        first = end;
    }
    return true;
}

bool ConvertYv12ToBgrxStreamed(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                               int uvStride, int width, int height, uint8_t *dst, int dstStride,
                               std::vector<uint32_t> &scratch)
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return false;
    scratch.resize(size_t(width) * kStripRows);
    uint8_t *strip = reinterpret_cast<uint8_t *>(scratch.data());
    const int stripStride = width * 4;
    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        const int chromaRow = top / 2;
        if (!ConvertYv12ToBgrx(y + int64_t(top) * yStride, yStride,
                               u + int64_t(chromaRow) * uvStride, v + int64_t(chromaRow) * uvStride,
                               uvStride, width, rows, strip, stripStride))
            return false;
        for (int row = 0; row < rows; ++row)
            StreamCopy(dst + int64_t(top + row) * dstStride, strip + row * stripStride,
                       size_t(stripStride));
    }
    return true;
}

} // namespace glasspan
