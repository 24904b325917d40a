/*
 * Wraps one Xvid encoder. GlobalInit runs once per process, Create makes the handle with fixed
 * settings, Encode feeds one I420 picture or a flush, and Destroy releases the handle. Encode
 * returns 0 until Create has succeeded. The destructor calls Destroy.
 */
#include "XvidEncore.h"

#include <mutex>
#include <xvid.h>

namespace
{
constexpr int kInterfaceVersion = 0x10202;
constexpr int kVopFlags = 0x6;       // half-pel, four motion vectors
constexpr int kMotionFlags = 0x3053; // quality preset 4
constexpr int kQuantizer = 3;
} // namespace

void CXvidEncore::GlobalInit()
{
    static std::once_flag once;
    // call_once runs the initialisation once even when first calls overlap.
    std::call_once(once, [] {
        xvid_gbl_init_t init{};
        init.version = kInterfaceVersion;
        init.cpu_flags = 0; // let Xvid detect the processor
        init.debug = 0;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
}

CXvidEncore::~CXvidEncore()
{
    Destroy();
}

int CXvidEncore::Create(int width, int height)
{
    // An existing encoder is kept, with its size unchanged.
    if (m_handle)
        return 1;
    GlobalInit();
    xvid_enc_create_t create{};
    create.version = kInterfaceVersion;
    create.profile = 3;
    create.width = width;
    create.height = height;
    // A frame increment of 1 over a base of 25 gives 25 frames per second.
    create.fincr = 1;
    create.fbase = 25;
    create.max_key_interval = 250;
    create.max_bframes = 0;
    create.bquant_ratio = 150;
    create.bquant_offset = 100;
    create.num_threads = 0;
    // On failure 0 is returned and no handle is kept.
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0)
        return 0;
    m_handle = create.handle;
    m_nWidth = width;
    m_nHeight = height;
    return 1;
}

int CXvidEncore::Encode(const uint8_t *planes, int stride, uint8_t *output, int outputBytes,
                        int *key, int *bytes)
{
    *key = 0;
    *bytes = 0;
    if (!m_handle)
        return 0;
    xvid_enc_frame_t frame{};
    frame.version = kInterfaceVersion;
    frame.bitstream = output;
    frame.length = outputBytes;
    if (planes) {
        // planes is one contiguous I420 buffer: Y is stride*height bytes, followed by U and V of a
        // quarter each. With stride 640 and height 480, U starts at 307200 and V at 384000.
        const size_t ySize = size_t(stride) * size_t(m_nHeight);
        frame.input.csp = XVID_CSP_I420;
        frame.input.plane[0] = const_cast<uint8_t *>(planes);
        frame.input.plane[1] = const_cast<uint8_t *>(planes + ySize);
        frame.input.plane[2] = const_cast<uint8_t *>(planes + ySize + ySize / 4);
        frame.input.stride[0] = stride;
        frame.input.stride[1] = stride / 2;
        frame.input.stride[2] = stride / 2;
    } else {
        frame.input.csp = XVID_CSP_NULL;
    }
    frame.vol_flags = 0;
    frame.vop_flags = kVopFlags;
    frame.motion = kMotionFlags;
    frame.type = XVID_TYPE_AUTO;
    frame.quant = kQuantizer;
    xvid_enc_stats_t stats{};
    stats.version = kInterfaceVersion;
    // Xvid's result goes unchanged into *bytes, and Encode returns 1 whatever it is.
    const int result = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, &stats);
    *bytes = result;
    *key = (frame.out_flags & XVID_KEYFRAME) ? 1 : 0;
    return 1;
}

int CXvidEncore::Destroy()
{
    if (!m_handle)
        return 0;
    const int result = xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
    // The handle is cleared even when destroying fails, so a second Destroy does nothing.
    m_handle = nullptr;
    return result == 0 ? 1 : 0;
}
