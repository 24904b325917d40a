// Vector path of the 24-bit converter. It evaluates exactly the integer sums
// of the lookup tables (each table entry is a constant times the centred
// sample, and every constant fits 16 bits), so pmaddwd gives the same 32-bit
// sums; the shift and the two saturating packs give the same clamp to 0..255.
#if defined(__x86_64__) || defined(__i386__)

#include "core/Yv12ToRgb24Rows.h"

#include <immintrin.h>

namespace
{

constexpr short kLuma = 9535;
constexpr short kUBlue = 16531;
constexpr short kUGreen = 3203;
constexpr short kVGreen = 6660;
constexpr short kVRed = 13074;

// Byte shuffles that interleave 16 blue, 16 green and 16 red bytes into 48
// bytes B G R B G R ...; -128 selects zero.
struct InterleaveMasks {
    __m128i m[3][3]; // [output block][channel]
};

__attribute__((target("ssse3"))) InterleaveMasks MakeMasks()
{
    InterleaveMasks masks;
    for (int block = 0; block < 3; ++block) {
        for (int channel = 0; channel < 3; ++channel) {
            alignas(16) signed char bytes[16];
            for (int k = 0; k < 16; ++k) {
                const int pos = block * 16 + k;
                bytes[k] = (pos % 3 == channel) ? static_cast<signed char>(pos / 3) : -128;
            }
            masks.m[block][channel] = _mm_load_si128(reinterpret_cast<const __m128i *>(bytes));
        }
    }
    return masks;
}

// Blue, green and red sums of four pixels, shifted down by 13.
struct Sums4 {
    __m128i b, g, r;
};

__attribute__((target("ssse3"))) inline Sums4 Pixels4(__m128i yu, __m128i yv, __m128i greenV)
{
    const __m128i coefBlue = _mm_set1_epi32((kUBlue << 16) | kLuma);
    const __m128i coefGreen =
        _mm_set1_epi32((static_cast<int>(static_cast<unsigned short>(-kUGreen)) << 16) | kLuma);
    const __m128i coefRed = _mm_set1_epi32((kVRed << 16) | kLuma);
    Sums4 s;
    s.b = _mm_srai_epi32(_mm_madd_epi16(yu, coefBlue), 13);
    s.g = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yu, coefGreen), greenV), 13);
    s.r = _mm_srai_epi32(_mm_madd_epi16(yv, coefRed), 13);
    return s;
}

// Converts 16 pixels of one row; uDup/vDup hold each centred chroma sample
// twice (pixels 0..7 and 8..15), greenV the -6660 * v term of pixels 0..15.
__attribute__((target("ssse3"))) inline void Row16(uint8_t *dst, const uint8_t *yRow,
                                                   const __m128i uDup[2], const __m128i vDup[2],
                                                   const __m128i greenV[4],
                                                   const InterleaveMasks &masks)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(yRow));
    const __m128i y16[2] = {_mm_sub_epi16(_mm_unpacklo_epi8(y8, zero), sixteen),
                            _mm_sub_epi16(_mm_unpackhi_epi8(y8, zero), sixteen)};
    __m128i b[4], g[4], r[4];
    for (int half = 0; half < 2; ++half) {
        const __m128i yuLo = _mm_unpacklo_epi16(y16[half], uDup[half]);
        const __m128i yuHi = _mm_unpackhi_epi16(y16[half], uDup[half]);
        const __m128i yvLo = _mm_unpacklo_epi16(y16[half], vDup[half]);
        const __m128i yvHi = _mm_unpackhi_epi16(y16[half], vDup[half]);
        const Sums4 lo = Pixels4(yuLo, yvLo, greenV[2 * half]);
        const Sums4 hi = Pixels4(yuHi, yvHi, greenV[2 * half + 1]);
        b[2 * half] = lo.b;
        b[2 * half + 1] = hi.b;
        g[2 * half] = lo.g;
        g[2 * half + 1] = hi.g;
        r[2 * half] = lo.r;
        r[2 * half + 1] = hi.r;
    }
    const __m128i blue = _mm_packus_epi16(_mm_packs_epi32(b[0], b[1]), _mm_packs_epi32(b[2], b[3]));
    const __m128i green =
        _mm_packus_epi16(_mm_packs_epi32(g[0], g[1]), _mm_packs_epi32(g[2], g[3]));
    const __m128i red = _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
    for (int block = 0; block < 3; ++block) {
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, masks.m[block][0]),
                                                      _mm_shuffle_epi8(green, masks.m[block][1])),
                                         _mm_shuffle_epi8(red, masks.m[block][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 16 * block), out);
    }
}

} // namespace

__attribute__((target("ssse3"))) void ConvertRowPairSsse3(const RowPairJob &job,
                                                          const YuvTables13 &tables)
{
    static const InterleaveMasks masks = MakeMasks();
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i coefGreenV = _mm_set1_epi32(-kVGreen & 0xFFFF); // (v, 0) pairs * (-6660, 0)
    const int groups = job.pairs / 8;                             // 16 pixels each
    for (int gi = 0; gi < groups; ++gi) {
        const int c = gi * 8;
        const __m128i u16 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(job.u + c)), zero),
            c128);
        const __m128i v16 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(job.v + c)), zero),
            c128);
        const __m128i uDup[2] = {_mm_unpacklo_epi16(u16, u16), _mm_unpackhi_epi16(u16, u16)};
        const __m128i vDup[2] = {_mm_unpacklo_epi16(v16, v16), _mm_unpackhi_epi16(v16, v16)};
        // -6660 * v per chroma sample, then each value twice for its two pixels.
        const __m128i gvLo = _mm_madd_epi16(_mm_unpacklo_epi16(v16, zero), coefGreenV);
        const __m128i gvHi = _mm_madd_epi16(_mm_unpackhi_epi16(v16, zero), coefGreenV);
        const __m128i greenV[4] = {_mm_unpacklo_epi32(gvLo, gvLo), _mm_unpackhi_epi32(gvLo, gvLo),
                                   _mm_unpacklo_epi32(gvHi, gvHi), _mm_unpackhi_epi32(gvHi, gvHi)};
        Row16(job.dst0 + c * 6, job.y0 + c * 2, uDup, vDup, greenV, masks);
        Row16(job.dst1 + c * 6, job.y1 + c * 2, uDup, vDup, greenV, masks);
    }
    ConvertRowPairScalar(job, groups * 8, tables);
}

#endif
