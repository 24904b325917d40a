/*
 * Plays one PCM stream through an SDL audio device by pulling. The device's callback reaches Pull,
 * which copies from two equal buffers in turn and calls Refill on each one the device has
 * finished; Refill asks the owner's write callback for the next bytes. Control calls such as Play,
 * Stop, SetFormat and Reset serialise on m_controlLock. Everything the refill touches sits under
 * m_refillLock, which Pull holds for its whole run. Calls made from the audio thread are
 * recognised by the recorded thread id and skip that lock, because the thread already holds it.
 */
#include "core/CWavePlayer.h"

#include "common/LogWriter.h"
#include "core/SdlAudioDevice.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// 16 << 20 is 16,777,216 bytes, the largest buffer size Play accepts.
constexpr int kMaxBufferBytes = 16 << 20;

// Why a format cannot be played, or null when it can.
const char *FormatProblem(const WAVEFORMATEX &format, int bufferBytes)
{
    // Checks run in order and the first one that fails names the reason Play logs.
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return "not PCM";
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)
        return "bits per sample not 8 or 16";
    if (format.nChannels < 1 || format.nChannels > 8)
        return "channel count";
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 384000)
        return "sample rate";
    if (bufferBytes <= 0 || bufferBytes > kMaxBufferBytes)
        return "buffer size";
    return nullptr;
}

// SDL's own chunk: a power of two of sample frames not above one of our
// buffers, so that the device asks for about a buffer at a time.
Uint16 DeviceFrames(const WAVEFORMATEX &format, int bufferBytes)
{
    // A frame is one sample per channel, so 16-bit stereo gives 4 bytes. The max with 1 keeps a
    // zero-bit format from dividing by zero.
    const int frameBytes = format.nChannels * (format.wBitsPerSample / 8);
    const int frames = std::max(bufferBytes / std::max(frameBytes, 1), 1);
    // Doubles from 64 while the next power still fits in the buffer's frames, up to 8192. For
    // example, 1280 bytes of 16-bit stereo are 320 frames, which gives 256. A buffer of fewer than
    // 128 frames still gets 64.
    int chunk = 64;
    while (chunk * 2 <= frames && chunk < 8192)
        chunk *= 2;
    return static_cast<Uint16>(chunk);
}

} // namespace

CWavePlayer::CWavePlayer()
{
    // A zeroed format fails FormatProblem at the tag, so Play refuses until SetFormat supplies
    // one.
    std::memset(&m_format, 0, sizeof m_format);
    m_bufferBytes = kDefaultBufferBytes;
}

CWavePlayer::~CWavePlayer()
{
    Close();
}

uint8_t CWavePlayer::SilenceByte(int bitsPerSample)
{
    return bitsPerSample == 8 ? 0x80 : 0x00;
}

void CWavePlayer::ApplyVolume(uint8_t *samples, int bytes, int bitsPerSample, uint32_t volume)
{
    // A volume of 0xFFFF or more means full volume and leaves the samples untouched.
    if (!samples || bytes <= 0 || volume >= 0xFFFF)
        return;
    if (bitsPerSample == 8) {
        for (int i = 0; i < bytes; ++i) {
            // With volume 32767, sample 0x00 centres to -128 and scales to -63 after truncation
            // toward zero, which gives 0x41.
            const int centred = samples[i] - 0x80;
            samples[i] =
                static_cast<uint8_t>(0x80 + centred * static_cast<int64_t>(volume) / 0xFFFF);
        }
        return;
    }
    for (int i = 0; i + 1 < bytes; i += 2) {
        // Byte pairs are read as signed little-endian values and scaled in 64 bits, then written
        // back low byte first. An odd last byte is left as it is.
        const int16_t sample = static_cast<int16_t>(samples[i] | (samples[i + 1] << 8));
        const int32_t scaled = static_cast<int32_t>(sample * static_cast<int64_t>(volume) / 0xFFFF);
        samples[i] = static_cast<uint8_t>(scaled & 0xFF);
        samples[i + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
    }
}

bool CWavePlayer::OnAudioThread() const
{
    // Matches only the thread that last ran Pull; Stop clears the id after closing the device.
    return m_audioThread.load() == std::this_thread::get_id();
}

void CWavePlayer::Reset()
{
    // Stop comes first so that the device is closed before the format and the callback it uses are
    // cleared.
    Stop();
    {
        std::lock_guard<std::mutex> control(m_controlLock);
        std::memset(&m_format, 0, sizeof m_format);
        m_bufferBytes = kDefaultBufferBytes;
    }
    {
        std::lock_guard<std::mutex> refill(m_refillLock);
        m_callback = nullptr;
        m_user = nullptr;
        m_underruns = 0;
    }
    m_pause = 0;
    m_stop = 0;
    m_volume = 0xFFFF;
}

void CWavePlayer::SetFormat(const WAVEFORMATEX *format, int bufferBytes)
{
    std::lock_guard<std::mutex> control(m_controlLock);
    if (format)
        std::memcpy(&m_format, format, sizeof m_format);
    m_bufferBytes = bufferBytes;
}

int CWavePlayer::BufferBytes() const
{
    std::lock_guard<std::mutex> control(m_controlLock);
    return m_bufferBytes;
}

void CWavePlayer::SetWriteCallback(void *user, WaveWriteCallback callback)
{
    // On the audio thread Pull already holds m_refillLock, and std::mutex is not recursive, so
    // taking it here would deadlock.
    if (OnAudioThread()) {
        m_callback = callback;
        m_user = user;
        return;
    }
    std::lock_guard<std::mutex> refill(m_refillLock);
    m_callback = callback;
    m_user = user;
}

void CWavePlayer::SetPause(int pause)
{
    // Same reason as in SetWriteCallback: the refill that called back holds the lock.
    if (OnAudioThread()) {
        m_pause = pause ? 1 : 0;
        return;
    }
    // Taking the refill lock waits for a running refill, so no callback runs
    // once this has returned with pause set.
    std::lock_guard<std::mutex> refill(m_refillLock);
    m_pause = pause ? 1 : 0;
}

int CWavePlayer::Play()
{
    std::lock_guard<std::mutex> control(m_controlLock);
    // A second Play keeps the running device and returns 0.
    if (m_outputState.load() == kPlaying)
        return 0;
    if (const char *problem = FormatProblem(m_format, m_bufferBytes)) {
        CLogWriter::Instance()->WriteFormat(
            2,
            "CWavePlayer::Play format refused (%s): tag %u channels %u rate %u bits %u buffer %d",
            problem, m_format.wFormatTag, m_format.nChannels,
            static_cast<unsigned>(m_format.nSamplesPerSec), m_format.wBitsPerSample, m_bufferBytes);
        return 0;
    }
    const int bits = m_format.wBitsPerSample;
    {
        // The audio thread is not running: no contention, but keep the rule.
        std::lock_guard<std::mutex> refill(m_refillLock);
        // Both buffers start as silence, so two buffers of silence play before the first refilled
        // bytes.
        for (auto &buffer : m_buffers)
            buffer.assign(static_cast<size_t>(m_bufferBytes), SilenceByte(bits));
        m_playBytes = m_bufferBytes;
        m_playBits = bits;
        m_head = 0;
        m_headPos = 0;
        m_underruns = 0;
        m_flushedAt = -1;
        m_pulledBytes = 0;
    }
    // Cleared before the device opens, so a flag left from an earlier run cannot silence the first
    // Pull.
    m_stop = 0;
    m_pause = 0;

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(m_format.nSamplesPerSec);
    // 8-bit PCM is unsigned and 16-bit is signed little endian, matching SilenceByte and
    // ApplyVolume.
    wanted.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(m_format.nChannels);
    wanted.samples = DeviceFrames(m_format, m_bufferBytes);
    wanted.callback = &CWavePlayer::AudioCallback;
    // AudioCallback gets this object back from userdata and calls Pull on it.
    wanted.userdata = this;
    std::string error;
    m_device = SdlAudioDevice::Open(wanted, &error);
    if (!m_device) {
        CLogWriter::Instance()->WriteFormat(2, "CWavePlayer::Play cannot open the sound device: %s",
                                            error.c_str());
        // The state stays closed and the buffers are freed, so Flush does nothing and a later Play
        // can retry.
        std::lock_guard<std::mutex> refill(m_refillLock);
        for (auto &buffer : m_buffers)
            std::vector<uint8_t>().swap(buffer);
        return 0;
    }
    // Set before Start so that Stop, SetVolume and a second Play treat the device as open from its
    // first callback on.
    m_outputState = kPlaying;
    m_device->Start();
    return 1;
}

void CWavePlayer::ReleaseThreadData()
{
    SDL_TLSCleanup();
}

bool CWavePlayer::CheckDevice(std::string *error)
{
    SDL_AudioSpec wanted{};
    // A small mono device whose callback writes only zeros, so the check makes no sound.
    wanted.freq = 8000;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = [](void *, Uint8 *stream, int bytes) { SDL_memset(stream, 0, bytes); };
    return SdlAudioDevice::Open(wanted, error) != nullptr;
}

void CWavePlayer::Stop()
{
    if (OnAudioThread()) {
        // The device cannot be closed from its own thread; stop refilling.
        m_stop = 1;
        return;
    }
    std::lock_guard<std::mutex> control(m_controlLock);
    if (m_outputState.load() != kPlaying)
        return;
    {
        // Waits for a running refill; none starts after this.
        std::lock_guard<std::mutex> refill(m_refillLock);
        // Taking the refill lock waits out a running Pull; any later Pull sees the flag and writes
        // only silence.
        m_stop = 1;
    }
    m_outputState = kClosing;
    // The control lock is still held here, so Play cannot reopen in between; the buffers are freed
    // only after the device is gone.
    m_device.reset();
    m_audioThread = std::thread::id();
    m_outputState = kClosed;
    std::lock_guard<std::mutex> refill(m_refillLock);
    for (auto &buffer : m_buffers)
        std::vector<uint8_t>().swap(buffer);
}

void CWavePlayer::SetVolume(int percent)
{
    if (m_outputState.load() != kPlaying)
        return;
    // Only the low 16 bits of percent are used. 50 gives 50 * 65535 / 100 = 32767, and 200 gives
    // 131070, which is clamped to 0xFFFF. The product fits in 32 bits because both factors are at
    // most 0xFFFF.
    const uint32_t volume = (static_cast<uint32_t>(percent) & 0xFFFFu) * 0xFFFFu / 100u;
    m_volume = std::min<uint32_t>(volume, 0xFFFF);
}

void CWavePlayer::Flush()
{
    if (OnAudioThread())
        return; // the refill that called back is still writing into a buffer
    std::lock_guard<std::mutex> refill(m_refillLock);
    // An empty first buffer means nothing is open: either Play never started, or Stop, Close or a
    // failed Play freed the buffers.
    if (m_buffers[0].empty())
        return;
    // Both buffers, including the unplayed rest of the head buffer, become silence.
    const uint8_t silence = SilenceByte(m_playBits);
    for (auto &buffer : m_buffers)
        std::fill(buffer.begin(), buffer.end(), silence);
    m_flushedAt = m_pulledBytes;
}

void CWavePlayer::Close()
{
    Stop();
    // The buffers are freed even when Stop did nothing.
    std::lock_guard<std::mutex> refill(m_refillLock);
    for (auto &buffer : m_buffers)
        std::vector<uint8_t>().swap(buffer);
}

void CWavePlayer::AudioCallback(void *self, uint8_t *stream, int len)
{
    static_cast<CWavePlayer *>(self)->Pull(stream, len);
}

void CWavePlayer::Pull(uint8_t *stream, int len)
{
    // The id is stored before the lock is taken, so calls that the write callback makes from
    // Refill are recognised by OnAudioThread.
    m_audioThread = std::this_thread::get_id();
    std::lock_guard<std::mutex> refill(m_refillLock);
    uint8_t *const start = stream;
    const int total = len;
    const uint8_t silence = SilenceByte(m_playBits);
    // Ends early on stop, on a zero buffer size, or once the buffers have been freed.
    while (len > 0 && !m_stop && m_playBytes > 0 && !m_buffers[m_head].empty()) {
        // Example: len 1024, buffer 1280, position 1000. The first 280 bytes finish this buffer,
        // it is refilled, the head flips, and the other buffer supplies 744.
        const int n = std::min(len, m_playBytes - m_headPos);
        std::memcpy(stream, m_buffers[m_head].data() + m_headPos, static_cast<size_t>(n));
        stream += n;
        len -= n;
        m_headPos += n;
        if (m_headPos == m_playBytes) {
            // This buffer has been played: fill it again, it goes to the back
            // and plays after the other one.
            Refill(m_head);
            m_head ^= 1;
            m_headPos = 0;
        }
    }
    if (len > 0)
        std::memset(stream, silence, static_cast<size_t>(len));
    m_pulledBytes += total;
    // Scaling the chunk leaves the buffers unscaled. Silence is the zero point of both formats, so
    // it stays silence.
    ApplyVolume(start, total, m_playBits, m_volume.load());
}

void CWavePlayer::Refill(int index)
{
    // After a stop the buffer keeps its old bytes, because Pull no longer reads it.
    if (m_stop)
        return;
    std::vector<uint8_t> &buffer = m_buffers[index];
    const int bytes = m_playBytes;
    const uint8_t silence = SilenceByte(m_playBits);
    if (m_pause) {
        std::fill(buffer.begin(), buffer.end(), silence);
        return;
    }
    // With no callback, zero bytes count as written, so the buffer becomes all silence and counts
    // as an underrun.
    int written = m_callback ? m_callback(buffer.data(), bytes, m_user) : 0;
    written = std::clamp(written, 0, bytes);
    if (written < bytes) {
        // The feed is behind. The rest of the buffer still holds sound that
        // has been played: silence, so that nothing is heard twice.
        std::fill(buffer.begin() + written, buffer.end(), silence);
        ++m_underruns;
    } else {
        // A full refill ends the run of short ones.
        m_underruns = 0;
    }
}
