/*
 * Wraps libavcodec for tests: Decoder opens a codec by name, and Decode feeds it one packet at a
 * time and hands each resulting frame to a callback. AppendMonoSamples and ToneFrequency turn
 * those frames into 16-bit samples and a pitch estimate. A Decoder whose setup failed reports ok()
 * false, and every Decode on it returns false.
 */
#include "TestDecoders.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace testdec
{

Decoder::Decoder(const std::string &codecName, int sampleRate)
{
    const AVCodec *codec = avcodec_find_decoder_by_name(codecName.c_str());
    if (!codec)
        return;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_packet)
        return;
    // A nonzero rate also gives the codec a default one-channel layout before it opens; 0 leaves
    // both unset.
    if (sampleRate) {
        m_codec->sample_rate = sampleRate;
        av_channel_layout_default(&m_codec->ch_layout, 1);
    }
    m_ok = avcodec_open2(m_codec, codec, nullptr) == 0;
}

Decoder::~Decoder()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
}

bool Decoder::Decode(std::span<const uint8_t> packet,
                     const std::function<void(const AVFrame &)> &onFrame)
{
    if (!m_ok || av_new_packet(m_packet, static_cast<int>(packet.size())) < 0)
        return false;
    std::copy(packet.begin(), packet.end(), m_packet->data);
    const int rc = avcodec_send_packet(m_codec, m_packet);
    // The packet is released right after sending, so the next call's av_new_packet starts from an
    // empty packet.
    av_packet_unref(m_packet);
    if (rc < 0)
        return false;
    while (avcodec_receive_frame(m_codec, m_frame) == 0) {
        onFrame(*m_frame);
        av_frame_unref(m_frame);
    }
    return true;
}

void AppendMonoSamples(const AVFrame &frame, std::vector<int16_t> *out)
{
    for (int i = 0; i < frame.nb_samples; ++i) {
        switch (frame.format) {
        case AV_SAMPLE_FMT_S16:
            out->push_back(
                reinterpret_cast<const int16_t *>(frame.data[0])[i * frame.ch_layout.nb_channels]);
            break;
        case AV_SAMPLE_FMT_FLTP:
            out->push_back(static_cast<int16_t>(
                std::lround(reinterpret_cast<const float *>(frame.data[0])[i] * 32767.0f)));
            break;
        default:
            break;
        }
    }
}

double ToneFrequency(std::span<const int16_t> pcm, int sampleRate)
{
    int crossings = 0;
    for (size_t i = 1; i < pcm.size(); ++i) {
        if ((pcm[i - 1] < 0) != (pcm[i] < 0))
            ++crossings;
    }
    // A tone crosses zero twice per period: 200 crossings in 4800 samples at 48000 Hz give 100 ×
    // 48000 / 4800 = 1000 Hz. Empty input gives 0.
    return pcm.empty() ? 0.0 : crossings / 2.0 * sampleRate / static_cast<double>(pcm.size());
}

} // namespace testdec
