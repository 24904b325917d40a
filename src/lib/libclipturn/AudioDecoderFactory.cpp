#include "AudioDecoder.h"
#include "AudioDecoderFaad.h"
#include "AudioDecoderG711.h"
#include "AudioDecoderVoice.h"

std::unique_ptr<CADEC> CreateAudioDecoder(int codec, int parameter)
{
    std::unique_ptr<CADEC> decoder;
    if (codec == 4)
        decoder = std::make_unique<CADECFaad>(parameter);
    else if (codec == 5 || codec == 6)
        decoder = std::make_unique<CADECG711>(codec);
    else
        decoder = std::make_unique<CADECHis>(codec, parameter);
    decoder->Init();
    return decoder;
}

std::unique_ptr<CADEC> DetectAudioDecoder(int codec, const uint8_t *frame, int length)
{
    // Length of a voice frame as its header would give it.
    const int third = (frame != nullptr && length >= 3) ? frame[2] : 0;
    const int l = third * 2 + 4;
    std::unique_ptr<CADEC> decoder;
    switch (codec) {
    case 0:
        if (l == 88 || l == 168)
            decoder = std::make_unique<CADECHis>(1, 1);
        else if (l == 104 || l == 204)
            decoder = std::make_unique<CADECHis>(2, 1);
        else
            decoder = std::make_unique<CADECFaad>(3);
        break;
    case 1:
        decoder = std::make_unique<CADECHis>(1, 1);
        break;
    case 2:
        decoder = std::make_unique<CADECHis>(2, l == 104 ? 1 : 2);
        break;
    case 3:
        decoder = std::make_unique<CADECHis>(3, 5);
        break;
    case 4:
        decoder = std::make_unique<CADECFaad>(2);
        break;
    default:
        return nullptr;
    }
    decoder->Init();
    return decoder;
}
