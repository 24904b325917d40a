/*
 * Describes the chip voice codec as a VoiceEncoder for one mode: 320 samples per frame, the .grec
 * audio type looked up from the mode, and a newStream factory. Each newStream call resets a fresh
 * encoder state to that mode. It then returns a function that encodes one PCM frame into a byte
 * vector trimmed to the encoder's output length.
 */
#include "recwriter/VoiceAudio.h"

#include "lib/libvoice/VoiceEngine.h"

#include <memory>
#include <stdexcept>

namespace recwriter
{
namespace
{

// ".grec" header audio types by the voice mode their codec and parameter select.
int GrecAudioTypeOf(int mode)
{
    struct Entry {
        int mode, audioType;
    } static const kTable[] = {{7, 1},  {3, 2},  {4, 9},  {5, 8},  {6, 7}, {36, 6},
                               {37, 5}, {38, 4}, {39, 3}, {2, 11}, {1, 10}};
    for (const Entry &e : kTable) {
        if (e.mode == mode)
            return e.audioType;
    }
    // Modes missing from the table get audio type 0, even when IsKnownMode accepts them.
    return 0;
}

} // namespace

VoiceEncoder ChipVoiceEncoder(int mode)
{
    if (!voice::IsKnownMode(mode))
        throw std::invalid_argument("unknown voice mode " + std::to_string(mode));
    VoiceEncoder encoder;
    encoder.samplesPerFrame = 320;
    encoder.grecAudioType = GrecAudioTypeOf(mode);
    encoder.newStream = [mode]() -> VoiceFrameEncoder {
        // The state is held by a shared_ptr, so copies of the returned function all share the one
        // stream's state.
        auto state = std::make_shared<HiVoiceState>();
        if (HI_VOICE_EncReset(state.get(), mode) != 0)
            throw std::runtime_error("voice encoder refused mode " + std::to_string(mode));
        return [state](std::span<const int16_t> pcm) {
            std::vector<uint8_t> frame(voice::kMaxFrameBytes);
            const int n =
                HI_VOICE_EncodeFrame(state.get(), pcm.data(), static_cast<int>(pcm.size()),
                                     frame.data(), static_cast<int>(frame.size()));
            if (n <= 0)
                throw std::runtime_error("voice encoder failed on a frame");
            frame.resize(static_cast<size_t>(n));
            return frame;
        };
    };
    return encoder;
}

} // namespace recwriter
