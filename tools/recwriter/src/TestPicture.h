// The picture of one synthetic video frame: a channel-coloured background (flat or textured),
// the channel number, date and time in large segment digits, and the block rows carrying the
// stamp.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <cstdint>

namespace recwriter
{

struct PlanarPicture {
    uint8_t *plane[3];
    int stride[3];
    int width;
    int height;
};

void DrawTestPicture(const PlanarPicture &picture, int channel, int64_t stampUs,
                     PictureKind kind = PictureKind::Light);

} // namespace recwriter
