// libavcodec decoders for checking what the writers stored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace testdec
{

class Decoder
{
public:
    explicit Decoder(const std::string &codecName, int sampleRate = 0);
    ~Decoder();
    bool ok() const { return m_ok; }
    // Decodes one packet; calls back with each frame it yields.
    bool Decode(std::span<const uint8_t> packet,
                const std::function<void(const AVFrame &)> &onFrame);

private:
    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    bool m_ok = false;
};

// Samples of the decoded frames as 16-bit mono (first channel; float formats scaled).
void AppendMonoSamples(const AVFrame &frame, std::vector<int16_t> *out);

// Tone frequency estimated from sign changes.
double ToneFrequency(std::span<const int16_t> pcm, int sampleRate);

} // namespace testdec
