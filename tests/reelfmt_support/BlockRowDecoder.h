// Decodes H.264 frames with libavcodec and reads the time stamp that the
// recording writer draws into each picture as a block row.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "FrameStamp.h"
#include "PluginLoader.h"
#include "recwriter/BlockRow.h"

class BlockRowDecoder
{
public:
    BlockRowDecoder()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        if (!codec)
            return;
        m_ctx.reset(avcodec_alloc_context3(codec));
        m_ctx->thread_count = 1;
        if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0)
            m_ctx.reset();
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
    }
    bool Ok() const { return m_ctx != nullptr; }

    // Feeds one frame with the stamp the reader reported; each picture that
    // comes out adds a (reported, read from the picture) pair.
    void Feed(const uint8_t *data, size_t length, int64_t reported)
    {
        m_data.assign(data, data + length);
        m_data.resize(length + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        m_packet->data = m_data.data();
        m_packet->size = static_cast<int>(length);
        m_packet->pts = reported;
        avcodec_send_packet(m_ctx.get(), m_packet.get());
        Drain();
    }
    void Flush()
    {
        avcodec_send_packet(m_ctx.get(), nullptr);
        Drain();
    }
    // Feeds every video frame from the reader's position to the end of the
    // file, then flushes.
    void FeedToEnd(const PluginLoader &plugin, void *handle)
    {
        for (;;) {
            FileFrame first{}, second{};
            if (plugin.REELFMT_FEReadFrame(handle, &first, &second) != 0)
                break;
            if (first.dwType <= 1)
                Feed(first.pData, first.dwLength, StampOf(first));
        }
        Flush();
    }

    std::vector<std::pair<int64_t, int64_t>> pictures;
    int unreadable = 0;

private:
    struct ContextFree {
        void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
    };
    struct FrameFree {
        void operator()(AVFrame *f) const { av_frame_free(&f); }
    };
    struct PacketFree {
        void operator()(AVPacket *p) const { av_packet_free(&p); }
    };

    void Drain()
    {
        while (avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0) {
            int64_t stamp = 0;
            if (recwriter::DecodeBlockRow(m_frame->data[0], m_frame->linesize[0], m_frame->width,
                                          m_frame->height, &stamp))
                pictures.emplace_back(m_frame->pts, stamp);
            else
                ++unreadable;
            av_frame_unref(m_frame.get());
        }
    }

    std::unique_ptr<AVCodecContext, ContextFree> m_ctx;
    std::unique_ptr<AVFrame, FrameFree> m_frame;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    std::vector<uint8_t> m_data;
};
