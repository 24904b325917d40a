#include "MulPlay.h"

#include "common/CommonFunc.h"
#include "platform/tick.h"
#include "reelfmt_span.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

CMulPlay::~CMulPlay()
{
    CloseAll();
}

int CMulPlay::Open(const char *pluginName, const char (*paths)[MAX_PATH], const int *channelNumbers,
                   const HWND *windows, int count, const FilePassword *passwords, int passwordCount,
                   int openFlag)
{
    CAutoLock guard(&m_playLock);
    if (count < 1 || count > kMaxChannels || paths == nullptr || channelNumbers == nullptr ||
        windows == nullptr)
        return 1;
    m_nChannelCount = count;
    // A channel file that does not open (an unplugged camera leaves an empty
    // one) leaves its slot empty; the others play. A password is asked for
    // the whole recording, as before.
    int firstFailure = 0;
    int opened = 0;
    for (int i = 0; i < count; ++i) {
        m_pChannels[i] = std::make_unique<CPlayer>();
        m_pChannels[i]->SetOwner(this, i);
        const int result = m_pChannels[i]->Open(pluginName, paths[i], channelNumbers[i], windows[i],
                                                passwords, passwordCount, openFlag);
        if (result == REELFMT_NEED_PASSWORD || result == REELFMT_HAND_ON) {
            CloseAll();
            m_nChannelCount = 0;
            return result;
        }
        if (result != 0) {
            TraceDebug("CMulPlay::Open channel %d left empty (%s): %s", i,
                       ReelfmtResultText(result), paths[i]);
            // A read error wins: the card failed, the files may be recordings.
            if (firstFailure == 0 || result == REELFMT_READ_ERROR)
                firstFailure = result;
            m_pChannels[i]->SetOwner(nullptr, 0);
            m_pChannels[i]->Close();
            m_pChannels[i].reset();
            continue;
        }
        const uint64_t first = m_pChannels[i]->GetFirstStamp();
        if (opened == 0 || first < m_nEarliestStart)
            m_nEarliestStart = first;
        ++opened;
    }
    if (opened == 0) {
        CloseAll();
        m_nChannelCount = 0;
        return firstFailure;
    }
    // The search lists a recording with the same span.
    std::vector<ReelfmtChannelSpan> spans;
    for (int i = 0; i < count; ++i) {
        if (m_pChannels[i])
            spans.push_back(
                {m_pChannels[i]->GetFirstStamp(), m_pChannels[i]->GetFileInfo().nDuration});
    }
    m_nDuration = RecordingSpanMs(spans.data(), static_cast<int>(spans.size()));
    m_nEnd = m_nEarliestStart + static_cast<uint64_t>(m_nDuration) * 1000;
    return 0;
}

void CMulPlay::Play()
{
    // The channels start again from the beginning: a seek asked for before
    // would take them elsewhere, and one under way, given up at its next
    // picture, leaves the channels it had not finished standing until the
    // next seek: it ends before they restart.
    CancelSeeks();
    {
        const CommandOverSeeks command(*this);
        WaitForSeeks();
    }
    {
        CAutoLock guard(&m_playLock);
        m_bPause = 0;
        m_bEndFlag = 0;
        m_bEndHeld = false;
        m_nRate = 0;
        // The clock stands until every channel shows its first picture (the
        // first decode and draw take a while), so that none of them is
        // passed over.
        m_bAwaitingFirst = true;
        m_playStarted = std::chrono::steady_clock::now();
        // The channels read from the start again, and the clock goes there
        // with them (a Play after Stop, or after the end, too). A picture is
        // shown up to the due window ahead of its time; the clock starts
        // that much early, so that the first picture keeps the screen for its
        // interval as every later one does.
        m_clock.Set(m_nEarliestStart - std::min(m_nEarliestStart, CPlayer::kDueWindowUs));
        CAutoLock callbacks(&m_callbackLock);
        m_nLastStatusTime = m_nEarliestStart;
    }
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->Restart();
    }
    {
        // A channel that looked before this saw no clock and sleeps until
        // its next redraw: it is woken to look again.
        CAutoLock guard(&m_playLock);
        m_bClockRunning = true;
        OnPlayStateChanged();
    }
    m_clockThread.Start(&CMulPlay::ClockThreadProc, this);
}

void CMulPlay::Stop()
{
    CancelSeeks();
    const CommandOverSeeks command(*this);
    // The clock thread first: it looks at the channels' threads and sound,
    // which go next.
    m_clockThread.Stop();
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->Stop();
    }
    CAutoLock guard(&m_playLock);
    m_bClockRunning = false;
    m_bAwaitingFirst = false;
    UpdateClockSpeed();
}

void CMulPlay::CloseAll()
{
    Stop();
    m_seekThread.Stop();
    for (auto &channel : m_pChannels) {
        if (!channel)
            continue;
        channel->SetOwner(nullptr, 0);
        channel->Close();
        channel.reset();
    }
}

DWORD CMulPlay::ClockThreadProc(void *context)
{
    static_cast<CMulPlay *>(context)->ClockThread();
    return 0;
}

void CMulPlay::ClockThread()
{
    for (;;) {
        std::chrono::nanoseconds wait;
        {
            CAutoLock guard(&m_playLock);
            wait = WatchEnd();
        }
        if (m_clockThread.Sleep(wait))
            return;
    }
}

std::chrono::nanoseconds CMulPlay::WatchEnd()
{
    // Channels wake this thread when they reach their end, and so does every
    // command; the longest sleep only bounds what a missed wake-up costs.
    constexpr std::chrono::nanoseconds kLongestSleep = 500ms;
    if (!WatchStart()) {
        const auto left = FirstPictureDeadline() - std::chrono::steady_clock::now();
        return std::clamp<std::chrono::nanoseconds>(left, 1ms, kLongestSleep);
    }
    if (m_bPause.load())
        return kLongestSleep;
    const bool held = CheckEnd() == 1;
    if (held != m_bEndHeld) {
        m_bEndHeld = held;
        UpdateClockSpeed();
    }
    if (held)
        return kLongestSleep;
    // Until the end window opens, or once every channel is done, until the
    // last picture's time is over.
    uint64_t until = m_nEnd - kEndWindow + 1;
    uint64_t endsAt = 0;
    if (IsPlayedOut(&endsAt))
        until = std::max(until, endsAt);
    if (IsReadFailedOut(&endsAt))
        until = std::min(until, endsAt);
    std::chrono::nanoseconds wait{0};
    if (m_clock.TimeUntil(until, &wait) && wait > 0ns)
        return std::min(wait, kLongestSleep);
    return kLongestSleep;
}

bool CMulPlay::WatchStart()
{
    if (!m_bAwaitingFirst.load())
        return true;
    if (!FirstPicturesShown() && std::chrono::steady_clock::now() < FirstPictureDeadline())
        return false;
    m_bAwaitingFirst = false;
    OnPlayStateChanged();
    // Sound switched on meanwhile waited for the pictures.
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->PauseSound(m_bPause.load());
    }
    return true;
}

std::chrono::steady_clock::time_point CMulPlay::FirstPictureDeadline() const
{
    return m_playStarted + (AnyFirstPictureShown() ? kFirstPictureWait : kNoPictureWait);
}

bool CMulPlay::AnyFirstPictureShown() const
{
    for (int i = 0; i < m_nChannelCount; ++i) {
        const CPlayer *channel = m_pChannels[i].get();
        if (channel != nullptr && channel->HasShownPicture())
            return true;
    }
    return false;
}

bool CMulPlay::FirstPicturesShown() const
{
    for (int i = 0; i < m_nChannelCount; ++i) {
        const CPlayer *channel = m_pChannels[i].get();
        // A channel with nothing to show holds nobody up.
        if (channel != nullptr && channel->IsRunning() && !channel->HasShownPicture() &&
            !channel->IsAtEnd())
            return false;
    }
    return true;
}

CPlayClock::Speed CMulPlay::SpeedFor(int frameMode, int rate)
{
    if (frameMode == 1)
        return {-1, 1, 1};
    if (frameMode == 2 || (frameMode == 0 && rate == 0))
        return {1, 1, 1};
    if (frameMode != 0)
        return {0, 1, 1};
    if (rate >= 11 && rate <= 19)
        return {1, static_cast<uint64_t>(rate), 10};
    if (rate > 0)
        return {1, static_cast<uint64_t>(rate) + 1, 1};
    return {1, 1, static_cast<uint64_t>(1 - static_cast<int64_t>(rate))};
}

void CMulPlay::UpdateClockSpeed()
{
    CPlayClock::Speed speed{0, 1, 1};
    if (m_bClockRunning && m_bPause.load() == 0 && !m_bEndHeld && !m_bAwaitingFirst.load())
        speed = SpeedFor(m_nFrameMode.load(), m_nRate.load());
    m_clock.SetSpeed(speed);
}

void CMulPlay::OnPlayStateChanged()
{
    UpdateClockSpeed();
    WakeThreads();
}

void CMulPlay::WakeThreads()
{
    m_clockThread.Wake();
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->Wake();
    }
}

bool CMulPlay::IsPlayedOut(uint64_t *endsAt) const
{
    // Forward, a channel is done once the last picture it read has been
    // shown for its interval, not when its reading reaches the end of the
    // file: that is as many pictures early as it reads ahead. Backward, once
    // it has shown the file's first key frame.
    const bool backward = m_nFrameMode.load() == 1;
    *endsAt = 0;
    bool any = false;
    for (int i = 0; i < m_nChannelCount; ++i) {
        const CPlayer *channel = m_pChannels[i].get();
        if (channel == nullptr)
            continue; // a channel that did not open
        any = true;
        if (backward) {
            if (channel->PlayedOutAt() == 0)
                return false;
            continue;
        }
        const uint64_t at = channel->PlayedOutAt();
        if (at == 0)
            return false;
        *endsAt = std::max(*endsAt, at);
    }
    return any;
}

bool CMulPlay::IsReadFailedOut(uint64_t *endsAt) const
{
    for (int i = 0; i < m_nChannelCount; ++i) {
        const CPlayer *channel = m_pChannels[i].get();
        if (channel == nullptr || !channel->ReadFailed())
            continue;
        const uint64_t at = channel->PlayedOutAt();
        if (at != 0) {
            *endsAt = at;
            return true;
        }
    }
    return false;
}

int CMulPlay::CheckEnd()
{
    uint64_t endsAt = 0;
    const uint64_t clock = m_clock.Read();
    int reason = -1;
    // Backward, the end is the file's first key frame shown, however long
    // the recording.
    const bool backward = m_nFrameMode.load() == 1;
    if ((backward || clock > m_nEnd - kEndWindow) && IsPlayedOut(&endsAt) && clock >= endsAt)
        reason = CLIPTURN_END_OF_FILE;
    else if (IsReadFailedOut(&endsAt) && clock >= endsAt)
        reason = CLIPTURN_END_READ_ERROR; // the clock stands at the last picture read
    if (reason >= 0) {
        EndCallBack callback;
        void *user;
        {
            CAutoLock guard(&m_callbackLock);
            callback = m_pfnEnd;
            user = m_pEndUser;
        }
        if (callback != nullptr && m_bEndFlag == 0) {
            callback(reason, user);
            m_bEndFlag = 1;
        }
        // Past a read error there is nothing to play, callback or not.
        if (reason == CLIPTURN_END_READ_ERROR)
            m_bEndFlag = 1;
        return m_bEndFlag;
    }
    m_bEndFlag = 0;
    return 0;
}

void CMulPlay::Pause(int flag)
{
    CAutoLock guard(&m_playLock);
    m_bPause = flag;
    // The clock stands from here, not once every channel has finished its pass.
    OnPlayStateChanged();
    // Before the first pictures the sound waits for them either way.
    const int holdSound = flag != 0 || m_bAwaitingFirst.load() ? 1 : 0;
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->PauseSound(holdSound);
    }
}

void CMulPlay::SetFrameMode(int mode)
{
    const CommandOverSeeks command(*this);
    CAutoLock guard(&m_playLock);
    const bool turns = (mode == 1) != (m_nFrameMode.load() == 1);
    if (!turns) {
        m_nFrameMode = mode;
        OnPlayStateChanged();
        return;
    }
    // What each channel has read lies ahead of it in the old direction:
    // it stands until the seek thread has taken it to the clock's picture,
    // from where it goes the new way.
    const HeldChannels held = HoldChannels();
    m_nFrameMode = mode;
    OnPlayStateChanged();
    SeekJob turn;
    for (int i = 0; i < kMaxChannels; ++i) {
        if (m_pChannels[i] && m_pChannels[i]->HasShownPicture()) {
            m_pChannels[i]->HoldForSeek();
            turn.toClockMask |= 1u << i;
        }
    }
    if (turn.Any())
        PostSeek(turn);
}

int CMulPlay::SetPlayRate(int index)
{
    if (index == m_nRate.load())
        return 0;
    std::array<CPlayer *, kMaxChannels> soundToOpen{};
    {
        const CommandOverSeeks command(*this);
        CAutoLock guard(&m_playLock);
        // What each channel has queued stays valid at any rate: a slow rate
        // plays the same pictures forward, only slower.
        const HeldChannels held = HoldChannels();
        std::array<bool, kMaxChannels> keyOnlyBefore{};
        for (int i = 0; i < kMaxChannels; ++i)
            keyOnlyBefore[i] = m_pChannels[i] && IsKeyFrameOnly(i);
        m_nRate = index;
        OnPlayStateChanged();
        SeekJob toEveryPicture;
        for (int i = 0; i < kMaxChannels; ++i) {
            if (!m_pChannels[i])
                continue;
            // Playing key frames only, a channel reads the next key frame
            // ahead of the clock, and its queue and decoder hold key frames
            // only. Back to every picture, it stands until the seek thread
            // has taken it to the clock's own picture: a pass before would
            // decode deltas against the wrong picture.
            if (keyOnlyBefore[i] && !IsKeyFrameOnly(i) && m_pChannels[i]->HasShownPicture()) {
                m_pChannels[i]->HoldForSeek();
                toEveryPicture.toClockMask |= 1u << i;
            }
            if (m_pChannels[i]->FollowRate())
                soundToOpen[i] = m_pChannels[i].get();
        }
        if (toEveryPicture.Any())
            PostSeek(toEveryPicture);
    }
    // Sound that could not open before opens now, with no lock held.
    for (CPlayer *channel : soundToOpen) {
        if (channel != nullptr)
            channel->OpenSoundDevice();
    }
    return 0;
}

int CMulPlay::GetPlayTime(int *ms) const
{
    // While a seek is waiting or under way, the position is its target.
    uint64_t clock = 0;
    {
        std::lock_guard<std::mutex> guard(m_seekMutex);
        clock = m_bTargetOutstanding ? m_nLastTarget : m_clock.Read();
    }
    // Before the first picture's time (the lead-in of Play, a step to the
    // first picture) the position is the start.
    clock = std::max(clock, m_nEarliestStart);
    if (ms != nullptr)
        *ms = static_cast<int>(static_cast<uint32_t>((clock - m_nEarliestStart) / 1000));
    return 0;
}

void CMulPlay::SetPlayTime(int ms)
{
    const uint64_t t = m_nEarliestStart + static_cast<uint64_t>(static_cast<int64_t>(ms) * 1000);
    SeekJob job;
    job.hasTarget = true;
    job.target = t;
    PostSeek(job);
}

void CMulPlay::PostSeek(const SeekJob &job)
{
    std::lock_guard<std::mutex> guard(m_seekMutex);
    if (job.hasTarget) {
        // Every channel goes there: what waited before is replaced, and a
        // seek under way stops at its next picture.
        m_pendingSeek = job;
        m_nLastTarget = job.target;
        m_bTargetOutstanding = true;
        ++m_nSeekGeneration;
    } else if (!m_pendingSeek.hasTarget) {
        m_pendingSeek.toClockMask |= job.toClockMask;
    }
    if (!m_seekThread.IsRunning() && !m_seekThread.Start(&CMulPlay::SeekThreadProc, this)) {
        m_pendingSeek = {};
        m_bTargetOutstanding = false;
        TraceDebug("CMulPlay::PostSeek no seek thread");
        return;
    }
    m_seekThread.Wake();
}

void CMulPlay::CancelSeeks()
{
    std::lock_guard<std::mutex> guard(m_seekMutex);
    m_pendingSeek = {};
    m_bTargetOutstanding = false;
    ++m_nSeekGeneration;
    m_seekIdle.notify_all();
}

void CMulPlay::WaitForSeeks()
{
    std::unique_lock<std::mutex> guard(m_seekMutex);
    m_seekIdle.wait(guard, [this] { return !m_pendingSeek.Any() && !m_bSeekRunning; });
}

DWORD CMulPlay::SeekThreadProc(void *context)
{
    static_cast<CMulPlay *>(context)->SeekThread();
    return 0;
}

void CMulPlay::SeekThread()
{
    do {
        while (!m_seekThread.IsStopping() && RunPendingSeek()) {
        }
    } while (!m_seekThread.Sleep(std::chrono::seconds(1)));
}

bool CMulPlay::RunPendingSeek()
{
    SeekJob job;
    uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(m_seekMutex);
        if (!m_pendingSeek.Any() || m_nCommandsWaiting.load() > 0)
            return false;
        job = std::exchange(m_pendingSeek, SeekJob{});
        m_bSeekRunning = true;
        generation = m_nSeekGeneration.load();
    }
    const std::function<bool()> cancelled = [this, generation] {
        return m_nSeekGeneration.load() != generation || m_nCommandsWaiting.load() > 0;
    };
    std::vector<CPlayer *> channels;
    for (int i = 0; i < kMaxChannels; ++i) {
        if (m_pChannels[i] && (job.hasTarget || (job.toClockMask & (1u << i)) != 0))
            channels.push_back(m_pChannels[i].get());
    }
    bool done = true;
    if (!channels.empty())
        done = SeekChannels(channels, job.hasTarget ? job.target : m_clock.Read(), job.hasTarget,
                            cancelled);
    else if (job.hasTarget)
        MoveClockTo(job.target);
    std::lock_guard<std::mutex> guard(m_seekMutex);
    m_bSeekRunning = false;
    if (!done && m_nSeekGeneration.load() == generation && !m_pendingSeek.hasTarget) {
        // A command stopped it, and nothing newer replaced it: it runs again
        // once the command is done.
        m_pendingSeek.hasTarget = job.hasTarget;
        m_pendingSeek.target = job.target;
        m_pendingSeek.toClockMask |= job.toClockMask;
    }
    if (done && job.hasTarget && !m_pendingSeek.hasTarget)
        m_bTargetOutstanding = false;
    m_seekIdle.notify_all();
    return true;
}

bool CMulPlay::SeekChannels(const std::vector<CPlayer *> &channels, uint64_t t, bool moveClock,
                            const std::function<bool()> &cancelled)
{
    // Each channel decodes its way to the target on a thread of its own, the
    // channels side by side. Each keeps its step lock until the clock has
    // moved with them: a channel that stepped between its seek and the
    // clock's move would show what it read at the new place against the old
    // clock. A command that wants the step locks meanwhile takes them in
    // channel order; a seeker that holds one never waits for the others
    // past such a command: the seek then fails, every channel stands until
    // the next seek, and the clock stays.
    struct Group {
        std::mutex mutex;
        std::condition_variable changed;
        size_t seeking = 0;              // mutex
        bool moved = false;              // mutex: every channel is there, and the clock
        std::atomic<bool> failed{false}; // written under mutex
    } group;
    group.seeking = channels.size();
    const std::function<bool()> stop = [&group, &cancelled] {
        return group.failed.load() || cancelled();
    };
    // Waits until pred holds or the seek fails (a command wants the locks,
    // or a channel did not get there); true when pred holds.
    const auto waitUnlessStopped = [&](std::unique_lock<std::mutex> &lock, auto pred) {
        constexpr auto kLook = 1ms; // how often a waiting seeker looks for a command
        while (!pred()) {
            if (group.failed.load())
                return false;
            if (cancelled()) {
                group.failed = true;
                group.changed.notify_all();
                return false;
            }
            group.changed.wait_for(lock, kLook);
        }
        return true;
    };
    // Seeks one channel under its step lock, reports to the group and hands
    // the lock back.
    const auto seekHeld = [&](CPlayer *channel) {
        std::unique_lock<CMutexLock> stepping(channel->StepLock());
        const bool there = !stop() && channel->Seek(t, stop);
        std::lock_guard<std::mutex> lock(group.mutex);
        if (!there)
            group.failed = true;
        --group.seeking;
        group.changed.notify_all();
        return stepping;
    };
    std::vector<std::thread> seekers;
    std::vector<CPlayer *> here;
    seekers.reserve(channels.size());
    for (CPlayer *channel : channels) {
        try {
            seekers.emplace_back([&seekHeld, &waitUnlessStopped, &group, channel] {
                const std::unique_lock<CMutexLock> stepping = seekHeld(channel);
                std::unique_lock<std::mutex> lock(group.mutex);
                if (!waitUnlessStopped(lock, [&] { return group.moved; }))
                    channel->HoldForSeek();
            });
        } catch (const std::system_error &) {
            here.push_back(channel); // no thread to be had: it seeks on this one
        }
    }
    std::vector<std::unique_lock<CMutexLock>> held;
    for (CPlayer *channel : here)
        held.push_back(seekHeld(channel));
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(group.mutex);
        done = waitUnlessStopped(lock, [&] { return group.seeking == 0; });
        if (done) {
            // Decided: from here no seeker gives up.
            if (moveClock)
                MoveClockTo(t);
            group.moved = true;
        }
        group.changed.notify_all();
    }
    for (CPlayer *channel : here) {
        if (!done)
            channel->HoldForSeek();
    }
    held.clear();
    for (std::thread &seeker : seekers)
        seeker.join();
    return done;
}

CMulPlay::CommandOverSeeks::CommandOverSeeks(CMulPlay &owner) : m_owner(owner)
{
    ++m_owner.m_nCommandsWaiting;
}

CMulPlay::CommandOverSeeks::~CommandOverSeeks()
{
    --m_owner.m_nCommandsWaiting;
    m_owner.m_seekThread.Wake();
}

CMulPlay::HeldChannels CMulPlay::HoldChannels()
{
    HeldChannels held;
    for (int i = 0; i < kMaxChannels; ++i) {
        if (m_pChannels[i])
            held[i] = std::unique_lock<CMutexLock>(m_pChannels[i]->StepLock());
    }
    return held;
}

void CMulPlay::MoveClockTo(uint64_t time)
{
    m_clock.Set(time);
    WakeThreads();
    CAutoLock callbacks(&m_callbackLock);
    m_nLastStatusTime = time;
}

void CMulPlay::PlayFirstFrame()
{
    bool playing = false;
    {
        CAutoLock guard(&m_playLock);
        playing = m_bClockRunning;
    }
    if (playing) {
        // During play the first picture is a seek to the start: the queues
        // and the clock go there with the readers.
        SetPlayTime(0);
        return;
    }
    CancelSeeks();
    const CommandOverSeeks command(*this);
    const DWORD start = GetTickCount();
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->ShowFirstFrame(1);
    }
    TraceDebug("CMulPlay::PlayFirstFrame time[%d] filenum[%d]",
               static_cast<int>(GetTickCount() - start), m_nChannelCount);
}

int CMulPlay::PlayOneFrame(int channel, int step)
{
    // A step goes on from where the seeks asked for before have gone.
    WaitForSeeks();
    CAutoLock guard(&m_playLock);
    m_bPause = 1;
    OnPlayStateChanged();
    CPlayer *player = GetChannel(channel);
    if (player == nullptr)
        return 1;
    // The channel's next pass sees the queue and the clock of this step.
    std::unique_lock<CMutexLock> stepping(player->StepLock());
    if (step == 2) {
        const uint64_t t = player->PeekNextVideoTime();
        if (t != 0) // the edge of the due window: the channel shows it now
            MoveClockTo(t - CPlayer::kDueWindowUs);
    } else if (step == 1) {
        const uint64_t t = player->FindPreviousKeyFrame(m_clock.Read());
        if (t != 0) {
            player->Seek(t);
            MoveClockTo(t);
        }
    }
    return 1;
}

void CMulPlay::ReadInfoFrames()
{
    for (auto &channel : m_pChannels) {
        if (channel)
            channel->ReadAllInfoFrames();
    }
}

void CMulPlay::GetFileInfo(FileInfo *out) const
{
    const CPlayer *described = FirstOpenChannel();
    if (out == nullptr || described == nullptr)
        return;
    *out = described->GetFileInfo();
    out->llFirstStamp = static_cast<INT64>(m_nEarliestStart);
    out->llLastStamp = static_cast<INT64>(m_nEnd);
    out->nDuration = m_nDuration;
}

bool CMulPlay::IsKeyFrameOnly(int channel) const
{
    if (m_nFrameMode.load() != 0)
        return true;
    if (m_nPlayMode.load() == 1 && channel != m_nSelected.load())
        return true;
    const int rate = m_nRate.load();
    return m_nMinRate.load() < rate && rate <= 6;
}

void CMulPlay::DeliverStatus(int channel, const uint8_t *data, int length, uint64_t time)
{
    CAutoLock guard(&m_callbackLock);
    if (time <= m_nLastStatusTime)
        return;
    if (m_pfnStatus != nullptr)
        m_pfnStatus(channel, reinterpret_cast<const GpsStatusRecord *>(data), length,
                    static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32), m_pStatusUser);
    m_nLastStatusTime = time;
}

void CMulPlay::PostInitDraw(int channel)
{
    HWND window;
    UINT message;
    {
        CAutoLock guard(&m_callbackLock);
        window = m_hInitDrawWnd;
        message = m_nInitDrawMsg;
    }
    if (window != 0)
        PostWindowMessage(window, message, static_cast<WPARAM>(channel), 0);
}

void CMulPlay::SetPlayMode(int selected, int mode)
{
    CAutoLock guard(&m_playLock);
    m_nSelected = selected;
    m_nPlayMode = mode;
    WakeThreads();
}

void CMulPlay::SetMinPlayRate(int index)
{
    CAutoLock guard(&m_playLock);
    if (index >= -6 && index <= 6)
        m_nMinRate = index;
    WakeThreads();
}

void CMulPlay::SetMsgInitDraw(HWND window, UINT message)
{
    CAutoLock guard(&m_callbackLock);
    m_hInitDrawWnd = window;
    m_nInitDrawMsg = message;
}

void CMulPlay::SetEndCallBack(void *user, EndCallBack callback)
{
    CAutoLock guard(&m_callbackLock);
    m_pfnEnd = callback;
    m_pEndUser = user;
}

void CMulPlay::SetBFrameCallBack(void *user, BFrameCallBack callback)
{
    CAutoLock guard(&m_callbackLock);
    m_pfnStatus = callback;
    m_pStatusUser = user;
}

CPlayer *CMulPlay::FirstOpenChannel() const
{
    for (const auto &channel : m_pChannels) {
        if (channel)
            return channel.get();
    }
    return nullptr;
}

CPlayer *CMulPlay::GetChannel(int channel) const
{
    if (channel < 0 || channel >= kMaxChannels)
        return nullptr;
    return m_pChannels[channel].get();
}
