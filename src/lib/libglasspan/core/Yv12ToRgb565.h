// Planar 4:2:0 to 16-bit RGB 5-6-5 pixels, for 16-bit visuals of the software
// displayer. Luma enters without the 16..235 expansion; the packing tables clamp
// sums that leave 0..255.
#pragma once

#include <cstdint>

// Number of set bits of a colour mask.
int CountBits(uint32_t mask);
// Position of the lowest set bit of a colour mask; 32 for an empty mask.
int LowestBit(uint32_t mask);

struct Rgb565Tables {
    int32_t luma[256];   // s
    int32_t vRed[256];   // trunc((s - 128) * 1.4013377926421404)
    int32_t vGreen[256]; // trunc((s - 128) * -0.7136038186157518)
    int32_t uGreen[256]; // trunc((s - 128) * -0.34441087613293053)
    int32_t uBlue[256];  // trunc((s - 128) * 1.7734138972809665)
    // Packing tables for the masks 0xF800, 0x07E0 and 0x001F, indexed by a
    // channel sum in -256..511 (use the Pack* helpers below): entries below 0
    // hold the entry of 0, entries above 255 the entry of 255.
    uint16_t red[768];
    uint16_t green[768];
    uint16_t blue[768];

    uint16_t PackRed(int sum) const { return red[sum + 256]; }
    uint16_t PackGreen(int sum) const { return green[sum + 256]; }
    uint16_t PackBlue(int sum) const { return blue[sum + 256]; }
};

// Returns the process-wide tables, building them on the first call (thread safe).
const Rgb565Tables &BuildRgb565Tables();

// Converts width x height pixels into dst (16-bit pixels, destination stride =
// width pixels). Two rows per pass, two pixels per step sharing one U and one V
// sample; an odd last row or column is not written. Note the plane order Y, V, U.
// Each source plane is read with its own stride. Nothing is written when a
// pointer is null or a size is not positive.
void YV12ToRGB565(const uint8_t *y, int yStride, const uint8_t *v, const uint8_t *u, int uvStride,
                  uint16_t *dst, int width, int height);
