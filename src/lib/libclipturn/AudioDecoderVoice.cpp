#include "AudioDecoderVoice.h"

int CADECHis::ModeFor(int codec, int parameter)
{
    switch (codec) {
    case 0:
        return voice::kG726_40;
    case 1:
        return voice::kAdpcmDvi4;
    case 2:
        switch (parameter) {
        case 2:
            return voice::kG726_16;
        case 4:
            return voice::kG726_24;
        case 5:
            return voice::kG726_32;
        default:
            return voice::kG726_40;
        }
    case 3:
        switch (parameter) {
        case 2:
            return voice::kG726_16Right;
        case 4:
            return voice::kG726_24Right;
        case 5:
            return voice::kG726_32Right;
        default:
            return voice::kG726_40Right;
        }
    case 7:
        return voice::kUlaw;
    case 8:
        return voice::kAlaw;
    case 9:
        return voice::kAdpcmIma;
    default:
        return 0;
    }
}

int CADECHis::Init()
{
    m_bReady = false;
    m_nMode = ModeFor(m_nCodec, m_nParameter);
    if (m_nMode == 0)
        return 0;
    m_bReady = HI_VOICE_DecReset(&m_state, m_nMode) == 0;
    return m_bReady ? 1 : 0;
}

int CADECHis::Decode(const uint8_t *input, int bytes, int16_t *output, int *count)
{
    if (!m_bReady) {
        if (count)
            *count = 0;
        return 0;
    }
    return HI_VOICE_DecodeFrame(&m_state, input, bytes, output, count) == 0 ? 1 : 0;
}
