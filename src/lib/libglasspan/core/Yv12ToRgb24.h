// Planar 4:2:0 (one Y plane, U and V at half resolution both ways) to packed
// 24-bit pixels in blue, green, red byte order, 13-bit fixed point.
//
// This is the converter behind the library's exported GLASSPAN_yv12_to_rgb24_c
// and the colour reference of the displayers' tests. The result is the same on
// every code path (vector or scalar); the tests hold each path to a plain
// reference over every input triple.
#pragma once

#include <cstdint>

// The five lookup tables, 13-bit fixed point (8192 = 1.0), indexed by the
// sample value. Built once; read-only afterwards.
struct YuvTables13 {
    int32_t y[256];      // 9535 * (s - 16)
    int32_t uBlue[256];  // 16531 * (s - 128)
    int32_t uGreen[256]; // 3203 * (s - 128)
    int32_t vGreen[256]; // 6660 * (s - 128)
    int32_t vRed[256];   // 13074 * (s - 128)
};

// Returns the process-wide tables, building them on the first call (thread
// safe). Call it once while the library loads so no draw pays for it.
const YuvTables13 &BuildYuvTables13();

// Converts width x |height| pixels. The picture is walked in 2 x 2 blocks that
// share one U and one V sample: an odd last row or column is not written.
// Destination row r starts at dst + r * dstStridePixels * 3. A positive height
// reads source rows top to bottom; a negative height (-h) reads them bottom up
// so that dst holds a bottom-up DIB of h rows. Nothing is written when a pointer
// is null or a size is zero. Safe to call from any thread.
void Yv12ToRgb24(uint8_t *dst, int dstStridePixels, const uint8_t *y, const uint8_t *u,
                 const uint8_t *v, int yStride, int uvStride, int width, int height);

// The code paths, for tests and benchmarks: every path gives the same bytes.
enum class ConvertPath {
    Scalar, // the plain table-driven loop
    Ssse3,  // 16 pixels per step
    Avx2,   // 32 pixels per step (the rest through the SSSE3 and scalar steps)
};

// Whether this processor can run a path (Scalar always).
bool ConvertPathAvailable(ConvertPath path);
// The path Yv12ToRgb24 takes on this processor.
ConvertPath BestConvertPath();
const char *ConvertPathName(ConvertPath path);

// Yv12ToRgb24 on a given path; a path the processor lacks falls back to Scalar.
void Yv12ToRgb24On(ConvertPath path, uint8_t *dst, int dstStridePixels, const uint8_t *y,
                   const uint8_t *u, const uint8_t *v, int yStride, int uvStride, int width,
                   int height);
