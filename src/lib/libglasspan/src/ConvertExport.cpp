// The exported picture converter, used by the engine for its captures.
#include "common/ExportGuard.h"
#include "core/Yv12ToRgb24.h"
#include "glasspan_api.h"

extern "C" {

CORVANE_EXPORT int GLASSPAN_yv12_to_rgb24_c(unsigned char *dst, int32_t dstStride,
                                            const unsigned char *y, const unsigned char *u,
                                            const unsigned char *v, int32_t yStride,
                                            int32_t uvStride, int32_t width, int32_t height)
{
    return GuardedExport(__func__, 0, [=] {
        Yv12ToRgb24(dst, dstStride, y, u, v, yStride, uvStride, width, height);
        return 0;
    });
}

} // extern "C"
