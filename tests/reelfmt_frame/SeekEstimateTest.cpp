// The seek estimate of files without an index: exact, and inside the data for any stamps.
#include "lib/libreelfmt/SeekEstimate.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kFar = int64_t{1} << 62;

// The result clamps to begin or begin+length when time lies outside the stamps. It falls back to
// begin when the stamps span nothing or run backwards, or when the length is zero or less. For
// "middle": 512 + 1000 × (150−100)/(200−100) = 1012.
TEST(SeekEstimate, ProportionalExactAndInsideTheData)
{
    struct Case {
        const char *what;
        // begin and length give the data's byte range, and first and last give the stamps at its
        // two ends.
        int64_t begin, length, first, last, time, expected;
    } cases[] = {
        {"start", 512, 1000, 100, 200, 100, 512},
        {"middle", 512, 1000, 100, 200, 150, 1012},
        {"end", 512, 1000, 100, 200, 200, 1512},
        {"before the range", 512, 1000, 100, 200, 0, 512},
        {"after the range", 512, 1000, 100, 200, 900, 1512},
        {"one moment only", 512, 1000, 100, 100, 100, 512},
        {"stamps run backwards", 512, 1000, 200, 100, 150, 512},
        {"no data", 512, 0, 100, 200, 150, 512},
        {"negative length", 512, -40, 100, 200, 150, 512},
        // Closer than a double resolves near 2^62 (its step there is 1024).
        {"stamps near 2^62", 0, 1000, kFar, kFar + 1000, kFar + 500, 500},
        {"whole stamp range", 0, kMax, kMin, kMax, 0, kMax / 2},
        {"whole stamp range, last", 7, kMax - 7, kMin, kMax, kMax, kMax},
        {"huge file, tiny span", 0, kMax, kFar, kFar + 3, kFar + 1, kMax / 3},
    };
    // The extreme cases need the span and offset arithmetic to neither overflow nor round, for
    // example (kFar+1−kFar)/3 of kMax is kMax/3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EstimateSeekOffset(c.begin, c.length, c.first, c.last, c.time), c.expected);
    }
}

} // namespace
