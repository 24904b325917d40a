// The software displayer's scaling into the X image, row by row, against
// libyuv scaling the whole rectangle in one call: the same pixel for every
// place, mirror and flip, and nothing written outside the destination.
#include "SoftwareBlit.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libyuv/scale_argb.h>
#include <memory>
#include <random>
#include <vector>

namespace glasspan
{
namespace
{

// Every target pixel starts with this value, in both ScalePixels' target and Reference's, so any
// pixel still holding it was never written and a write outside the destination shows as a
// mismatch.
constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
};

// Seed 11 makes the same picture on every run; masking to the low 24 bits leaves the top byte
// zero, so no source pixel equals kUntouched.
Picture NoisePicture(int width, int height)
{
    Picture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    std::mt19937 random(11);
    for (uint32_t &pixel : picture.pixels)
        pixel = random() & 0x00FFFFFFu;
    return picture;
}

// What the whole-rectangle scaler makes, in a target of the given size.
std::vector<uint32_t> Reference(const Picture &picture, const RECT &src, bool mirror, bool flip,
                                int targetWidth, int targetHeight, const RECT &dest,
                                const PixelPacking &packing)
{
    std::vector<uint32_t> target(size_t(targetWidth) * targetHeight, kUntouched);
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // Both pointers start at their rectangle's top-left corner, found as row times row length plus
    // column.
    const uint32_t *from = picture.pixels.data() + size_t(src.top) * picture.width + src.left;
    uint32_t *to = target.data() + size_t(dest.top) * targetWidth + dest.left;
    // A negative source width or height asks libyuv to mirror or flip; strides are widths times 4
    // bytes; kFilterNone samples the nearest pixel, so the exact comparison below is fair.
    EXPECT_EQ(libyuv::ARGBScale(reinterpret_cast<const uint8_t *>(from), picture.width * 4,
                                mirror ? -sw : sw, flip ? -sh : sh, reinterpret_cast<uint8_t *>(to),
                                targetWidth * 4, dw, dh, libyuv::kFilterNone),
              0);
    for (int row = dest.top; row < dest.bottom; ++row)
        RepackPixels(target.data() + size_t(row) * targetWidth + dest.left, dw, packing);
    return target;
}

TEST(SoftwareBlitTest, RowScalingMatchesWholeRectangleScaling)
{
    // source is cut from the picture and dest is written in a target of targetWidth by
    // targetHeight; each stride equals its width.
    struct Case {
        int pictureWidth, pictureHeight;
        RECT source;
        int targetWidth, targetHeight;
        RECT dest;
    } cases[] = {
        {704, 576, {0, 0, 704, 576}, 1280, 1047, {0, 0, 1280, 1047}}, // up
        {704, 576, {0, 0, 704, 576}, 400, 327, {0, 0, 400, 327}},     // down
        {176, 144, {0, 0, 176, 144}, 176, 144, {0, 0, 176, 144}},     // same size
        {176, 144, {0, 0, 176, 144}, 352, 288, {0, 0, 352, 288}},     // twice
        {176, 144, {0, 0, 176, 144}, 88, 72, {0, 0, 88, 72}},         // half
        {176, 144, {0, 0, 176, 144}, 59, 48, {0, 0, 59, 48}},         // a third
        {176, 144, {0, 0, 176, 144}, 176, 225, {0, 0, 176, 225}},     // rows only
        {176, 144, {0, 0, 176, 144}, 250, 144, {0, 0, 250, 144}},     // columns only
        {176, 144, {0, 0, 176, 144}, 200, 125, {18, 0, 182, 125}},    // letterboxed
        {176, 144, {25, 12, 75, 63}, 160, 119, {0, 0, 160, 119}},     // cut
        {35, 19, {0, 0, 35, 19}, 97, 53, {3, 2, 94, 51}},             // odd sizes
        {35, 19, {1, 1, 34, 18}, 1, 1, {0, 0, 1, 1}},                 // one pixel
        {704, 576, {0, 0, 704, 576}, 1283, 900, {0, 0, 1283, 900}},   // rows not aligned
    };
    // bgrx is the default packing and rgbx a second one; IsBgrx in the trace tells which a variant
    // used.
    const PixelPacking bgrx, rgbx{0, 8, 16};
    for (const Case &c : cases) {
        const Picture picture = NoisePicture(c.pictureWidth, c.pictureHeight);
        struct Variant {
            bool mirror, flip;
            // A reference to bgrx or rgbx, which are declared outside the loops and so outlive
            // every variant.
            const PixelPacking &packing;
            bool streaming;
        } variants[] = {{false, false, bgrx, true}, {true, false, bgrx, true},
                        {false, true, bgrx, true},  {true, true, bgrx, true},
                        {true, false, rgbx, true},  {false, true, bgrx, false},
                        {true, false, bgrx, false}, {true, true, rgbx, false}};
        for (const Variant &v : variants) {
            SCOPED_TRACE(::testing::Message()
                         << c.pictureWidth << "x" << c.pictureHeight << " to " << c.targetWidth
                         << "x" << c.targetHeight << " mirror " << v.mirror << " flip " << v.flip
                         << " bgrx " << v.packing.IsBgrx() << " streaming " << v.streaming);
            // Aligned like a shared-memory image, so that rows whose start
            // is aligned are streamed straight from the scaler.
            const size_t count = size_t(c.targetWidth) * c.targetHeight;
            // aligned_alloc needs a size that is a multiple of the alignment, so the byte count is
            // rounded up: 97 by 53 is 5141 pixels, 20564 bytes, rounded to 20608; memory from
            // aligned_alloc is released with std::free.
            const std::unique_ptr<uint32_t[], decltype(&std::free)> target(
                static_cast<uint32_t *>(std::aligned_alloc(64, (count * 4 + 63) / 64 * 64)),
                &std::free);
            ASSERT_NE(target, nullptr);
            std::fill_n(target.get(), count, kUntouched);
            ScaleScratch scratch;
            // ScalePixels returns false for rectangles outside their images, as the next test
            // shows, so this assertion also says every case here is valid.
            ASSERT_TRUE(ScalePixels(picture.pixels.data(), picture.width, picture.height,
                                    picture.width, c.source, v.mirror, v.flip, target.get(),
                                    c.targetWidth, c.targetHeight, c.targetWidth, c.dest, v.packing,
                                    v.streaming, scratch));
            const std::vector<uint32_t> expected =
                Reference(picture, c.source, v.mirror, v.flip, c.targetWidth, c.targetHeight,
                          c.dest, v.packing);
            // Compares all count pixels, those outside dest included, so a stray write or a
            // skipped row fails.
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.get()));
        }
    }
}

// Zero width, right past the width of 8, negative left and left beyond right; each is tried once
// as source and once as destination, with the other rectangle whole.
TEST(SoftwareBlitTest, RectanglesOutsideTheirImagesDrawNothing)
{
    const Picture picture = NoisePicture(8, 8);
    const RECT whole = {0, 0, 8, 8};
    const RECT bad[] = {{0, 0, 0, 8}, {0, 0, 9, 8}, {-1, 0, 8, 8}, {4, 4, 3, 8}};
    std::vector<uint32_t> target(64, kUntouched);
    ScaleScratch scratch;
    for (const RECT &rect : bad) {
        EXPECT_FALSE(ScalePixels(picture.pixels.data(), 8, 8, 8, rect, false, false, target.data(),
                                 8, 8, 8, whole, PixelPacking{}, true, scratch));
        EXPECT_FALSE(ScalePixels(picture.pixels.data(), 8, 8, 8, whole, false, false, target.data(),
                                 8, 8, 8, rect, PixelPacking{}, true, scratch));
    }
    // The one target is shared by all eight calls, so this single check covers every one of them.
    EXPECT_EQ(target, std::vector<uint32_t>(64, kUntouched));
}

} // namespace
} // namespace glasspan
