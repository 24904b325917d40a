// Vector path of the 24-bit converter. It evaluates exactly the integer sums
// of the lookup tables (each table entry is a constant times the centred
// sample, and every constant fits 16 bits), so pmaddwd gives the same 32-bit
// sums; the shift and the two saturating packs give the same clamp to 0..255.
//
// Only the blue sum is formed per pixel: blue = 9535 y + 16531 u. Green and
// red differ from it by a term of the chroma pair alone, added per pixel:
//   green = blue - 19734 u - 6660 v,   red = blue - 16531 u + 13074 v,
// which are the table sums exactly (integers, far from overflow).
#if defined(__x86_64__) || defined(__i386__)

#include "core/Yv12ToRgb24Rows.h"

#include <immintrin.h>

namespace
{

constexpr int kLuma = 9535;
constexpr int kUBlue = 16531;
constexpr int kUGreen = 3203;
constexpr int kVGreen = 6660;
constexpr int kVRed = 13074;

// (low, high) 16-bit coefficient pairs for pmaddwd.
constexpr int Pair(int low, int high)
{
    return static_cast<int>((static_cast<unsigned>(high) << 16) |
                            (static_cast<unsigned>(low) & 0xFFFF));
}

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

// The chroma terms of 16 pixels (8 chroma pairs, each used by two pixels):
// u for the pmaddwd pairs (y, u), and the green and red offsets per pixel.
struct Chroma16 {
    __m128i uDup[2];     // pixels 0..7, 8..15
    __m128i greenAdd[4]; // pixels 0..3, 4..7, 8..11, 12..15
    __m128i redAdd[4];
};

__attribute__((target("ssse3"))) inline Chroma16 LoadChroma(const uint8_t *u, const uint8_t *v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i u16 = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(u)), zero), c128);
    const __m128i v16 = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(v)), zero), c128);
    const __m128i uv[2] = {_mm_unpacklo_epi16(u16, v16), _mm_unpackhi_epi16(u16, v16)};
    const __m128i coefGreen = _mm_set1_epi32(Pair(-(kUBlue + kUGreen), -kVGreen));
    const __m128i coefRed = _mm_set1_epi32(Pair(-kUBlue, kVRed));
    Chroma16 c;
    c.uDup[0] = _mm_unpacklo_epi16(u16, u16);
    c.uDup[1] = _mm_unpackhi_epi16(u16, u16);
    for (int h = 0; h < 2; ++h) {
        const __m128i green = _mm_madd_epi16(uv[h], coefGreen);
        const __m128i red = _mm_madd_epi16(uv[h], coefRed);
        c.greenAdd[2 * h] = _mm_unpacklo_epi32(green, green);
        c.greenAdd[2 * h + 1] = _mm_unpackhi_epi32(green, green);
        c.redAdd[2 * h] = _mm_unpacklo_epi32(red, red);
        c.redAdd[2 * h + 1] = _mm_unpackhi_epi32(red, red);
    }
    return c;
}

// Converts 16 pixels of one row.
__attribute__((target("ssse3"))) inline void Row16(uint8_t *dst, const uint8_t *yRow,
                                                   const Chroma16 &c, const InterleaveMasks &masks)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i coefBlue = _mm_set1_epi32(Pair(kLuma, kUBlue));
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(yRow));
    const __m128i y16[2] = {_mm_sub_epi16(_mm_unpacklo_epi8(y8, zero), sixteen),
                            _mm_sub_epi16(_mm_unpackhi_epi8(y8, zero), sixteen)};
    __m128i b[4], g[4], r[4];
    for (int half = 0; half < 2; ++half) {
        const __m128i yu[2] = {_mm_unpacklo_epi16(y16[half], c.uDup[half]),
                               _mm_unpackhi_epi16(y16[half], c.uDup[half])};
        for (int q = 0; q < 2; ++q) {
            const int i = 2 * half + q;
            const __m128i blue = _mm_madd_epi16(yu[q], coefBlue);
            b[i] = _mm_srai_epi32(blue, 13);
            g[i] = _mm_srai_epi32(_mm_add_epi32(blue, c.greenAdd[i]), 13);
            r[i] = _mm_srai_epi32(_mm_add_epi32(blue, c.redAdd[i]), 13);
        }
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
    const int groups = job.pairs / 8; // 16 pixels each
    for (int gi = 0; gi < groups; ++gi) {
        const int c = gi * 8;
        const Chroma16 chroma = LoadChroma(job.u + c, job.v + c);
        Row16(job.dst0 + c * 6, job.y0 + c * 2, chroma, masks);
        Row16(job.dst1 + c * 6, job.y1 + c * 2, chroma, masks);
    }
    ConvertRowPairScalar(job, groups * 8, tables);
}

#endif
