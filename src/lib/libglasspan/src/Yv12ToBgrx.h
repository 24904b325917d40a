// YV12 planes to 32-bit pixels (bytes blue, green, red, unused) through
// libyuv, whose vector kernels write the 32-bit pixels in one pass. The
// coefficients are the BT.601 studio-range ones of the 24-bit converter.
#pragma once

#include <cstdint>
#include <vector>

namespace glasspan
{

// Converts a width x height picture into dst (stride in bytes). False for an
// empty size or a missing plane.
bool ConvertYv12ToBgrx(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                       int uvStride, int width, int height, uint8_t *dst, int dstStride);

// Converts only the rows marked in wanted (one entry per picture row) into
// their places in dst; the other rows of dst are left as they are.
bool ConvertYv12ToBgrxRows(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                           int uvStride, int width, const std::vector<uint8_t> &wanted,
                           uint8_t *dst, int dstStride);

// The whole picture into memory that another process reads next (a shared-memory
// image): a few rows at a time are made in scratch, where they stay in the
// cache, and streamed into dst. Call FinishStreaming() before handing dst over.
bool ConvertYv12ToBgrxStreamed(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                               int uvStride, int width, int height, uint8_t *dst, int dstStride,
                               std::vector<uint32_t> &scratch);

} // namespace glasspan
