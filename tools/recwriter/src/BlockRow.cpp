/*
 * Draws a stamp and channel number as black and white blocks at the bottom of a luma plane, and
 * reads them back. CellsOf lays out two rows of kBlockColumns cells: a white and a black marker,
 * the stamp's low bits and the channel, a 4-bit XOR check, then black and white markers.
 * DrawBlockRow paints the cells in video-range levels; DecodeBlockRow averages each cell's centre,
 * calibrates white and black from the markers, and rejects the row when contrast, markers or check
 * disagree. Both place the cells through GeometryOf, so they agree for a given picture size.
 */
#include "recwriter/BlockRow.h"

#include <array>
#include <cstddef>

namespace recwriter
{
namespace
{

constexpr int kCells = 2 * kBlockColumns;
constexpr int kDataBits = kBlockStampBits + 4; // stamp, then channel
constexpr int kFirstDataCell = 2;
// Cells 0 and 1 are markers, then the data bits, then 4 check bits; the last two cells are markers
// again.
constexpr int kFirstCheckCell = kFirstDataCell + kDataBits;
// Video-range luma limits rather than 0 and 255.
constexpr uint8_t kWhite = 235;
constexpr uint8_t kBlack = 16;

// XOR of the value's kDataBits/4 nibbles: stamp 5 with channel 3 packs to 0x53, giving 3 ^ 5 = 6
// when the higher nibbles are zero.
uint8_t NibbleCheck(uint64_t value)
{
    uint8_t check = 0;
    for (int i = 0; i < kDataBits / 4; ++i)
        check ^= static_cast<uint8_t>((value >> (4 * i)) & 0xF);
    return check;
}

std::array<bool, kCells> CellsOf(int64_t stamp, int channel)
{
    // Only the low kBlockStampBits bits of the stamp are kept, so a decoder sees the stamp modulo
    // that power of two.
    const uint64_t stampBits =
        static_cast<uint64_t>(stamp) & ((uint64_t{1} << kBlockStampBits) - 1);
    const uint64_t value = stampBits << 4 | (static_cast<uint64_t>(channel) & 0xF);
    std::array<bool, kCells> cells{};
    cells[0] = true;
    cells[1] = false;
    // Data bits go most significant first, left to right from cell 2.
    for (int i = 0; i < kDataBits; ++i)
        cells[kFirstDataCell + i] = (value >> (kDataBits - 1 - i)) & 1;
    const uint8_t check = NibbleCheck(value);
    for (int i = 0; i < 4; ++i)
        cells[kFirstCheckCell + i] = (check >> (3 - i)) & 1;
    cells[kCells - 2] = false;
    cells[kCells - 1] = true;
    return cells;
}

struct Geometry {
    int blockWidth;
    int left;
    int top;
};

bool GeometryOf(int width, int height, Geometry *g)
{
    // Blocks under 4 pixels wide leave no centre after the quarter insets, and the picture must be
    // taller than the block area.
    g->blockWidth = width / kBlockColumns;
    if (g->blockWidth < 4 || height < kBlockAreaHeight + 8)
        return false;
    // Leftover width is split on both sides to centre the row.
    g->left = (width - g->blockWidth * kBlockColumns) / 2;
    g->top = height - kBlockAreaHeight;
    return true;
}

} // namespace

void DrawBlockRow(uint8_t *y, int stride, int width, int height, int64_t stamp, int channel)
{
    Geometry g;
    if (!y || !GeometryOf(width, height, &g))
        return;
    const auto cells = CellsOf(stamp, channel);
    for (int row = 0; row < kBlockAreaHeight; ++row) {
        uint8_t *line = y + static_cast<ptrdiff_t>(g.top + row) * stride;
        const int cellRow = row / kBlockRowHeight;
        for (int x = 0; x < width; ++x) {
            const int column = (x - g.left) / g.blockWidth;
            // Pixels outside the centred columns are painted black.
            if (x < g.left || column >= kBlockColumns) {
                line[x] = kBlack;
                continue;
            }
            line[x] = cells[cellRow * kBlockColumns + column] ? kWhite : kBlack;
        }
    }
}

bool DecodeBlockRow(const uint8_t *y, int stride, int width, int height, int64_t *stamp,
                    int *channel)
{
    Geometry g;
    if (!y || !stamp || !GeometryOf(width, height, &g))
        return false;
    // Average the middle of each cell, away from the edges that coding smears.
    std::array<int, kCells> level{};
    // Quarter insets: a 16-pixel block averages pixels 4 through 11.
    const int x0 = g.blockWidth / 4;
    const int x1 = g.blockWidth - g.blockWidth / 4;
    const int y0 = kBlockRowHeight / 4;
    const int y1 = kBlockRowHeight - kBlockRowHeight / 4;
    for (int cell = 0; cell < kCells; ++cell) {
        const int left = g.left + (cell % kBlockColumns) * g.blockWidth;
        const int top = g.top + (cell / kBlockColumns) * kBlockRowHeight;
        int sum = 0;
        int count = 0;
        for (int row = top + y0; row < top + y1; ++row) {
            const uint8_t *line = y + static_cast<ptrdiff_t>(row) * stride;
            for (int x = left + x0; x < left + x1; ++x) {
                sum += line[x];
                ++count;
            }
        }
        level[cell] = sum / count;
    }
    // The marker cells give the white and black levels as coded, so the threshold follows
    // brightness shifts.
    const int white = (level[0] + level[kCells - 1]) / 2;
    const int black = (level[1] + level[kCells - 2]) / 2;
    // A drawn row has 235 - 16 = 219 between the levels; under 64 the area is taken not to hold a
    // block row.
    if (white - black < 64)
        return false;
    const int threshold = (white + black) / 2;
    std::array<bool, kCells> cells{};
    for (int cell = 0; cell < kCells; ++cell)
        cells[cell] = level[cell] > threshold;
    // The markers must read white, black, ..., black, white.
    if (!cells[0] || cells[1] || cells[kCells - 2] || !cells[kCells - 1])
        return false;
    uint64_t value = 0;
    for (int i = 0; i < kDataBits; ++i)
        value = (value << 1) | (cells[kFirstDataCell + i] ? 1 : 0);
    uint8_t check = 0;
    for (int i = 0; i < 4; ++i)
        check = static_cast<uint8_t>((check << 1) | (cells[kFirstCheckCell + i] ? 1 : 0));
    if (check != NibbleCheck(value))
        return false;
    *stamp = static_cast<int64_t>(value >> 4);
    // The channel output is optional; the stamp holds only the low bits that CellsOf wrote.
    if (channel)
        *channel = static_cast<int>(value & 0xF);
    return true;
}

} // namespace recwriter
