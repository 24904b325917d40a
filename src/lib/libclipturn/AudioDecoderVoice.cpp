/*
 * Maps a codec id and its parameter to a voice engine mode, resets the engine state with that mode
 * in Init, and decodes frames only after that reset has succeeded.
 */
#include "AudioDecoderVoice.h"

int CADECHis::ModeFor(int codec, int parameter)
{
    switch (codec) {
    case REELFMT_VOICE_G726_40:
        return voice::kG726_40;
    case REELFMT_VOICE_ADPCM_DVI4:
        return voice::kAdpcmDvi4;
    case REELFMT_VOICE_G726:
        // An unknown rate parameter falls through to the 40 kbit/s mode, for both channel
        // variants.
        switch (parameter) {
        case REELFMT_G726_RATE_16K:
            return voice::kG726_16;
        case REELFMT_G726_RATE_24K:
            return voice::kG726_24;
        case REELFMT_G726_RATE_32K:
            return voice::kG726_32;
        default:
            return voice::kG726_40;
        }
    case REELFMT_VOICE_G726_RIGHT:
        switch (parameter) {
        case REELFMT_G726_RATE_16K:
            return voice::kG726_16Right;
        case REELFMT_G726_RATE_24K:
            return voice::kG726_24Right;
        case REELFMT_G726_RATE_32K:
            return voice::kG726_32Right;
        default:
            return voice::kG726_40Right;
        }
    case REELFMT_VOICE_G711U:
        return voice::kUlaw;
    case REELFMT_VOICE_G711A:
        return voice::kAlaw;
    case REELFMT_VOICE_ADPCM_IMA:
        return voice::kAdpcmIma;
    default:
        // 0 means no mode, and Init then leaves the decoder not ready.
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
    // Until Init succeeds, *count is zeroed and nothing is decoded.
    if (!m_bReady) {
        if (count)
            *count = 0;
        return 0;
    }
    // Returns 1 when the engine call returns 0, else 0.
    return HI_VOICE_DecodeFrame(&m_state, input, bytes, output, count) == 0 ? 1 : 0;
}
