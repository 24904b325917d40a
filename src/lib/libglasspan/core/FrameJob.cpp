/*
 * Sizes shared by the effects and their callers: the visible span at a zoom factor and the bytes
 * of surface and work buffers.
 */
#include "core/FrameJob.h"

#include <algorithm>

int ZoomSpan(int factor)
{
    if (factor < 2)
        return 1000;
    // E.g. p 250 gives 400, f 4 gives 250.
    if (factor > 100)
        return 100000 / factor;
    return 1000 / factor;
}

size_t FrameSurfaceBytes(int height, int pitch)
{
    if (height <= 0 || pitch <= 0)
        return 0;
    return static_cast<size_t>(pitch) * static_cast<size_t>(height) * 3 / 2;
}

size_t FrameWorkBufferBytes(int width, int height, int pitch)
{
    if (width <= 0 || height <= 0)
        return 0;
    return std::max(static_cast<size_t>(width) * static_cast<size_t>(height) * 3,
                    FrameSurfaceBytes(height, pitch));
}
