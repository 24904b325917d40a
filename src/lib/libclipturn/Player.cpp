#include "Player.h"

#include "AudioDecoder.h"
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "SoundDeviceOpener.h"
#include "WaveStreamCloser.h"
#include "common/CommonFunc.h"
#include "common/LogWriter.h"
#include "platform/tick.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sched.h>
#include <thread>

extern "C" {
#include <libavutil/buffer.h>
}

namespace
{

constexpr DWORD kSelectedChannelHint = 0xFF000022;
constexpr DWORD kInfoReadHint = 0xFF000011;
constexpr int kVideoTypes[] = {REELFMT_FRAME_VIDEO_KEY, REELFMT_FRAME_VIDEO_DELTA,
                               REELFMT_FRAME_STATUS};
constexpr int kPictureTypes[] = {REELFMT_FRAME_VIDEO_KEY, REELFMT_FRAME_VIDEO_DELTA};

// The channel lock and, inside it, the read lock.
class CChannelAndReadLock
{
public:
    CChannelAndReadLock(CMutexLock *channel, CMutexLock *read) : m_channel(channel), m_read(read) {}

private:
    CAutoLock m_channel;
    CAutoLock m_read;
};

// Lets a lock this thread holds go for a scope, and takes it back after.
class CLockRelease
{
public:
    explicit CLockRelease(CMutexLock &lock) : m_lock(lock) { m_lock.Unlock(); }
    ~CLockRelease() { m_lock.Lock(); }
    CLockRelease(const CLockRelease &) = delete;
    CLockRelease &operator=(const CLockRelease &) = delete;

private:
    CMutexLock &m_lock;
};

} // namespace

CPlayer::CPlayer() : m_pDraw(std::make_unique<CDraw>()), m_pWave(std::make_unique<CWave>())
{
    m_pWave->SetChannel(this);
}

CPlayer::~CPlayer()
{
    Close();
}

uint64_t CPlayer::StampOf(const FileFrame &frame)
{
    return (static_cast<uint64_t>(frame.dwTimeHigh) << 32) | frame.dwTimeLow;
}

void CPlayer::SetOwner(CMulPlay *owner, int channel)
{
    m_pOwner = owner;
    m_nChannel = channel;
}

int CPlayer::Open(const char *pluginName, const char *path, int channelNumber, HWND window,
                  const FilePassword *passwords, int passwordCount, int openFlag)
{
    Close();
    int result = 1;
    m_pFile = CReelfmtMgr::GetInstance()->OpenFile(pluginName, path, channelNumber, passwords,
                                                   passwordCount, openFlag, &result);
    if (!m_pFile)
        return result;
    std::memset(&m_fileInfo, 0, sizeof(m_fileInfo));
    m_pFile->GetFileInfo(&m_fileInfo);
    m_nFirstStamp = static_cast<uint64_t>(m_fileInfo.llFirstStamp);
    SetAtEnd(false);

    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof(format));
    int frameBytes = 0;
    m_nAudioCodec = REELFMT_AUDIO_NONE;
    m_nCodecParam = 0;
    m_pFile->GetWaveFormat(&format, &frameBytes, &m_nAudioCodec, &m_nCodecParam);
    m_pWave->SetFormat(&format, frameBytes);

    CreateDecoders();
    m_pWave->SetQueue(&m_audioQueue);
    m_pWave->SetDecoder(m_pAudioDec.get());
    m_pWave->SetRaw(m_nAudioCodec == REELFMT_AUDIO_NONE ? 1 : 0);

    m_videoQueue.Create(kVideoQueueFrames, kVideoQueueBytes);
    m_audioQueue.Create(kAudioQueueFrames, kAudioQueueBytes);
    m_pDraw->SetWindow(window);
    m_pDraw->SetIndex(m_nChannel);
    return 0;
}

void CPlayer::CreateDecoders()
{
    m_pVideoDec = std::make_unique<CVDECH264>();
    m_pVideoDec->Init();
    m_pVideoDec->SetOwner(this, m_nChannel);
    m_pVideoDec->SetDraw(m_pDraw.get());
    m_pAudioDec.reset();
    if (m_nAudioCodec != REELFMT_AUDIO_NONE)
        m_pAudioDec = CreateAudioDecoder(m_nAudioCodec, m_nCodecParam);
}

int CPlayer::Close()
{
    Stop();
    // An open under way reads sound ahead from the file and the queue.
    CSoundDeviceOpener::Instance().Forget(this);
    {
        // Sound switched on while no thread ran is still pulling from the
        // queue and the decoder: stop it before they go.
        CAutoLock sound(&m_soundLock);
        if (m_bSoundOn || m_pWave->IsPlaying())
            m_pWave->Stop();
        m_bSoundOn = 0;
    }
    if (m_pFile) {
        m_pFile->Close();
        m_pFile.reset();
    }
    if (m_pVideoDec) {
        m_pVideoDec->Close();
        m_pVideoDec.reset();
    }
    m_pWave->SetDecoder(nullptr);
    m_pAudioDec.reset();
    return 0;
}

int CPlayer::Stop()
{
    if (!m_thread.IsRunning())
        return 1;
    m_thread.Stop();
    m_pDraw->FreeDraw();
    CAutoLock sound(&m_soundLock);
    if (m_bSoundOn) {
        m_pWave->Stop();
        m_bSoundOn = 0;
    }
    return 0;
}

int CPlayer::Restart()
{
    Stop();
    if (!m_pFile)
        return 1;
    {
        CChannelAndReadLock guard(&m_channelLock, &m_readLock);
        m_bDecoded = 0;
        m_bAwaitingSeek = false;
        m_pFile->SeekBegin();
        FlushQueues();
        if (m_bSoundOn)
            ReadSoundAhead();
    }
    m_thread.Start(&CPlayer::ChannelThreadProc, this);
    OpenSoundDevice();
    return 0;
}

DWORD CPlayer::ChannelThreadProc(void *context)
{
    static_cast<CPlayer *>(context)->ChannelThread();
    return 0;
}

void CPlayer::ChannelThread()
{
    m_dwLastDrawTick = GetTickCount();
    do {
        ++m_nPasses;
        StepLocked();
        RedrawWhenIdle();
    } while (!m_thread.Sleep(TimeToNextPass()));
}

void CPlayer::RedrawWhenIdle()
{
    // A paused or starved channel keeps its window painted, and a window
    // fitted anew shows the picture at its new size at once.
    DWORD last = m_dwLastDrawTick.load();
    if (!m_bRedrawSoon.exchange(false) && !IsTimeElapsed(&last, kRedrawPeriod.count()))
        return;
    m_dwLastDrawTick = GetTickCount();
    if (m_pVideoDec && m_pVideoDec->IsDrawingReady())
        m_pVideoDec->Redraw();
}

std::chrono::nanoseconds CPlayer::TimeToNextPass()
{
    using namespace std::chrono;
    // Nothing read yet where the recording goes on: read again soon.
    constexpr nanoseconds kReadRetry = milliseconds(10);
    const DWORD sinceDraw = GetTickCount() - m_dwLastDrawTick.load();
    nanoseconds wait =
        milliseconds(kRedrawPeriod.count() - std::min<DWORD>(sinceDraw, kRedrawPeriod.count() - 1));
    if (m_bRedrawSoon.load())
        return nanoseconds(0);
    CAutoLock guard(&m_channelLock);
    if (m_pOwner == nullptr || !m_pFile || m_bAwaitingSeek)
        return wait;
    nanoseconds until{0};
    uint64_t next = 0;
    if (m_nHeldAtClock != 0 && m_pOwner->GetClock() == m_nHeldAtClock) {
        // Nothing is due before the clock moves from a seek's target.
        if (m_pOwner->TimeUntilClock(m_nHeldAtClock + 1, &until))
            wait = std::min(wait, std::max(until, nanoseconds(milliseconds(1))));
    } else if (NextFrameStamp(&next)) {
        // The clock at which IsDue first answers yes.
        const uint64_t due = m_pOwner->GetFrameMode() == 1
                                 ? next - 1
                                 : (next > kDueWindowUs ? next - kDueWindowUs : 0);
        if (m_pOwner->TimeUntilClock(due, &until))
            wait = std::min(wait, until);
    } else if (!m_bAtEnd) {
        wait = std::min(wait, kReadRetry);
    }
    // The sound is read again when it holds less than the read-ahead.
    const uint64_t lastSound = m_nLastAudioStamp.load();
    if (m_bSoundOn && m_pOwner->GetRate() == 0 && lastSound > kSoundReadAheadUs &&
        m_pOwner->TimeUntilClock(lastSound - kSoundReadAheadUs, &until) && until > nanoseconds(0))
        wait = std::min(wait, until);
    return wait;
}

void CPlayer::StepLocked()
{
    CChannelAndReadLock guard(&m_channelLock, &m_readLock);
    Step();
}

void CPlayer::Step()
{
    if (m_pOwner == nullptr || !m_pFile || m_bAwaitingSeek)
        return;
    if (m_pOwner->IsKeyFrameOnly(m_nChannel)) {
        DropQueuedDeltas();
        if (m_pOwner->GetFrameMode() == 1) {
            // At the file's first key frame there is nothing before it.
            if (m_videoQueue.GetCount() == 0 && !m_bAtEnd)
                ReadPreviousKeyFrame();
        } else if (m_videoQueue.GetCount() == 0) {
            ReadNextKeyFrame();
        }
    } else {
        ReadAhead();
    }
    DeliverDueStatus();
    if (m_bDecoded == 0 || IsDue()) {
        CatchUp();
        // A skip may have left a key frame that is not due yet.
        if (m_bDecoded == 0 || IsDue()) {
            DecodeNext(1);
            DecodeAhead();
            sched_yield();
        }
    }
    UpdatePlayedOut();
}

void CPlayer::DropQueuedDeltas()
{
    // Read for playing every picture (before a rate change, by a seek):
    // playing key frames only, they are passed over, wherever they stand in
    // the queue. One left behind a status record would be decoded against
    // the key frame shown last, not the picture before it.
    if (m_pVideoDec && m_pVideoDec->AheadCount() > 0)
        m_pVideoDec->ClearAhead();
    m_videoQueue.DropType(REELFMT_FRAME_VIDEO_DELTA);
}

void CPlayer::UpdatePlayedOut()
{
    // Reading ends a few pictures ahead of the one shown; the recording ends
    // once the last of them has had its time on screen. Backwards, the end
    // is the file's first key frame (the at-end flag tells it was read),
    // once it has been shown.
    uint64_t at = 0;
    if (m_bAtEnd && m_videoQueue.GetCount() == 0 &&
        !(m_pVideoDec && m_pVideoDec->AheadCount() > 0)) {
        if (m_pOwner->GetFrameMode() == 1)
            at = m_nFirstStamp;
        else
            at = m_nLastPictureRead != 0 ? m_nLastPictureRead + LastPicturePeriod() : m_nFirstStamp;
        at = std::max<uint64_t>(at, 1); // 0 means "more to show"
    }
    if (m_nPlayedOutAt.exchange(at) != at && at != 0)
        m_pOwner->OnChannelChanged();
}

uint64_t CPlayer::LastPicturePeriod() const
{
    // The spacing of the last two pictures read, where it looks like one
    // picture's interval; the file's frame rate otherwise.
    constexpr uint64_t kLongestPeriod = 2000000;
    if (m_nPictureBeforeLastRead != 0 && m_nLastPictureRead > m_nPictureBeforeLastRead &&
        m_nLastPictureRead - m_nPictureBeforeLastRead <= kLongestPeriod)
        return m_nLastPictureRead - m_nPictureBeforeLastRead;
    return FramePeriod();
}

void CPlayer::ReadNextKeyFrame()
{
    // Reading on goes through every picture up to the next key frame. Where
    // the clock has passed that one already (a fast rate, a slow medium),
    // the channel goes to the clock's key frame at once instead, so that it
    // never falls more than a key-frame interval behind.
    const uint64_t last = m_nLastKeyRead;
    const uint64_t period = m_nKeyPeriod != 0 ? m_nKeyPeriod : kSkipBehindUs;
    const uint64_t clock = m_pOwner->GetClock();
    if (last == 0 || last + period > clock || m_pFile->SeekIFrame(clock) != 0) {
        Fill(1, false, true);
        return;
    }
    m_nLastKeyRead = 0; // no interval across the jump
    // The reader lands on the key frame nearest the clock, which may be the
    // one read last or one before it: those are passed over, so that no key
    // frame shows twice and play never goes back.
    for (int reads = 0; reads < kVideoQueueFrames && !m_bAtEnd; ++reads) {
        Fill(1, false, true);
        QueuedFrame head;
        FrameBuffer data;
        while (m_videoQueue.PeekHead(&head) && head.stamp <= last) {
            m_videoQueue.Pop(&head, &data);
            m_nLastKeyRead = 0;
        }
        if (m_videoQueue.GetCount() > 0)
            return;
    }
}

void CPlayer::NotePictureRead(const FileFrame &frame)
{
    if (frame.dwType != REELFMT_FRAME_VIDEO_KEY && frame.dwType != REELFMT_FRAME_VIDEO_DELTA)
        return;
    if (frame.dwType == REELFMT_FRAME_VIDEO_KEY) {
        const uint64_t stamp = StampOf(frame);
        if (m_nLastKeyRead != 0 && stamp > m_nLastKeyRead)
            m_nKeyPeriod = stamp - m_nLastKeyRead;
        m_nLastKeyRead = stamp;
    }
    m_nPictureBeforeLastRead = m_nLastPictureRead;
    m_nLastPictureRead = StampOf(frame);
}

void CPlayer::DecodeAhead()
{
    // In forward play of every picture, once the ring is empty, the next few
    // pictures are decoded in one run, in the time to spare before the next
    // is due: a picture already due stops the run, as does a status record
    // (it goes out in its turn, after the pictures before it) and the
    // watermark check, whose line belongs to the picture shown.
    if (!m_pVideoDec || !m_bDecoded || m_pVideoDec->AheadCount() > 0 || m_pOwner == nullptr ||
        m_pOwner->GetFrameMode() != 0 || m_pOwner->IsKeyFrameOnly(m_nChannel) ||
        (WatermarkSwitch().load() != 0 && m_pFile && m_pFile->IsWatermarkOn()))
        return;
    for (int i = 0; i < CVDECH264::kAheadPictures; ++i) {
        if (m_videoQueue.GetCount() == 0)
            Fill(1, false, false);
        QueuedFrame frame;
        if (!m_videoQueue.PeekHead(&frame) ||
            (frame.type != REELFMT_FRAME_VIDEO_KEY && frame.type != REELFMT_FRAME_VIDEO_DELTA) ||
            frame.stamp <= m_pOwner->GetClock() + kDueWindowUs)
            return;
        FrameBuffer data;
        m_videoQueue.Pop(&frame, &data);
        CLockRelease reading(m_readLock);
        m_pVideoDec->DecodeAhead(frame.type, std::move(data), frame.length, frame.stamp);
        if (m_onDecoded)
            m_onDecoded();
    }
}

bool CPlayer::NextFrameStamp(uint64_t *stamp)
{
    // Pictures decoded ahead come before everything still queued.
    if (m_pVideoDec && m_pVideoDec->PeekAhead(stamp))
        return true;
    return m_videoQueue.FindFirstOfTypes(kVideoTypes, 3, stamp) != 0;
}

void CPlayer::ReadAhead()
{
    // As many pictures as the thread may sleep through, and the sound the
    // device may pull meanwhile. At least one read per pass, also at the end
    // of the recording.
    for (int reads = 0; reads < kVideoQueueFrames / 2; ++reads) {
        if (m_videoQueue.GetCount() >= kReadAheadPictures && !(m_bSoundOn && IsSoundShort()))
            return;
        Fill(1, false, false);
        if (m_bAtEnd)
            return;
    }
}

uint64_t CPlayer::FramePeriod() const
{
    const int rate = m_fileInfo.nFrameRate;
    return rate >= 1 && rate <= 240 ? 1000000u / static_cast<unsigned>(rate) : 40000u;
}

bool CPlayer::NextPictureStamp(uint64_t *stamp, bool *key)
{
    if (m_pVideoDec && m_pVideoDec->PeekAhead(stamp, key))
        return true;
    int type = 0;
    if (!m_videoQueue.FindFirstOfTypes(kPictureTypes, 2, stamp, &type)) {
        // Nothing queued to look at: read on.
        Fill(1, false, false);
        if (!m_videoQueue.FindFirstOfTypes(kPictureTypes, 2, stamp, &type))
            return false;
    }
    if (key != nullptr)
        *key = type == REELFMT_FRAME_VIDEO_KEY;
    return true;
}

void CPlayer::CatchUp()
{
    // A channel that fell behind the clock (too little processor time for
    // its pictures) decodes what is due back to back and draws the picture
    // it reaches within one frame of the clock, so that it never drifts away
    // from the other channels. A key frame on the way is left for the step
    // to draw: a channel that cannot catch up still shows every key frame
    // instead of decoding on without a picture. More than a second behind,
    // it skips to the next key frame at or after the clock. Each picture is
    // weighed against the clock of now, which moves on while a slow machine
    // decodes.
    // Where the catch-up cannot work, the processor time it would spend on
    // pictures never shown goes to pictures shown. Once none of the pictures
    // before the next key frame would be in time after one more picture
    // (taking as long as the last one did), they are passed over undecoded
    // and that key frame is shown when due: a channel that never catches up
    // does not arrive at each key frame so late that the skip passes it by.
    // And a channel that has not gained on the clock since it fell behind,
    // or at its pace would catch up only at the next key frame, shows each
    // picture as it decodes it, late, until that key frame is due: under
    // overload every channel shows what its share of the processors
    // decodes, not only those that happen to get enough of it to catch up.
    if (!m_bDecoded || m_pOwner->GetFrameMode() != 0 || m_pOwner->IsKeyFrameOnly(m_nChannel) ||
        !m_pVideoDec) {
        m_nBehindClock = 0;
        return;
    }
    const uint64_t period = FramePeriod();
    bool skipTried = false;
    for (int i = 0; i < kVideoQueueFrames; ++i) {
        if (m_videoQueue.GetCount() < kReadAheadPictures)
            Fill(1, false, false);
        const uint64_t clock = m_pOwner->GetClock();
        // What the clock moved on since the last look behind it: a picture
        // decoded, and the wait for the processor.
        const uint64_t decodeTime =
            m_nBehindClock != 0 && clock > m_nBehindLastClock ? clock - m_nBehindLastClock : 0;
        m_nBehindLastClock = clock;
        uint64_t next = 0;
        bool key = false;
        if (!NextPictureStamp(&next, &key) || next + period >= clock) {
            m_nBehindClock = 0;
            return;
        }
        if (clock - next > kSkipBehindUs && !skipTried) {
            // Without a key frame ahead to skip to, it decodes on.
            skipTried = true;
            if (SkipToKeyFrameAt(clock)) {
                m_nBehindClock = 0;
                return;
            }
            continue;
        }
        if (key)
            return;
        if (SkipToKeyFrameAfterLate(next, clock + decodeTime - period)) {
            m_nBehindClock = 0;
            return;
        }
        if (m_nBehindClock == 0) {
            m_nBehindClock = clock;
            m_nBehindStamp = next;
        } else if (clock - m_nBehindClock >= kPaceWindowFrames * period &&
                   !CanCatchUp(next, clock, period)) {
            return; // the step shows it
        }
        DecodeNext(0);
    }
}

bool CPlayer::CanCatchUp(uint64_t next, uint64_t clock, uint64_t period)
{
    // The pace since it fell behind: how far it read on against how far the
    // clock moved. Going on at that pace, the picture at which it would come
    // within a period of the clock, against the next key frame.
    const uint64_t moved = clock - m_nBehindClock;
    const uint64_t passed = next > m_nBehindStamp ? next - m_nBehindStamp : 0;
    if (passed <= moved)
        return false;
    const uint64_t lag = clock - next - period;
    const uint64_t reach = next + lag * passed / (passed - moved);
    static constexpr int kKeyType[] = {REELFMT_FRAME_VIDEO_KEY};
    uint64_t key = 0;
    return !m_videoQueue.FindFirstOfTypesFrom(kKeyType, 1, next + 1, &key) || reach < key;
}

bool CPlayer::SkipToKeyFrameAfterLate(uint64_t next, uint64_t late)
{
    // Pictures decoded ahead come first; they cost nothing more to pass.
    if (m_pVideoDec->AheadCount() > 0)
        return false;
    static constexpr int kKeyType[] = {REELFMT_FRAME_VIDEO_KEY};
    for (;;) {
        uint64_t key = 0, inTime = 0;
        const bool keyQueued = m_videoQueue.FindFirstOfTypesFrom(kKeyType, 1, next + 1, &key);
        // A picture stamped at or after late would still be shown.
        if (m_videoQueue.FindFirstOfTypesFrom(kPictureTypes, 2, late, &inTime) &&
            (!keyQueued || inTime < key))
            return false; // one before the key frame is still shown
        if (keyQueued) {
            DropBefore(key);
            return true;
        }
        if (!ReadOnWhileRoom())
            return false;
    }
}

bool CPlayer::SkipToKeyFrameAt(uint64_t clock)
{
    // The search reads on without taking anything out: without a key frame
    // to go on from, what is queued is still decoded in turn, each delta
    // after its reference.
    static constexpr int kKeyType[] = {REELFMT_FRAME_VIDEO_KEY};
    uint64_t key = 0;
    while (!m_videoQueue.FindFirstOfTypesFrom(kKeyType, 1, clock, &key)) {
        if (!ReadOnWhileRoom())
            return false;
    }
    DropBefore(key);
    return true;
}

void CPlayer::DropBefore(uint64_t key)
{
    // What was decoded ahead lies before that key frame too.
    if (m_pVideoDec)
        m_pVideoDec->ClearAhead();
    // Status records still go to the owner in their order.
    QueuedFrame frame;
    FrameBuffer data;
    while (m_videoQueue.PeekHeadStamp(&frame.stamp) && frame.stamp < key)
        PopVideo(&frame, &data);
}

bool CPlayer::ReadOnWhileRoom()
{
    // A pair read into a full queue would be lost.
    if (m_bAtEnd || m_videoQueue.GetCount() > kVideoQueueFrames - 4 ||
        m_videoQueue.GetFreeBytes() < kDecodeBufferBytes)
        return false;
    const int before = m_videoQueue.GetCount();
    Fill(1, false, false);
    return m_videoQueue.GetCount() != before;
}

void CPlayer::Fill(int count, bool first, bool keyOnly)
{
    int counted = 0;
    bool seenKey = false;
    while (counted < count) {
        FileFrame a, b;
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        if (m_pOwner != nullptr && m_pOwner->IsSelectedChannel(m_nChannel))
            b.dwType = kSelectedChannelHint;
        if (const int result = m_pFile->ReadFrame(&a, &b); result != 0) {
            StopReading(result);
            return;
        }
        NotePictureRead(a);
        if (keyOnly) {
            if (a.dwType != REELFMT_FRAME_VIDEO_KEY && a.dwType != REELFMT_FRAME_STATUS)
                continue;
            ++counted;
        } else if (first && !seenKey) {
            if (a.dwType != REELFMT_FRAME_VIDEO_KEY)
                continue;
            seenKey = true;
            ++counted;
        } else if (a.dwType == REELFMT_FRAME_VIDEO_KEY || a.dwType == REELFMT_FRAME_VIDEO_DELTA) {
            ++counted;
        }
        PushFrame(a);
        PushFrame(b);
        SetAtEnd(false);
    }
}

void CPlayer::StopReading(int result)
{
    if (result == REELFMT_READ_ERROR && !m_bReadFailed.exchange(true))
        CLogWriter::Instance()->WriteFormat(2, "CPlayer channel %d: the file could not be read on",
                                            m_nChannel);
    SetAtEnd(true);
}

void CPlayer::SetAtEnd(bool atEnd)
{
    if (!atEnd) {
        m_nPlayedOutAt = 0;
        m_bReadFailed = false;
    }
    // The owner watches for every channel at its end.
    if (m_bAtEnd.exchange(atEnd ? 1 : 0) == 0 && atEnd && m_pOwner != nullptr)
        m_pOwner->OnChannelChanged();
}

void CPlayer::PushFrame(const FileFrame &record)
{
    const int length = static_cast<int>(record.dwLength);
    if (length <= 0 || record.pData == nullptr)
        return;
    const uint64_t stamp = StampOf(record);
    const uint8_t *data = record.pData;
    if (record.dwType == REELFMT_FRAME_AUDIO) {
        if (stamp < m_nSoundFrom)
            return; // a seek's: before its target
        m_nLastAudioStamp = stamp;
        if (length >= 3 && data[0] == 0x00 && data[1] == 0x01) {
            // Consecutive voice frames, each as long as the first one says.
            const int sub = data[2] * 2 + 4;
            for (int pos = 0; length - pos >= sub; pos += sub)
                m_audioQueue.Push({REELFMT_FRAME_AUDIO, sub, stamp}, data + pos);
            return;
        }
        if (length > CWave::kFrameBufferBytes) {
            CLogWriter::Instance()->WriteFormat(
                2, "CPlayer::PushFrame channel %d: audio frame of %d bytes skipped", m_nChannel,
                length);
            return;
        }
        if (!m_audioQueue.Push({REELFMT_FRAME_AUDIO, length, stamp}, data)) {
            TraceDebug("CAudioPlayer InputAudioData WriteFrame Failed(%d,%d)",
                       m_audioQueue.GetCount(), m_audioQueue.GetFreeBytes());
            m_audioQueue.DropToCount(50);
            m_audioQueue.Push({REELFMT_FRAME_AUDIO, length, stamp}, data);
        }
        return;
    }
    const bool picture =
        record.dwType == REELFMT_FRAME_VIDEO_KEY || record.dwType == REELFMT_FRAME_VIDEO_DELTA;
    // A delta read after a lost picture would be decoded against a picture
    // it does not follow: the pictures wait for the next key frame.
    if (record.dwType == REELFMT_FRAME_VIDEO_DELTA && m_bPicturesToKey)
        return;
    if (record.dwType == REELFMT_FRAME_VIDEO_KEY)
        m_bPicturesToKey = false;
    if (length > kDecodeBufferBytes) {
        CLogWriter::Instance()->WriteFormat(
            2, "CPlayer::PushFrame channel %d: frame of %d bytes (type %u) skipped", m_nChannel,
            length, record.dwType);
        m_bPicturesToKey = m_bPicturesToKey || picture;
        return;
    }
    if (!m_videoQueue.Push({static_cast<int>(record.dwType), length, stamp}, data) && picture)
        m_bPicturesToKey = true;
}

void CPlayer::ReadPreviousKeyFrame()
{
    FileFrame a, b;
    for (int tries = 0;; ++tries) {
        if (tries == kKeySearchTries) {
            SetAtEnd(true); // the reader goes back no further
            return;
        }
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        if (m_pFile->PreviousKeyFrame(&a, &b) != 0) {
            ReadNext(false);
            return;
        }
        // The reader may hand out the key frame a seek showed last (turning
        // backward from it): it does not show twice.
        if (m_nLastKeyRead == 0 || StampOf(a) < m_nLastKeyRead || StampOf(a) <= m_nFirstStamp)
            break;
    }
    m_nLastKeyRead = StampOf(a);
    PushFrame(a);
    PushFrame(b);
    SetAtEnd(StampOf(a) <= m_nFirstStamp);
}

int CPlayer::ReadNext(bool keyOnly)
{
    for (;;) {
        FileFrame a, b;
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        if (const int result = m_pFile->ReadFrame(&a, &b); result != 0) {
            StopReading(result);
            return 0;
        }
        NotePictureRead(a);
        if (keyOnly && a.dwType != REELFMT_FRAME_VIDEO_KEY)
            continue;
        PushFrame(a);
        PushFrame(b);
        SetAtEnd(false);
        return 1;
    }
}

bool CPlayer::IsSoundShort()
{
    // Sound is read with the pictures. Where ten queued entries hold less
    // sound than the device may pull before the next pass (a higher frame
    // rate, many status records, a large sound buffer), reading goes on while
    // the video queue has room, so that the sound never runs dry while the
    // recording has more.
    if (m_pOwner == nullptr || m_pOwner->GetRate() != 0 ||
        m_videoQueue.GetCount() >= kVideoQueueFrames / 2 ||
        m_videoQueue.GetFreeBytes() < kDecodeBufferBytes)
        return false;
    const uint64_t last = m_nLastAudioStamp.load();
    if (last == 0)
        return false; // no sound read since the last flush: perhaps none at all
    const uint64_t clock = m_pOwner->GetClock();
    return last < clock || last - clock < kSoundReadAheadUs;
}

void CPlayer::ReadSoundAhead()
{
    // The device takes a whole buffer at its first pull: have the sound for
    // it queued before it starts. A recording without sound stops this after
    // a few pictures.
    if (!m_pFile)
        return;
    for (int i = 0; i < kVideoQueueFrames / 2 && !m_bAtEnd; ++i) {
        if (m_nLastAudioStamp.load() == 0 ? i >= kSoundProbeFrames : !IsSoundShort())
            break;
        Fill(1, false, false);
    }
}

bool CPlayer::IsDue()
{
    uint64_t t = 0;
    if (!NextFrameStamp(&t)) {
        if (m_videoQueue.GetCount() > 0)
            m_videoQueue.Clear();
        return false;
    }
    if (m_pOwner == nullptr)
        return false;
    const uint64_t c = m_pOwner->GetClock();
    // After a seek the picture at the target stays until the clock moves
    // (the next one may lie within the due window: a paused seek would show
    // it instead of the target's).
    if (m_nHeldAtClock != 0) {
        if (c == m_nHeldAtClock)
            return false;
        m_nHeldAtClock = 0;
    }
    if (m_pOwner->GetFrameMode() == 1)
        return t > c;
    return t < c || (t - c) / 1000 <= kDueWindowUs / 1000;
}

void CPlayer::DeliverDueStatus()
{
    // A status record goes out when it is due, as a picture does. Left to
    // the decode step, one queued behind the picture just shown would take
    // the next picture along, ahead of its time (a single step forward would
    // show two pictures).
    // Pictures decoded ahead go first.
    if (m_pOwner == nullptr || (m_pVideoDec && m_pVideoDec->AheadCount() > 0))
        return;
    QueuedFrame frame;
    FrameBuffer data;
    while (m_videoQueue.PeekHead(&frame) && frame.type == REELFMT_FRAME_STATUS && IsDue())
        PopVideo(&frame, &data);
}

bool CPlayer::PopVideo(QueuedFrame *frame, FrameBuffer *data)
{
    if (m_videoQueue.Pop(frame, data) != 1)
        return false;
    if (frame->type == REELFMT_FRAME_STATUS && m_pOwner != nullptr && *data)
        m_pOwner->DeliverStatus(m_nChannel, (*data)->data, frame->length, frame->stamp);
    return true;
}

int CPlayer::DecodeNext(int draw)
{
    if (m_pVideoDec && m_pVideoDec->AheadCount() > 0) {
        if (WatermarkSwitch().load() == 0)
            m_pDraw->SetOSDText(5, "", 20, 10, 0, 0xFFFFFF);
        int result = 0;
        {
            CLockRelease reading(m_readLock);
            result = m_pVideoDec->ShowAhead(draw);
        }
        m_dwLastDrawTick = GetTickCount();
        return result;
    }
    for (;;) {
        QueuedFrame frame;
        FrameBuffer data;
        if (!PopVideo(&frame, &data))
            return 0;
        if (frame.type == REELFMT_FRAME_STATUS || !data)
            continue;
        if (WatermarkSwitch().load() == 0) {
            m_pDraw->SetOSDText(5, "", 20, 10, 0, 0xFFFFFF);
        } else if (m_pFile && m_pFile->IsWatermarkOn()) {
            const int valid = m_pFile->CheckWatermark(data->data, frame.length);
            m_pDraw->SetWatermarkLine(valid ? "WaterMark: Valid" : "WaterMark: UnValid", valid);
        }
        int result = 0;
        // The bytes go to the decoder as they were queued, uncopied.
        if (m_pVideoDec) {
            CLockRelease reading(m_readLock);
            result = m_pVideoDec->DecodeBuffer(frame.type, std::move(data), frame.length,
                                               static_cast<uint32_t>(frame.stamp),
                                               static_cast<uint32_t>(frame.stamp >> 32), draw);
            if (m_onDecoded)
                m_onDecoded();
        }
        // The owner's clock may be waiting for this channel's first picture.
        if (result != 0 && m_bDecoded.exchange(1) == 0 && m_pOwner != nullptr)
            m_pOwner->OnChannelChanged();
        TraceDebug("m_pVideoDec->DecoderFrame FrameType %d", frame.type);
        m_dwLastDrawTick = GetTickCount();
        return result;
    }
}

bool CPlayer::Seek(uint64_t time, const std::function<bool()> &cancelled)
{
    CAutoLock channel(&m_channelLock);
    {
        // The sound lock is not held while the pictures decode: a sound
        // switch or pause goes on meanwhile.
        CAutoLock reading(&m_readLock);
        if (!m_pFile)
            return true;
        FlushQueues();
        // From the key frame at or before the target, the pictures are
        // decoded once, up to the target, and the last of them is shown; the
        // thread goes on from the picture after it.
        m_nSoundFrom = time;
        const bool done = !SeekKeyFrameAtOrBefore(time) || ShowPictureAt(time, cancelled);
        m_nSoundFrom = 0;
        if (!done) {
            m_bAwaitingSeek = true;
            return false;
        }
        // Playing key frames only, the thread reads the next one itself,
        // going on from the key frame the seek read.
        if (m_pOwner != nullptr && m_pOwner->IsKeyFrameOnly(m_nChannel)) {
            const uint64_t lastKey = m_nLastKeyRead;
            FlushQueues();
            m_nLastKeyRead = lastKey;
        }
        m_nHeldAtClock = time;
        m_bAwaitingSeek = false;
    }
    {
        // Sound that plays on starts again at the new place: what the
        // decoder kept of the last frame before it would blend into the
        // first after it, and what the stream holds of the old place would
        // play after the seek.
        CAutoLock sound(&m_soundLock);
        m_pWave->RestartDecoder();
        m_pWave->Flush();
    }
    Wake();
    return true;
}

void CPlayer::HoldForSeek()
{
    CAutoLock channel(&m_channelLock);
    m_bAwaitingSeek = true;
}

bool CPlayer::SeekKeyFrameAtOrBefore(uint64_t time)
{
    // The readers land on the key frame nearest the time, or the first at
    // or after it: where that lies after the target, the reader is asked
    // again for a time further back, until the key frame it lands on is at
    // or before the target (or the file's first is reached). The key frame
    // found is left queued.
    uint64_t back = 0;
    for (int tries = 0; tries < kKeySearchTries; ++tries) {
        const uint64_t ask = time > back ? time - back : 0;
        const bool fromBegin = ask <= m_nFirstStamp || m_pFile->SeekIFrame(ask) != 0;
        if (fromBegin)
            m_pFile->SeekBegin();
        FlushQueues();
        Fill(1, true, false);
        if (fromBegin)
            return m_videoQueue.GetCount() > 0;
        uint64_t key = 0;
        if (!m_videoQueue.FindFirstOfTypes(kPictureTypes, 2, &key))
            return false; // nothing to show there
        if (key <= time)
            return true;
        back = back == 0 ? std::max<uint64_t>(key - time, kSkipBehindUs) : back * 2;
    }
    return m_videoQueue.GetCount() > 0;
}

bool CPlayer::ShowPictureAt(uint64_t time, const std::function<bool()> &cancelled)
{
    // The pictures from the key frame are decoded up to the target and the
    // last of them shown. Their sound would play under the seek: only the
    // sound from the target on is queued.
    QueuedFrame head;
    while (m_videoQueue.PeekHead(&head)) {
        if (head.type != REELFMT_FRAME_VIDEO_KEY && head.type != REELFMT_FRAME_VIDEO_DELTA) {
            // Status before the target is not delivered after the seek.
            FrameBuffer data;
            m_videoQueue.Pop(&head, &data);
            continue;
        }
        if (cancelled && cancelled())
            return false;
        uint64_t next = 0;
        bool found = false;
        while (
            !(found = m_videoQueue.FindFirstOfTypesFrom(kPictureTypes, 2, head.stamp + 1, &next)) &&
            ReadOnWhileRoom()) {
        }
        const bool passed = found && next <= time;
        DecodeNext(passed ? 0 : 1);
        if (!passed)
            break;
        LetOutsideReadersIn();
    }
    return true;
}

void CPlayer::LetOutsideReadersIn()
{
    // The lock is not fair: taken back at once after every picture, it
    // would keep a sound switch waiting for the whole seek.
    constexpr int kTries = 1000;
    for (int i = 0; i < kTries && m_nOutsideReaders.load() > 0; ++i) {
        CLockRelease letGo(m_readLock);
        std::this_thread::yield();
    }
}

void CPlayer::ShowFirstFrame(int first)
{
    CChannelAndReadLock guard(&m_channelLock, &m_readLock);
    if (!m_pFile)
        return;
    if (first == 0) {
        Fill(1, true, false);
        DecodeNext(1);
        return;
    }
    m_bAwaitingSeek = false;
    m_pFile->SeekBegin();
    FlushQueues(); // what was read from elsewhere (during play) goes
    Fill(5, true, false);
    if (m_videoQueue.GetCount() < 5 && m_audioQueue.GetCount() < 25)
        Fill(5, true, false);
    for (int i = 0; i < 5; ++i) {
        if (DecodeNext(1) != 0)
            break;
    }
}

void CPlayer::FlushQueues()
{
    // The caller holds the channel lock (the decoder's ring).
    CAutoLock reading(&m_readLock);
    if (m_pVideoDec)
        m_pVideoDec->ClearAhead();
    m_videoQueue.Clear();
    m_audioQueue.Clear();
    m_nLastAudioStamp = 0;
    m_nPlayedOutAt = 0;
    m_bPicturesToKey = false; // reading goes on from a key frame
    m_nHeldAtClock = 0;
    m_nLastKeyRead = 0;
    m_nBehindClock = 0;
}

uint64_t CPlayer::PeekNextVideoTime()
{
    CAutoLock guard(&m_channelLock);
    // The next picture, past any status record queued before it.
    uint64_t t = 0;
    if (m_pVideoDec && m_pVideoDec->PeekAhead(&t))
        return t;
    return m_videoQueue.FindFirstOfTypes(kPictureTypes, 2, &t) ? t : 0;
}

uint64_t CPlayer::FindPreviousKeyFrame(uint64_t time)
{
    CChannelAndReadLock guard(&m_channelLock, &m_readLock);
    if (!m_pFile)
        return 0;
    // Each step must hand out an earlier key than the one before: a reader
    // that gives one no earlier (a damaged index, a repeated key) would hold
    // this loop for ever.
    uint64_t stepped = std::numeric_limits<uint64_t>::max();
    for (;;) {
        FileFrame a, b;
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        if (m_pFile->PreviousKeyFrame(&a, &b) != 0)
            return 0;
        const uint64_t stamp = StampOf(a);
        if (stamp < time)
            return stamp;
        if (stamp >= stepped)
            return 0;
        stepped = stamp;
    }
}

int CPlayer::ReadAllInfoFrames()
{
    CChannelAndReadLock guard(&m_channelLock, &m_readLock);
    if (!m_pFile)
        return 0;
    for (;;) {
        FileFrame a, b;
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        b.dwType = kInfoReadHint;
        if (m_pFile->ReadFrame(&a, &b) != 0)
            break;
        if (a.dwType == REELFMT_FRAME_STATUS && a.dwLength > 0 && a.pData != nullptr &&
            m_pOwner != nullptr)
            m_pOwner->DeliverStatus(m_nChannel, a.pData, static_cast<int>(a.dwLength), StampOf(a));
    }
    return 0;
}

int CPlayer::ReadFirstGps(int maxReads, GpsInfo *out)
{
    // The reads move the file's position: while the channel plays they
    // would take its pictures away, and a delta after the gap would be
    // decoded against a picture it does not follow.
    if (m_thread.IsRunning())
        return 1;
    CChannelAndReadLock guard(&m_channelLock, &m_readLock);
    if (!m_pFile || out == nullptr)
        return 1;
    for (int i = 0; i < maxReads; ++i) {
        FileFrame a, b;
        std::memset(&a, 0, sizeof(a));
        std::memset(&b, 0, sizeof(b));
        if (m_pFile->ReadFrame(&a, &b) != 0)
            return 1;
        const FileFrame *record = nullptr;
        if (a.dwType == REELFMT_FRAME_STATUS && a.dwLength > 0)
            record = &a;
        else if (b.dwType == REELFMT_FRAME_STATUS && b.dwLength > 0)
            record = &b;
        if (record == nullptr || record->pData == nullptr)
            continue;
        const uint8_t *data = record->pData;
        // Flags, a length word, then the GpsInfo block with its fix word first.
        if (record->dwLength < 4 + sizeof(GpsInfo) || (data[0] & GPS_STATUS_HAS_GPS) == 0)
            continue;
        int32_t valid;
        std::memcpy(&valid, data + 4, sizeof(valid));
        if (valid == 0)
            continue;
        std::memcpy(out, data + 4, sizeof(GpsInfo));
        return 0;
    }
    return 1;
}

void CPlayer::GetVideoSize(int *width, int *height)
{
    CAutoLock guard(&m_channelLock);
    if (!m_pVideoDec) {
        *width = 352;
        *height = 288;
        return;
    }
    m_pVideoDec->GetPictureSize(width, height);
}

int CPlayer::SoundOn()
{
    {
        CAutoLock sound(&m_soundLock);
        if (m_bSoundOn)
            return 1;
        // Not under the channel lock, which a pass of the channel's thread
        // holds while it decodes: the sound is read ahead under the read lock
        // alone.
        if (m_pOwner != nullptr && m_pOwner->GetRate() == 0) {
            ++m_nOutsideReaders;
            CAutoLock reading(&m_readLock);
            --m_nOutsideReaders;
            m_audioQueue.DropUntil(m_pOwner->GetClock());
            ReadSoundAhead();
        }
        m_bSoundOn = 1;
    }
    Wake(); // the sound is now read ahead too
    OpenSoundDevice();
    return 0;
}

bool CPlayer::WantsSoundDevice() const
{
    return m_bSoundOn && m_pOwner != nullptr && m_pOwner->GetRate() == 0 && !m_pWave->IsPlaying();
}

void CPlayer::OpenSoundDevice()
{
    {
        CAutoLock sound(&m_soundLock);
        if (!WantsSoundDevice())
            return;
    }
    // No thread to open it on: opened here rather than left silent.
    if (!CSoundDeviceOpener::Instance().Ask(this))
        OpenSoundDeviceNow();
}

void CPlayer::OpenSoundDeviceNow()
{
    // The device opens with no lock of the engine held (opening may take
    // seconds, or hang): the channel shows its pictures and every command
    // goes on meanwhile. The open stream is installed only when the sound is
    // still wanted then; a switch-off, a stop or a rate change meanwhile
    // lets it go, to be closed on the closer's thread.
    {
        CAutoLock sound(&m_soundLock);
        if (!WantsSoundDevice())
            return;
    }
    std::unique_ptr<CWaveStream> stream = m_pWave->OpenStream();
    {
        CAutoLock sound(&m_soundLock);
        ++m_nOutsideReaders;
        CAutoLock reading(&m_readLock);
        --m_nOutsideReaders;
        if (WantsSoundDevice()) {
            // The clock went on while the device opened.
            m_audioQueue.DropUntil(m_pOwner->GetClock());
            ReadSoundAhead();
            stream = m_pWave->Install(std::move(stream));
            // A pause of the player either came before this (and is seen
            // here) or finds the sound on and pauses it itself.
            if (!IsClockStanding())
                m_pWave->Pause(0);
        }
    }
    CWaveStreamCloser::Instance().CloseLater(std::move(stream));
}

bool CPlayer::IsClockStanding() const
{
    return m_pOwner != nullptr && (m_pOwner->IsPaused() || m_pOwner->IsAwaitingFirstPictures());
}

int CPlayer::SoundOff()
{
    CAutoLock sound(&m_soundLock);
    if (!m_bSoundOn)
        return 1;
    m_pWave->Stop();
    m_bSoundOn = 0;
    return 0;
}

void CPlayer::SetVolume(int percent)
{
    // The stream may be replaced by one that opened meanwhile.
    CAutoLock sound(&m_soundLock);
    m_pWave->SetVolume(percent);
}

void CPlayer::PauseSound(int pause)
{
    // Not under the channel lock: a seek holds it while it decodes.
    CAutoLock sound(&m_soundLock);
    // Away from 1x the stream stays paused (see FollowRate).
    if (m_bSoundOn)
        m_pWave->Pause(pause != 0 || (m_pOwner != nullptr && m_pOwner->GetRate() != 0) ? 1 : 0);
}

bool CPlayer::FollowRate()
{
    CAutoLock sound(&m_soundLock);
    if (!m_bSoundOn || m_pOwner == nullptr)
        return false;
    if (m_pOwner->GetRate() != 0) {
        // Silent away from 1x. The device stays open, paused: closing and
        // opening it again would hold the sound up for a second or more.
        if (m_pWave->IsPlaying())
            m_pWave->Pause(1);
        return false;
    }
    if (!m_pWave->IsPlaying())
        return WantsSoundDevice();
    // Back at 1x: the sound goes on from the clock. What the stream and the
    // decoder hold belongs to where the faster play left it.
    {
        CAutoLock reading(&m_readLock);
        m_audioQueue.DropUntil(m_pOwner->GetClock());
    }
    m_pWave->RestartDecoder();
    m_pWave->Flush();
    if (!IsClockStanding())
        m_pWave->Pause(0);
    Wake(); // the sound is read ahead again
    return false;
}

void CPlayer::DetectAudioDecoder(const uint8_t *frame, int length)
{
    std::unique_ptr<CADEC> decoder = ::DetectAudioDecoder(m_nAudioCodec, frame, length);
    if (!decoder)
        return;
    m_pAudioDec = std::move(decoder);
    m_pWave->SetDecoder(m_pAudioDec.get());
}

void CPlayer::PostInitDraw()
{
    if (m_pOwner != nullptr)
        m_pOwner->PostInitDraw(m_nChannel);
}

void CPlayer::SetDecCallBack(void *user, DecCallBack callback)
{
    if (m_pVideoDec)
        m_pVideoDec->SetPictureCallback(callback, user);
}

void CPlayer::CaptureBMP(const char *path)
{
    if (m_pVideoDec)
        m_pVideoDec->CaptureBMP(path);
}

int CPlayer::CaptureJPEG(const char *path)
{
    return m_pVideoDec ? m_pVideoDec->CaptureJPEG(path) : 0;
}
