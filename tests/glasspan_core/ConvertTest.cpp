// The converters against plain per-pixel formulas written here from the
// colour equations, not from the library's tables.
#include "core/YUV2RGB.h"
#include "core/Yv12ToRgb24.h"
#include "core/Yv12ToRgb565.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// A YV12 picture with random samples and strides wider than the rows by the given padding. The
// chroma planes hold one sample per 2 x 2 luma block.
struct Yv12Picture {
    int width, height, yStride, uvStride;
    std::vector<uint8_t> y, u, v;

    Yv12Picture(int w, int h, int yPad, int uvPad, uint32_t seed)
        : width(w), height(h), yStride(w + yPad), uvStride(w / 2 + uvPad)
    {
        // At least one chroma row, so a one-row picture still has chroma storage.
        const int chromaRows = h / 2 > 0 ? h / 2 : 1;
        y.resize(static_cast<size_t>(yStride) * h);
        u.resize(static_cast<size_t>(uvStride) * chromaRows);
        v.resize(u.size());
        // A seeded generator, so each case is reproducible.
        std::mt19937 rng(seed);
        for (auto *plane : {&y, &u, &v})
            for (auto &sample : *plane)
                sample = static_cast<uint8_t>(rng());
    }
    uint8_t Y(int row, int col) const { return y[static_cast<size_t>(row) * yStride + col]; }
    uint8_t U(int row, int col) const { return u[static_cast<size_t>(row) * uvStride + col]; }
    uint8_t V(int row, int col) const { return v[static_cast<size_t>(row) * uvStride + col]; }
};

uint8_t Clamp255(long value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// 13-bit fixed point BT.601 studio-swing equations, one pixel.
void ReferencePixel13(int y, int u, int v, uint8_t *bgr)
{
    // The coefficients are the equations scaled by 8192: 9535 / 8192 is about 1.164 for luma, and
    // 16531, 3203, 6660 and 13074 weight the chroma terms.
    const long luma = 9535L * (y - 16);
    const long blue = luma + 16531L * (u - 128);
    const long green = luma - 3203L * (u - 128) - 6660L * (v - 128);
    const long red = luma + 13074L * (v - 128);
    // Arithmetic shift of the sum, then clamped to a byte.
    bgr[0] = Clamp255(static_cast<long>(std::floor(blue / 8192.0)));
    bgr[1] = Clamp255(static_cast<long>(std::floor(green / 8192.0)));
    bgr[2] = Clamp255(static_cast<long>(std::floor(red / 8192.0)));
}

// Fill byte for destination memory; a byte the converter must not touch still holds it afterwards.
constexpr uint8_t kGuard = 0xA5;

// Expected destination: guard bytes wherever the converter must not write.
std::vector<uint8_t> ReferenceRgb24(const Yv12Picture &p, int dstStride, int signedHeight)
{
    const int h = p.height;
    // dstStride counts pixels, so each destination row is dstStride * 3 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(dstStride) * 3 * h, kGuard);
    // Only whole 2 x 2 blocks are converted, so an odd last row or column stays at kGuard. For 5 x
    // 3 that means rows 0..1 and columns 0..3.
    for (int r = 0; r < h / 2 * 2; ++r) {
        // A negative height flips the picture vertically: destination row r takes source row h - 1
        // - r and chroma row h / 2 - 1 - r / 2.
        const int srcRow = signedHeight < 0 ? h - 1 - r : r;
        const int chromaRow = signedHeight < 0 ? h / 2 - 1 - r / 2 : r / 2;
        for (int c = 0; c < p.width / 2 * 2; ++c)
            ReferencePixel13(p.Y(srcRow, c), p.U(chromaRow, c / 2), p.V(chromaRow, c / 2),
                             &out[(static_cast<size_t>(r) * dstStride + c) * 3]);
    }
    return out;
}

// Every code path this processor can run; each must give the reference bytes.
struct NamedConverter {
    const char *name;
    ConvertPath path;
    // Runs the conversion on the one path named, through Yv12ToRgb24On.
    void fn(uint8_t *dst, int dstStride, const uint8_t *y, const uint8_t *u, const uint8_t *v,
            int yStride, int uvStride, int width, int height) const
    {
        Yv12ToRgb24On(path, dst, dstStride, y, u, v, yStride, uvStride, width, height);
    }
};

std::vector<NamedConverter> Converters()
{
    std::vector<NamedConverter> list;
    // Paths this processor cannot run are left out and named on stdout, so the tests check
    // whatever paths remain.
    for (ConvertPath path : {ConvertPath::Scalar, ConvertPath::Ssse3, ConvertPath::Avx2}) {
        if (ConvertPathAvailable(path))
            list.push_back({ConvertPathName(path), path});
        else
            std::printf("note: the %s path cannot run here and is not tested\n",
                        ConvertPathName(path));
    }
    return list;
}
// Built once before the tests run; each test below loops over it.
const std::vector<NamedConverter> kConverters = Converters();

TEST(Yv12ToRgb24, EdgeValuesGiveBlackWhiteAndSaturation)
{
    // Expected bytes follow ReferencePixel13. For y = u = v = 255, green is (9535 * 239 - 3203 *
    // 127 - 6660 * 127) / 8192 = 1026264 / 8192, which floors to 125.
    struct Case {
        uint8_t y, u, v;
        uint8_t b, g, r;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},        {235, 128, 128, 254, 254, 254},
        {255, 128, 128, 255, 255, 255}, {0, 128, 128, 0, 0, 0},
        {255, 255, 255, 255, 125, 255}, {0, 0, 0, 0, 135, 0},
        {128, 255, 128, 255, 80, 130},  {128, 128, 255, 130, 27, 255},
    };
    for (const auto &converter : kConverters) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << converter.name << " y" << int(c.y) << " u"
                                            << int(c.u) << " v" << int(c.v));
            // 32 x 2 so that the vector path sees whole groups too.
            std::vector<uint8_t> y(64, c.y), u(16, c.u), v(16, c.v), dst(32 * 2 * 3, 0);
            // Strides are 32 luma samples, 16 chroma samples and 32 destination pixels.
            converter.fn(dst.data(), 32, y.data(), u.data(), v.data(), 32, 16, 32, 2);
            for (int px = 0; px < 64; ++px) {
                ASSERT_EQ(dst[px * 3 + 0], c.b);
                ASSERT_EQ(dst[px * 3 + 1], c.g);
                ASSERT_EQ(dst[px * 3 + 2], c.r);
            }
        }
    }
}

TEST(Yv12ToRgb24, MatchesReferenceOnOddSizesStridesAndBothDirections)
{
    struct Case {
        int width, height, yPad, uvPad, dstPad;
    } cases[] = {
        {1, 1, 0, 0, 0},       {2, 2, 0, 0, 0},     {5, 3, 0, 0, 0},  {15, 7, 3, 1, 2},
        {16, 2, 0, 0, 0},      {17, 5, 1, 3, 1},    {31, 4, 0, 0, 0}, {32, 6, 16, 8, 0},
        {33, 9, 7, 2, 5},      {47, 3, 1, 1, 1},    {64, 2, 0, 0, 0}, {350, 20, 2, 1, 0},
        {352, 288, 32, 16, 0}, {353, 289, 0, 0, 3},
    };
    // Each picture gets the next seed, so no two cases share samples.
    uint32_t seed = 1;
    for (const auto &converter : kConverters) {
        for (const Case &c : cases) {
            for (int sign : {1, -1}) {
                SCOPED_TRACE(testing::Message()
                             << converter.name << " " << c.width << "x" << c.height * sign);
                const Yv12Picture p(c.width, c.height, c.yPad, c.uvPad, seed++);
                const int dstStride = c.width + c.dstPad;
                // The whole buffer starts as kGuard and is compared as a whole, so a write into
                // stride padding or into an odd last row or column fails the test.
                std::vector<uint8_t> dst(static_cast<size_t>(dstStride) * 3 * c.height, kGuard);
                converter.fn(dst.data(), dstStride, p.y.data(), p.u.data(), p.v.data(), p.yStride,
                             p.uvStride, c.width, c.height * sign);
                ASSERT_EQ(dst, ReferenceRgb24(p, dstStride, sign * c.height));
            }
        }
    }
}

TEST(Yv12ToRgb24, NegativeHeightPutsTopSourceRowLast)
{
    const int w = 352, h = 288;
    std::vector<uint8_t> y(w * h, 16), u(w / 2 * h / 2, 128), v(w / 2 * h / 2, 128);
    std::fill(y.begin(), y.begin() + w, 235); // top row white
    // Every pixel of this picture converts to 0 or 254, so a 7 left behind would show an unwritten
    // byte.
    std::vector<uint8_t> dst(w * 3 * h, 7);
    Yv12ToRgb24(dst.data(), w, y.data(), u.data(), v.data(), w, w / 2, w, -h);
    // With -h, the white top source row lands in destination row 287, the last one. Destination
    // row 0 comes from the black bottom source row.
    EXPECT_EQ(dst[(287 * w) * 3], 254);
    EXPECT_EQ(dst[(287 * w + w - 1) * 3 + 2], 254);
    EXPECT_EQ(dst[0], 0);
}

// Every (y, u, v) triple through both code paths: for each v, one picture
// whose chroma columns run through every u and whose 2 x 2 blocks, row pair by
// row pair, run through every y.
TEST(Yv12ToRgb24, EveryInputTripleMatchesTheEquations)
{
    const int w = 512, h = 128; // 256 chroma columns, 64 chroma rows x 4 lumas
    std::vector<uint8_t> y(w * h), u(256 * 64), v(256 * 64), dst(w * h * 3);
    // In each 2 x 2 block the four lumas are 4k, 4k + 1, 4k + 2 and 4k + 3 for row pair k, so the
    // 64 row pairs cover y 0..255 under every chroma column.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            y[r * w + c] = static_cast<uint8_t>((r / 2) * 4 + (r % 2) * 2 + (c % 2));
    // Chroma column c holds u = c, so the 256 columns cover every u.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 256; ++c)
            u[r * 256 + c] = static_cast<uint8_t>(c);
    for (const auto &converter : kConverters) {
        SCOPED_TRACE(converter.name);
        // One picture per v value, so each path runs 256 conversions.
        for (int vv = 0; vv < 256; ++vv) {
            std::fill(v.begin(), v.end(), static_cast<uint8_t>(vv));
            converter.fn(dst.data(), w, y.data(), u.data(), v.data(), w, 256, w, h);
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    uint8_t want[3];
                    ReferencePixel13(y[r * w + c], c / 2, vv, want);
                    const uint8_t *got = &dst[(r * w + c) * 3];
                    // FAIL ends the test at the first wrong pixel, so one fault does not report
                    // thousands of failures.
                    if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
                        FAIL() << "y " << int(y[r * w + c]) << " u " << c / 2 << " v " << vv;
                }
            }
        }
    }
}

TEST(Yv12ToRgb24, NullOrEmptyInputWritesNothing)
{
    std::vector<uint8_t> y(16, 200), u(4, 1), v(4, 1), dst(48, kGuard);
    // A null luma plane, a zero width, a zero height and a null destination each leave the guard
    // bytes untouched.
    Yv12ToRgb24(dst.data(), 4, nullptr, u.data(), v.data(), 4, 2, 4, 4);
    Yv12ToRgb24(dst.data(), 4, y.data(), u.data(), v.data(), 4, 2, 0, 4);
    Yv12ToRgb24(dst.data(), 4, y.data(), u.data(), v.data(), 4, 2, 4, 0);
    Yv12ToRgb24(nullptr, 4, y.data(), u.data(), v.data(), 4, 2, 4, 4);
    EXPECT_EQ(dst, std::vector<uint8_t>(48, kGuard));
}

uint16_t ReferenceRgb565(int y, int u, int v)
{
    // Each chroma term is truncated toward zero on its own before the sums are clamped.
    const auto trunc = [](double x) { return static_cast<long>(std::trunc(x)); };
    const long red = y + trunc((v - 128) * 1.4013377926421404);
    const long green =
        y + trunc((v - 128) * -0.7136038186157518) + trunc((u - 128) * -0.34441087613293053);
    const long blue = y + trunc((u - 128) * 1.7734138972809665);
    // Packs 5 bits of red into bits 11..15, 6 bits of green into bits 5..10 and 5 bits of blue
    // into bits 0..4.
    return static_cast<uint16_t>((Clamp255(red) >> 3) << 11 | (Clamp255(green) >> 2) << 5 |
                                 (Clamp255(blue) >> 3));
}

TEST(YV12ToRGB565, MatchesReferenceAndClampsThroughTheTables)
{
    // CountBits counts the set bits of a mask, and LowestBit gives the index of the lowest set
    // bit, 32 for an empty mask.
    EXPECT_EQ(CountBits(0xF800), 5);
    EXPECT_EQ(CountBits(0x07E0), 6);
    EXPECT_EQ(LowestBit(0x07E0), 5);
    EXPECT_EQ(LowestBit(0), 32);

    for (auto size : {std::pair{2, 2}, std::pair{5, 3}, std::pair{36, 10}}) {
        const auto [w, h] = size;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const Yv12Picture p(w, h, 3, 2, 77u + w);
        std::vector<uint16_t> dst(w * h, 0xBEEF);
        // The V plane is passed before the U plane.
        YV12ToRGB565(p.y.data(), p.yStride, p.v.data(), p.u.data(), p.uvStride, dst.data(), w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // As in the 24-bit case, only whole 2 x 2 blocks are written; the other entries
                // keep 0xBEEF.
                const bool written = r < h / 2 * 2 && c < w / 2 * 2;
                const uint16_t want =
                    written ? ReferenceRgb565(p.Y(r, c), p.U(r / 2, c / 2), p.V(r / 2, c / 2))
                            : 0xBEEF;
                ASSERT_EQ(dst[r * w + c], want) << r << "," << c;
            }
    }

    // Y 255 with V 255: red leaves the range and is clamped to full red.
    std::vector<uint8_t> y(4, 255), u(1, 128), v(1, 255);
    // Red is 255 + trunc(127 * 1.4013...) = 255 + 177 = 432, which clamps to 255, so all five red
    // bits are set.
    std::vector<uint16_t> dst(4);
    YV12ToRGB565(y.data(), 2, v.data(), u.data(), 1, dst.data(), 2, 2);
    EXPECT_EQ(dst[0] & 0xF800, 0xF800);
}

TEST(YUV2RGB, ToBGR24BottomUpMatchesReference)
{
    const int w = 38, h = 22;
    const Yv12Picture p(w, h, 0, 0, 5);
    YUV2RGB converter;
    std::vector<uint8_t> dst(w * h * 3);
    // ToBGR24BottomUp writes source row r to destination row h - 1 - r. The expected values use
    // 16-bit fixed point, with 76309 / 65536 about 1.164.
    converter.ToBGR24BottomUp(p.y.data(), p.u.data(), p.v.data(), dst.data(), w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const long luma = 76309L * (p.Y(r, c) - 16);
            const int uu = p.U(r / 2, c / 2) - 128, vv = p.V(r / 2, c / 2) - 128;
            const auto px = [](long sum) {
                return Clamp255(static_cast<long>(std::floor(sum / 65536.0)));
            };
            const uint8_t *got = &dst[((h - 1 - r) * w + c) * 3];
            ASSERT_EQ(got[0], px(luma + 132201L * uu));
            ASSERT_EQ(got[1], px(luma - 25675L * uu - 53279L * vv));
            ASSERT_EQ(got[2], px(luma + 104597L * vv));
        }
}

TEST(YUV2RGB, GatherPlanesPacksRowsAtTheirOffsets)
{
    const int w = 6, h = 4;
    const Yv12Picture p(w, h, 5, 3, 9);
    // For 6 x 4 the planes take 24 luma plus 6 + 6 chroma bytes, 36 in all, and the expected size
    // adds six more, for 42.
    std::vector<uint8_t> packed(YUV2RGB::PackedBytes(w, h), 0);
    ASSERT_EQ(packed.size(), size_t(w * h * 3 / 2 + 3 * 2));
    // Stride padding is dropped. Luma rows follow each other at width w, then come U rows of w / 2
    // = 3 samples at offset w * h = 24, then V rows at w * h * 3 / 2 = 36.
    YUV2RGB::GatherPlanes(p.y.data(), p.yStride, p.u.data(), p.uvStride, p.v.data(), p.uvStride,
                          packed.data(), w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            ASSERT_EQ(packed[r * w + c], p.Y(r, c));
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            ASSERT_EQ(packed[w * h + r * 3 + c], p.U(r, c));
            ASSERT_EQ(packed[w * h * 3 / 2 + r * 3 + c], p.V(r, c));
        }
}

} // namespace
