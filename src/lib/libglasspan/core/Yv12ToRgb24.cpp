/*
 * Converts planar 4:2:0 pictures to 24-bit blue, green, red pixels using 13-bit fixed-point lookup
 * tables and a row-pair kernel chosen for the processor. Yv12ToRgb24 takes the cached best path,
 * and Yv12ToRgb24On maps that path to a kernel. Convert then fills one RowPairJob per pair of luma
 * rows, holding two luma rows, one U and V row and two destination rows. The tables are built once
 * and passed to every kernel call, and the vector kernels leave their last pixel pairs to
 * ConvertRowPairScalar.
 */
#include "core/Yv12ToRgb24.h"

#include "core/CpuFeatures.h"
#include "core/Yv12ToRgb24Rows.h"

#include <climits>
#include <cstddef>

namespace
{

// Each entry is a coefficient times the centred sample, so a channel is a sum of at most three
// lookups; sample 128 gives 0 in every chroma table.
YuvTables13 MakeTables()
{
    YuvTables13 t{};
    for (int s = 0; s < 256; ++s) {
        t.y[s] = 9535 * (s - 16);
        t.uBlue[s] = 16531 * (s - 128);
        t.uGreen[s] = 3203 * (s - 128);
        t.vGreen[s] = 6660 * (s - 128);
        t.vRed[s] = 13074 * (s - 128);
    }
    return t;
}

// A sum below 0 gives 0, above 0x1FFFFF gives 255, else the integer part.
inline uint8_t Clamp13(int32_t sum)
{
    if (sum < 0)
        return 0;
    if (sum > 0x1FFFFF)
        return 255;
    return static_cast<uint8_t>(sum >> 13);
}

// The green tables hold positive products that are subtracted from luma, while blue and red are
// added; the bytes land as blue, green, red.
inline void PutPixel(uint8_t *d, int32_t luma, int32_t blue, int32_t green, int32_t red)
{
    d[0] = Clamp13(luma + blue);
    d[1] = Clamp13(luma - green);
    d[2] = Clamp13(luma + red);
}

using RowPairFn = void (*)(const RowPairJob &, const YuvTables13 &);

void ScalarRows(const RowPairJob &job, const YuvTables13 &tables)
{
    ConvertRowPairScalar(job, 0, tables);
}

void Convert(RowPairFn convertRows, uint8_t *dst, int dstStridePixels, const uint8_t *y,
             const uint8_t *u, const uint8_t *v, int yStride, int uvStride, int width, int height)
{
    // INT_MIN is refused because negating it to get the row count would overflow.
    if (!dst || !y || !u || !v || width <= 0 || height == 0 || height == INT_MIN)
        return;
    const YuvTables13 &tables = BuildYuvTables13();
    const int rows = height < 0 ? -height : height;
    ptrdiff_t yStep = yStride;
    ptrdiff_t uvStep = uvStride;
    if (height < 0) {
        // Bottom-up: start at the last row of each plane and walk upwards.
        y += static_cast<ptrdiff_t>(rows - 1) * yStride;
        // For height -4, luma starts at row 3 and chroma at row 1, so pair 0 reads luma rows 3 and
        // 2 with chroma row 1 into destination rows 0 and 1.
        const int chromaRows = rows / 2;
        if (chromaRows > 0) {
            u += static_cast<ptrdiff_t>(chromaRows - 1) * uvStride;
            v += static_cast<ptrdiff_t>(chromaRows - 1) * uvStride;
        }
        yStep = -yStep;
        uvStep = -uvStep;
    }
    // The destination is always filled top down from dst; only the direction of the source
    // changes.
    const ptrdiff_t dstStep = static_cast<ptrdiff_t>(dstStridePixels) * 3;
    RowPairJob job{};
    // Integer halving drops an odd last column here, and rows / 2 below drops an odd last row.
    job.pairs = width / 2;
    for (int pair = 0; pair < rows / 2; ++pair) {
        job.dst0 = dst + 2 * pair * dstStep;
        job.dst1 = job.dst0 + dstStep;
        job.y0 = y + 2 * pair * yStep;
        job.y1 = job.y0 + yStep;
        job.u = u + pair * uvStep;
        job.v = v + pair * uvStep;
        convertRows(job, tables);
    }
}

} // namespace

const YuvTables13 &BuildYuvTables13()
{
    // A function-local static is initialised exactly once, even when threads race on the first
    // call.
    static const YuvTables13 tables = MakeTables();
    return tables;
}

void ConvertRowPairScalar(const RowPairJob &job, int firstPair, const YuvTables13 &t)
{
    // Starting at firstPair lets the vector kernels leave only their tail here; each pair is two
    // pixels, so six output bytes.
    for (int i = firstPair; i < job.pairs; ++i) {
        const int32_t blue = t.uBlue[job.u[i]];
        const int32_t green = t.uGreen[job.u[i]] + t.vGreen[job.v[i]];
        const int32_t red = t.vRed[job.v[i]];
        uint8_t *d0 = job.dst0 + i * 6;
        uint8_t *d1 = job.dst1 + i * 6;
        PutPixel(d0, t.y[job.y0[2 * i]], blue, green, red);
        PutPixel(d0 + 3, t.y[job.y0[2 * i + 1]], blue, green, red);
        PutPixel(d1, t.y[job.y1[2 * i]], blue, green, red);
        PutPixel(d1 + 3, t.y[job.y1[2 * i + 1]], blue, green, red);
    }
}

bool ConvertPathAvailable(ConvertPath path)
{
    switch (path) {
    case ConvertPath::Scalar:
        return true;
#if defined(__x86_64__) || defined(__i386__)
    case ConvertPath::Ssse3:
        return CpuHasSsse3();
    case ConvertPath::Avx2:
        // SSSE3 is required as well because the AVX2 kernel passes its leftover pixels to the
        // SSSE3 kernel.
        return CpuHasAvx2() && CpuHasSsse3();
#endif
    default:
        return false;
    }
}

ConvertPath BestConvertPath()
{
    static const ConvertPath best = ConvertPathAvailable(ConvertPath::Avx2) ? ConvertPath::Avx2
                                    : ConvertPathAvailable(ConvertPath::Ssse3)
                                        ? ConvertPath::Ssse3
                                        : ConvertPath::Scalar;
    return best;
}

const char *ConvertPathName(ConvertPath path)
{
    switch (path) {
    case ConvertPath::Ssse3:
        return "SSSE3";
    case ConvertPath::Avx2:
        return "AVX2";
    default:
        return "scalar";
    }
}

void Yv12ToRgb24On(ConvertPath path, uint8_t *dst, int dstStridePixels, const uint8_t *y,
                   const uint8_t *u, const uint8_t *v, int yStride, int uvStride, int width,
                   int height)
{
    RowPairFn rows = ScalarRows;
#if defined(__x86_64__) || defined(__i386__)
    // An unavailable path keeps the scalar kernel, which is the only kernel on other
    // architectures.
    if (ConvertPathAvailable(path)) {
        if (path == ConvertPath::Avx2)
            rows = ConvertRowPairAvx2;
        else if (path == ConvertPath::Ssse3)
            rows = ConvertRowPairSsse3;
    }
#else
    (void)path;
#endif
    Convert(rows, dst, dstStridePixels, y, u, v, yStride, uvStride, width, height);
}

void Yv12ToRgb24(uint8_t *dst, int dstStridePixels, const uint8_t *y, const uint8_t *u,
                 const uint8_t *v, int yStride, int uvStride, int width, int height)
{
    Yv12ToRgb24On(BestConvertPath(), dst, dstStridePixels, y, u, v, yStride, uvStride, width,
                  height);
}
