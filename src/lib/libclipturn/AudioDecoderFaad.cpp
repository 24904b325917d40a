#include "AudioDecoderFaad.h"

#include "common/CommonFunc.h"

#include <algorithm>
#include <cstring>
#include <neaacdec.h>

namespace
{

// Channel configuration of an ADTS header, or -1 when the frame has none.
int AdtsChannelConfig(const uint8_t *data, int bytes)
{
    if (bytes < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return -1;
    return ((data[2] & 0x01) << 2) | (data[3] >> 6);
}

} // namespace

CADECFaad::~CADECFaad()
{
    Close();
}

int CADECFaad::Init()
{
    Close();
    NeAACDecHandle handle = NeAACDecOpen();
    if (handle == nullptr)
        return 0;
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(handle);
    if (config == nullptr) {
        NeAACDecClose(handle);
        return 0;
    }
    // Keep the stream's own rate (no doubling for implicit SBR) and 16-bit
    // output; multichannel streams keep their channels.
    config->outputFormat = FAAD_FMT_16BIT;
    config->dontUpSampleImplicitSBR = 1;
    config->downMatrix = 0;
    if (NeAACDecSetConfiguration(handle, config) != 1) {
        NeAACDecClose(handle);
        return 0;
    }
    m_hDecoder = handle;
    m_bInitialised = false;
    return 1;
}

int CADECFaad::Close()
{
    if (m_hDecoder == nullptr)
        return 0;
    NeAACDecClose(static_cast<NeAACDecHandle>(m_hDecoder));
    m_hDecoder = nullptr;
    m_bInitialised = false;
    return 1;
}

int CADECFaad::Decode(const uint8_t *input, int bytes, int16_t *output, int *count)
{
    const int space = count ? *count : 0;
    if (count)
        *count = 0;
    if (m_hDecoder == nullptr || input == nullptr || bytes <= 0 || output == nullptr ||
        count == nullptr)
        return 0;
    auto handle = static_cast<NeAACDecHandle>(m_hDecoder);
    auto data = const_cast<unsigned char *>(input);
    if (!m_bInitialised) {
        unsigned long rate = 0;
        unsigned char channels = 0;
        if (NeAACDecInit(handle, data, static_cast<unsigned long>(bytes), &rate, &channels) < 0)
            return 0;
        m_bInitialised = true;
    }
    NeAACDecFrameInfo info;
    std::memset(&info, 0, sizeof(info));
    auto *pcm = static_cast<int16_t *>(
        NeAACDecDecode(handle, &info, data, static_cast<unsigned long>(bytes)));
    if (pcm == nullptr || info.error != 0) {
        TraceDebug("NeAACDecDecode() failed");
        return 0;
    }
    if (info.samples == 0)
        return 0;
    m_nSampleRate = info.samplerate;
    m_nChannels = info.channels;
    // FAAD2 may present a mono stream as two identical channels (when it
    // allows for parametric stereo); give the stream's one channel back.
    long samples = static_cast<long>(info.samples);
    const bool monoAsStereo =
        info.channels == 2 && info.ps == 0 && AdtsChannelConfig(input, bytes) == 1;
    if (monoAsStereo) {
        m_nChannels = 1;
        samples /= 2;
    }
    // The sample count covers every channel: bytes = samples x 2.
    const long fit = std::min<long>(samples, space / 2);
    if (monoAsStereo) {
        for (long i = 0; i < fit; ++i)
            output[i] = pcm[i * 2];
    } else {
        std::memcpy(output, pcm, static_cast<size_t>(fit) * 2);
    }
    *count = static_cast<int>(fit);
    return 0;
}
