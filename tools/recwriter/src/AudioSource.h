// Sound of one channel: a sine test tone, coded as the RecordingPlan asks and cut into frames with
// their time stamps. G.711 frames hold 320 samples (40 ms); AAC frames are ADTS-framed.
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

struct AudioPacket {
    int64_t stampUs;
    std::vector<uint8_t> data;
};

constexpr int kG711FrameSamples = 320;

class AudioSource
{
public:
    // kind None gives no packets at all.
    AudioSource(const RecordingPlan &plan, AudioKind kind, int channel);
    ~AudioSource();
    AudioSource(const AudioSource &) = delete;
    AudioSource &operator=(const AudioSource &) = delete;

    // Appends every packet whose stamp lies before the given stamp.
    void PullBefore(int64_t stampUs, std::vector<AudioPacket> *out);

private:
    void Produce(); // encodes one more frame of tone
    std::vector<int16_t> ToneSamples(int count);

    struct CodecDeleter {
        void operator()(AVCodecContext *c) const;
        void operator()(AVFrame *f) const;
        void operator()(AVPacket *p) const;
    };
    AudioKind m_kind;
    int64_t m_startUs;
    int m_rate;
    double m_toneHz;
    double m_sweepHz;
    VoiceFrameEncoder m_voice;
    int m_frameSamples = kG711FrameSamples;
    int64_t m_samplesMade = 0; // tone samples generated so far
    int64_t m_packetsMade = 0; // packets stamped so far
    std::vector<AudioPacket> m_pending;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_codec;
    std::unique_ptr<AVFrame, CodecDeleter> m_frame;
    std::unique_ptr<AVPacket, CodecDeleter> m_packet;
};

} // namespace recwriter
