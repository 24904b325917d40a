// H.264 encoder for synthetic pictures: libx264 through libavcodec, one packet per picture,
// no B-frames, no delay, key frames exactly every keyInterval pictures; constant quality, or an
// average bitrate held within a half-second buffer.
#pragma once

#include "recwriter/RecordingPlan.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace recwriter
{

struct EncodedVideo {
    std::vector<uint8_t> data; // Annex B, parameter sets in front of every key frame
    bool key = false;
};

class VideoEncoder
{
public:
    VideoEncoder(int width, int height, int fps, int keyInterval,
                 PictureKind picture = PictureKind::Light, int kbps = 0);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // Draws the picture of (channel, stamp) and encodes it.
    EncodedVideo Encode(int channel, int64_t stampUs);

private:
    struct CodecDeleter {
        void operator()(AVCodecContext *c) const;
        void operator()(AVFrame *f) const;
        void operator()(AVPacket *p) const;
    };
    std::unique_ptr<AVCodecContext, CodecDeleter> m_codec;
    std::unique_ptr<AVFrame, CodecDeleter> m_frame;
    std::unique_ptr<AVPacket, CodecDeleter> m_packet;
    PictureKind m_picture;
    int m_keyInterval;
    int64_t m_index = 0;
};

} // namespace recwriter
