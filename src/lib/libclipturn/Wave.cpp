#include "Wave.h"

#include "AudioDecoder.h"
#include "WaveStreamCloser.h"
#include "common/CommonFunc.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

CWaveStream::~CWaveStream()
{
    if (m_pPlayer != nullptr)
        Output().WVCloseWave(m_pPlayer);
}

CWave::CWave()
    : m_pFrame(new uint8_t[kFrameBufferBytes]()), m_pPcm(new int16_t[kPcmBufferBytes / 2]())
{
    m_pStream = NewStream();
    m_pStream->m_bInstalled = true;
}

CWave::~CWave()
{
    // The pull uses the buffers below: the stream goes first.
    m_pStream.reset();
}

int CWave::SetFormat(const WAVEFORMATEX *format, int bytes)
{
    if (format != nullptr)
        m_format = *format;
    m_nBufferBytes = bytes;
    return Output().WVSetWaveFormat(m_pStream->m_pPlayer, &m_format, bytes);
}

std::unique_ptr<CWaveStream> CWave::NewStream()
{
    std::unique_ptr<CWaveStream> stream(new CWaveStream);
    stream->m_pOwner = this;
    CWavePlayer *player = nullptr;
    if (Output().WVOpenWave(&player) != 0)
        return stream;
    stream->m_pPlayer = player;
    if (m_nBufferBytes > 0)
        Output().WVSetWaveFormat(player, &m_format, m_nBufferBytes);
    Output().WVSetWriteWaveCB(player, stream.get(), &CWave::WriteWave);
    return stream;
}

std::unique_ptr<CWaveStream> CWave::OpenStream()
{
    std::unique_ptr<CWaveStream> stream = NewStream();
    if (stream->m_pPlayer == nullptr)
        return stream;
    Output().WVPlayWave(stream->m_pPlayer);
    Output().WVPauseWave(stream->m_pPlayer, 1);
    return stream;
}

std::unique_ptr<CWaveStream> CWave::Install(std::unique_ptr<CWaveStream> stream)
{
    if (m_bPlaying)
        Stop();
    // No pull runs now: PCM left from before belongs to another position.
    m_nPcmBytes = m_nPcmPos = 0;
    std::swap(m_pStream, stream);
    m_pStream->m_bInstalled = true;
    m_bPlaying = true;
    // The volume belongs to the device; it goes on from the stream before.
    if (m_nVolume >= 0)
        Output().WVSetVolume(m_pStream->m_pPlayer, m_nVolume);
    return stream;
}

int CWave::Play()
{
    // A stream that plays already goes on: its pull runs.
    if (m_bPlaying)
        return 0;
    Install(OpenStream());
    Pause(0);
    return 0;
}

int CWave::Stop()
{
    m_bPlaying = false;
    // Once paused, no pull runs or starts: the stream is let go to be closed
    // elsewhere, and a closed one takes its place.
    std::unique_ptr<CWaveStream> stopped = std::exchange(m_pStream, NewStream());
    m_pStream->m_bInstalled = true;
    stopped->m_bInstalled = false;
    if (stopped->m_pPlayer != nullptr)
        Output().WVPauseWave(stopped->m_pPlayer, 1);
    CWaveStreamCloser::Instance().CloseLater(std::move(stopped));
    return 0;
}
int CWave::Flush()
{
    return Output().WVFlushWave(m_pStream->m_pPlayer);
}
int CWave::Pause(int flag)
{
    return Output().WVPauseWave(m_pStream->m_pPlayer, flag);
}
int CWave::SetVolume(int percent)
{
    if (m_bPlaying)
        m_nVolume = percent;
    return Output().WVSetVolume(m_pStream->m_pPlayer, percent);
}

int32_t CWave::WriteWave(void *buffer, int32_t bytes, void *user)
{
    const CWaveStream *stream = static_cast<const CWaveStream *>(user);
    if (!stream->m_bInstalled.load())
        return 0;
    return stream->m_pOwner->FillBuffer(static_cast<uint8_t *>(buffer), bytes);
}

int CWave::FillBuffer(uint8_t *buffer, int bytes)
{
    if (buffer == nullptr || bytes <= 0)
        return 0;
    int written = 0;
    while (written < bytes) {
        // After a seek the rest of the last frame belongs to the old place.
        if (m_nPcmPos >= m_nPcmBytes || m_bRestartDecoder.load()) {
            m_nPcmBytes = m_nPcmPos = 0;
            // A frame that gives no sound (a decoder's first, one it
            // refuses) is passed over; only an empty queue ends the refill.
            int n = 0;
            bool more = true;
            while (n <= 0 && more)
                n = PullFrame(&more);
            if (n <= 0)
                break;
            m_nPcmBytes = n;
        }
        // Only the space that is left; the rest of the frame waits for the
        // next pull.
        const int n = std::min(bytes - written, m_nPcmBytes - m_nPcmPos);
        std::memcpy(buffer + written, reinterpret_cast<uint8_t *>(m_pPcm.get()) + m_nPcmPos, n);
        m_nPcmPos += n;
        written += n;
    }
    return written;
}

int CWave::PullFrame(bool *more)
{
    *more = false;
    if (m_pQueue == nullptr)
        return 0;
    // Before the pop: a frame taken out after the restart was asked for is
    // one queued after it.
    CADEC *const decoder = m_pDecoder.load();
    if (m_bRestartDecoder.exchange(false) && decoder != nullptr)
        decoder->Init();
    QueuedFrame frame;
    int popped;
    while ((popped = m_pQueue->Pop(&frame, m_pFrame.get(), kFrameBufferBytes)) < 0) {
        CLogWriter::Instance()->WriteFormat(2, "CWave::PullFrame audio frame of %d bytes skipped",
                                            frame.length);
    }
    if (popped == 0)
        return 0;
    *more = true;
    if (m_bRaw) {
        std::memcpy(m_pPcm.get(), m_pFrame.get(), static_cast<size_t>(frame.length));
        return frame.length;
    }
    if (decoder != nullptr) {
        int count = kPcmBufferBytes;
        decoder->Decode(m_pFrame.get(), frame.length, m_pPcm.get(), &count);
        return std::clamp(count, 0, kPcmBufferBytes / 2) * 2;
    }
    if (m_pChannel != nullptr)
        m_pChannel->DetectAudioDecoder(m_pFrame.get(), frame.length);
    return 0;
}
