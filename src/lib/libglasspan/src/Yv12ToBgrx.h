// YV12 planes to 32-bit pixels (bytes blue, green, red, unused) through
// libswscale, whose vector kernels do this without a 24-bit step. The
// coefficients are the BT.601 studio-range ones of the 24-bit converter.
#pragma once

#include <cstdint>

struct SwsContext;

namespace glasspan
{

class Yv12ToBgrx
{
public:
    Yv12ToBgrx() = default;
    ~Yv12ToBgrx();
    Yv12ToBgrx(const Yv12ToBgrx &) = delete;
    Yv12ToBgrx &operator=(const Yv12ToBgrx &) = delete;

    // Converts a width x height picture into dst (stride in bytes). False
    // when no converter can be made for the size.
    bool Convert(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v, int uvStride,
                 int width, int height, uint8_t *dst, int dstStride);

private:
    SwsContext *m_context = nullptr;
};

} // namespace glasspan
