#include "VideoDecoderH264.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

CVDECH264::~CVDECH264()
{
    Close();
}

int CVDECH264::Init()
{
    if (m_bInitialised)
        return 1;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec != nullptr) {
        m_pContext = avcodec_alloc_context3(codec);
        m_pFrame = av_frame_alloc();
        m_pShown = av_frame_alloc();
        m_pPacket = av_packet_alloc();
    }
    if (m_pContext != nullptr && m_pFrame != nullptr && m_pShown != nullptr &&
        m_pPacket != nullptr) {
        m_pContext->thread_count = 1;
        if (avcodec_open2(m_pContext, codec, nullptr) == 0) {
            m_bOpen = true;
            m_bInitialised = true;
        }
    }
    if (!m_bInitialised)
        Close();
    return m_bInitialised ? 1 : 0;
}

int CVDECH264::Close()
{
    // The last picture's planes go with the frames: keep a copy of it.
    ReleasePlanes(nullptr);
    avcodec_free_context(&m_pContext);
    av_buffer_unref(&m_pFrameBuffer);
    av_buffer_pool_uninit(&m_pPool); // freed once the last buffer comes back
    m_nPoolCapacity = 0;
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pShown);
    av_packet_free(&m_pPacket);
    m_bOpen = false;
    m_bInitialised = false;
    return 1;
}

int CVDECH264::Decode(int type, const uint8_t *data, int length, uint32_t timeLow,
                      uint32_t timeHigh, int draw)
{
    if (!Init())
        return 0;
    if (m_bWaitingForKey) {
        if (type != REELFMT_FRAME_VIDEO_KEY)
            return 0;
        m_bWaitingForKey = false;
    }
    if (data == nullptr || length <= 0)
        return 0;
    // The decoder takes a packet by reference only when it owns its bytes
    // (with padding); other data it would copy, so it is copied here once.
    if (m_pFrameBuffer != nullptr && data == m_pFrameBuffer->data && length <= m_nPoolCapacity) {
        std::memset(m_pFrameBuffer->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        m_pPacket->buf = m_pFrameBuffer;
        m_pPacket->data = m_pFrameBuffer->data;
        m_pPacket->size = length;
        m_pFrameBuffer = nullptr;
    } else {
        if (av_new_packet(m_pPacket, length) < 0)
            return 0;
        std::memcpy(m_pPacket->data, data, length);
    }
    const int sent = avcodec_send_packet(m_pContext, m_pPacket);
    av_packet_unref(m_pPacket);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return 0;
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    int result = 0;
    if (draw && m_pFrame->data[0] != nullptr &&
        (m_pFrame->format == AV_PIX_FMT_YUV420P || m_pFrame->format == AV_PIX_FMT_YUVJ420P)) {
        const uint64_t time = (static_cast<uint64_t>(timeHigh) << 32) | timeLow;
        OnPicture(type == REELFMT_FRAME_VIDEO_KEY, m_pContext->width, m_pContext->height,
                  m_pFrame->data[0], m_pFrame->linesize[0], m_pFrame->data[1], m_pFrame->data[2],
                  m_pFrame->linesize[1], time);
        // The picture stays in its frame, held by reference, until the next
        // one is shown; it is copied only for a capture, a redraw or the
        // picture callback.
        ReleasePlanes(m_pFrame->data[0]);
        av_frame_unref(m_pShown);
        av_frame_move_ref(m_pShown, m_pFrame);
        result = 1;
    }
    av_frame_unref(m_pFrame);
    return result;
}

uint8_t *CVDECH264::FrameBuffer(int capacity)
{
    if (capacity <= 0)
        return nullptr;
    if (m_pFrameBuffer != nullptr && capacity <= m_nPoolCapacity)
        return m_pFrameBuffer->data;
    av_buffer_unref(&m_pFrameBuffer);
    if (capacity > m_nPoolCapacity) {
        av_buffer_pool_uninit(&m_pPool);
        m_pPool = av_buffer_pool_init(capacity + AV_INPUT_BUFFER_PADDING_SIZE, nullptr);
        m_nPoolCapacity = m_pPool != nullptr ? capacity : 0;
    }
    if (m_pPool != nullptr)
        m_pFrameBuffer = av_buffer_pool_get(m_pPool);
    return m_pFrameBuffer != nullptr ? m_pFrameBuffer->data : nullptr;
}
