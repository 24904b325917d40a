// Where a time probably lies in a file without an index: the time's share of the stamp range,
// applied to the data's byte range. Stamps come from the file and may be anything, so the
// arithmetic is exact (128-bit) and the answer always lies inside the data.
#pragma once

#include <cstdint>

// begin + length x (time - first) / (last - first), with time held to [first, last]. Answers
// begin when the range is empty (last <= first) or the length is not positive.
int64_t EstimateSeekOffset(int64_t begin, int64_t length, int64_t first, int64_t last,
                           int64_t time);
