// Audio frame to 16-bit PCM. One decoder per channel or conversion, used
// from one thread at a time.
#pragma once

#include "reelfmt_api.h"

#include <cstdint>
#include <memory>

class CADEC
{
public:
    virtual ~CADEC() = default;
    virtual int Init() = 0;
    virtual int Close() { return 1; }
    // *count: on entry the free space of output in bytes, on return the
    // 16-bit samples written (never more than the space allows).
    virtual int Decode(const uint8_t *input, int bytes, int16_t *output, int *count) = 0;
    virtual int GetInputFrameBytes() const = 0;
    virtual int GetOutputBytes() const = 0;

    int GetCodec() const { return m_nCodec; }
    int GetParameter() const { return m_nParameter; }

protected:
    int m_nParameter = 0;
    int m_nCodec = 0;
};

// The decoder for a plug-in's audio codec id (ReelfmtAudioCodec; any other
// id goes to the voice engine), already initialised.
std::unique_ptr<CADEC> CreateAudioDecoder(int codec, int parameter);

// The decoder chosen from the first audio frame of a channel whose codec id
// did not give one; NULL when the codec is not in the table.
std::unique_ptr<CADEC> DetectAudioDecoder(int codec, const uint8_t *frame, int length);
