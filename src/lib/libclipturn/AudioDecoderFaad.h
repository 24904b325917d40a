// AAC frames (ADTS) to 16-bit PCM with FAAD2, at the stream's own sample
// rate and channel count.
#pragma once

#include "AudioDecoder.h"

class CADECFaad : public CADEC
{
public:
    explicit CADECFaad(int parameter) { m_nParameter = parameter; }
    ~CADECFaad() override;
    // Opens the decoder; 1 when it could be opened and configured.
    int Init() override;
    // 1 closed, 0 when none was open.
    int Close() override;
    // Always 0; *count holds the samples written (all channels together).
    int Decode(const uint8_t *input, int bytes, int16_t *output, int *count) override;
    int GetInputFrameBytes() const override { return 8192; }
    int GetOutputBytes() const override { return 1600; }

    unsigned long GetSampleRate() const { return m_nSampleRate; }
    int GetChannels() const { return m_nChannels; }

private:
    void *m_hDecoder = nullptr;
    bool m_bInitialised = false;
    unsigned long m_nSampleRate = 0;
    int m_nChannels = 0;
};
