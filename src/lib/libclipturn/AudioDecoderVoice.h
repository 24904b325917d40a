// The recorder chip's voice codecs (G.711, G.726, IMA ADPCM frames with a
// 4-byte header), through the voice engine layer.
#pragma once

#include "AudioDecoder.h"
#include "lib/libvoice/VoiceEngine.h"

class CADECHis : public CADEC
{
public:
    CADECHis(int codec, int parameter)
    {
        m_nCodec = codec;
        m_nParameter = parameter;
    }
    // 1 when the engine accepted the mode chosen from (codec, parameter).
    int Init() override;
    int Close() override { return 0; }
    int Decode(const uint8_t *input, int bytes, int16_t *output, int *count) override;
    int GetInputFrameBytes() const override { return 88; }
    int GetOutputBytes() const override { return 1600; }

    // The engine mode for (codec, parameter), or 0 when there is none.
    static int ModeFor(int codec, int parameter);
    int GetMode() const { return m_nMode; }

private:
    HiVoiceState m_state;
    int m_nMode = 0;
    bool m_bReady = false;
};
