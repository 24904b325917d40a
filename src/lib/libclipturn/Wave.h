// The sound of one channel: a sound stream of the output library and the
// pull callback that feeds it from the channel's audio queue. The pull runs
// on the output library's audio thread; everything else on the engine's
// threads while the stream is stopped or only to start, pause or stop it.
//
// Opening a sound device may take long (the first sound of a process, a busy
// sound server): a stream is opened apart (OpenStream), by a caller that
// holds no lock of the engine, and then installed in place of the stopped
// one. Until it is installed its pulls get nothing, so it never feeds from
// the queue beside the installed stream.
#pragma once

#include "FrameQueue.h"
#include "OutputApi.h"

#include <atomic>
#include <memory>

class CADEC;

// Chooses a decoder from the first audio frame of a channel (the channel).
class IAudioDecoderSource
{
public:
    virtual ~IAudioDecoderSource() = default;
    virtual void DetectAudioDecoder(const uint8_t *frame, int length) = 0;
};

class CWave;

// A sound stream of the output library, opened paused, to be installed.
class CWaveStream
{
public:
    ~CWaveStream();
    CWaveStream(const CWaveStream &) = delete;
    CWaveStream &operator=(const CWaveStream &) = delete;

private:
    friend class CWave;
    friend class CPlayerTestPeer;
    CWaveStream() = default;

    CWavePlayer *m_pPlayer = nullptr;
    CWave *m_pOwner = nullptr;
    std::atomic<bool> m_bInstalled{false}; // its pulls feed from the owner
};

class CWave
{
public:
    static constexpr int kFrameBufferBytes = 8192;
    // One frame's PCM at most: AAC gives 1024 samples per channel (8 channels
    // allowed), G.711 two bytes per input byte.
    static constexpr int kPcmBufferBytes = 32768;

    CWave();
    virtual ~CWave();
    CWave(const CWave &) = delete;
    CWave &operator=(const CWave &) = delete;

    void SetQueue(CFrameQueue *queue) { m_pQueue = queue; }
    void SetDecoder(CADEC *decoder) { m_pDecoder.store(decoder); }
    void SetChannel(IAudioDecoderSource *channel) { m_pChannel = channel; }
    void SetRaw(int raw) { m_bRaw = raw; }
    // The frames queued from now on follow a seek: the decoder starts afresh
    // on the first of them, and what is left of the last frame before is
    // dropped. Any thread.
    void RestartDecoder() { m_bRestartDecoder = true; }
    // The stream drops the sound it holds of the old place after a seek.
    int Flush();

    int SetFormat(const WAVEFORMATEX *format, int bytes);
    // Opens a stream of the format on the device, paused; it pulls nothing
    // until installed. Any thread, no lock of the engine held.
    std::unique_ptr<CWaveStream> OpenStream();
    // Installs an open stream in place of the current one, which is stopped
    // first; returns the one replaced (stopped) for the caller to let go.
    std::unique_ptr<CWaveStream> Install(std::unique_ptr<CWaveStream> stream);
    // Opens and installs at once.
    int Play();
    // Stops the sound at once; the device is closed on the closer's thread.
    int Stop();
    bool IsPlaying() const { return m_bPlaying; }
    int Pause(int flag);
    int SetVolume(int percent);

    // The pull callback: fills up to bytes bytes, returns the bytes written.
    int FillBuffer(uint8_t *buffer, int bytes);

private:
    static int32_t WriteWave(void *buffer, int32_t bytes, void *user);
    // A stream of the format that is not started, not installed.
    std::unique_ptr<CWaveStream> NewStream();
    // Takes the next frame and leaves its PCM in the PCM buffer; its bytes,
    // or 0 when it gave none. *more: false when the queue was empty.
    int PullFrame(bool *more);

    friend class CPlayerTestPeer;

    std::unique_ptr<CWaveStream> m_pStream; // the installed stream
    int m_nBufferBytes = 0;                 // of each sound buffer, for new streams
    int m_nVolume = -1;                     // set while a stream played; -1: never
    CFrameQueue *m_pQueue = nullptr;
    std::atomic<CADEC *> m_pDecoder{nullptr};
    std::atomic<bool> m_bRestartDecoder{false};
    WAVEFORMATEX m_format = {};
    std::unique_ptr<uint8_t[]> m_pFrame;
    std::unique_ptr<int16_t[]> m_pPcm;
    bool m_bPlaying = false; // started and not stopped since (the callers serialise Play and Stop)
    int m_nPcmBytes = 0;     // PCM of the last frame not yet handed out (pull thread)
    int m_nPcmPos = 0;
    IAudioDecoderSource *m_pChannel = nullptr;
    int m_bRaw = 0;
};
