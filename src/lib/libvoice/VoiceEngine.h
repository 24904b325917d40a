// Voice frames of the recorder chip: a 4-byte header (00 01, the payload
// length in 16-bit words, 0) and a payload in one of the codecs below.
// Decoding and encoding go through spandsp; the two decode calls keep the
// shape the engine expects from the chip vendor's library.
#pragma once

#include <cstdint>
#include <memory>

namespace voice
{

enum Mode : int {
    kAlaw = 1,
    kUlaw = 2,
    kAdpcmDvi4 = 3,
    kG726_16 = 4,
    kG726_24 = 5,
    kG726_32 = 6,
    kG726_40 = 7,
    kAdpcmIma = 35,
    kG726_16Right = 36,
    kG726_24Right = 37,
    kG726_32Right = 38,
    kG726_40Right = 39,
};

constexpr int kHeaderBytes = 4;
// The length byte counts 16-bit words, so a payload holds at most 510 bytes.
constexpr int kMaxPayloadBytes = 255 * 2;
constexpr int kMaxFrameBytes = kMaxPayloadBytes + kHeaderBytes;
// G.726 at 16 kbit/s gives four samples per byte: the most a frame can yield.
constexpr int kMaxFrameSamples = kMaxPayloadBytes * 4;

bool IsKnownMode(int mode);
// Length of the frame starting at data (header included), or 0 when the
// bytes do not start a voice frame.
int FrameLength(const uint8_t *data, int bytes);

} // namespace voice

// Codec state of one stream; one direction per state (decode or encode).
struct HiVoiceState {
    HiVoiceState();
    ~HiVoiceState();
    HiVoiceState(const HiVoiceState &) = delete;
    HiVoiceState &operator=(const HiVoiceState &) = delete;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Resets the state for decoding frames of the given mode. 0 on success,
// -1 for an unknown mode (the state then decodes nothing).
int HI_VOICE_DecReset(HiVoiceState *state, int mode);

// Decodes one frame of frameBytes bytes into out. *count holds the space of
// out in bytes on entry and the number of 16-bit samples written on return.
// 0 on success; -1 when the frame is damaged, shorter than its header says,
// or its samples would not fit (nothing is written then).
int HI_VOICE_DecodeFrame(HiVoiceState *state, const uint8_t *frame, int frameBytes, int16_t *out,
                         int *count);

// Resets the state for encoding in the given mode; 0, or -1 for an unknown mode.
int HI_VOICE_EncReset(HiVoiceState *state, int mode);

// Encodes samples into one frame with its header. Returns the frame's length
// in bytes, or -1 when the payload would be odd-sized, longer than a frame
// allows or larger than outBytes.
int HI_VOICE_EncodeFrame(HiVoiceState *state, const int16_t *pcm, int samples, uint8_t *out,
                         int outBytes);
