// Row-pair kernels of the 24-bit converter, shared by the scalar and the
// vector code paths (internal to the converter).
#pragma once

#include "core/Yv12ToRgb24.h"

#include <cstdint>

struct RowPairJob {
    uint8_t *dst0;
    uint8_t *dst1;
    const uint8_t *y0;
    const uint8_t *y1;
    const uint8_t *u;
    const uint8_t *v;
    int pairs; // pixel pairs per row (width / 2)
};

// Pixel pairs [firstPair, job.pairs) with the tables.
void ConvertRowPairScalar(const RowPairJob &job, int firstPair, const YuvTables13 &tables);

#if defined(__x86_64__) || defined(__i386__)
// Whole groups of 16 pixels with SSSE3, then the rest with the scalar kernel.
void ConvertRowPairSsse3(const RowPairJob &job, const YuvTables13 &tables);
// Whole groups of 32 pixels with AVX2, then the SSSE3 kernel for the rest.
void ConvertRowPairAvx2(const RowPairJob &job, const YuvTables13 &tables);
#endif
