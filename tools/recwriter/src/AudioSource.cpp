/*
 * Generates one channel's test tone and turns it into stamped audio packets on demand. PullBefore
 * hands over queued packets below a stamp and calls Produce until the queue holds a packet at or
 * after it, so generation stays just ahead of the video. Produce takes the next frame of samples
 * from ToneSamples and passes them either to the plan's voice encoder or to an FFmpeg encoder
 * (AAC, A-law or µ-law, all mono), wrapping AAC output in ADTS headers. Packet stamps come from a
 * packet counter and sample times from a separate sample counter.
 */
#include "AudioSource.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

namespace recwriter
{
namespace
{

// ADTS header of one AAC-LC frame (no CRC).
void PutAdtsHeader(uint8_t *h, int sampleRate, int channels, size_t payload)
{
    // Sampling-frequency table of the ADTS header; the position of the rate in this list is the
    // 4-bit index written into the header.
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
    // A rate not in the table falls back to index 11, the 8000 Hz entry.
    int index = 11;
    for (int i = 0; i < 13; ++i) {
        if (kRates[i] == sampleRate)
            index = i;
    }
    // The 13-bit frame length counts the 7 header bytes too, since no CRC follows.
    const size_t length = payload + 7;
    h[0] = 0xFF;
    h[1] = 0xF1; // MPEG-4, layer 0, no CRC
    // Profile field 1 is AAC LC (object type minus one); the top bit of the 3-bit channel
    // configuration sits in the lowest bit here.
    h[2] = static_cast<uint8_t>((1 << 6) | (index << 2) | ((channels >> 2) & 1)); // AAC LC
    // The other two channel bits, then the top two length bits; a 100-byte payload gives length
    // 107, split as 0 here, 107 >> 3 = 13 in byte 4, and 107 & 7 = 3 in the top of byte 5.
    h[3] = static_cast<uint8_t>(((channels & 3) << 6) | ((length >> 11) & 3));
    h[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
    // The ones here and in byte 6 fill the buffer-fullness field, and the last two bits declare
    // one raw data block per frame.
    h[5] = static_cast<uint8_t>(((length & 7) << 5) | 0x1F);
    h[6] = 0xFC;
}

} // namespace

// Each free function gets the address of the local copy of the pointer, so only that copy is
// nulled.
void AudioSource::CodecDeleter::operator()(AVCodecContext *c) const
{
    avcodec_free_context(&c);
}
void AudioSource::CodecDeleter::operator()(AVFrame *f) const
{
    av_frame_free(&f);
}
void AudioSource::CodecDeleter::operator()(AVPacket *p) const
{
    av_packet_free(&p);
}

// Each channel's pitch is toneStepHz higher per channel number, so channels differ in sound.
AudioSource::AudioSource(const RecordingPlan &plan, AudioKind kind, int channel)
    : m_kind(kind), m_startUs(ToStamp(plan.start)), m_rate(plan.audioRate),
      m_toneHz(plan.toneHz + plan.toneStepHz * channel), m_sweepHz(plan.toneSweepHz)
{
    if (kind == AudioKind::None)
        return;
    // Voice sound bypasses FFmpeg: the plan supplies a per-stream frame encoder and the frame
    // length, and the rate is fixed at 8000 Hz.
    if (kind == AudioKind::Voice) {
        if (plan.voice.newStream)
            m_voice = plan.voice.newStream();
        if (!m_voice || plan.voice.samplesPerFrame <= 0)
            throw std::runtime_error("voice audio needs a voice encoder");
        m_rate = 8000;
        m_frameSamples = plan.voice.samplesPerFrame;
        return;
    }
    const char *name = kind == AudioKind::Aac     ? "aac"
                       : kind == AudioKind::G711A ? "pcm_alaw"
                                                  : "pcm_mulaw";
    // The G.711 codecs run at 8000 Hz; AAC keeps the plan's rate.
    if (kind != AudioKind::Aac)
        m_rate = 8000;
    const AVCodec *codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        throw std::runtime_error(std::string("audio encoder not available: ") + name);
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec)
        throw std::runtime_error("cannot allocate the audio encoder");
    AVCodecContext *c = m_codec.get();
    c->sample_rate = m_rate;
    c->sample_fmt = kind == AudioKind::Aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, 1);
    // A time base of one sample lets frame pts count samples.
    c->time_base = AVRational{1, m_rate};
    AVDictionary *options = nullptr;
    if (kind == AudioKind::Aac) {
        c->bit_rate = 32000;
        av_dict_set(&options, "aac_coder", "fast", 0); // the default search is slow for a tone
    }
    const int opened = avcodec_open2(c, codec, &options);
    // The dictionary is freed whether or not the encoder opened.
    av_dict_free(&options);
    if (opened < 0)
        throw std::runtime_error(std::string("cannot open the audio encoder ") + name);
    // AAC dictates its own frame length; G.711 keeps the 320-sample default.
    if (kind == AudioKind::Aac)
        m_frameSamples = c->frame_size;
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_frame || !m_packet)
        throw std::runtime_error("cannot allocate audio buffers");
    m_frame->format = c->sample_fmt;
    m_frame->sample_rate = m_rate;
    m_frame->nb_samples = m_frameSamples;
    av_channel_layout_copy(&m_frame->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(m_frame.get(), 0) < 0)
        throw std::runtime_error("cannot allocate the audio frame");
}

AudioSource::~AudioSource() = default;

// A linear sweep: phase 2π(f0 + s·t/2)·t gives an instantaneous frequency of f0 + s·t. Time runs
// from m_samplesMade, so the wave continues across frames without a jump.
std::vector<int16_t> AudioSource::ToneSamples(int count)
{
    std::vector<int16_t> pcm(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(m_samplesMade + i) / m_rate;
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(
            16000.0 * std::sin(2 * std::numbers::pi * (m_toneHz + 0.5 * m_sweepHz * t) * t)));
    }
    m_samplesMade += count;
    return pcm;
}

void AudioSource::Produce()
{
    // Stamps follow the packets, not the samples, so that the encoder's delay does not leave a
    // gap: packet k starts k frames after the recording start.
    const auto stampOf = [this](int64_t k) {
        // With 320-sample frames at 8000 Hz packets are 40000 µs apart: packet 3 lands at start +
        // 120000.
        return m_startUs + k * m_frameSamples * 1000000LL / m_rate;
    };
    const std::vector<int16_t> pcm = ToneSamples(m_frameSamples);
    if (m_kind == AudioKind::Voice) {
        m_pending.push_back({stampOf(m_packetsMade++), m_voice(pcm)});
        return;
    }
    AVFrame *f = m_frame.get();
    // The encoder may still reference the buffer from the previous send; this gives a writable one
    // before it is overwritten.
    if (av_frame_make_writable(f) < 0)
        throw std::runtime_error("audio frame not writable");
    if (m_kind == AudioKind::Aac) {
        // AAC takes planar float, so each 16-bit sample is scaled into [-1, 1).
        auto *dst = reinterpret_cast<float *>(f->data[0]);
        for (int i = 0; i < m_frameSamples; ++i)
            dst[i] = static_cast<float>(pcm[static_cast<size_t>(i)]) / 32768.0f;
    } else {
        auto *dst = reinterpret_cast<int16_t *>(f->data[0]);
        for (int i = 0; i < m_frameSamples; ++i)
            dst[i] = pcm[static_cast<size_t>(i)];
    }
    // ToneSamples has already advanced the counter, so the frame's first sample lies one frame
    // back.
    f->pts = m_samplesMade - m_frameSamples;
    if (avcodec_send_frame(m_codec.get(), f) < 0)
        throw std::runtime_error("audio encoder refused a frame");
    // One frame in may give zero or more packets; when none come out, PullBefore calls Produce
    // again.
    while (avcodec_receive_packet(m_codec.get(), m_packet.get()) == 0) {
        AudioPacket packet{stampOf(m_packetsMade++), {}};
        const size_t size = static_cast<size_t>(m_packet->size);
        if (m_kind == AudioKind::Aac) {
            packet.data.resize(size + 7);
            PutAdtsHeader(packet.data.data(), m_rate, 1, size);
            std::copy(m_packet->data, m_packet->data + size, packet.data.begin() + 7);
        } else {
            packet.data.assign(m_packet->data, m_packet->data + size);
        }
        // The packet is reused by the next receive, so its data are released once copied.
        av_packet_unref(m_packet.get());
        m_pending.push_back(std::move(packet));
    }
}

void AudioSource::PullBefore(int64_t stampUs, std::vector<AudioPacket> *out)
{
    if (m_kind == AudioKind::None)
        return;
    for (;;) {
        size_t taken = 0;
        // Packets sit in m_pending in stamp order, so the leading run below the stamp is exactly
        // the set due.
        while (taken < m_pending.size() && m_pending[taken].stampUs < stampUs)
            ++taken;
        for (size_t i = 0; i < taken; ++i)
            out->push_back(std::move(m_pending[i]));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<ptrdiff_t>(taken));
        // A packet left over lies at or after the stamp, so nothing more is due.
        if (!m_pending.empty())
            return;
        // Everything made so far is out; make more until a packet lies at or after the stamp.
        Produce();
    }
}

} // namespace recwriter
