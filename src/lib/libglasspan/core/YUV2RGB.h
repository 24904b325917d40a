// The displayers' capture converter: planar 4:2:0 to a bottom-up 24-bit BMP,
// 16.16 fixed point with a clip table. Every displayer owns one; the tables
// are shared and built once, when the first converter is made.
#pragma once

#include <cstddef>
#include <cstdint>

class YUV2RGB
{
public:
    // Builds the shared tables on first use (thread safe).
    YUV2RGB();

    // Builds the shared tables if not built yet; the constructor calls it.
    static void BuildTables();

    // Converts a packed picture (Y stride width, U and V stride width / 2) into
    // rows of width * 3 bytes (blue, green, red), source row 0 into the last
    // destination row. Four pixels of two rows per step: an odd last row or
    // column is not written. dst must hold width * height * 3 bytes.
    void ToBGR24BottomUp(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dst,
                         int width, int height) const;

    // Copies three planes row by row into one buffer: Y at 0 (width bytes per
    // row), U at width * height and V at 1.5 * width * height (width / 2 bytes
    // per row, height / 2 rows). dst must hold PackedBytes(width, height).
    static void GatherPlanes(const uint8_t *y, int yStride, const uint8_t *u, int uStride,
                             const uint8_t *v, int vStride, uint8_t *dst, int width, int height);

    // Size of the buffer GatherPlanes fills (0 for a non-positive size).
    static size_t PackedBytes(int width, int height);
    // Offsets of the U and V planes inside that buffer.
    static size_t PackedUOffset(int width, int height);
    static size_t PackedVOffset(int width, int height);

    // Writes a 24-bit BMP: 14-byte file header, 40-byte info header (positive
    // height, so rows bottom up) and width * height * 3 bytes of pixels without
    // row padding. Returns 1 when the whole file was written, 0 otherwise (file
    // not opened, short write, or a size that does not fit the header).
    static int WriteBmpFile(const char *path, const uint8_t *pixels, int width, int height);
};
