/*
 * Picks and initialises an audio decoder either from a codec id or, for channels whose id did not
 * give one, from the first frame's length.
 */
#include "AudioDecoder.h"
#include "AudioDecoderFaad.h"
#include "AudioDecoderG711.h"
#include "AudioDecoderVoice.h"

std::unique_ptr<CADEC> CreateAudioDecoder(int codec, int parameter)
{
    std::unique_ptr<CADEC> decoder;
    if (codec == REELFMT_AUDIO_AAC)
        decoder = std::make_unique<CADECFaad>(parameter);
    else if (codec == REELFMT_AUDIO_G711U || codec == REELFMT_AUDIO_G711A)
        decoder = std::make_unique<CADECG711>(codec);
    else
        decoder = std::make_unique<CADECHis>(codec, parameter);
    // Init's result is not checked; a voice decoder whose mode was rejected is still returned and
    // its Decode writes no samples.
    decoder->Init();
    return decoder;
}

std::unique_ptr<CADEC> DetectAudioDecoder(int codec, const uint8_t *frame, int length)
{
    // Length of a voice frame as its header would give it.
    const int third = (frame != nullptr && length >= 3) ? frame[2] : 0;
    // Example: a third byte of 42 gives l = 88 and the DVI4 decoder; 50 gives 104 and G.726 at the
    // 40 kbit/s parameter.
    const int l = third * 2 + 4;
    // The parameter given with G.726 picks its rate; any value outside the
    // rate table means 40 kbit/s.
    constexpr int kG726Rate40 = 1;
    std::unique_ptr<CADEC> decoder;
    switch (codec) {
    // Any length other than the four listed goes to the AAC decoder.
    case REELFMT_VOICE_G726_40:
        // Told apart by the frame's length.
        if (l == 88 || l == 168)
            decoder = std::make_unique<CADECHis>(REELFMT_VOICE_ADPCM_DVI4, 1);
        else if (l == 104 || l == 204)
            decoder = std::make_unique<CADECHis>(REELFMT_VOICE_G726, kG726Rate40);
        else
            decoder = std::make_unique<CADECFaad>(3);
        break;
    case REELFMT_VOICE_ADPCM_DVI4:
        decoder = std::make_unique<CADECHis>(REELFMT_VOICE_ADPCM_DVI4, 1);
        break;
    // Only a 104-byte frame gets the 40 kbit/s parameter; every other length gets 16 kbit/s.
    case REELFMT_VOICE_G726:
        decoder = std::make_unique<CADECHis>(REELFMT_VOICE_G726,
                                             l == 104 ? kG726Rate40 : REELFMT_G726_RATE_16K);
        break;
    case REELFMT_VOICE_G726_RIGHT:
        decoder = std::make_unique<CADECHis>(REELFMT_VOICE_G726_RIGHT, REELFMT_G726_RATE_32K);
        break;
    case REELFMT_AUDIO_AAC:
        decoder = std::make_unique<CADECFaad>(2);
        break;
    // Codecs not listed return null without creating a decoder.
    default:
        return nullptr;
    }
    decoder->Init();
    return decoder;
}
