// 256-bit form of the vector converter (see the SSSE3 file for the sums):
// each 128-bit lane does what the SSSE3 path does for 16 pixels (lane 0
// pixels 0..15, lane 1 pixels 16..31), so the in-lane unpacks, packs and byte
// shuffles keep their meaning; the lanes are put in memory order at the end.
#if defined(__x86_64__) || defined(__i386__)

#include "core/Yv12ToRgb24Rows.h"

#include <immintrin.h>

namespace
{

// These are the lookup tables' coefficients, so the vector sums equal the table sums; each fits a
// signed 16-bit pmaddwd operand.
constexpr int kLuma = 9535;
constexpr int kUBlue = 16531;
constexpr int kUGreen = 3203;
constexpr int kVGreen = 6660;
constexpr int kVRed = 13074;

// Puts low in bits 0..15 and high in bits 16..31, matching how pmaddwd pairs elements; Pair(kLuma,
// kUBlue) multiplies (y, u) pairs.
constexpr int Pair(int low, int high)
{
    return static_cast<int>((static_cast<unsigned>(high) << 16) |
                            (static_cast<unsigned>(low) & 0xFFFF));
}

struct Masks256 {
    __m256i m[3][3]; // [output block][channel]
};

// Both lanes repeat one 16-byte pattern because the byte shuffle works within a lane. For output
// byte pos, pos % 3 picks the channel and pos / 3 the pixel, so block 1, channel 0 takes pixel 6
// at pos 18. A -128 entry makes the shuffle write zero, which lets the three channels be ORed.
__attribute__((target("avx2"))) Masks256 MakeMasks()
{
    Masks256 masks;
    for (int block = 0; block < 3; ++block) {
        for (int channel = 0; channel < 3; ++channel) {
            alignas(32) signed char bytes[32];
            for (int k = 0; k < 32; ++k) {
                const int pos = block * 16 + k % 16;
                bytes[k] = (pos % 3 == channel) ? static_cast<signed char>(pos / 3) : -128;
            }
            masks.m[block][channel] = _mm256_load_si256(reinterpret_cast<const __m256i *>(bytes));
        }
    }
    return masks;
}

struct Chroma32 {
    __m256i uDup[2];
    __m256i greenAdd[4];
    __m256i redAdd[4];
};

// 16 chroma pairs: lane 0 gets 0..7, lane 1 gets 8..15.
__attribute__((target("avx2"))) inline Chroma32 LoadChroma(const uint8_t *u, const uint8_t *v)
{
    // Widening puts chroma 0..7 in lane 0 and 8..15 in lane 1, matching the luma of pixels 0..15
    // and 16..31 in Row32.
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i u16 = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(u))), c128);
    const __m256i v16 = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(v))), c128);
    const __m256i uv[2] = {_mm256_unpacklo_epi16(u16, v16), _mm256_unpackhi_epi16(u16, v16)};
    // Green minus blue is -19734 u - 6660 v and red minus blue is -16531 u + 13074 v, one sum per
    // chroma pair, added later to each pixel's blue sum.
    const __m256i coefGreen = _mm256_set1_epi32(Pair(-(kUBlue + kUGreen), -kVGreen));
    const __m256i coefRed = _mm256_set1_epi32(Pair(-kUBlue, kVRed));
    Chroma32 c;
    c.uDup[0] = _mm256_unpacklo_epi16(u16, u16);
    c.uDup[1] = _mm256_unpackhi_epi16(u16, u16);
    for (int h = 0; h < 2; ++h) {
        const __m256i green = _mm256_madd_epi16(uv[h], coefGreen);
        const __m256i red = _mm256_madd_epi16(uv[h], coefRed);
        // Each sum is duplicated because two pixels of a row share it: greenAdd[0] covers pixels
        // 0..3 in lane 0 and 16..19 in lane 1.
        c.greenAdd[2 * h] = _mm256_unpacklo_epi32(green, green);
        c.greenAdd[2 * h + 1] = _mm256_unpackhi_epi32(green, green);
        c.redAdd[2 * h] = _mm256_unpacklo_epi32(red, red);
        c.redAdd[2 * h + 1] = _mm256_unpackhi_epi32(red, red);
    }
    return c;
}

__attribute__((target("avx2"))) inline void Row32(uint8_t *dst, const uint8_t *yRow,
                                                  const Chroma32 &c, const Masks256 &masks)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sixteen = _mm256_set1_epi16(16);
    const __m256i coefBlue = _mm256_set1_epi32(Pair(kLuma, kUBlue));
    const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(yRow));
    const __m256i y16[2] = {_mm256_sub_epi16(_mm256_unpacklo_epi8(y8, zero), sixteen),
                            _mm256_sub_epi16(_mm256_unpackhi_epi8(y8, zero), sixteen)};
    __m256i b[4], g[4], r[4];
    for (int half = 0; half < 2; ++half) {
        const __m256i yu[2] = {_mm256_unpacklo_epi16(y16[half], c.uDup[half]),
                               _mm256_unpackhi_epi16(y16[half], c.uDup[half])};
        for (int q = 0; q < 2; ++q) {
            const int i = 2 * half + q;
            const __m256i blue = _mm256_madd_epi16(yu[q], coefBlue);
            // The arithmetic shift keeps negative sums negative, so the unsigned pack makes them
            // 0, as Clamp13 does. A sum above 0x1FFFFF shifts to 256 or more and packs to 255. The
            // shifted values stay far inside 16 bits.
            b[i] = _mm256_srai_epi32(blue, 13);
            g[i] = _mm256_srai_epi32(_mm256_add_epi32(blue, c.greenAdd[i]), 13);
            r[i] = _mm256_srai_epi32(_mm256_add_epi32(blue, c.redAdd[i]), 13);
        }
    }
    // b[0]..b[3] hold pixels 0..3, 4..7, 8..11 and 12..15 of each lane, so the two packs leave
    // lane 0 with pixels 0..15 and lane 1 with pixels 16..31, in order.
    const __m256i blue =
        _mm256_packus_epi16(_mm256_packs_epi32(b[0], b[1]), _mm256_packs_epi32(b[2], b[3]));
    const __m256i green =
        _mm256_packus_epi16(_mm256_packs_epi32(g[0], g[1]), _mm256_packs_epi32(g[2], g[3]));
    const __m256i red =
        _mm256_packus_epi16(_mm256_packs_epi32(r[0], r[1]), _mm256_packs_epi32(r[2], r[3]));
    __m256i out[3];
    for (int block = 0; block < 3; ++block)
        out[block] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(blue, masks.m[block][0]),
                                                     _mm256_shuffle_epi8(green, masks.m[block][1])),
                                     _mm256_shuffle_epi8(red, masks.m[block][2]));
    // out[k] = [lane 0 block k, lane 1 block k]; memory wants lane 0's three
    // blocks, then lane 1's.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst),
                        _mm256_permute2x128_si256(out[0], out[1], 0x20));
    // 0x30 takes lane 0 of out[2] for the low half and lane 1 of out[0] for the high half, giving
    // bytes 32..63.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 32),
                        _mm256_permute2x128_si256(out[2], out[0], 0x30));
    // 0x31 takes the high lanes of out[1] and out[2], which are lane 1's blocks 1 and 2.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 64),
                        _mm256_permute2x128_si256(out[1], out[2], 0x31));
}

} // namespace

__attribute__((target("avx2"))) void ConvertRowPairAvx2(const RowPairJob &job,
                                                        const YuvTables13 &tables)
{
    static const Masks256 masks = MakeMasks();
    // Each group is 16 chroma pairs: 16 U and 16 V bytes, and per row 32 luma bytes and 96 output
    // bytes.
    const int groups = job.pairs / 16; // 32 pixels each
    for (int gi = 0; gi < groups; ++gi) {
        const int c = gi * 16;
        const Chroma32 chroma = LoadChroma(job.u + c, job.v + c);
        Row32(job.dst0 + c * 6, job.y0 + c * 2, chroma, masks);
        Row32(job.dst1 + c * 6, job.y1 + c * 2, chroma, masks);
    }
    // The rest: 16-pixel groups, then single pixel pairs.
    RowPairJob rest = job;
    // With 59 pairs, 3 groups are done here, the SSSE3 kernel converts 8 more pairs and the scalar
    // kernel the last 3.
    const int done = groups * 16;
    rest.dst0 += done * 6;
    rest.dst1 += done * 6;
    rest.y0 += done * 2;
    rest.y1 += done * 2;
    rest.u += done;
    rest.v += done;
    rest.pairs -= done;
    ConvertRowPairSsse3(rest, tables);
}

#endif
