// The playback view: opening, ending and moving between recordings.
#include "common/LogWriter.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/view/PlaybackHost.h"
#include "corvane/view/WndVideo.h"
#include "corvane/view/WndView.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"
#include "platform/trace.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>

namespace
{

constexpr int kOpenFailedText = 10501;
constexpr int kOpenUnreadableText = 10504;
constexpr int kNoSoundText = 11205;
constexpr int kUnreadableText = 10502;
constexpr int kUnreadableChannelText = 10506;

// Sound is checked once per run, when it is first switched on.
std::atomic<bool> g_soundChecked{false};
// A check started ahead of the first play (a device opened only to be
// closed again takes its time) and its result: whether sound plays, and
// why not.
std::mutex g_earlySoundCheckLock;
std::future<std::pair<bool, QString>> g_earlySoundCheck; // g_earlySoundCheckLock

std::pair<bool, QString> RunSoundCheck()
{
    QString reason;
    const bool sound = CClipturner::CheckSound(&reason);
    return {sound, reason};
}
constexpr INT64 kCandidateMargin = 300;

// The wait cursor for the time of one step.
class CWaitCursor
{
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};

// The engine's end callback: on the clock thread it only posts the end
// message, carrying the generation of the open it belongs to and the reason.
void VideoEndProc(int reason, void *user)
{
    const auto value = reinterpret_cast<uintptr_t>(user);
    const HWND receiver = static_cast<HWND>(value >> 32);
    const WPARAM generation = static_cast<WPARAM>(value & 0xFFFFFFFFu);
    PostToEngineReceiver(receiver, WM_END_OF_FILE, generation, reason);
}

} // namespace

void *CDlgVideo::EndCallbackUser() const
{
    static_assert(sizeof(uintptr_t) >= 8, "the end callback's value holds id and generation");
    const uintptr_t value =
        (static_cast<uintptr_t>(m_receiver.Get()) << 32) | (m_nGeneration & 0xFFFFFFFFu);
    return reinterpret_cast<void *>(value);
}

int CDlgVideo::GetSoundChannel() const
{
    int selected = 0;
    if (m_list.empty())
        selected = m_nSelected <= 9 ? m_nSelected : 0;
    else
        selected = m_nSelected < m_nChannels ? m_nSelected : 0;
    if (!m_player.IsOpen() || m_player.HasChannel(selected))
        return selected;
    // An unplugged camera leaves an empty file: its cell has no sound, so the
    // first channel that plays gives it.
    for (int i = 0; i < m_nChannels; ++i)
        if (m_player.HasChannel(i))
            return i;
    return selected;
}

int CDlgVideo::Play(const FileGroupEx &record)
{
    CWaitCursor wait;
    // From one recording to the next in the same cells, the last pictures
    // stay until the next ones are drawn over them: no empty cells flash
    // between two recordings.
    const bool sameCells =
        m_player.IsOpen() && std::clamp(record.group.nCount, 0, kCells) == m_nChannels;
    StopPlayback(sameCells);

    const FileGroup &group = record.group;
    const int n = std::clamp(group.nCount, 0, kCells);
    m_nChannels = n;
    HWND windows[kCells] = {};
    for (int i = 0; i < n; ++i)
        windows[i] = m_cells[static_cast<size_t>(i)]->GetViewWindow();
    ArrangeForCount(n);

    TraceStartupStep("engine opening");
    const int result = m_player.OpenFile(group.szPath, group.nChannel, windows, n, 1);
    if (result != 0)
        ResetCells(); // nothing of the last recording stays
    if (result == CClipturner::kPasswordNeeded)
        return 0;
    if (result != 0) {
        // Nothing plays: the bar must not keep a range of its own.
        m_pCtrlBar->ClearFileInfo();
        const bool unread = result == REELFMT_READ_ERROR;
        if (unread)
            CLogWriter::Instance()->WriteFormat(2, "CDlgVideo: %s could not be read",
                                                group.szPath[0]);
        ShowMessageTip(LangText(unread ? kOpenUnreadableText : kOpenFailedText), MB_OK, this);
        return 0;
    }
    TraceStartupStep("engine open");
    ++m_nGeneration;
    m_nOpened = n;
    // A channel file that did not open leaves its place empty: nothing draws
    // into that cell, so Qt paints it as an empty cell. An unplugged camera
    // leaves an empty file; a file with data that did not open is damaged
    // or unreadable, and its cell says so.
    for (int i = 0; i < kCells; ++i) {
        const bool plays = i < n && m_player.HasChannel(i);
        CWndView *view = m_cells[static_cast<size_t>(i)]->GetView();
        view->SetPlaying(plays);
        const bool unreadable =
            i < n && !plays && QFileInfo(QString::fromUtf8(group.szPath[i])).size() > 0;
        view->SetNote(unreadable ? LangText(kUnreadableChannelText) : QString());
    }

    m_nClipsAdded = 0;
    SetClipMarks(-1, -1, false);
    m_player.SetMsgInitDraw(m_receiver.Get(), WM_INIT_DRAW);
    m_player.GetFileInfo(&m_fileInfo);
    m_player.GetTerminalInfo(&m_terminal);
    if (m_pHost)
        m_pHost->CenterMapOnFirstGps(this);
    if (m_pTools) {
        m_pTools->ShowDriverOSD();
        m_pTools->ShowPlateOSD();
    }
    if (m_pHost)
        m_player.SetBFrameCallBack(m_pHost->GetStatusUser(), m_pHost->GetStatusCallback());
    m_player.SetEndCallBack(EndCallbackUser(), &VideoEndProc);

    CStaticProgress *seek = m_pCtrlBar->GetSeekBar();
    seek->SetRange(0, m_player.GetTotalTime());
    seek->SetPos(0);

    const int sound = GetSoundChannel();
    m_player.SetPlayMode(sound);
    m_player.SetMinPlayRate(CSetting::GetInstance()->GetMinPlayRate());
    m_firstPicture.Watch(m_player, group);
    // However the recording was opened, its first pictures must not be
    // drawn into a hidden tab while the clock runs on.
    if (m_pHost)
        m_pHost->ShowVideoPanel();
    m_player.Play();
    m_player.SetRate(m_player.GetRate());
    m_pCtrlBar->GetVolumeBar()->SetPos(50);
    // Before the engine's own sound: a device may take one user only.
    CheckSoundOnce();
    // The host's start-up work waits for the first pictures.
    m_bFirstPicturesDue = true;
    m_firstDrawn = 0;
    m_nFirstPicturesAwaited = 0;
    for (int i = 0; i < n; ++i)
        m_nFirstPicturesAwaited += m_player.HasChannel(i) ? 1 : 0;
    m_firstPicturesLimit.start();
    m_player.PlaySound(sound);
    SetSoundOn(true);
    TraceStartupStep("sound started");
    m_pCtrlBar->SetSoundImage(m_bSoundOn);
    m_clock.start();
    for (int i = 0; i < n; ++i)
        m_player.SetMirrorMode(i, m_mirror[static_cast<size_t>(i)]);

    UpdatePlayButton();
    m_pCtrlBar->SetFileInfo(m_fileInfo, m_fileInfo.nDuration / 1000);
    m_pCtrlBar->UpdateRateText();
    if (m_pHost)
        m_pHost->OnFileOpened(m_fileInfo);
    if (m_arrange.GetMode() == 10 && m_arrange.GetSingleIndex() != 0) {
        m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(false);
        m_nSelected = 0;
        m_cells[0]->SetSelected(true);
        ArrangeCells(10);
    }
    if (m_pHost)
        m_pHost->SetSensorDay(m_fileInfo);
    TraceStartupStep("play started");
    return 1;
}

void CDlgVideo::CloseRemovedRecording()
{
    Stop();
    m_nCurrent = -1;
    SetClipMarks(-1, -1, false);
    m_pCtrlBar->ClearFileInfo();
}

void CDlgVideo::ClearIdleControlBar()
{
    if (!m_player.IsOpen())
        m_pCtrlBar->ClearFileInfo();
}

void CDlgVideo::OnFirstPicturesShown()
{
    if (!m_bFirstPicturesDue)
        return;
    m_bFirstPicturesDue = false;
    m_firstPicturesLimit.stop();
    // The engine asks for a cell's size just before it draws there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pHost)
                m_pHost->OnFirstPicturesShown();
        },
        Qt::QueuedConnection);
}

void CDlgVideo::StartSoundCheck()
{
    std::lock_guard<std::mutex> lock(g_earlySoundCheckLock);
    if (!g_soundChecked.load() && !g_earlySoundCheck.valid())
        g_earlySoundCheck = std::async(std::launch::async, &RunSoundCheck);
}

void CDlgVideo::CheckSoundOnce()
{
    if (g_soundChecked.exchange(true))
        return;
    std::pair<bool, QString> result;
    {
        std::lock_guard<std::mutex> lock(g_earlySoundCheckLock);
        result = g_earlySoundCheck.valid() ? g_earlySoundCheck.get() : RunSoundCheck();
    }
    const auto &[sound, reason] = result;
    if (sound)
        return;
    CLogWriter::Instance()->WriteFormat(2, "Sound cannot be played: %s",
                                        reason.toUtf8().constData());
    // Told once the recording plays, not in the middle of its start.
    QMetaObject::invokeMethod(
        this,
        [this, text = reason] { ShowMessageTip(LangText(kNoSoundText).arg(text), MB_OK, this); },
        Qt::QueuedConnection);
}

int CDlgVideo::PlayIndex(int n)
{
    if (n < 0 || n >= static_cast<int>(m_list.size()))
        return 0;
    m_nCurrent = n;
    const FileGroupEx record = m_list[static_cast<size_t>(n)];
    const int result = Play(record);
    if (m_pHost) {
        m_pHost->SelectPickerItem(n);
        m_pHost->ClearSensor();
    }
    return result;
}

int CDlgVideo::PlayFile(const QString &path)
{
    if (path.isEmpty())
        return 0;
    // A path the engine's buffer cannot hold is refused rather than cut.
    if (path.toUtf8().size() >= REELFMT_PATH_LEN)
        return 0;
    for (size_t r = 0; r < m_list.size(); ++r) {
        const FileGroup &group = m_list[r].group;
        const int count = std::clamp(group.nCount, 0, REELFMT_MAX_CHANNELS);
        for (int c = 0; c < count; ++c) {
            const QString channel =
                QString::fromUtf8(group.szPath[c], qstrnlen(group.szPath[c], REELFMT_PATH_LEN));
            if (channel.compare(path, Qt::CaseInsensitive) == 0) {
                PlayIndex(static_cast<int>(r));
                return 1;
            }
        }
    }
    return 1;
}

int CDlgVideo::PlayAtTime(INT64 t)
{
    int chosen = -1;
    int candidate = -1;
    INT64 chosenStart = 0;
    for (size_t r = 0; r < m_list.size(); ++r) {
        const FileGroup &group = m_list[r].group;
        const INT64 s = SystemTimeToTime64(group.stStart, true);
        const INT64 d = (static_cast<INT64>(group.nDuration) + 999) / 1000;
        if (s <= t && t <= s + d) {
            chosen = static_cast<int>(r);
            chosenStart = s;
            break;
        }
        if (s - kCandidateMargin <= t && t <= s + d + kCandidateMargin)
            candidate = static_cast<int>(r);
    }
    if (chosen < 0 && candidate < 0)
        return 0;
    // Only a time inside the record that plays moves into it; a candidate
    // plays from its start.
    const INT64 offset = chosen >= 0 && chosenStart < t ? t - chosenStart : 0;
    const int index = chosen >= 0 ? chosen : candidate;
    const int result = PlayIndex(index);
    if (result && offset > 0) {
        const int ms = static_cast<int>(std::min<INT64>(offset * 1000, INT32_MAX));
        m_firstPicture.StopWatching(); // the seek shows another picture first
        m_player.SetPlayTime(ms);
        m_pCtrlBar->GetSeekBar()->SetPos(ms);
        m_pCtrlBar->SetPlayTime(static_cast<int>(offset));
    }
    return result;
}

void CDlgVideo::Stop()
{
    StopPlayback(false);
}

void CDlgVideo::StopPlayback(bool keepPictures)
{
    if (!m_player.IsOpen())
        return;
    m_clock.stop();
    m_player.Stop();
    m_player.CloseFile();
    m_firstPicture.Reset();
    m_nOpened = 0;
    ResetCells(keepPictures);
    UpdatePlayButton();
    if (m_pCtrlBar)
        m_pCtrlBar->SetSoundImage(m_bSoundOn);
    if (m_pHost)
        m_pHost->OnPlayStopped();
}

void CDlgVideo::OnEndOfFile(WPARAM generation, int reason)
{
    // An end message of an earlier open must not skip the record now playing.
    if (!m_player.IsOpen() || generation != (m_nGeneration & 0xFFFFFFFFu))
        return;
    if (reason == CLIPTURN_END_READ_ERROR) {
        // Not the end of the recording: the engine holds the clock at the
        // last picture, and the next recording is likely on the same card.
        CLogWriter::Instance()->WriteFormat(2, "CDlgVideo: the recording could not be read on");
        m_player.Pause(1);
        UpdatePlayButton();
        ShowMessageTip(LangText(kUnreadableText), MB_OK, this);
        return;
    }
    // The last picture has shown: the position reads the whole length, which
    // the once-a-second tick may not have reached.
    CStaticProgress *seek = m_pCtrlBar->GetSeekBar();
    if (!seek->IsDragging())
        seek->SetPos(m_fileInfo.nDuration);
    m_pCtrlBar->SetPlayTime(m_fileInfo.nDuration / 1000);
    int next = m_nCurrent + 1;
    if (next >= static_cast<int>(m_list.size())) {
        if (!CSetting::GetInstance()->GetLoop()) {
            Stop();
            return;
        }
        next = 0;
    }
    m_nCurrent = next;
    PlayIndex(next);
}

void CDlgVideo::OnClock()
{
    if (!m_player.IsOpen())
        return;
    const int pos = m_player.GetPlayTime();
    CStaticProgress *seek = m_pCtrlBar->GetSeekBar();
    if (!seek->IsDragging())
        seek->SetPos(pos);
    m_pCtrlBar->SetPlayTime(pos / 1000);
}

void CDlgVideo::ResetCells(bool keepPictures)
{
    for (CWndVideo *cell : m_cells) {
        if (!cell)
            continue;
        cell->ResetZoom();
        if (!m_player.IsOpen() && !keepPictures) {
            cell->GetView()->SetPlaying(false);
            cell->GetView()->SetNote(QString());
            // Painted now, before a next recording opens: a cell whose
            // channel file does not open keeps no picture of this one.
            cell->GetView()->repaint();
        }
        cell->update();
    }
}

void CDlgVideo::ApplyMinPlayRate()
{
    if (m_player.IsOpen())
        m_player.SetMinPlayRate(CSetting::GetInstance()->GetMinPlayRate());
}
