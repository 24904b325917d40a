// G.711 mu-law (REELFMT_AUDIO_G711U) and A-law (REELFMT_AUDIO_G711A)
// expansion by table.
#pragma once

#include "AudioDecoder.h"

class CADECG711 : public CADEC
{
public:
    explicit CADECG711(int codec) { m_nCodec = codec; }
    int Init() override { return 0; }
    // Returns the samples written; one per input byte as far as the output
    // space reaches.
    int Decode(const uint8_t *input, int bytes, int16_t *output, int *count) override;
    int GetInputFrameBytes() const override { return 88; }
    int GetOutputBytes() const override { return 1920; }

    static int16_t ExpandUlaw(uint8_t code);
    static int16_t ExpandAlaw(uint8_t code);
};
