// A machine-readable time stamp drawn into each picture: two rows of 32 black or white blocks
// along the bottom edge, robust against lossy coding and easy to find again in a decoded
// picture (engine captures, conversions).
//
// Cells 0,1 are white, black (start mark), 2..57 hold the stamp's low 56 bits (most significant
// first), 58..61 the XOR of its 14 nibbles, 62,63 black, white (end mark). Row 0 holds cells
// 0..31, row 1 cells 32..63; the rows are kBlockRowHeight pixels high each.
#pragma once

#include <cstdint>

namespace recwriter
{

constexpr int kBlockColumns = 32;
constexpr int kBlockRowHeight = 16;
constexpr int kBlockAreaHeight = 2 * kBlockRowHeight;

// Draws the stamp into the bottom kBlockAreaHeight rows of a luma plane.
void DrawBlockRow(uint8_t *y, int stride, int width, int height, int64_t stamp);

// Reads the stamp back from a (decoded) luma plane of the given size; false when the picture
// carries no readable block rows (marks or check do not match).
bool DecodeBlockRow(const uint8_t *y, int stride, int width, int height, int64_t *stamp);

} // namespace recwriter
