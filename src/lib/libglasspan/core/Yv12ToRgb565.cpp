/*
 * Converts planar 4:2:0 pictures to 16-bit 5-6-5 pixels using integer tables built once.
 * YV12ToRGB565 walks two rows at a time and adds each pixel's luma to chroma offsets shared by its
 * 2 x 2 block. Pack sends each channel sum through a table that clamps it and shifts it into its
 * bit field.
 */
#include "core/Yv12ToRgb565.h"

#include <cstddef>

namespace
{

// (c >> (8 - bits)) << shift for c in 0..255, stretched over -256..511 so that
// sums leaving 0..255 are clamped by the lookup itself.
void BuildPackTable(uint16_t *table, uint32_t mask)
{
    // 0xF800 gives 5 bits at shift 11, so 255 packs to 31 << 11 = 0xF800.
    const int bits = CountBits(mask);
    const int shift = LowestBit(mask);
    for (int index = -256; index < 512; ++index) {
        const int c = index < 0 ? 0 : (index > 255 ? 255 : index);
        uint32_t entry = 0;
        // An empty mask (shift 32) or one wider than 8 bits leaves every entry 0.
        if (bits > 0 && bits <= 8 && shift < 32)
            entry = static_cast<uint32_t>(c >> (8 - bits)) << shift;
        table[index + 256] = static_cast<uint16_t>(entry);
    }
}

Rgb565Tables MakeRgb565Tables()
{
    Rgb565Tables t{};
    for (int s = 0; s < 256; ++s) {
        const int k = s - 128;
        t.luma[s] = s;
        // Conversion to int truncates toward zero.
        t.vRed[s] = static_cast<int32_t>(k * 1.4013377926421404);
        t.vGreen[s] = static_cast<int32_t>(k * -0.7136038186157518);
        t.uGreen[s] = static_cast<int32_t>(k * -0.34441087613293053);
        t.uBlue[s] = static_cast<int32_t>(k * 1.7734138972809665);
    }
    BuildPackTable(t.red, 0xF800);
    BuildPackTable(t.green, 0x07E0);
    BuildPackTable(t.blue, 0x001F);
    return t;
}

// Red sums reach at most 255 + 177 = 432 and blue sums at least -226, so the lookups stay within
// their 768 entries.
inline uint16_t Pack(const Rgb565Tables &t, int luma, int red, int green, int blue)
{
    return static_cast<uint16_t>(t.PackRed(luma + red) | t.PackGreen(luma + green) |
                                 t.PackBlue(luma + blue));
}

} // namespace

int CountBits(uint32_t mask)
{
    int count = 0;
    // Each step clears the lowest set bit, so there is one pass per set bit.
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

int LowestBit(uint32_t mask)
{
    // The shift loop below would never end on 0.
    if (mask == 0)
        return 32;
    int bit = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

const Rgb565Tables &BuildRgb565Tables()
{
    static const Rgb565Tables tables = MakeRgb565Tables();
    return tables;
}

void YV12ToRGB565(const uint8_t *y, int yStride, const uint8_t *v, const uint8_t *u, int uvStride,
                  uint16_t *dst, int width, int height)
{
    if (!y || !v || !u || !dst || width <= 0 || height <= 0)
        return;
    const Rgb565Tables &t = BuildRgb565Tables();
    for (int pair = 0; pair < height / 2; ++pair) {
        const uint8_t *y0 = y + static_cast<ptrdiff_t>(2 * pair) * yStride;
        const uint8_t *y1 = y0 + yStride;
        const uint8_t *uRow = u + static_cast<ptrdiff_t>(pair) * uvStride;
        const uint8_t *vRow = v + static_cast<ptrdiff_t>(pair) * uvStride;
        uint16_t *d0 = dst + static_cast<ptrdiff_t>(2 * pair) * width;
        uint16_t *d1 = d0 + width;
        for (int i = 0; i < width / 2; ++i) {
            const int red = t.vRed[vRow[i]];
            // Here the green tables hold negative products and are added.
            const int green = t.vGreen[vRow[i]] + t.uGreen[uRow[i]];
            const int blue = t.uBlue[uRow[i]];
            d0[2 * i] = Pack(t, t.luma[y0[2 * i]], red, green, blue);
            d0[2 * i + 1] = Pack(t, t.luma[y0[2 * i + 1]], red, green, blue);
            d1[2 * i] = Pack(t, t.luma[y1[2 * i]], red, green, blue);
            d1[2 * i + 1] = Pack(t, t.luma[y1[2 * i + 1]], red, green, blue);
        }
    }
}
