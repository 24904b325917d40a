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
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pShown);
    av_packet_free(&m_pPacket);
    m_bOpen = false;
    m_bInitialised = false;
    return 1;
}

bool CVDECH264::AcceptsFrame(int type)
{
    if (!Init())
        return false;
    if (m_bWaitingForKey) {
        if (type != REELFMT_FRAME_VIDEO_KEY)
            return false;
        m_bWaitingForKey = false;
    }
    return true;
}

int CVDECH264::Decode(int type, const uint8_t *data, int length, uint32_t timeLow,
                      uint32_t timeHigh, int draw)
{
    if (!AcceptsFrame(type) || data == nullptr || length <= 0)
        return 0;
    // The decoder wants bytes it owns, with padding: copied here once.
    if (av_new_packet(m_pPacket, length) < 0)
        return 0;
    std::memcpy(m_pPacket->data, data, length);
    return DecodePacket(type, (static_cast<uint64_t>(timeHigh) << 32) | timeLow, draw);
}

int CVDECH264::DecodeBuffer(int type, FrameBuffer data, int length, uint32_t timeLow,
                            uint32_t timeHigh, int draw)
{
    if (!AcceptsFrame(type) || !data || length <= 0 ||
        static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE > data->size)
        return 0;
    m_pPacket->buf = data.release();
    m_pPacket->data = m_pPacket->buf->data;
    m_pPacket->size = length;
    return DecodePacket(type, (static_cast<uint64_t>(timeHigh) << 32) | timeLow, draw);
}

int CVDECH264::DecodePacket(int type, uint64_t time, int draw)
{
    const int sent = avcodec_send_packet(m_pContext, m_pPacket);
    av_packet_unref(m_pPacket);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return 0;
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    int result = 0;
    if (draw && m_pFrame->data[0] != nullptr &&
        (m_pFrame->format == AV_PIX_FMT_YUV420P || m_pFrame->format == AV_PIX_FMT_YUVJ420P)) {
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
