// One channel of an open recording: its record file, window, sound and
// worker thread. The thread keeps the queues filled and shows the video
// frame that is due against the owner's clock; between passes it sleeps
// until the next frame is due, the sound needs reading, the window needs a
// redraw, or a command wakes it.
//
// Locks: m_channelLock is held by the channel thread for each step and by
// the calls from the owner (seek, sound pause, rate, single steps, first
// picture, information reads). Inside it m_readLock guards the reading: the
// file, what has been read from it and the sound switch. A step lets the read
// lock go while the decoder works, so that switching the sound on, which
// reads the sound ahead under the read lock alone, never waits for a picture.
// Inside the read lock the owner's callback lock may be taken; the queues and
// the decoder's plane lock are innermost. m_soundLock, between the channel
// lock and the read lock, makes the sound switches, pauses, rate changes,
// stops and closes one after another; a seek takes it only to restart the
// sound, not while it decodes. The sound device opens with none of these
// locks held (it may take seconds): the stream, opened apart, is installed
// under m_soundLock when the sound is still wanted; a stream let go is
// closed on the closer's thread. The sound is pulled on the output library's
// thread without any of these locks.
#pragma once

#include "Draw.h"
#include "EngineCallbacks.h"
#include "FrameQueue.h"
#include "Reelfmt.h"
#include "VideoDecoderH264.h"
#include "WakeableThread.h"
#include "Wave.h"
#include "common/MutexLock.h"
#include "common/ThreadBase.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class CADEC;
class CMulPlay;

class CPlayer : public IVideoOwner, public IAudioDecoderSource
{
public:
    static constexpr int kDecodeBufferBytes = 409600;
    static constexpr int kVideoQueueFrames = 300;
    static constexpr int kVideoQueueBytes = 1536000;
    static constexpr int kAudioQueueFrames = 1000;
    static constexpr int kAudioQueueBytes = 512000;
    // In forward play a picture is due once it is no further ahead of the
    // clock than this, compared in whole milliseconds.
    static constexpr uint64_t kDueWindowUs = 50000;
    // Sound read ahead of the clock while the sound is on.
    static constexpr uint64_t kSoundReadAheadUs = 600000;
    // A channel this far behind the clock skips to the next key frame.
    static constexpr uint64_t kSkipBehindUs = 1000000;
    // A channel behind the clock for this many frame periods is judged by
    // its pace since: whether its catch-up can work.
    static constexpr int kPaceWindowFrames = 4;
    // Pictures read at sound-on before a recording is taken to have no sound.
    static constexpr int kSoundProbeFrames = 10;
    // Pictures read ahead of the one shown.
    static constexpr int kReadAheadPictures = 10;
    // Times a seek asks the reader again for a key frame further back.
    static constexpr int kKeySearchTries = 8;
    // A paused or starved channel redraws its window this often.
    static constexpr std::chrono::milliseconds kRedrawPeriod{500};

    CPlayer();
    ~CPlayer() override;
    CPlayer(const CPlayer &) = delete;
    CPlayer &operator=(const CPlayer &) = delete;

    void SetOwner(CMulPlay *owner, int channel);
    int Open(const char *pluginName, const char *path, int channelNumber, HWND window,
             const FilePassword *passwords, int passwordCount, int openFlag);
    int Close();
    int Stop();
    int Restart();
    // Shows the picture at time and leaves the channel to go on from it (the
    // caller holds the step lock). False when cancelled stopped it on the
    // way: the channel then stands (see HoldForSeek).
    bool Seek(uint64_t time, const std::function<bool()> &cancelled = nullptr);
    // The channel shows nothing new until the next seek or restart: what it
    // has read does not fit the clock.
    void HoldForSeek();
    void ShowFirstFrame(int first);
    void FlushQueues();
    // Stamp of the next queued picture; 0 when none is queued.
    uint64_t PeekNextVideoTime();
    uint64_t FindPreviousKeyFrame(uint64_t time);
    int ReadAllInfoFrames();
    int ReadFirstGps(int maxReads, GpsInfo *out);
    void GetVideoSize(int *width, int *height);
    int SoundOn();
    int SoundOff();
    void PauseSound(int pause);
    // The sound follows the rate: stopped at any rate but 1x. True when the
    // device is to open again: the caller does that (OpenSoundDevice) once
    // it holds no lock of the engine.
    bool FollowRate();
    // Opens the sound device when the sound is on at 1x and no stream plays,
    // on the sound opener's thread: the caller does not wait for the device.
    void OpenSoundDevice();
    // The open itself (the sound opener's thread), with no lock of the
    // engine held.
    void OpenSoundDeviceNow();
    bool IsSoundOn() const { return m_bSoundOn.load() != 0; }
    bool IsAtEnd() const { return m_bAtEnd.load() != 0; }
    // Played forward to the end of its file: the clock time at which its
    // last picture has been shown for its interval; 0 while it has more to
    // show.
    uint64_t PlayedOutAt() const { return m_nPlayedOutAt.load(); }
    // Reading stopped at a read error rather than at the end of the file.
    bool ReadFailed() const { return m_bReadFailed.load(); }
    bool IsRunning() const { return m_thread.IsRunning(); }
    // A picture was shown since the last restart.
    bool HasShownPicture() const { return m_bDecoded.load() != 0; }
    // The clock, a mode or the queues changed: the thread looks again.
    void Wake() { m_thread.Wake(); }
    // The window was fitted anew: the thread draws the last picture again.
    void RedrawSoon()
    {
        m_bRedrawSoon = true;
        m_thread.Wake();
    }
    const FileInfo &GetFileInfo() const { return m_fileInfo; }
    uint64_t GetFirstStamp() const { return m_nFirstStamp; }
    CReelfmt *GetFile() { return m_pFile.get(); }
    // The lock each pass of the channel thread holds. The owner holds it
    // while it seeks or steps the channel and moves the clock to match, so
    // that no pass sees the one without the other.
    CMutexLock &StepLock() { return m_channelLock; }

    // IAudioDecoderSource: runs on the sound thread.
    void DetectAudioDecoder(const uint8_t *frame, int length) override;
    // IVideoOwner
    void PostInitDraw() override;

    // Forwarders.
    CDraw &Draw() { return *m_pDraw; }
    CWave &Wave() { return *m_pWave; }
    // The volume of the sound stream (one that opens later takes it too).
    void SetVolume(int percent);
    void SetDecCallBack(void *user, DecCallBack callback);
    void CaptureBMP(const char *path);
    int CaptureJPEG(const char *path);
    void SetSplitScreenSound(int value) { m_nSplitSound = value; }

private:
    friend class CPlayerTestPeer;

    static DWORD ChannelThreadProc(void *context);

    // One pass of the channel loop, under the channel lock.
    void StepLocked();
    bool IsDue();
    void DeliverDueStatus();
    // Takes the head of the video queue out; a status record goes to the
    // owner. False when the queue is empty.
    bool PopVideo(QueuedFrame *frame, FrameBuffer *data);
    void PushFrame(const FileFrame &record);
    void SetAtEnd(bool atEnd);
    // Reading stopped with this result of the reader.
    void StopReading(int result);
    // After a pass: whether everything read up to the end of the file has
    // gone out.
    void UpdatePlayedOut();
    uint64_t LastPicturePeriod() const;
    void NotePictureRead(const FileFrame &frame);
    // Key-frame-only forward play, nothing queued: the next key frame, or
    // the clock's when the next would be too far behind.
    void ReadNextKeyFrame();
    // Playing key frames only: the deltas at the head of the queue go.
    void DropQueuedDeltas();
    void ChannelThread();
    void Step();
    void ReadAhead();
    void DecodeAhead();
    // Stamp of the next picture or status record in order; false when none.
    bool NextFrameStamp(uint64_t *stamp);
    void RedrawWhenIdle();
    // How long the thread may sleep after a pass.
    std::chrono::nanoseconds TimeToNextPass();
    void Fill(int count, bool first, bool keyOnly);
    void ReadPreviousKeyFrame();
    int ReadNext(bool keyOnly);
    int DecodeNext(int draw);
    void CreateDecoders();
    bool IsSoundShort();
    uint64_t FramePeriod() const;
    // Stamp of the next picture (reading on when none is queued), and
    // whether it is a key frame when asked; false when there is none.
    bool NextPictureStamp(uint64_t *stamp, bool *key = nullptr);
    void CatchUp();
    // Reads on to the first key frame at or after the clock, as far as the
    // video queue holds, and drops what lies before it; false, with nothing
    // dropped, when none is found.
    bool SkipToKeyFrameAt(uint64_t clock);
    // Behind the clock at next: when every picture up to the next key frame
    // is stamped before late (the catch-up would show none of them), drops
    // them, reading on as far as the video queue holds; false, with nothing
    // dropped, otherwise.
    bool SkipToKeyFrameAfterLate(uint64_t next, uint64_t late);
    // Behind the clock at next: whether, at its pace since it fell behind,
    // the catch-up comes within a period of the clock before the next key
    // frame queued.
    bool CanCatchUp(uint64_t next, uint64_t clock, uint64_t period);
    // Drops what is queued or decoded ahead before the key frame at key.
    void DropBefore(uint64_t key);
    // Reads one more picture when the video queue has room for it; false at
    // the end or with the queue full.
    bool ReadOnWhileRoom();
    // Positions the reader on the key frame at or before time, which it
    // leaves queued; false when nothing is there to show.
    bool SeekKeyFrameAtOrBefore(uint64_t time);
    // From the queued key frame: decodes up to time and shows the last
    // picture stamped at or before it; false when cancelled stopped it.
    bool ShowPictureAt(uint64_t time, const std::function<bool()> &cancelled);
    void ReadSoundAhead();
    // A seek that holds the read lock between its pictures lets a caller
    // from outside the channel (the sound switch) have it first.
    void LetOutsideReadersIn();
    // The sound is on at 1x and no stream plays (m_soundLock held).
    bool WantsSoundDevice() const;
    // The owner's clock stands: paused, or the first pictures still to come.
    bool IsClockStanding() const;
    static uint64_t StampOf(const FileFrame &frame);

    CWakeableThread m_thread;
    std::atomic<int> m_nPasses{0}; // passes of the thread, for tests
    std::atomic<bool> m_bRedrawSoon{false};
    // For tests: called on the channel's thread after each picture decoded
    // (a slow decoder). Set before the thread starts.
    std::function<void()> m_onDecoded;
    std::atomic<int> m_bDecoded{0};        // written under m_channelLock
    std::atomic<int> m_nOutsideReaders{0}; // waiting for m_readLock from outside the passes
    uint64_t m_nSoundFrom = 0;     // m_readLock: sound stamped before it is not queued (a seek)
    uint64_t m_nHeldAtClock = 0;   // m_channelLock: a seek's target, until the clock moves from it
    bool m_bAwaitingSeek = false;  // m_channelLock: see HoldForSeek
    bool m_bPicturesToKey = false; // m_readLock: a picture was lost; deltas wait for a key frame
    // m_channelLock: the clock and the next picture when the channel fell
    // behind (clock 0: in time), and the clock at its last look since.
    uint64_t m_nBehindClock = 0;
    uint64_t m_nBehindStamp = 0;
    uint64_t m_nBehindLastClock = 0;
    CFrameQueue m_videoQueue;
    CFrameQueue m_audioQueue;
    std::unique_ptr<CDraw> m_pDraw;
    std::unique_ptr<CWave> m_pWave;
    std::unique_ptr<CVDECH264> m_pVideoDec;
    std::unique_ptr<CADEC> m_pAudioDec; // set at open, or on the sound thread by detection
    int m_nAudioCodec = REELFMT_AUDIO_NONE;
    int m_nCodecParam = 0;
    CMutexLock m_channelLock;
    CMutexLock m_soundLock; // inside m_channelLock; see the top of this file
    CMutexLock m_readLock;  // inside m_channelLock and m_soundLock
    std::atomic<DWORD> m_dwLastDrawTick{0};
    std::unique_ptr<CReelfmt> m_pFile; // m_readLock while running
    FileInfo m_fileInfo = {};
    std::atomic<int> m_bAtEnd{0};
    std::atomic<bool> m_bReadFailed{false};  // written under m_readLock
    std::atomic<uint64_t> m_nPlayedOutAt{0}; // written under m_readLock
    uint64_t m_nLastPictureRead = 0;         // m_readLock: forward reads only
    uint64_t m_nPictureBeforeLastRead = 0;   // m_readLock
    uint64_t m_nLastKeyRead = 0;             // m_readLock: forward reads since the last flush
    uint64_t m_nKeyPeriod = 0;               // m_readLock: between the last two key frames read
    uint64_t m_nFirstStamp = 0;
    std::atomic<int> m_bSoundOn{0};             // written under m_soundLock
    std::atomic<uint64_t> m_nLastAudioStamp{0}; // stamp of the last queued sound frame
    CMulPlay *m_pOwner = nullptr;
    int m_nChannel = 0;
    int m_nSplitSound = 0;
};
