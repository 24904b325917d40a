// A background with texture and motion for synthetic pictures: a coarse noise pattern drifting
// across the picture, diagonal bands sweeping the other way, and a fine grain that changes with
// every picture, like a camera's sensor noise. Everything follows from channel and stamp, so the
// same recording is written byte for byte on every run.
#pragma once

#include "TestPicture.h"

#include <cstdint>

namespace recwriter
{

// Fills all three planes; chroma stays near the channel's colour.
void DrawTexturedBackground(const PlanarPicture &picture, int channel, int64_t stampUs,
                            uint8_t baseU, uint8_t baseV);

} // namespace recwriter
