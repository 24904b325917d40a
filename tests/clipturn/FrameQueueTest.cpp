/*
 * Tests CFrameQueue, a ring of frames bounded by both a frame count and a byte count, both set in
 * Create. Push takes a header of type, length and stamp plus the bytes, and returns 1, or 0 when
 * refused. Pop hands the oldest frame out into a caller buffer or a padded FrameBuffer, and
 * returns -1 when the caller's buffer is too short. The find and drop calls search or thin the
 * queue by stamp, type or count.
 */
#include "FrameQueue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

namespace
{
// The bytes count up from first and wrap past 255, so a shifted or wrongly joined copy compares
// unequal.
std::vector<uint8_t> Bytes(int n, uint8_t first)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}
} // namespace

TEST(FrameQueue, HoldsAtMostItsFrameCountAndBytes)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(300, 1536000), 1);
    const uint8_t byte = 7;
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(q.Push({1, 1, uint64_t(i)}, &byte), 1) << i;
    // The count limit refuses the 301st frame even though nearly all 1536000 bytes are free.
    EXPECT_EQ(q.Push({1, 1, 300}, &byte), 0);
    EXPECT_EQ(q.GetCount(), 300);

    CFrameQueue small;
    ASSERT_EQ(small.Create(10, 100), 1);
    std::vector<uint8_t> big(101, 1);
    // 101 bytes cannot fit a 100-byte queue; exactly 100 fit and leave no free bytes.
    EXPECT_EQ(small.Push({1, 101, 0}, big.data()), 0);
    EXPECT_EQ(small.Push({1, 100, 0}, big.data()), 1);
    EXPECT_EQ(small.GetFreeBytes(), 0);
}

TEST(FrameQueue, WrapsFramesAroundTheRingEnd)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(10, 1000), 1);
    auto first = Bytes(700, 0);
    ASSERT_EQ(q.Push({0, 700, 1}, first.data()), 1);
    std::vector<uint8_t> out(1000);
    QueuedFrame f;
    ASSERT_EQ(q.Pop(&f, out.data(), int(out.size())), 1);
    // After 700 bytes went in and out, 600 more do not fit in the 300 left before the ring's end,
    // so this frame must cross that end and still come out whole.
    auto second = Bytes(600, 50);
    ASSERT_EQ(q.Push({1, 600, 2}, second.data()), 1);
    ASSERT_EQ(q.Pop(&f, out.data(), int(out.size())), 1);
    EXPECT_EQ(f.length, 600);
    EXPECT_EQ(f.stamp, 2u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 600), second);
    EXPECT_EQ(q.GetFreeBytes(), 1000);
}

TEST(FrameQueue, TooLongForTheCallersBufferIsTakenOutUncopied)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(10, 1000), 1);
    auto data = Bytes(300, 0);
    ASSERT_EQ(q.Push({2, 300, 5}, data.data()), 1);
    ASSERT_EQ(q.Push({2, 10, 6}, data.data()), 1);
    std::vector<uint8_t> out(100, 0xEE);
    QueuedFrame f;
    // A frame longer than the buffer is removed anyway: Pop returns -1 with its length and leaves
    // the buffer untouched, and the next Pop gives the frame stamped 6.
    EXPECT_EQ(q.Pop(&f, out.data(), int(out.size())), -1);
    EXPECT_EQ(f.length, 300);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(q.Pop(&f, out.data(), int(out.size())), 1);
    EXPECT_EQ(f.stamp, 6u);
}

TEST(FrameQueue, HandsOutEachFrameInItsOwnBufferWithZeroedPadding)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(10, 1000), 1);
    const auto data = Bytes(300, 1);
    ASSERT_EQ(q.Push({0, 300, 5}, data.data()), 1);
    ASSERT_EQ(q.Push({1, 200, 6}, data.data()), 1);
    QueuedFrame f;
    FrameBuffer first;
    ASSERT_EQ(q.Pop(&f, &first), 1);
    ASSERT_TRUE(first);
    // The decoder reads past the end of a packet: its buffer carries padding.
    ASSERT_EQ(first->size, size_t(300 + AV_INPUT_BUFFER_PADDING_SIZE));
    EXPECT_EQ(std::vector<uint8_t>(first->data, first->data + 300), data);
    EXPECT_TRUE(std::all_of(first->data + 300, first->data + first->size,
                            [](uint8_t b) { return b == 0; }));
    // The bytes taken out stay the caller's while the queue goes on.
    EXPECT_EQ(q.GetFreeBytes(), 800);
    // Refilling all 800 free bytes and then clearing must not touch the bytes already handed out.
    ASSERT_EQ(q.Push({1, 800, 7}, Bytes(800, 9).data()), 1);
    q.Clear();
    EXPECT_EQ(first->data[0], 1);
}

TEST(FrameQueue, DropAndFind)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(10, 1000), 1);
    const uint8_t b = 0;
    for (uint64_t s : {10, 20, 30, 40})
        q.Push({int(s / 10 == 2 ? 2 : 1), 1, s}, &b);
    const int types[] = {0, 1, 3};
    uint64_t stamp = 0;
    // Stamps 10, 30 and 40 are type 1 and stamp 20 is type 2; the stamp of the first frame of any
    // listed type is reported.
    ASSERT_EQ(q.FindFirstOfTypes(types, 3, &stamp), 1);
    EXPECT_EQ(stamp, 10u);
    q.Pop(nullptr, nullptr, 0);
    ASSERT_EQ(q.FindFirstOfTypes(types, 3, &stamp), 1); // skips the type-2 frame at 20
    EXPECT_EQ(stamp, 30u);

    q.Clear();
    for (uint64_t s : {10, 20, 30, 40})
        q.Push({1, 1, s}, &b);
    // Of the stamps 10 to 40 only 40 stays: the frames at 10, 20 and 30 are dropped.
    q.DropUntil(25);
    EXPECT_EQ(q.GetCount(), 1);
    ASSERT_EQ(q.PeekHeadStamp(&stamp), 1);
    EXPECT_EQ(stamp, 40u);

    q.Clear();
    for (int i = 0; i < 8; ++i)
        q.Push({1, 1, uint64_t(i)}, &b);
    // Keeps the newest three, stamps 5, 6 and 7.
    q.DropToCount(3);
    EXPECT_EQ(q.GetCount(), 3);
    ASSERT_EQ(q.PeekHeadStamp(&stamp), 1);
    EXPECT_EQ(stamp, 5u);
}

// One type goes from anywhere in the queue, across the end of the ring; the
// rest keep their order, bytes and room.
TEST(FrameQueue, DropTypeKeepsTheOthersInOrder)
{
    CFrameQueue q;
    ASSERT_EQ(q.Create(6, 1000), 1);
    const auto bytes = Bytes(8, 0);
    for (int i = 0; i < 4; ++i) { // the head moves on, so that the ring wraps
        q.Push({1, 8, 0}, bytes.data());
        q.Pop(nullptr, nullptr, 0);
    }
    const int types[] = {2, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(q.Push({types[i], 8, uint64_t(i)}, bytes.data()), 1);
    // Type 2 holds stamps 0, 2 and 4; stamps 1, 3 and 5 stay, and their 8 bytes each are still
    // counted against the 1000.
    q.DropType(2);
    EXPECT_EQ(q.GetCount(), 3);
    EXPECT_EQ(q.GetFreeBytes(), 1000 - 3 * 8);
    for (uint64_t expected : {1, 3, 5}) {
        QueuedFrame frame;
        std::vector<uint8_t> out(8);
        ASSERT_EQ(q.Pop(&frame, out.data(), 8), 1);
        EXPECT_EQ(frame.stamp, expected);
        EXPECT_EQ(out, bytes);
    }
    EXPECT_EQ(q.Push({1, 8, 9}, bytes.data()), 1); // the slots are free again
}

TEST(FrameQueue, WithoutStorageRefusesEverything)
{
    CFrameQueue q;
    // A zero frame count fails Create, and the queue then refuses every push and pop, even an
    // empty push.
    EXPECT_EQ(q.Create(0, 100), 0);
    const uint8_t b = 0;
    EXPECT_EQ(q.Push({1, 1, 1}, &b), 0);
    EXPECT_EQ(q.Pop(nullptr, nullptr, 0), 0);
    EXPECT_EQ(q.Push({1, 0, 1}, nullptr), 0);
}
