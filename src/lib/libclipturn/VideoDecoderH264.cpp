/*
 * FFmpeg's H.264 decoder is opened on the first frame. It is fed either copied bytes (Decode) or a
 * padded buffer taken over by reference (DecodeBuffer, DecodeAhead). Each packet is sent and one
 * picture received into m_pFrame. That picture is either shown through OnPicture and kept in
 * m_pShown, or parked in the three-slot ring until ShowAhead shows it.
 */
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
    // Each accepted frame calls Init, so after a failed open every frame tries again.
    if (m_bInitialised)
        return 1;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec != nullptr) {
        m_pContext = avcodec_alloc_context3(codec);
        m_pFrame = av_frame_alloc();
        m_pShown = av_frame_alloc();
        m_pPacket = av_packet_alloc();
        for (AheadPicture &ahead : m_ahead)
            ahead.frame = av_frame_alloc();
    }
    bool aheadReady = true;
    for (const AheadPicture &ahead : m_ahead)
        aheadReady = aheadReady && ahead.frame != nullptr;
    if (m_pContext != nullptr && m_pFrame != nullptr && m_pShown != nullptr &&
        m_pPacket != nullptr && aheadReady) {
        // With a single thread, a sent packet yields its picture on the very next receive, as
        // SendPacket expects.
        m_pContext->thread_count = 1;
        if (avcodec_open2(m_pContext, codec, nullptr) == 0) {
            m_bOpen = true;
            m_bInitialised = true;
        }
    }
    // Close frees whatever part was allocated; FFmpeg's free calls accept pointers that are
    // already null.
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
    for (AheadPicture &ahead : m_ahead)
        av_frame_free(&ahead.frame);
    m_nAheadFirst = m_nAheadCount = 0;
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
    if (!TakePacket(type, std::move(data), length))
        return 0;
    return DecodePacket(type, (static_cast<uint64_t>(timeHigh) << 32) | timeLow, draw);
}

bool CVDECH264::TakePacket(int type, FrameBuffer data, int length)
{
    // The buffer must hold length bytes plus AV_INPUT_BUFFER_PADDING_SIZE bytes of padding; a
    // refused frame is dropped along with its FrameBuffer.
    if (!AcceptsFrame(type) || !data || length <= 0 ||
        static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE > data->size)
        return false;
    // The packet now owns the buffer reference, and av_packet_unref in SendPacket releases it.
    m_pPacket->buf = data.release();
    m_pPacket->data = m_pPacket->buf->data;
    m_pPacket->size = length;
    return true;
}

bool CVDECH264::SendPacket()
{
    const int sent = avcodec_send_packet(m_pContext, m_pPacket);
    // The packet is emptied even when the send returns EAGAIN, so those bytes are dropped. The
    // receive still runs, since EAGAIN means output is waiting.
    av_packet_unref(m_pPacket);
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return false;
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return false;
    // Only three-plane 4:2:0 pictures go on, which is the layout OnPicture expects; any other
    // picture is unreferenced and counts as none.
    if (m_pFrame->data[0] != nullptr &&
        (m_pFrame->format == AV_PIX_FMT_YUV420P || m_pFrame->format == AV_PIX_FMT_YUVJ420P))
        return true;
    av_frame_unref(m_pFrame);
    return false;
}

void CVDECH264::Show(AVFrame *frame, bool key, uint64_t time)
{
    OnPicture(key, frame->width, frame->height, frame->data[0], frame->linesize[0], frame->data[1],
              frame->data[2], frame->linesize[1], time);
    // The picture stays in its frame, held by reference, until the next one
    // is shown; it is copied only for a capture, a redraw or the picture
    // callback.
    ReleasePlanes(frame->data[0]);
    // OnPicture has just held these planes, so ReleasePlanes copies nothing. Only then is the
    // previous picture let go and this reference moved into m_pShown, which leaves frame empty for
    // reuse.
    av_frame_unref(m_pShown);
    av_frame_move_ref(m_pShown, frame);
}

int CVDECH264::DecodePacket(int type, uint64_t time, int draw)
{
    if (!SendPacket())
        return 0;
    if (draw) {
        Show(m_pFrame, type == REELFMT_FRAME_VIDEO_KEY, time);
        return 1;
    }
    // A picture that is not drawn is unreferenced and counts as 0, although its packet still went
    // through the decoder.
    av_frame_unref(m_pFrame);
    return 0;
}

int CVDECH264::DecodeAhead(int type, FrameBuffer data, int length, uint64_t time)
{
    // The ring is checked for room first, so when it is full the frame is dropped without being
    // sent.
    if (m_nAheadCount >= kAheadPictures || !TakePacket(type, std::move(data), length) ||
        !SendPacket())
        return 0;
    // This is the slot after the newest: with first 1 and count 2, it is (1 + 2) % 3 = 0.
    AheadPicture &slot = m_ahead[(m_nAheadFirst + m_nAheadCount) % kAheadPictures];
    av_frame_move_ref(slot.frame, m_pFrame);
    slot.key = type == REELFMT_FRAME_VIDEO_KEY;
    slot.time = time;
    ++m_nAheadCount;
    return 1;
}

bool CVDECH264::PeekAhead(uint64_t *time, bool *key) const
{
    if (m_nAheadCount == 0)
        return false;
    *time = m_ahead[m_nAheadFirst].time;
    if (key != nullptr)
        *key = m_ahead[m_nAheadFirst].key;
    return true;
}

int CVDECH264::ShowAhead(int draw)
{
    if (m_nAheadCount == 0)
        return 0;
    AheadPicture &oldest = m_ahead[m_nAheadFirst];
    // The ring moves on before the picture is shown or dropped, so a shown slot is free for
    // DecodeAhead once Show has moved its reference out.
    m_nAheadFirst = (m_nAheadFirst + 1) % kAheadPictures;
    --m_nAheadCount;
    if (!draw) {
        av_frame_unref(oldest.frame);
        return 0;
    }
    Show(oldest.frame, oldest.key, oldest.time);
    return 1;
}

void CVDECH264::ClearAhead()
{
    for (; m_nAheadCount > 0; --m_nAheadCount) {
        av_frame_unref(m_ahead[m_nAheadFirst].frame);
        m_nAheadFirst = (m_nAheadFirst + 1) % kAheadPictures;
    }
}
