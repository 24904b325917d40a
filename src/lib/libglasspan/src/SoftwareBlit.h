// The software displayer's present step without X: where the picture lands
// in the window, and the scaling with flips into the shown image.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace glasspan
{

// Destination of the picture inside a drawn area of areaWidth x areaHeight:
// the whole area, or with keepAspect the centred part of the picture's shape
// (integer arithmetic, the offsets rounded down).
RECT ComputeSoftwareDestination(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight,
                                bool keepAspect);

// Pixel layout of the target image.
struct PixelPacking {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    // Bytes blue, green, red, unused: the layout of the picture canvas.
    bool IsBgrx() const { return redShift == 16 && greenShift == 8 && blueShift == 0; }
};

// Scales the source rectangle of a 32-bit blue-green-red-unused picture
// (stride in pixels) onto dest of a target of the same layout (stride in
// pixels) by nearest pixel, mirrored left-right and/or flipped up-down.
// False, with nothing drawn, when either rectangle is empty or not inside
// its image.
bool ScalePixels(const uint32_t *source, int sourceWidth, int sourceHeight, int sourceStride,
                 const RECT &sourceRect, bool mirrorLeftRight, bool flipUpDown, uint32_t *target,
                 int targetWidth, int targetHeight, int targetStride, const RECT &dest);

// Rewrites the blue-green-red-unused pixels of rect in place into packing.
void RepackPixels(uint32_t *target, int stride, const RECT &rect, const PixelPacking &packing);

// Sets every pixel of a width x height target outside keep to black.
void ClearOutside(uint32_t *target, int width, int height, int stride, const RECT &keep);

} // namespace glasspan
