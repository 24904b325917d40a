// Streaming copies and fills at every alignment of the destination: the
// unaligned head and tail are written too, and nothing beside them.
#include "StreamingStores.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace glasspan
{
namespace
{

// Fill pattern of the bytes around the range; every byte outside the written range must still hold
// it afterwards.
constexpr uint8_t kUntouched = 0xA5;

TEST(StreamingStoresTest, CopyWritesExactlyTheRangeAtAnyAlignment)
{
    // Lengths below, at and just past 16 and 64, plus one long run whose 7 extra bytes leave a
    // tail, so heads and tails of many sizes are met.
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 100, 2816 + 7};
    std::vector<uint8_t> source(3000);
    std::iota(source.begin(), source.end(), uint8_t(1));
    for (size_t length : lengths)
        for (size_t offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE(::testing::Message() << "length " << length << " offset " << offset);
            // Room before and after, and a source that is misaligned too.
            std::vector<uint8_t> target(length + 64, kUntouched);
            uint8_t *at = target.data() + 16 + offset;
            // at ends offset bytes past a 16-byte boundary: with data ending in 0x…8, at = data +
            // 8 + offset. At least one byte stays free before it, and more than 32 after the
            // range.
            at -= reinterpret_cast<uintptr_t>(target.data()) % 16; // offset counts from a boundary
            // The source starts three bytes into its vector, which holds enough for the longest
            // length plus those 3.
            StreamCopy(at, source.data() + 3, length);
            FinishStreaming();
            for (size_t i = 0; i < target.size(); ++i) {
                // Index of byte i relative to at, negative before the range; only indexes 0 to
                // length-1 must match the source.
                const ptrdiff_t inRange = target.data() + i - at;
                const uint8_t want = inRange >= 0 && size_t(inRange) < length
                                         ? source[3 + size_t(inRange)]
                                         : kUntouched;
                ASSERT_EQ(target[i], want) << "byte " << inRange;
            }
        }
}

TEST(StreamingStoresTest, FillWritesExactlyTheRangeAtAnyAlignment)
{
    const size_t counts[] = {0, 1, 3, 4, 5, 17, 704};
    for (size_t count : counts)
        for (size_t offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(::testing::Message() << "count " << count << " offset " << offset);
            std::vector<uint32_t> target(count + 16, 0xA5A5A5A5u);
            uint32_t *at = target.data() + 4 + offset;
            // Same scheme in words: at is offset words past a 16-byte boundary, given the 4-byte
            // alignment of uint32_t storage; with data % 16 == 12, at = data + 1 + offset.
            at -= reinterpret_cast<uintptr_t>(target.data()) % 16 / 4;
            StreamFill(at, 0x00123456u, count);
            FinishStreaming();
            for (size_t i = 0; i < target.size(); ++i) {
                const ptrdiff_t inRange = target.data() + i - at;
                const bool written = inRange >= 0 && size_t(inRange) < count;
                ASSERT_EQ(target[i], written ? 0x00123456u : 0xA5A5A5A5u) << "word " << inRange;
            }
        }
}

} // namespace
} // namespace glasspan
