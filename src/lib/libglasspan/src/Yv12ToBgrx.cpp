#include "Yv12ToBgrx.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace glasspan
{

Yv12ToBgrx::~Yv12ToBgrx()
{
    sws_freeContext(m_context);
}

bool Yv12ToBgrx::Convert(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                         int uvStride, int width, int height, uint8_t *dst, int dstStride)
{
    // Same size in and out: the flags only pick the unscaled kernels.
    m_context = sws_getCachedContext(m_context, width, height, AV_PIX_FMT_YUV420P, width, height,
                                     AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_context)
        return false;
    const uint8_t *const planes[3] = {y, u, v};
    const int strides[3] = {yStride, uvStride, uvStride};
    uint8_t *const out[1] = {dst};
    const int outStrides[1] = {dstStride};
    return sws_scale(m_context, planes, strides, 0, height, out, outStrides) == height;
}

} // namespace glasspan
