// The software displayer's 32-bit conversion against the library's 24-bit
// converter, the reference for the BT.601 studio-range colours.
#include "Yv12ToBgrx.h"

#include "StreamingStores.h"
#include "core/Yv12ToRgb24.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace glasspan
{
namespace
{

// Planes of random samples; the chroma planes have half the size, rounded up.
struct RandomPicture {
    // Chroma planes round up: a 35x19 picture gets 18x10 chroma samples.
    RandomPicture(int width, int height, std::mt19937 &random)
        : chromaWidth((width + 1) / 2), y(size_t(width) * height),
          u(size_t(chromaWidth) * ((height + 1) / 2)), v(u.size())
    {
        // Each sample is the low byte of one generator output.
        for (auto *plane : {&y, &u, &v})
            for (uint8_t &sample : *plane)
                sample = static_cast<uint8_t>(random());
    }
    // Declared before the planes, as u's initialiser reads chromaWidth and v's reads u.size();
    // members initialise in declaration order.
    int chromaWidth;
    std::vector<uint8_t> y, u, v;
};

TEST(Yv12ToBgrxTest, MatchesTheReferenceConverterAtAnySizeAndStride)
{
    struct Case {
        // An even size, odd widths and heights, destination padding, and the smallest 2x2 picture.
        int width, height, dstPadding; // padding in pixels after each row
    } cases[] = {{704, 576, 0}, {34, 18, 5}, {35, 19, 3}, {2, 2, 0}};
    // Fixed seed, so every run converts the same samples.
    std::mt19937 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const RandomPicture picture(c.width, c.height, random);
        const int chromaWidth = picture.chromaWidth;
        const std::vector<uint8_t> &y = picture.y, &u = picture.u, &v = picture.v;
        const int stride = c.width + c.dstPadding;
        // Pre-filled so that writes into the row padding show up below.
        std::vector<uint32_t> bgrx(size_t(stride) * c.height, 0xDEADBEEF);
        ASSERT_TRUE(ConvertYv12ToBgrx(y.data(), c.width, u.data(), v.data(), chromaWidth, c.width,
                                      c.height, reinterpret_cast<uint8_t *>(bgrx.data()),
                                      stride * 4));
        std::vector<uint8_t> reference(size_t(c.width) * c.height * 3);
        Yv12ToRgb24(reference.data(), c.width, y.data(), u.data(), v.data(), c.width, chromaWidth,
                    c.width, c.height);
        // Only the even-sized area is compared: a 35x19 picture checks 34 columns by 18 rows.
        int worst = 0;
        // The reference leaves an odd last row and column unwritten.
        for (int row = 0; row < c.height / 2 * 2; ++row)
            for (int col = 0; col < c.width / 2 * 2; ++col)
                for (int channel = 0; channel < 3; ++channel) {
                    // Byte channel of each 32-bit pixel, counted from the lowest, is compared with
                    // byte channel of the reference's 3-byte pixel; the largest difference over
                    // the picture may be 3.
                    const int got = (bgrx[size_t(row) * stride + col] >> (8 * channel)) & 0xFF;
                    const int want = reference[(size_t(row) * c.width + col) * 3 + channel];
                    worst = std::max(worst, std::abs(got - want));
                }
        EXPECT_LE(worst, 3);
        for (int row = 0; row < c.height; ++row)
            for (int col = c.width; col < stride; ++col)
                ASSERT_EQ(bgrx[size_t(row) * stride + col], 0xDEADBEEF) << "row padding written";
    }
}

TEST(Yv12ToBgrxTest, StreamedAndRowConversionsMakeTheSamePixels)
{
    // Adds a single row (33x1) and a single column (1x3) to the kinds of size of the first test.
    struct Case {
        int width, height, dstPadding;
    } cases[] = {{704, 576, 0}, {35, 19, 3}, {33, 1, 0}, {1, 3, 2}};
    std::mt19937 random(9);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const RandomPicture picture(c.width, c.height, random);
        const int chromaWidth = picture.chromaWidth;
        const std::vector<uint8_t> &y = picture.y, &u = picture.u, &v = picture.v;
        const int stride = c.width + c.dstPadding;
        // scratch starts empty and is handed to the streamed conversion.
        std::vector<uint32_t> plain(size_t(stride) * c.height, 0xDEADBEEF), streamed(plain),
            scratch;
        ASSERT_TRUE(ConvertYv12ToBgrx(y.data(), c.width, u.data(), v.data(), chromaWidth, c.width,
                                      c.height, reinterpret_cast<uint8_t *>(plain.data()),
                                      stride * 4));
        ASSERT_TRUE(ConvertYv12ToBgrxStreamed(
            y.data(), c.width, u.data(), v.data(), chromaWidth, c.width, c.height,
            reinterpret_cast<uint8_t *>(streamed.data()), stride * 4, scratch));
        // Pixels are compared only after FinishStreaming.
        FinishStreaming();
        EXPECT_TRUE(streamed == plain);

        // Runs that start on odd and even rows, and single rows.
        std::vector<uint8_t> wanted(size_t(c.height));
        // A row is left out when row % 7 == 0 or row % 5 == 2: of rows 0 to 9 this keeps 1, 3-6
        // and 8-9, so runs start on odd and even rows and row 1 stands alone.
        for (int row = 0; row < c.height; ++row)
            wanted[size_t(row)] = row % 7 != 0 && row % 5 != 2;
        std::vector<uint32_t> some(plain.size(), 0xDEADBEEF);
        ASSERT_TRUE(ConvertYv12ToBgrxRows(y.data(), c.width, u.data(), v.data(), chromaWidth,
                                          c.width, wanted, reinterpret_cast<uint8_t *>(some.data()),
                                          stride * 4));
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < stride; ++col) {
                const size_t at = size_t(row) * stride + col;
                // Wanted rows must equal the full conversion in their first width pixels; left-out
                // rows and every padding word keep the fill.
                ASSERT_EQ(some[at], wanted[size_t(row)] && col < c.width ? plain[at] : 0xDEADBEEF)
                    << "row " << row << " column " << col;
            }
    }
}

TEST(Yv12ToBgrxTest, RefusesEmptySizesAndMissingPlanes)
{
    // Zero width, zero height, a null luma plane and a null destination must each be refused.
    uint8_t plane[4] = {}, out[16] = {};
    EXPECT_FALSE(ConvertYv12ToBgrx(plane, 2, plane, plane, 1, 0, 2, out, 8));
    EXPECT_FALSE(ConvertYv12ToBgrx(plane, 2, plane, plane, 1, 2, 0, out, 8));
    EXPECT_FALSE(ConvertYv12ToBgrx(nullptr, 2, plane, plane, 1, 2, 2, out, 8));
    EXPECT_FALSE(ConvertYv12ToBgrx(plane, 2, plane, plane, 1, 2, 2, nullptr, 8));
}

} // namespace
} // namespace glasspan
