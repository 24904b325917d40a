// One open recording: up to ten channels kept in step by one clock. The
// clock runs on its own (see CPlayClock); this object's thread only lets it
// go once every channel shows its first picture, and watches for the end of
// the recording, where it holds it.
//
// Seeks run on a thread of their own (see SetPlayTime), holding each
// channel's step lock while it decodes and no other lock of the engine. A
// command that needs the step locks (a rate change, a stop) makes a seek in
// progress let them go at its next picture; the seek is made again after it.
//
// Locks, in this order: m_playLock (clock, pause and rate against the
// exports; held by the clock thread for each end test) before each channel's lock
// (several at once only under m_playLock, in channel order) and the channel's
// read lock inside it, before m_callbackLock (status callback, last status time, end callback,
// init-draw target). Channel threads never take m_playLock: they read the
// clock, rate and modes as atomics.
#pragma once

#include "EngineCallbacks.h"
#include "PlayClock.h"
#include "Player.h"
#include "WakeableThread.h"
#include "common/MutexLock.h"
#include "common/ThreadBase.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CMulPlay
{
public:
    static constexpr int kMaxChannels = 10;
    static constexpr uint64_t kEndWindow = 30000000; // microseconds
    // Longest the clock waits at Play for the channels' first pictures once
    // one of them shows its own, so that a slow channel holds the others up
    // only so long.
    static constexpr std::chrono::milliseconds kFirstPictureWait{3000};
    // Longest it waits while none shows anything: on a slow machine a first
    // decode can take longer than the wait above, and a clock run before any
    // picture would only pass the first pictures over.
    static constexpr std::chrono::milliseconds kNoPictureWait{20000};

    CMulPlay() = default;
    virtual ~CMulPlay();
    CMulPlay(const CMulPlay &) = delete;
    CMulPlay &operator=(const CMulPlay &) = delete;

    int Open(const char *pluginName, const char (*paths)[MAX_PATH], const int *channelNumbers,
             const HWND *windows, int count, const FilePassword *passwords, int passwordCount,
             int openFlag);
    void Play();
    void Stop();
    void CloseAll();
    void Pause(int flag);
    int IsPaused() const { return m_bPause.load(); }
    int SetPlayRate(int index);
    int GetPlayTime(int *ms) const;
    // Posts a seek and returns: the seek thread makes it. A newer target
    // replaces one not started and stops one in progress at its next
    // picture; the position read meanwhile is the last target.
    void SetPlayTime(int ms);
    // Returns once no seek is waiting or under way.
    void WaitForSeeks();
    void PlayFirstFrame();
    int PlayOneFrame(int channel, int step);
    void ReadInfoFrames();
    void GetFileInfo(FileInfo *out) const;

    // Read by the channel threads.
    bool IsKeyFrameOnly(int channel) const;
    bool IsSelectedChannel(int channel) const { return channel == m_nSelected.load(); }
    uint64_t GetClock() const { return m_clock.Read(); }
    // Monotonic time until the clock reaches stamp; false when it will not
    // at its present speed.
    bool TimeUntilClock(uint64_t stamp, std::chrono::nanoseconds *wait) const
    {
        return m_clock.TimeUntil(stamp, wait);
    }
    int GetRate() const { return m_nRate.load(); }
    int GetFrameMode() const { return m_nFrameMode.load(); }
    void DeliverStatus(int channel, const uint8_t *data, int length, uint64_t time);
    void PostInitDraw(int channel);
    // A channel showed its first picture, read to the end of its recording
    // or showed the last of it: the clock thread looks again.
    void OnChannelChanged() { m_clockThread.Wake(); }
    // Between Play and the first picture of every channel the clock stands.
    bool IsAwaitingFirstPictures() const { return m_bAwaitingFirst.load(); }

    // Setters.
    void SetFrameMode(int mode);
    void SetPlayMode(int selected, int mode);
    void SetMinPlayRate(int index);
    void SetMsgInitDraw(HWND window, UINT message);
    void SetEndCallBack(void *user, EndCallBack callback);
    void SetBFrameCallBack(void *user, BFrameCallBack callback);

    CPlayer *GetChannel(int channel) const;
    // The lowest channel that opened; null when none is open.
    CPlayer *FirstOpenChannel() const;
    int GetChannelCount() const { return m_nChannelCount; }
    uint64_t GetEarliestStart() const { return m_nEarliestStart; }
    uint64_t GetEnd() const { return m_nEnd; }
    int GetDuration() const { return m_nDuration; }
    int GetMinPlayRate() const { return m_nMinRate.load(); }

private:
    friend class CMulPlayTestPeer;

    static DWORD ClockThreadProc(void *context);
    void ClockThread();
    // The end test, which holds the clock at the end or lets it go again
    // (play lock held); answers how long the clock thread may sleep.
    std::chrono::nanoseconds WatchEnd();
    // Lets the clock run once every channel shows its first picture (play
    // lock held); false while it still waits.
    bool WatchStart();
    bool FirstPicturesShown() const;
    bool AnyFirstPictureShown() const;
    std::chrono::steady_clock::time_point FirstPictureDeadline() const;
    int CheckEnd();
    // Every channel has shown all it had; endsAt is the clock time at which
    // the last picture's interval ends (0 backwards).
    bool IsPlayedOut(uint64_t *endsAt) const;
    // A channel could not be read on and has shown all it had read; endsAt
    // is the clock time at which its last picture's interval ends.
    bool IsReadFailedOut(uint64_t *endsAt) const;
    // Clock speed from the play state, rate and frame mode (play lock held).
    void UpdateClockSpeed();
    static CPlayClock::Speed SpeedFor(int frameMode, int rate);
    // After a command changed the play state: the clock follows and the
    // sleeping threads look again.
    void OnPlayStateChanged();
    // The clock thread and every channel thread look again.
    void WakeThreads();
    // Every open channel's step lock, in channel order, held until the
    // result goes: no channel steps while the clock and the channels'
    // positions change together.
    using HeldChannels = std::array<std::unique_lock<CMutexLock>, kMaxChannels>;
    HeldChannels HoldChannels();
    // Seeks the channels to t side by side, each under its step lock, with
    // no other lock held; with moveClock the clock goes to t once they are
    // there. False when cancelled stopped it: the channels then stand until
    // the next seek.
    bool SeekChannels(const std::vector<CPlayer *> &channels, uint64_t t, bool moveClock,
                      const std::function<bool()> &cancelled);
    // Clock and last status time.
    void MoveClockTo(uint64_t time);

    // What the seek thread has still to do.
    struct SeekJob {
        bool hasTarget = false;
        uint64_t target = 0;      // every channel goes there, and the clock
        uint32_t toClockMask = 0; // these channels go to the clock's picture
        bool Any() const { return hasTarget || toClockMask != 0; }
    };
    static DWORD SeekThreadProc(void *context);
    void SeekThread();
    // Runs the job waiting, if any and no command wants the channels; false
    // when there was nothing to run.
    bool RunPendingSeek();
    void PostSeek(const SeekJob &job);
    // Drops every seek waiting or under way (Play and Stop rewind).
    void CancelSeeks();
    // A command that takes the channels' step locks: a seek under way lets
    // them go at its next picture, and runs again after the command.
    class CommandOverSeeks
    {
    public:
        explicit CommandOverSeeks(CMulPlay &owner);
        ~CommandOverSeeks();
        CommandOverSeeks(const CommandOverSeeks &) = delete;
        CommandOverSeeks &operator=(const CommandOverSeeks &) = delete;

    private:
        CMulPlay &m_owner;
    };

    std::unique_ptr<CPlayer> m_pChannels[kMaxChannels];
    int m_nChannelCount = 0;
    uint64_t m_nEarliestStart = 0;
    uint64_t m_nEnd = 0;
    CMutexLock m_playLock;
    std::atomic<int> m_bPause{0};
    CPlayClock m_clock;                                  // set under m_playLock
    bool m_bClockRunning = false;                        // m_playLock: between Play and Stop
    bool m_bEndHeld = false;                             // m_playLock: the clock stands at the end
    std::atomic<bool> m_bAwaitingFirst{false};           // written under m_playLock
    std::chrono::steady_clock::time_point m_playStarted; // m_playLock
    uint64_t m_nLastStatusTime = 0;                      // m_callbackLock
    std::atomic<int> m_nRate{0};                         // written under m_playLock
    int m_nDuration = 0;
    HWND m_hInitDrawWnd = 0;        // m_callbackLock
    UINT m_nInitDrawMsg = 0;        // m_callbackLock
    int m_bEndFlag = 0;             // m_playLock
    EndCallBack m_pfnEnd = nullptr; // m_callbackLock
    void *m_pEndUser = nullptr;     // m_callbackLock
    CMutexLock m_callbackLock;
    BFrameCallBack m_pfnStatus = nullptr; // m_callbackLock
    void *m_pStatusUser = nullptr;        // m_callbackLock
    CWakeableThread m_clockThread;
    std::atomic<int> m_nPlayMode{0};
    std::atomic<int> m_nSelected{0};
    std::atomic<int> m_nFrameMode{0};
    std::atomic<int> m_nMinRate{0};

    CWakeableThread m_seekThread;
    mutable std::mutex m_seekMutex;
    std::condition_variable m_seekIdle;
    SeekJob m_pendingSeek;                      // m_seekMutex
    bool m_bSeekRunning = false;                // m_seekMutex
    bool m_bTargetOutstanding = false;          // m_seekMutex: a target not yet reached
    uint64_t m_nLastTarget = 0;                 // m_seekMutex
    std::atomic<uint32_t> m_nSeekGeneration{0}; // a newer target or a cancel
    std::atomic<int> m_nCommandsWaiting{0};
};
