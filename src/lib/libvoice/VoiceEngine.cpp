/*
 * Decodes and encodes recorder voice frames through spandsp codecs. HiVoiceState hides an Impl
 * that holds one spandsp state for the current mode, plus a sample scratch buffer. A reset call
 * must pick the mode before any frame is handled, because mode 0 makes both frame calls fail.
 * DecodeFrame checks the 4-byte header with FrameLength, decodes into scratch and copies the
 * samples out. EncodeFrame encodes into a temporary buffer sized by PayloadBound and writes the
 * header in front.
 */
#include "lib/libvoice/VoiceEngine.h"

#include <cstring>
#include <vector>

extern "C" {
#include <spandsp.h>
}

namespace voice
{

namespace
{

// Gives the bit rate of a G.726 mode, left or right packed alike. A result of 0 marks a mode that
// is not G.726, which IsKnownMode and Reset rely on.
int G726Rate(int mode)
{
    switch (mode) {
    case kG726_16:
    case kG726_16Right:
        return 16000;
    case kG726_24:
    case kG726_24Right:
        return 24000;
    case kG726_32:
    case kG726_32Right:
        return 32000;
    case kG726_40:
    case kG726_40Right:
        return 40000;
    default:
        return 0;
    }
}

bool IsRightPacked(int mode)
{
    // Relies on the right-packed modes being numbered 36 through 39 in a row.
    return mode >= kG726_16Right && mode <= kG726_40Right;
}

} // namespace

bool IsKnownMode(int mode)
{
    return mode == kAlaw || mode == kUlaw || mode == kAdpcmDvi4 || mode == kAdpcmIma ||
           G726Rate(mode) != 0;
}

int FrameLength(const uint8_t *data, int bytes)
{
    if (data == nullptr || bytes < kHeaderBytes || data[0] != 0x00 || data[1] != 0x01)
        return 0;
    // The third byte counts 16-bit words: 80 gives a 160-byte payload and a 164-byte frame. The
    // result is not checked against bytes here; DecodeFrame does that.
    return data[2] * 2 + kHeaderBytes;
}

} // namespace voice

using namespace voice;

struct HiVoiceState::Impl {
    struct SpanStates {
        g711_state_t *g711 = nullptr;
        g726_state_t *g726 = nullptr;
        ima_adpcm_state_t *ima = nullptr;
        ~SpanStates() { Release(); }
        // Frees whichever state is set and then clears all three, so a later Release or the
        // destructor frees nothing twice.
        void Release()
        {
            if (g711)
                g711_free(g711);
            if (g726)
                g726_free(g726);
            if (ima)
                ima_adpcm_free(ima);
            g711 = nullptr;
            g726 = nullptr;
            ima = nullptr;
        }
    };

    int mode = 0;
    SpanStates span;
    std::vector<int16_t> scratch = std::vector<int16_t>(kMaxFrameSamples + 8);

    bool Reset(int newMode)
    {
        // Clearing first means a failed reset leaves mode 0, and the frame calls then refuse to
        // run.
        span.Release();
        mode = 0;
        switch (newMode) {
        case kAlaw:
            span.g711 = g711_init(nullptr, G711_ALAW);
            break;
        case kUlaw:
            span.g711 = g711_init(nullptr, G711_ULAW);
            break;
        case kAdpcmDvi4:
            span.ima = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
            break;
        case kAdpcmIma:
            span.ima = ima_adpcm_init(nullptr, IMA_ADPCM_IMA4, 0);
            break;
        default:
            if (G726Rate(newMode) == 0)
                return false;
            span.g726 = g726_init(nullptr, G726Rate(newMode), G726_ENCODING_LINEAR,
                                  IsRightPacked(newMode) ? G726_PACKING_RIGHT : G726_PACKING_LEFT);
            break;
        }
        // Also catches an init call that returned no state.
        if (!span.g711 && !span.g726 && !span.ima)
            return false;
        mode = newMode;
        return true;
    }

    // Samples decoded into scratch, or -1.
    int Decode(const uint8_t *payload, int bytes)
    {
        if (span.g711)
            return g711_decode(span.g711, scratch.data(), payload, bytes);
        if (span.g726)
            return g726_decode(span.g726, scratch.data(), payload, bytes);
        if (span.ima) {
            // Each frame starts a chunk with the predictor and step index.
            if (bytes < 4)
                return -1;
            return ima_adpcm_decode(span.ima, scratch.data(), payload, bytes);
        }
        return -1;
    }

    int Encode(const int16_t *pcm, int samples, uint8_t *payload)
    {
        if (span.g711)
            return g711_encode(span.g711, payload, pcm, samples);
        if (span.g726)
            return g726_encode(span.g726, payload, pcm, samples);
        if (span.ima)
            return ima_adpcm_encode(span.ima, payload, pcm, samples);
        return -1;
    }

    // Upper bound of the payload bytes that samples can give in this mode.
    int PayloadBound(int samples) const
    {
        if (span.g711)
            return samples;
        // IMA needs a 4-byte block header plus half a byte per sample, rounded up.
        if (span.ima)
            return 4 + (samples + 1) / 2;
        // G.726 uses rate/8000 bits per sample. For example, 160 samples at 32 kbit/s give 640
        // bits, so (640+7)/8+1 = 81 bytes.
        return (samples * (G726Rate(mode) / 8000) + 7) / 8 + 1;
    }
};

HiVoiceState::HiVoiceState() : impl(std::make_unique<Impl>())
{
}
HiVoiceState::~HiVoiceState() = default;

int HI_VOICE_DecReset(HiVoiceState *state, int mode)
{
    if (state == nullptr)
        return -1;
    return state->impl->Reset(mode) ? 0 : -1;
}

int HI_VOICE_DecodeFrame(HiVoiceState *state, const uint8_t *frame, int frameBytes, int16_t *out,
                         int *count)
{
    if (state == nullptr || out == nullptr || count == nullptr)
        return -1;
    // *count is zeroed before any check, so every failure reports no samples.
    const int space = *count;
    *count = 0;
    const int length = FrameLength(frame, frameBytes);
    if (length == 0 || length > frameBytes || state->impl->mode == 0)
        return -1;
    const int samples = state->impl->Decode(frame + kHeaderBytes, length - kHeaderBytes);
    // space is in bytes, hence the samples * 2.
    if (samples < 0 || samples > kMaxFrameSamples || samples * 2 > space)
        return -1;
    std::memcpy(out, state->impl->scratch.data(), static_cast<size_t>(samples) * 2);
    *count = samples;
    return 0;
}

int HI_VOICE_EncReset(HiVoiceState *state, int mode)
{
    // Encoding uses the same state setup as decoding, so one reset serves either direction.
    return HI_VOICE_DecReset(state, mode);
}

int HI_VOICE_EncodeFrame(HiVoiceState *state, const int16_t *pcm, int samples, uint8_t *out,
                         int outBytes)
{
    if (state == nullptr || pcm == nullptr || out == nullptr || samples <= 0 ||
        state->impl->mode == 0)
        return -1;
    std::vector<uint8_t> payload(static_cast<size_t>(state->impl->PayloadBound(samples)) + 8);
    const int bytes = state->impl->Encode(pcm, samples, payload.data());
    // An odd byte count cannot be expressed in the header's word-count byte.
    if (bytes <= 0 || bytes % 2 != 0 || bytes > kMaxPayloadBytes || bytes + kHeaderBytes > outBytes)
        return -1;
    out[0] = 0x00;
    out[1] = 0x01;
    // For example, 160 payload bytes store 80 here, and the call returns a 164-byte frame.
    out[2] = static_cast<uint8_t>(bytes / 2);
    out[3] = 0x00;
    std::memcpy(out + kHeaderBytes, payload.data(), static_cast<size_t>(bytes));
    return bytes + kHeaderBytes;
}
