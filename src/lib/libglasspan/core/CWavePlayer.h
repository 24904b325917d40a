// One PCM sound stream on its own SDL audio device, fed by pulling: two
// buffers of SetFormat's size play in turn, and each time the device has
// played one, the owner's write callback fills it again and it goes to the
// back of the queue. The device therefore plays the two first buffers
// (silence) and then the callback's bytes in the order they were written.
// Silence is 0x80 for 8-bit and 0 for 16-bit samples. A refill that gets
// fewer bytes than a buffer holds (the owner's feed is behind) plays them
// with silence behind: what the buffer held before has been played and is
// never played again. While paused, refills are silence. Flush (a seek of the
// owner) drops what the buffers hold: both play silence from there, so
// nothing written before the flush plays after it.
//
// Threads: every operation may be called from any thread except the write
// callback's (the SDL audio thread); SetPause, SetVolume and SetWriteCallback
// may also be called from inside the callback, and Stop called there only
// stops the refills (the device is closed by a later Stop from another
// thread); Flush there does nothing. The write callback runs on the audio
// thread.
//
// Callback contract:
//   - it is never called while paused: once SetPause(1) has returned no call
//     is running or starts, until SetPause(0);
//   - it is never called once Stop (or Close) has returned;
//   - it is not called while closed.
// SetPause, SetWriteCallback, Flush, Stop and Close wait for a callback that
// is running, so do not call them while holding a lock the callback takes.
//
// Lifecycle: made closed (Reset state). SetFormat and SetWriteCallback at any
// time; Play opens the device (closed -> playing); Stop closes it (playing ->
// closed); format, buffer size, callback and volume survive Stop. Close stops
// and frees everything; the object may then be destroyed (the destructor also
// closes).
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes up to bytes bytes of PCM in the stream's format into buffer and
// returns how many it wrote (0..bytes; other values are clamped).
using WaveWriteCallback = int (*)(void *buffer, int bytes, void *user);

class SdlAudioDevice;

class CWavePlayer
{
public:
    // Output state values.
    static constexpr int kPlaying = 0;
    static constexpr int kClosing = 1;
    static constexpr int kClosed = 2;
    static constexpr int kDefaultBufferBytes = 1280;

    CWavePlayer();
    ~CWavePlayer();
    CWavePlayer(const CWavePlayer &) = delete;
    CWavePlayer &operator=(const CWavePlayer &) = delete;

    // The initial state: closed, buffer 1280 bytes, zero format, no callback,
    // full volume. Stops first when playing.
    void Reset();
    // Whether the default output device opens (it is closed again); else
    // false with SDL's reason.
    static bool CheckDevice(std::string *error);
    // Frees what SDL keeps for the calling thread (its error text): a thread
    // SDL did not make keeps it past its end otherwise.
    static void ReleaseThreadData();

    // Copies the 18-byte format and the size of each buffer; both take effect
    // at the next Play. Supported: PCM, 8-bit unsigned or 16-bit signed,
    // 1..8 channels; anything else makes Play fail.
    void SetFormat(const WAVEFORMATEX *format, int bufferBytes);
    void SetWriteCallback(void *user, WaveWriteCallback callback);

    // Non-zero: refills play silence and the callback is not called.
    void SetPause(int pause);

    // Opens the device and starts pulling. Returns 1 when started, 0 when
    // already playing or when the device cannot be opened (logged; the stream
    // stays silent and a later Play tries again). Clears the pause flag.
    int Play();

    // Stops pulling and closes the device. Nothing when not playing.
    void Stop();

    // Output volume in percent (low 16 bits used): v = percent * 0xFFFF / 100,
    // at most 0xFFFF, applied to every sample the device plays. Only while a
    // device is open, as the value belongs to it; it survives Stop.
    void SetVolume(int percent);

    // Drops the sound the buffers hold (see above). Nothing when not playing.
    void Flush();

    // Stop, then free the buffers.
    void Close();

    // State read-outs (tests, logs).
    int OutputState() const { return m_outputState.load(); }
    bool IsPaused() const { return m_pause.load() != 0; }
    uint32_t Volume() const { return m_volume.load(); }
    int BufferBytes() const;

    // The byte that stands for silence in a format: 0x80 for 8-bit, else 0.
    static uint8_t SilenceByte(int bitsPerSample);

    // Scales samples by volume / 0xFFFF in place (8-bit unsigned around 0x80,
    // or 16-bit signed little endian), truncating toward zero.
    static void ApplyVolume(uint8_t *samples, int bytes, int bitsPerSample, uint32_t volume);

private:
    static void AudioCallback(void *self, uint8_t *stream, int len);
    void Pull(uint8_t *stream, int len);
    // Refills buffer index after the device has played it.
    void Refill(int index);
    bool OnAudioThread() const;

    friend class CWavePlayerTestPeer;

    mutable std::mutex m_controlLock; // serialises Play, Stop, SetFormat and the settings below
    WAVEFORMATEX m_format;            // m_controlLock
    int m_bufferBytes;                // m_controlLock

    // Refill side; m_refillLock is held by the audio thread while it pulls.
    std::mutex m_refillLock;
    WaveWriteCallback m_callback = nullptr; // m_refillLock
    void *m_user = nullptr;                 // m_refillLock
    std::vector<uint8_t> m_buffers[2];      // m_refillLock while playing
    int m_playBytes = 0;                    // buffer size of the open device
    int m_playBits = 16;                    // bits per sample of the open device
    int m_head = 0;                         // buffer playing now; audio thread only
    int m_headPos = 0;                      // bytes of it already played
    int m_underruns = 0;                    // short refills in a row; m_refillLock
    int64_t m_flushedAt = -1;               // m_pulledBytes at the last Flush; m_refillLock
    int64_t m_pulledBytes = 0;              // bytes the device took since Play; m_refillLock
    std::atomic<std::thread::id> m_audioThread{};

    std::atomic<int> m_outputState{kClosed};
    std::atomic<int> m_pause{0};
    std::atomic<int> m_stop{0};
    std::atomic<uint32_t> m_volume{0xFFFF};
    std::unique_ptr<SdlAudioDevice> m_device; // m_controlLock
};
