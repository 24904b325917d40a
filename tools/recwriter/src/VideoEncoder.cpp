/*
 * Drives libx264 through libavcodec as a one-in, one-out encoder. The constructor configures and
 * opens the codec and allocates one reusable picture and one packet. Each Encode call draws into
 * that picture, submits it and takes back exactly one packet. A running picture count gives the
 * timestamp and picks which pictures are forced to be key frames, and the packet's key flag is
 * checked against that choice.
 */
#include "VideoEncoder.h"

#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "TestPicture.h"

namespace recwriter
{

void VideoEncoder::CodecDeleter::operator()(AVCodecContext *c) const
{
    avcodec_free_context(&c);
}
void VideoEncoder::CodecDeleter::operator()(AVFrame *f) const
{
    av_frame_free(&f);
}
void VideoEncoder::CodecDeleter::operator()(AVPacket *p) const
{
    av_packet_free(&p);
}

VideoEncoder::VideoEncoder(int width, int height, int fps, int keyInterval, PictureKind picture,
                           int kbps)
    : m_picture(picture), m_keyInterval(keyInterval < 1 ? 1 : keyInterval)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw std::runtime_error("libx264 encoder not available");
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec)
        throw std::runtime_error("cannot allocate the H.264 encoder");
    AVCodecContext *c = m_codec.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->gop_size = m_keyInterval;
    c->keyint_min = m_keyInterval;
    c->max_b_frames = 0;
    c->thread_count = 1; // channels are encoded in parallel instead
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    // zerolatency keeps x264 from holding pictures back, which Encode relies on to get a packet
    // after every send.
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    if (kbps > 0) {
        c->bit_rate = static_cast<int64_t>(kbps) * 1000;
        c->rc_max_rate = c->bit_rate;
        // The buffer holds half a second of bits: 2,000 kbps gives a 2,000,000 bit/s cap and a
        // 1,000,000-bit buffer.
        c->rc_buffer_size = static_cast<int>(c->bit_rate / 2);
    } else {
        av_opt_set(c->priv_data, "crf", "26", 0);
    }
    // scenecut=0 stops x264 from inserting key frames of its own, and repeat-headers=1 puts the
    // parameter sets before every key frame.
    const std::string params = "scenecut=0:keyint=" + std::to_string(m_keyInterval) +
                               ":min-keyint=" + std::to_string(m_keyInterval) + ":repeat-headers=1";
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) < 0)
        throw std::runtime_error("cannot open the H.264 encoder");

    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_frame || !m_packet)
        throw std::runtime_error("cannot allocate encoder buffers");
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    if (av_frame_get_buffer(m_frame.get(), 0) < 0)
        throw std::runtime_error("cannot allocate the picture");
}

VideoEncoder::~VideoEncoder() = default;

EncodedVideo VideoEncoder::Encode(int channel, int64_t stampUs)
{
    AVFrame *f = m_frame.get();
    // The encoder may still reference the frame's buffers from the last send; this makes sure the
    // buffers drawn into are not shared.
    if (av_frame_make_writable(f) < 0)
        throw std::runtime_error("picture not writable");
    PlanarPicture pic{{f->data[0], f->data[1], f->data[2]},
                      {f->linesize[0], f->linesize[1], f->linesize[2]},
                      f->width,
                      f->height};
    DrawTestPicture(pic, channel, stampUs, m_picture);
    f->pts = m_index;
    const bool wantKey = m_index % m_keyInterval == 0;
    f->pict_type = wantKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    f->key_frame = wantKey ? 1 : 0;
    ++m_index;

    if (avcodec_send_frame(m_codec.get(), f) < 0)
        throw std::runtime_error("H.264 encoder refused a picture");
    EncodedVideo out;
    const int rc = avcodec_receive_packet(m_codec.get(), m_packet.get());
    // Any failure, including the encoder asking for more input, is an error here, because every
    // picture must yield its packet at once.
    if (rc < 0)
        throw std::runtime_error("H.264 encoder held a picture back");
    out.data.assign(m_packet->data, m_packet->data + m_packet->size);
    out.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_packet.get());
    if (out.key != wantKey)
        throw std::runtime_error("H.264 encoder placed a key frame off the interval");
    return out;
}

} // namespace recwriter
