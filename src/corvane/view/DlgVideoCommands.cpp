// The playback view: commands, the bars' messages, sound, selection, mirror
// and picture fitting.
#include "corvane/foundation/Setting.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/view/PlaybackHost.h"
#include "corvane/view/WndVideo.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"
#include "corvane/widgets/WindowSystemSync.h"

#include <bit>

namespace
{

enum PlayCommand {
    kCmdPlayPause = 1115,
    kCmdStop = 1116,
    kCmdFullScreen = 1117,
    kCmdConvert = 1118,
    kCmdCapture = 1119,
    kCmdReport = 1120,
    kCmdLayout1 = 1122,
    kCmdLayout4 = 1123,
    kCmdLayout9 = 1124,
    kCmdSound = 1125,
    kCmdGpsExport = 1126,
    kCmdFaster = 1144,
    kCmdSlower = 1145,
    kCmdNext = 1148,
    kCmdPrevious = 1149,
    kCmdZoomIn = 1192,
    kCmdZoomOut = 1193,
    kCmdClipMark = 1194,
    kCmdVolumeUp = 5175,
    kCmdVolumeDown = 5176,
};

} // namespace

// Command ids from the control bar and the keys; an id not listed is ignored.
void CDlgVideo::OnPlayCommand(int id)
{
    switch (id) {
    case kCmdPlayPause:
        // While a recording is open, this toggles pause. While closed, it plays the current index;
        // per the header, a current index of -1 starts nothing.
        if (m_player.IsOpen()) {
            m_player.Pause(m_player.IsPaused() ? 0 : 1);
            UpdatePlayButton();
        } else {
            PlayIndex(m_nCurrent);
        }
        return;
    case kCmdStop:
        Stop();
        return;
    case kCmdFullScreen:
        ToggleFullScreen();
        return;
    case kCmdConvert:
    case kCmdCapture:
    case kCmdReport:
    case kCmdGpsExport:
    case kCmdClipMark:
        // These five commands are handed to the tools object and do nothing without one.
        if (m_pTools)
            m_pTools->OnCommand(id);
        return;
    case kCmdLayout1:
        SetLayout1();
        return;
    case kCmdLayout4:
        SetLayout4();
        return;
    case kCmdLayout9:
        SetLayout9();
        return;
    case kCmdSound:
        ToggleSound();
        return;
    case kCmdFaster:
        m_player.Faster();
        m_pCtrlBar->UpdateRateText();
        return;
    case kCmdSlower:
        m_player.Slower();
        m_pCtrlBar->UpdateRateText();
        return;
    case kCmdNext:
        // Next and previous stay inside the list and do not wrap. With m_nCurrent at -1, previous
        // does nothing and next plays index 0.
        if (m_nCurrent + 1 < static_cast<int>(m_list.size()))
            PlayIndex(m_nCurrent + 1);
        return;
    case kCmdPrevious:
        if (m_nCurrent - 1 >= 0)
            PlayIndex(m_nCurrent - 1);
        return;
    case kCmdZoomIn:
    case kCmdZoomOut:
        if (m_player.IsOpen()) {
            CWndVideo *cell = m_cells[static_cast<size_t>(m_nSelected)];
            // Zoom steps the selected cell's level by one, and only while a recording is open.
            cell->SetZoomLevel(cell->GetZoomLevel() + (id == kCmdZoomIn ? 1 : -1));
        }
        return;
    case kCmdVolumeUp:
        StepVolume(1);
        return;
    case kCmdVolumeDown:
        StepVolume(-1);
        return;
    default:
        return;
    }
}

void CDlgVideo::UpdatePlayButton()
{
    // The play image shows while nothing is open or while paused; otherwise the pause image shows.
    if (m_pCtrlBar)
        m_pCtrlBar->SetPlayImage(!m_player.IsOpen() || m_player.IsPaused());
}

void CDlgVideo::OnProgress(UINT message, int id, LPARAM lParam)
{
    // The volume bar acts only on release; every other message is for the seek bar.
    if (id == CDlgCtrlBar::kVolumeBarId) {
        if (message == WM_PROGRESS_UP)
            OnVolumeChanged();
        return;
    }
    if (id != CDlgCtrlBar::kSeekBarId)
        return;
    switch (message) {
    case WM_PROGRESS_DOWN:
        // Pressing the seek bar pauses playback for the drag and remembers the earlier pause
        // state, which the release restores.
        m_bDragPaused = true;
        m_bPausedBeforeDrag = m_player.IsPaused();
        m_player.Pause(1);
        return;
    case WM_PROGRESS_DRAG:
        QueueDragSeek();
        return;
    case WM_PROGRESS_UP:
        m_bDragSeekQueued = false; // this seek overtakes a queued one
        OnSeek();
        if (m_bDragPaused) {
            m_bDragPaused = false;
            m_player.Pause(m_bPausedBeforeDrag);
            UpdatePlayButton();
        }
        return;
    case WM_PROGRESS_MOVE:
        // The low 16 bits of lParam are sign-extended through short, so 0xFFFF becomes -1 rather
        // than 65535.
        m_pCtrlBar->ShowHoverTime(static_cast<int>(static_cast<short>(lParam & 0xFFFF)));
        return;
    default:
        return;
    }
}

// The lambda holds a reference to the flag, so the flag must be a member that outlives the queued
// call. The flag is cleared before the action runs, so the action may queue itself again.
void CDlgVideo::QueueOnce(bool &queued, void (CDlgVideo::*action)())
{
    if (queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(
        this,
        [this, &queued, action] {
            if (!queued)
                return; // cancelled
            queued = false;
            (this->*action)();
        },
        Qt::QueuedConnection);
}

void CDlgVideo::QueueDragSeek()
{
    // A seek takes a while: drag messages come faster than seeks are made.
    // One seek is queued behind the messages that wait, and goes to where
    // the bar is then; the positions it overtook are never sought.
    QueueOnce(m_bDragSeekQueued, &CDlgVideo::OnSeek);
}

void CDlgVideo::OnSeek()
{
    // Without an open recording, nothing is sought and the host's map and curves are left alone.
    if (!m_player.IsOpen())
        return;
    const int pos = m_pCtrlBar->GetSeekBar()->GetPos();
    m_firstPicture.StopWatching(); // the seek shows another picture first
    m_player.SetPlayTime(pos);
    if (m_pHost) {
        m_pHost->DeleteMapTrack();
        const SYSTEMTIME &start = m_fileInfo.stStart;
        // This is the seconds of the day the recording started, plus the new position in seconds.
        // For example, a 10:05:30 start is 36330; at pos 12500 ms the curves after 36342 are
        // removed.
        const int startSecond = start.wHour * 3600 + start.wMinute * 60 + start.wSecond;
        m_pHost->RemoveCurvesAfter(startSecond + pos / 1000);
    }
}

void CDlgVideo::OnVolumeChanged()
{
    const int pos = m_pCtrlBar->GetVolumeBar()->GetPos();
    // A position of zero or below counts as mute: sound stops and the bar shows the off image.
    if (pos <= 0) {
        SetSoundOn(false);
        m_pCtrlBar->SetSoundImage(false);
        return;
    }
    SetSoundOn(true);
    m_pCtrlBar->SetSoundImage(true);
    // The engine's sound is restarted on the selected channel first, so raising the volume from
    // mute is heard.
    if (m_player.IsSoundOff())
        m_player.PlaySound(GetSoundChannel());
    m_player.SetVolume(pos);
}

void CDlgVideo::StepVolume(int direction)
{
    CStaticProgress *bar = m_pCtrlBar->GetVolumeBar();
    int minimum = 0;
    int maximum = 0;
    bar->GetRange(&minimum, &maximum);
    // Each step is a tenth of the range; a 0..100 bar moves by 10, clamped at the ends. Stepping
    // down to the minimum mutes through OnVolumeChanged.
    const int step = (maximum - minimum) / 10;
    bar->SetPos(std::clamp(bar->GetPos() + direction * step, minimum, maximum));
    OnVolumeChanged();
}

void CDlgVideo::SetSoundOn(bool on)
{
    m_bSoundOn = on;
    if (on)
        m_player.PlaySound(GetSoundChannel());
    else
        m_player.StopSound();
}

void CDlgVideo::ToggleSound()
{
    // Sound cannot be toggled while nothing is open; the flag and the image stay as they are.
    if (!m_player.IsOpen())
        return;
    SetSoundOn(!m_bSoundOn);
    m_pCtrlBar->SetSoundImage(m_bSoundOn);
}

void CDlgVideo::SelectCell(int n)
{
    // An invalid index, or the cell already selected, changes nothing.
    if (n < 0 || n >= kCells || n == m_nSelected)
        return;
    m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(false);
    m_cells[static_cast<size_t>(n)]->SetSelected(true);
    m_nSelected = n;
    // A cell without a channel keeps the sound on channel 0.
    if (m_player.IsOpen() && m_bSoundOn)
        m_player.PlaySound(GetSoundChannel());
}

void CDlgVideo::OnCellDblClk(int n)
{
    if (n < 0 || n >= kCells)
        return;
    // Unlike SelectCell, a double click moves the selection even onto the same cell. It always
    // refits, because ToggleSingle changes which cells show.
    m_arrange.ToggleSingle(n);
    m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(false);
    m_cells[static_cast<size_t>(n)]->SetSelected(true);
    m_nSelected = n;
    OnCellsFitted();
}

bool CDlgVideo::IsMirrored(int channel) const
{
    return channel >= 0 && channel < kCells && m_mirror[static_cast<size_t>(channel)] != 0;
}

bool CDlgVideo::AreAllMirrored() const
{
    // Only opened channels count; with none opened, the answer is true.
    for (int i = 0; i < m_nOpened; ++i) {
        if (!m_mirror[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

void CDlgVideo::ToggleMirror(int n)
{
    if (!m_player.IsOpen() || n < 0 || n >= kCells)
        return;
    int &flag = m_mirror[static_cast<size_t>(n)];
    flag = flag ? 0 : 1;
    m_player.SetMirrorMode(n, flag);
}

void CDlgVideo::ToggleMirrorAll()
{
    if (!m_player.IsOpen())
        return;
    // If every opened channel is mirrored, all are cleared; otherwise all are set. Channels past
    // m_nOpened keep their flags.
    const int value = AreAllMirrored() ? 0 : 1;
    for (int i = 0; i < m_nOpened; ++i) {
        m_mirror[static_cast<size_t>(i)] = value;
        m_player.SetMirrorMode(i, value);
    }
}

void CDlgVideo::OnInitDraw(int channel)
{
    // Init-draw messages for a closed player, or for a channel beyond those opened, are dropped.
    if (!m_player.IsOpen() || channel < 0 || channel >= m_nOpened)
        return;
    int w = 0;
    int h = 0;
    m_player.GetVideoSize(channel, &w, &h);
    CWndVideo *cell = m_cells[static_cast<size_t>(channel)];
    // The cell takes the picture's size and fits its view before OnCellsFitted tells the engine
    // the new window sizes.
    cell->SetPictureSize(w, h);
    cell->FitView();
    OnCellsFitted();
    if (m_bFirstPicturesDue) {
        // Each channel sets its own bit, so a second draw of the same channel is not counted
        // twice. With 4 channels awaited, bits 0 to 3 give popcount 4 and the wait ends.
        m_firstDrawn |= 1u << channel;
        if (std::popcount(m_firstDrawn) >= m_nFirstPicturesAwaited)
            OnFirstPicturesShown();
    }
}

void CDlgVideo::OnCellsFitted()
{
    m_player.AdjustedWnd();
    // The engine draws its pictures again at the new sizes once the X server
    // has them (until then it would draw at the old ones, and a window
    // resized keeps what it showed, cut or shifted, until the next picture).
    RedrawPictures();
}

void CDlgVideo::RedrawPictures()
{
    // Many fits in a row cost one redraw: while one is queued, further calls add nothing.
    QueueOnce(m_bRedrawQueued, &CDlgVideo::DrawPicturesAgain);
}

void CDlgVideo::DrawPicturesAgain()
{
    // At the windows' sizes the X server has, not those Qt still holds.
    SyncWindowSystem();
    m_player.AdjustedWnd();
}

void CDlgVideo::RefitCells()
{
    // All nine cells are refit, including those without a channel.
    for (CWndVideo *cell : m_cells)
        cell->FitView();
    OnCellsFitted();
}

void CDlgVideo::SetLayout1()
{
    // The setting stores the grid side, which OnInitDialog squares on the next run; the mode
    // passed here is what ArrangeCells uses now.
    CSetting::GetInstance()->SetWndNum(1);
    ArrangeCells(10);
}

void CDlgVideo::SetLayout4()
{
    CSetting::GetInstance()->SetWndNum(2);
    ArrangeCells(20);
}

void CDlgVideo::SetLayout9()
{
    CSetting::GetInstance()->SetWndNum(3);
    ArrangeCells(30);
}

void CDlgVideo::ShowConfigDialog()
{
    // The main window hears of a layout change only when the settings dialog returns true.
    if (m_pHost && m_pHost->ShowSystemSettings())
        NotifyLayoutChanged();
}

void CDlgVideo::ToggleFullScreen()
{
    if (m_pHost)
        m_pHost->ToggleFullScreen();
}

void CDlgVideo::NotifyLayoutChanged()
{
    if (m_pHost)
        SendWndMessage(m_pHost->GetMainWindow(), WM_LAYOUT_CHANGED, 0, 0);
}

void CDlgVideo::PostDeleteChannelFile(int command)
{
    // The main window gets the command id and the current index as it is now; after a removal,
    // that index is -1.
    if (m_pHost)
        PostWndMessage(m_pHost->GetMainWindow(), WM_DELETE_CHANNEL_FILE,
                       static_cast<WPARAM>(command), m_nCurrent);
}

void CDlgVideo::PostCopyChannelFile(int command)
{
    if (m_pHost)
        PostWndMessage(m_pHost->GetMainWindow(), WM_COPY_CHANNEL_FILE, static_cast<WPARAM>(command),
                       m_nCurrent);
}

bool CDlgVideo::GetChannelVideoSize(int channel, int *width, int *height)
{
    // False when nothing is open or when the engine returns non-zero; the outputs are then
    // whatever the engine left.
    return m_player.IsOpen() && m_player.GetVideoSize(channel, width, height) == 0;
}

void CDlgVideo::SetZoom(int channel, int x, int y, int percent)
{
    m_player.SetZoom(channel, x, y, percent);
}

void CDlgVideo::SetOffsetStart(int channel, int on, int x, int y)
{
    m_player.SetOffsetStart(channel, on, x, y);
}

void CDlgVideo::SetOffsetEnd(int channel, int x, int y)
{
    m_player.SetOffsetEnd(channel, x, y);
}
