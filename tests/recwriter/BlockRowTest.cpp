/*
 * Checks that DrawBlockRow paints a stamp and a channel into an 8-bit luma plane and that
 * DecodeBlockRow reads both back. The cases vary the picture size, use a stride wider than the
 * width, and push the stamp to its edges. The second test checks that decoding returns false for a
 * plain picture, a row with one corrupted cell, a null plane and a picture too small to hold the
 * row.
 */
#include "recwriter/BlockRow.h"

#include "recwriter/RecordingPlan.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using recwriter::DecodeBlockRow;
using recwriter::DrawBlockRow;

TEST(BlockRowTest, RoundTripsStampAndChannelAtSeveralSizes)
{
    // Adds 40000 to a real start time, so the stamp is not on a whole second.
    const int64_t stamp2026 = recwriter::ToStamp({2026, 12, 14, 8, 15, 0}) + 40000;
    // The cases include strides wider than the width (192 for 176, 1344 for 1280), so decoding
    // must step rows by stride, not width. They also include the largest value that
    // kBlockStampBits allows, an alternating bit pattern, stamp 0 and a late calendar stamp.
    struct Case {
        int width, height, stride;
        int64_t stamp;
        int channel;
    } cases[] = {
        {352, 288, 352, stamp2026, 0},
        {176, 144, 192, stamp2026 + 1, 15},
        {704, 576, 704, 0, 3},
        {1280, 720, 1344, (int64_t{1} << recwriter::kBlockStampBits) - 1, 9},
        {352, 288, 384, 0x000AAAAAAAAAAAAA, 10},
        {352, 288, 352, recwriter::ToStamp({2050, 12, 31, 23, 59, 59}) + 999999, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stamp " << c.stamp);
        // A mid-grey fill of 90 keeps the background away from both black and white, so the row
        // has to stand out on its own.
        std::vector<uint8_t> y(static_cast<size_t>(c.stride) * c.height, 90);
        DrawBlockRow(y.data(), c.stride, c.width, c.height, c.stamp, c.channel);
        // The -1 seeds catch a decode that returns true without writing its outputs.
        int64_t read = -1;
        int channel = -1;
        ASSERT_TRUE(DecodeBlockRow(y.data(), c.stride, c.width, c.height, &read, &channel));
        EXPECT_EQ(read, c.stamp);
        EXPECT_EQ(channel, c.channel);
    }
}

TEST(BlockRowTest, RejectsPicturesWithoutAValidRow)
{
    const int w = 352, h = 288;
    // A uniform plane of 128 has no row in it, so decoding must return false.
    std::vector<uint8_t> blank(static_cast<size_t>(w) * h, 128);
    int64_t stamp = 0;
    EXPECT_FALSE(DecodeBlockRow(blank.data(), w, w, h, &stamp));

    // One flipped data cell must fail the check rather than give a wrong stamp.
    std::vector<uint8_t> y(static_cast<size_t>(w) * h, 60);
    DrawBlockRow(y.data(), w, w, h, 123456789);
    // The data cell is found the way the row is laid out: the cell width is the floor of the width
    // over kBlockColumns, leftover pixels are split evenly as a left margin, and ten cell widths
    // more give column index 10.
    const int blockWidth = w / recwriter::kBlockColumns;
    const int left = (w - blockWidth * recwriter::kBlockColumns) / 2 + 10 * blockWidth;
    // Only the rows from the top of the block area down to kBlockRowHeight above the bottom are
    // inverted (XOR 0xFF), so the damage stays inside the data cells of that one column.
    for (int row = h - recwriter::kBlockAreaHeight; row < h - recwriter::kBlockRowHeight; ++row) {
        for (int x = left; x < left + blockWidth; ++x)
            y[static_cast<size_t>(row) * w + x] ^= 0xFF;
    }
    EXPECT_FALSE(DecodeBlockRow(y.data(), w, w, h, &stamp));

    EXPECT_FALSE(DecodeBlockRow(nullptr, w, w, h, &stamp));
    // With width 64 and height 20 the row cannot fit, so decoding returns false rather than
    // reading outside the plane.
    EXPECT_FALSE(DecodeBlockRow(y.data(), w, 64, 20, &stamp)); // too small to hold a row
}

} // namespace
