/*
 * Converts three planes to 24-bit BGR through 16.16 fixed-point lookup tables built once, gathers
 * strided planes into one packed buffer, and writes 24-bit BMP files. The constructor makes both
 * these tables and the shared 5-6-5 tables exist before any conversion runs. ToBGR24BottomUp
 * writes the last picture row first, the row order a BMP with positive height stores, so its
 * output can go to WriteBmpFile unchanged.
 */
#include "core/YUV2RGB.h"

#include "core/Yv12ToRgb565.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

// 16.16 fixed point tables and a clip table for sums -384..639.
struct Tables1616 {
    // Each entry is a channel contribution scaled by 65536, so a summed value shifted right by 16
    // gives the channel.
    int32_t y[256];
    int32_t vRed[256];
    int32_t uBlue[256];
    int32_t uGreen[256];
    int32_t vGreen[256];
    uint8_t clip[1024];

    // value must lie in -384..639; e.g. -20 yields 0 and 300 yields 255.
    uint8_t Clip(int32_t value) const { return clip[value + 384]; }
};

Tables1616 MakeTables1616()
{
    Tables1616 t{};
    for (int s = 0; s < 256; ++s) {
        // (Y, U, V) = (16, 128, 128) yields 0 in every term.
        t.y[s] = 76309 * (s - 16);
        t.vRed[s] = 104597 * (s - 128);
        t.uBlue[s] = 132201 * (s - 128);
        t.uGreen[s] = 25675 * (s - 128);
        t.vGreen[s] = 53279 * (s - 128);
    }
    for (int i = -384; i < 640; ++i)
        t.clip[i + 384] = static_cast<uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
    return t;
}

const Tables1616 &Tables()
{
    // A function-local static, built once on first use; C++11 makes that first construction thread
    // safe.
    static const Tables1616 tables = MakeTables1616();
    return tables;
}

inline void PutPixel(const Tables1616 &t, uint8_t *d, int32_t luma, int32_t blue, int32_t green,
                     int32_t red)
{
    // Writes blue, green, red in that order; the green terms are subtracted because their tables
    // hold positive weights.
    d[0] = t.Clip((luma + blue) >> 16);
    d[1] = t.Clip((luma - green) >> 16);
    d[2] = t.Clip((luma + red) >> 16);
}

void PutLe16(uint8_t *p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

struct FileCloser {
    void operator()(FILE *file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

YUV2RGB::YUV2RGB()
{
    BuildTables();
}

void YUV2RGB::BuildTables()
{
    (void)Tables();
    // The 5-6-5 tables are shared with the RGB 5-6-5 converter.
    (void)BuildRgb565Tables();
}

void YUV2RGB::ToBGR24BottomUp(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *dst,
                              int width, int height) const
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return;
    const Tables1616 &t = Tables();
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 3;
    // With odd width or height the last column or row is not written.
    const int chromaWidth = width / 2;
    for (int pair = 0; pair < height / 2; ++pair) {
        const uint8_t *y0 = y + static_cast<ptrdiff_t>(2 * pair) * width;
        const uint8_t *y1 = y0 + width;
        const uint8_t *uRow = u + static_cast<ptrdiff_t>(pair) * chromaWidth;
        const uint8_t *vRow = v + static_cast<ptrdiff_t>(pair) * chromaWidth;
        // Source row 2 * pair lands on destination row height - 1 - 2 * pair and the next source
        // row one above it; e.g. height 4, pair 0 writes rows 3 and 2.
        uint8_t *d0 = dst + (height - 1 - 2 * pair) * rowBytes;
        uint8_t *d1 = d0 - rowBytes;
        for (int i = 0; i < chromaWidth; ++i) {
            // One chroma pair per 2x2 block: its three terms are looked up once and shared by four
            // pixels.
            const int32_t red = t.vRed[vRow[i]];
            const int32_t green = t.uGreen[uRow[i]] + t.vGreen[vRow[i]];
            const int32_t blue = t.uBlue[uRow[i]];
            PutPixel(t, d0 + 6 * i, t.y[y0[2 * i]], blue, green, red);
            PutPixel(t, d0 + 6 * i + 3, t.y[y0[2 * i + 1]], blue, green, red);
            PutPixel(t, d1 + 6 * i, t.y[y1[2 * i]], blue, green, red);
            PutPixel(t, d1 + 6 * i + 3, t.y[y1[2 * i + 1]], blue, green, red);
        }
    }
}

size_t YUV2RGB::PackedUOffset(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

size_t YUV2RGB::PackedVOffset(int width, int height)
{
    return PackedUOffset(width, height) * 3 / 2;
}

size_t YUV2RGB::PackedBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // E.g. width 4, height 2: U at 8, V at 12, 14 bytes in all.
    return PackedVOffset(width, height) +
           static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
}

void YUV2RGB::GatherPlanes(const uint8_t *y, int yStride, const uint8_t *u, int uStride,
                           const uint8_t *v, int vStride, uint8_t *dst, int width, int height)
{
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return;
    // Strides let source rows carry padding; the packed rows are exactly width and width / 2
    // bytes.
    for (int row = 0; row < height; ++row)
        std::copy_n(y + static_cast<ptrdiff_t>(row) * yStride, width,
                    dst + static_cast<size_t>(row) * width);
    const int chromaWidth = width / 2;
    uint8_t *uDst = dst + PackedUOffset(width, height);
    uint8_t *vDst = dst + PackedVOffset(width, height);
    for (int row = 0; row < height / 2; ++row) {
        std::copy_n(u + static_cast<ptrdiff_t>(row) * uStride, chromaWidth,
                    uDst + static_cast<size_t>(row) * chromaWidth);
        std::copy_n(v + static_cast<ptrdiff_t>(row) * vStride, chromaWidth,
                    vDst + static_cast<size_t>(row) * chromaWidth);
    }
}

int YUV2RGB::WriteBmpFile(const char *path, const uint8_t *pixels, int width, int height)
{
    if (!path || !*path || !pixels || width <= 0 || height <= 0)
        return 0;
    // BMP rows are padded to four bytes; readers expect the padding.
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 3;
    // Rounds up to a multiple of four: width 5 gives 15 bytes, padded to 16.
    const uint64_t paddedRow = (rowBytes + 3) & ~static_cast<uint64_t>(3);
    const uint64_t imageBytes = paddedRow * static_cast<uint64_t>(height);
    // The file and image size fields are 32-bit.
    if (imageBytes + 54 > 0xFFFFFFFFu)
        return 0;

    FilePtr file(fopen(path, "wb"));
    if (!file)
        file.reset(fopen(path, "wb"));
    if (!file)
        return 0;

    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, static_cast<uint32_t>(imageBytes + 54));
    // Pixel data follows the 14-byte file header and 40-byte info header; the positive height
    // marks bottom-up rows, and compression stays 0.
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(width));
    PutLe32(header + 22, static_cast<uint32_t>(height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    PutLe32(header + 34, static_cast<uint32_t>(imageBytes));
    bool ok = fwrite(header, 1, sizeof header, file.get()) == sizeof header;
    const uint8_t padding[3] = {};
    const size_t padBytes = static_cast<size_t>(paddedRow - rowBytes);
    for (int row = 0; ok && row < height; ++row) {
        // Input rows are rowBytes apart without padding; the padding is written from the zero
        // array.
        ok = fwrite(pixels + row * rowBytes, 1, rowBytes, file.get()) == rowBytes &&
             (padBytes == 0 || fwrite(padding, 1, padBytes, file.get()) == padBytes);
    }
    // Flush and close results count toward success; release keeps the deleter from closing the
    // file a second time.
    ok = fflush(file.get()) == 0 && ok;
    ok = fclose(file.release()) == 0 && ok;
    return ok ? 1 : 0;
}
