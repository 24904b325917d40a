#include "AVConvert.h"

#include "AudioDecoder.h"
#include "AviWriter.h"
#include "common/CommonFunc.h"
#include "common/LogWriter.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Bound on what waits for the first picture (a damaged range could
// otherwise hold a whole file of audio in memory).
constexpr size_t kMaxPendingBytes = 4 * 1048576;
} // namespace

CAVConvert::~CAVConvert()
{
    Release();
}

int CAVConvert::Open(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN],
                     const int *channels, int count, int type, int sourceChannel,
                     const FilePassword *passwords, int passwordCount, int *widths, int *heights)
{
    Release();
    m_sources = std::make_unique<CSrcData>();
    const int result = m_sources->Open(pluginName, paths, channels, count, type, sourceChannel,
                                       &CAVConvert::OnSourceFrameThunk, this, passwords,
                                       passwordCount, widths, heights);
    if (result != 0) {
        m_sources.reset();
        return result;
    }
    std::strcpy(m_fourcc, type != 0 ? "xvid" : "h264");
    return 0;
}

void CAVConvert::SetConvertCallBack(void *user, ConvertCallBack callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_pfnProgress = callback;
    m_pProgressUser = user;
}

void CAVConvert::Report(int code, int ms)
{
    ConvertCallBack callback;
    void *user;
    {
        // The pair may be replaced while the thread runs; it is called unlocked.
        std::lock_guard<std::mutex> guard(m_callbackLock);
        callback = m_pfnProgress;
        user = m_pProgressUser;
    }
    if (callback)
        callback(code, ms, user);
}

int CAVConvert::Start(int startMs, int endMs, const char *path, int option)
{
    // A thread held (running, or finished and not yet stopped) is a started
    // conversion, whether or not it has closed its file.
    if (m_thread.IsRunning() || m_avi || !m_sources || !m_sources->IsOpen())
        return 1;
    if (endMs <= startMs) // an empty range has nothing to write
        return 1;
    m_avi = AviOpenOutput(path);
    if (!m_avi) {
        CLogWriter::Instance()->WriteFormat(2, "CAVConvert::Start cannot create %s",
                                            path ? path : "");
        return 1;
    }
    m_nOption = option;
    m_bWriteFailed = false;
    m_nFailure = 0;
    m_pending.clear();
    m_pendingBytes = 0;
    const uint32_t s = uint32_t(m_sources->EarliestStart() / 1000000u);
    m_clipStart = s + uint32_t(startMs / 1000);
    m_clipEnd = s + uint32_t(endMs / 1000);
    AviSetClipRange(m_avi, m_clipStart, m_clipEnd);

    // Re-encoded pictures are made at 25 per second whatever the source rate.
    const double rate =
        m_sources->Type() != 0 ? CSrcData::kOutputFrameRate : m_sources->HighestFrameRate();
    AviSetVideo(m_avi, m_sources->OutputWidth(), m_sources->OutputHeight(), rate, m_fourcc);

    WAVEFORMATEX format{};
    int frameBytes = 0, codec = 0, parameter = 0;
    m_bAudioStream = m_sources->GetWaveFormat(&format, &frameBytes, &codec, &parameter) == 0 &&
                     format.nSamplesPerSec > 0 && format.nChannels > 0;
    if (m_bAudioStream) {
        // Decoders give 16-bit PCM whatever the stored sample size; only
        // audio stored as PCM keeps its own.
        const int bits =
            codec == REELFMT_AUDIO_NONE && format.wBitsPerSample ? format.wBitsPerSample : 16;
        AviSetAudio(m_avi, format.nChannels, long(format.nSamplesPerSec), bits, WAVE_FORMAT_PCM,
                    long(format.nChannels) * bits * long(format.nSamplesPerSec));
        AviSetAudioFlags(m_avi, DWORD(frameBytes));
    }
    m_sources->SetAviFile(m_avi);
    m_sources->SetRange(startMs, endMs);
    if (!m_thread.Start(&CAVConvert::ConvertProc, this)) {
        DiscardFile();
        return 1;
    }
    return 0;
}

DWORD CAVConvert::ConvertProc(void *context)
{
    auto *self = static_cast<CAVConvert *>(context);
    TraceDebug("ConvertProcess Begin ");
    int ms = 0;
    int failure = 0;
    for (long count = 0; !self->m_thread.WaitStop(0); ++count) {
        const int step = self->m_sources->WriteStep(&ms);
        if (step == CSrcData::kReadFailed) {
            failure = CLIPTURN_CONVERT_READ_ERROR;
            break;
        }
        if (step < 0 || self->m_bWriteFailed) {
            failure = CLIPTURN_CONVERT_WRITE_ERROR;
            break;
        }
        if (step == 0)
            break;
        self->FlushQueued();
        if (count % 20 == 0)
            self->Report(CLIPTURN_CONVERT_PROGRESS, ms);
        if (count % 200 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The range written whole, or what was converted of it when the user
    // stopped, is finished (index, header, the rate the frames tell) and
    // takes its name before the end is told. Only a failure leaves no clip,
    // and a stop before the first picture leaves none to keep.
    if (failure == 0 && self->m_sources->WroteVideo() && self->FinishFile() != 0)
        failure = CLIPTURN_CONVERT_WRITE_ERROR;
    if (failure == CLIPTURN_CONVERT_READ_ERROR) {
        CLogWriter::Instance()->WriteFormat(2,
                                            "ConvertProcess: the recording could not be read "
                                            "at %d ms",
                                            ms);
    } else if (failure != 0) {
        CLogWriter::Instance()->WriteFormat(2, "ConvertProcess write failed, error %d",
                                            AviGetLastError());
    }
    // A clip that failed is gone before anything is told.
    self->DiscardFile();
    if (failure != 0) {
        self->m_nFailure = failure;
        self->Report(CLIPTURN_CONVERT_FAILED, ms);
    } else if (!self->m_thread.WaitStop(0)) {
        self->Report(CLIPTURN_CONVERT_DONE, ms);
    }
    TraceDebug("ConvertProcess End ");
    return 0;
}

void CAVConvert::OnSourceFrameThunk(int type, const void *data, int length, uint32_t, uint32_t,
                                    void *user)
{
    static_cast<CAVConvert *>(user)->OnSourceFrame(type, static_cast<const uint8_t *>(data),
                                                   length);
}

void CAVConvert::WriteOrQueue(bool text, const uint8_t *data, int length)
{
    if (!m_avi || length <= 0)
        return;
    if (!text && !m_bAudioStream)
        return; // no audio stream was declared: the sound has no place in the file
    if (!m_sources->WroteVideo()) {
        if (m_pendingBytes + size_t(length) <= kMaxPendingBytes) {
            m_pending.push_back({text, std::vector<uint8_t>(data, data + length)});
            m_pendingBytes += size_t(length);
        }
        return;
    }
    const int result =
        text ? AviWriteText(m_avi, data, length) : AviWriteAudio(m_avi, data, length);
    if (result != 0)
        m_bWriteFailed = true;
}

void CAVConvert::FlushQueued()
{
    if (m_pending.empty() || !m_sources->WroteVideo())
        return;
    for (const Pending &p : m_pending)
        WriteOrQueue(p.text, p.data.data(), int(p.data.size()));
    m_pending.clear();
    m_pendingBytes = 0;
}

void CAVConvert::OnSourceFrame(int type, const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return;
    if (type == REELFMT_FRAME_STATUS) {
        WriteOrQueue(true, data, length);
        return;
    }
    if (type != REELFMT_FRAME_AUDIO)
        return;
    if (m_bRawAudio) {
        WriteOrQueue(false, data, length);
        return;
    }
    WriteAudioFrame(data, length);
}

void CAVConvert::WriteAudioFrame(const uint8_t *data, int length)
{
    if (!m_audioDecoder) {
        WAVEFORMATEX format{};
        int frameBytes = 0, codec = 0, parameter = 0;
        m_sources->GetWaveFormat(&format, &frameBytes, &codec, &parameter);
        if (codec == REELFMT_AUDIO_NONE) {
            m_bRawAudio = true; // the frames after this one go in unchanged
        } else {
            m_audioDecoder = CreateAudioDecoder(codec, parameter);
        }
    }
    if (!m_audioDecoder || !m_avi)
        return;
    const int pcmBytes = int(m_pcm.size() * sizeof(int16_t));
    // Voice-engine data carries a 4-byte header per sub-frame (00 01, then
    // the length in 16-bit words): split it there. Any other data is one
    // frame for the decoder.
    if (length >= 4 && data[0] == 0x00 && data[1] == 0x01) {
        const int sub = int(data[2]) * 2 + 4;
        int offset = 0;
        while (offset + sub <= length) {
            int count = pcmBytes;
            if (m_audioDecoder->Decode(data + offset, sub, m_pcm.data(), &count) != 0 && count > 0)
                WriteOrQueue(false, reinterpret_cast<const uint8_t *>(m_pcm.data()), count * 2);
            offset += sub;
        }
        return;
    }
    int count = pcmBytes;
    if (m_audioDecoder->Decode(data, length, m_pcm.data(), &count) != 0 && count > 0)
        WriteOrQueue(false, reinterpret_cast<const uint8_t *>(m_pcm.data()), count * 2);
}

int CAVConvert::FinishFile()
{
    if (m_sources->Type() == 0) {
        // The stored rate may be off: a rate measured from the stamps of the
        // frames written wins when it is off by more than 3. The frames reach
        // past the range's end, so the range's length would not do.
        const double measured = m_sources->WrittenFrameRate();
        if (measured > 0 && std::abs(measured - m_sources->HighestFrameRate()) > 3)
            AviSetVideo(m_avi, m_sources->OutputWidth(), m_sources->OutputHeight(), measured,
                        m_fourcc);
    }
    m_sources->SetAviFile(nullptr);
    const int result = AviClose(m_avi);
    m_avi = nullptr;
    return result;
}

void CAVConvert::DiscardFile()
{
    if (!m_avi)
        return;
    if (m_sources)
        m_sources->SetAviFile(nullptr);
    AviDiscard(m_avi);
    m_avi = nullptr;
}

int CAVConvert::Stop()
{
    if (!m_thread.IsRunning() && !m_avi)
        return 0;
    m_thread.Stop(INFINITE);
    m_audioDecoder.reset();
    m_bRawAudio = false;
    m_pending.clear();
    m_pendingBytes = 0;
    DiscardFile(); // the thread leaves none open; one never started goes
    return 0;
}

void CAVConvert::Release()
{
    Stop();
    m_sources.reset();
}
