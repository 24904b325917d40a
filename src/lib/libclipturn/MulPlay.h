// One open recording: up to ten channels kept in step by one clock that this
// object advances on its own thread.
//
// Locks, in this order: m_playLock (clock, pause and rate against the
// exports; held by the clock thread for each step) before each channel's lock
// (several at once only under m_playLock, in channel order) before
// m_callbackLock (status callback, last status time, end callback,
// init-draw target). Channel threads never take m_playLock: they read the
// clock, rate and modes as atomics.
#pragma once

#include "EngineCallbacks.h"
#include "Player.h"
#include "common/MutexLock.h"
#include "common/ThreadBase.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class CMulPlay
{
public:
    static constexpr int kMaxChannels = 10;
    static constexpr uint64_t kEndWindow = 30000000; // microseconds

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
    void SetPlayTime(int ms);
    void PlayFirstFrame();
    int PlayOneFrame(int channel, int step);
    void ReadInfoFrames();
    void GetFileInfo(FileInfo *out) const;

    // Read by the channel threads.
    bool IsKeyFrameOnly(int channel) const;
    bool IsSelectedChannel(int channel) const { return channel == m_nSelected.load(); }
    uint64_t GetClock() const { return m_nClock.load(); }
    int GetRate() const { return m_nRate.load(); }
    int GetFrameMode() const { return m_nFrameMode.load(); }
    void DeliverStatus(int channel, const uint8_t *data, int length, uint64_t time);
    void PostInitDraw(int channel);

    // Setters.
    void SetFrameMode(int mode) { m_nFrameMode = mode; }
    void SetPlayMode(int selected, int mode);
    void SetMinPlayRate(int index);
    void SetMsgInitDraw(HWND window, UINT message);
    void SetEndCallBack(void *user, EndCallBack callback);
    void SetBFrameCallBack(void *user, BFrameCallBack callback);

    CPlayer *GetChannel(int channel) const;
    int GetChannelCount() const { return m_nChannelCount; }
    uint64_t GetEarliestStart() const { return m_nEarliestStart; }
    uint64_t GetEnd() const { return m_nEnd; }
    int GetDuration() const { return m_nDuration; }
    int GetMinPlayRate() const { return m_nMinRate.load(); }

private:
    friend class CMulPlayTestPeer;

    static DWORD ClockThreadProc(void *context);
    // One clock step of elapsed milliseconds, and the end test; both with the
    // play lock held.
    void StepClockBy(DWORD elapsed);
    int CheckEnd();
    void ClockThread();
    void StepClock();
    // Every open channel's step lock, in channel order, held until the
    // result goes: no channel steps while the clock and the channels'
    // positions change together.
    using HeldChannels = std::array<std::unique_lock<CMutexLock>, kMaxChannels>;
    HeldChannels HoldChannels();
    // Clock and last status time, under the play lock.
    void MoveClockTo(uint64_t time);

    std::unique_ptr<CPlayer> m_pChannels[kMaxChannels];
    int m_nChannelCount = 0;
    uint64_t m_nEarliestStart = 0;
    uint64_t m_nEnd = 0;
    CMutexLock m_playLock;
    std::atomic<int> m_bPause{0};
    std::atomic<uint64_t> m_nClock{0}; // written under m_playLock
    uint64_t m_nLastStatusTime = 0;    // m_callbackLock
    std::atomic<int> m_nRate{0};       // written under m_playLock
    int m_nDuration = 0;
    HWND m_hInitDrawWnd = 0;        // m_callbackLock
    UINT m_nInitDrawMsg = 0;        // m_callbackLock
    int m_bEndFlag = 0;             // m_playLock
    EndCallBack m_pfnEnd = nullptr; // m_callbackLock
    void *m_pEndUser = nullptr;     // m_callbackLock
    CMutexLock m_callbackLock;
    BFrameCallBack m_pfnStatus = nullptr; // m_callbackLock
    void *m_pStatusUser = nullptr;        // m_callbackLock
    CThreadBase m_clockThread;
    DWORD m_dwLastTick = 0; // clock thread
    // Scale of the last clock step and the remainder it left (m_playLock).
    uint64_t m_nStepNumerator = 1;
    uint64_t m_nStepDenominator = 1;
    uint64_t m_nStepCarry = 0;
    std::atomic<int> m_nPlayMode{0};
    std::atomic<int> m_nSelected{0};
    std::atomic<int> m_nFrameMode{0};
    std::atomic<int> m_nMinRate{0};
};
