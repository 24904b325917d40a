// The software displayer's present step without X: where the picture lands
// in the window, and the scaling with flips into the shown image.
#pragma once

#include "NearestColumns.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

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

// The rows nearest-pixel scaling takes from a source rectangle for a target
// of targetRows rows, as libyuv takes them: a 16.16 step of source rows per
// target row, starting half a step in, counted from the bottom when flipped.
class NearestRows
{
public:
    NearestRows(const RECT &source, int targetRows, bool flip);
    // The picture row shown in targetRow (0 to targetRows - 1).
    int operator()(int targetRow) const;

private:
    int m_top;
    int m_height;
    int m_step;
    bool m_flip;
};

// What the scaling keeps from one call to the next: the column picks of the
// last geometry and a row on its way.
struct ScaleScratch {
    NearestColumns columns;
    std::vector<uint32_t> row;
};

// Scales the source rectangle of a 32-bit blue-green-red-unused picture
// (stride in pixels) onto dest of a target (stride in pixels) by nearest
// pixel, mirrored left-right and/or flipped up-down, and writes it in the
// target's packing. Each source row is scaled once, however many target rows
// show it, and written into the target with ordinary or streaming stores
// (after streaming, call FinishStreaming() before handing the target to its
// reader). False, with nothing drawn, when either rectangle is
// empty or not inside its image.
bool ScalePixels(const uint32_t *source, int sourceWidth, int sourceHeight, int sourceStride,
                 const RECT &sourceRect, bool mirrorLeftRight, bool flipUpDown, uint32_t *target,
                 int targetWidth, int targetHeight, int targetStride, const RECT &dest,
                 const PixelPacking &packing, bool streaming, ScaleScratch &scratch);

// Rewrites count blue-green-red-unused pixels in place into packing.
void RepackPixels(uint32_t *pixels, int count, const PixelPacking &packing);

// Sets every pixel of a width x height target outside keep to black, with
// ordinary or streaming stores.
void ClearOutside(uint32_t *target, int width, int height, int stride, const RECT &keep,
                  bool streaming);

} // namespace glasspan
