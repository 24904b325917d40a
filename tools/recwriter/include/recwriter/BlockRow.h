// A machine-readable time stamp and channel drawn into each picture: two rows of 32 black or
// white blocks along the bottom edge, robust against lossy coding and easy to find again in a
// decoded picture (engine captures, conversions, tiled pictures).
//
// Cells 0,1 are white, black (start mark); 2..53 hold the stamp's low 52 bits (most significant
// first, enough up to the year 2112), 54..57 the channel (0..15), 58..61 the XOR of the 14
// nibbles of those 56 bits, 62,63 black, white (end mark). Row 0 holds cells 0..31, row 1 cells
// 32..63; the rows are kBlockRowHeight pixels high each.
#pragma once

#include <cstdint>

namespace recwriter
{

constexpr int kBlockColumns = 32;
constexpr int kBlockRowHeight = 16;
constexpr int kBlockAreaHeight = 2 * kBlockRowHeight;

constexpr int kBlockStampBits = 52;

// Draws stamp and channel into the bottom kBlockAreaHeight rows of a luma plane.
void DrawBlockRow(uint8_t *y, int stride, int width, int height, int64_t stamp, int channel = 0);

// Reads stamp (and channel, when asked) back from a (decoded) luma plane of the given size;
// false when the picture carries no readable block rows (marks or check do not match).
bool DecodeBlockRow(const uint8_t *y, int stride, int width, int height, int64_t *stamp,
                    int *channel = nullptr);

} // namespace recwriter
