// The playback view: nine video cells in their layouts, the control bar and
// one engine wrapper. It plays one recording at a time from a list, follows
// the clock, answers the control bar and keyboard commands and moves on to
// the next recording at the end of one.
#pragma once

#include "corvane/engine/Clipturner.h"
#include "corvane/engine/EngineMessageRegistry.h"
#include "corvane/engine/FirstPicture.h"
#include "corvane/view/CtrlBarOwner.h"
#include "corvane/view/VideoCellOwner.h"
#include "corvane/widgets/ArrangeWindow.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class CDlgCtrlBar;
class CWndVideo;
class IPlaybackHost;
class IPlaybackTools;

class CDlgVideo : public QWidget, public IVideoCellOwner, public ICtrlBarOwner
{
    Q_OBJECT
public:
    static constexpr int kCells = 9;
    static constexpr int kFirstCellId = 1101;
    static constexpr int kBarRoom = 74;
    static constexpr int kClockMs = 1000;
    // How long the work put behind an open's first pictures waits for them.
    static constexpr int kFirstPicturesLimitMs = 5000;

    // The first play's check of the sound device, started now on a thread
    // of its own (a play is about to come): the play takes its result.
    static void StartSoundCheck();

    explicit CDlgVideo(QWidget *parent = nullptr);
    ~CDlgVideo() override;

    void SetHost(IPlaybackHost *host) { m_pHost = host; }
    void SetTools(IPlaybackTools *tools) { m_pTools = tools; }
    // Creates the cells and the control bar; call once.
    void OnInitDialog();

    // The list and the record to play.
    void SetFileList(std::vector<FileGroupEx> list);
    const std::vector<FileGroupEx> &GetFileList() const { return m_list; }
    // The record menu's commands change or remove recordings of the list.
    std::vector<FileGroupEx> &EditFileList() { return m_list; }
    void SetPluginName(const PluginName name) { m_player.SetPluginName(name); }
    int PlayIndex(int n);
    int PlayFile(const QString &path);
    int Play(const FileGroupEx &record);
    void Stop();
    // The current record is being removed from the list: it stops, the
    // control bar shows nothing open, and no record is current (play while
    // closed starts nothing, also after a new list) until one is played.
    void CloseRemovedRecording();
    // While nothing is open, the control bar shows no range or time.
    void ClearIdleControlBar();
    int GetCurrentIndex() const { return m_nCurrent; }
    int PlayAtTime(INT64 localSeconds);

    // State.
    bool IsOpen() const override { return m_player.IsOpen(); }
    int GetPlayTime() { return m_player.GetPlayTime(); }
    int GetRate() const override { return m_player.GetRate(); }
    void GetFileInfo(FileInfo *info) const;
    void GetTerminalInfo(TerminalInfo *info) const;
    CWndVideo *GetVideoCell(int n) const;
    int GetSelectedCell() const { return m_nSelected; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    bool IsSoundOn() const { return m_bSoundOn; }
    bool IsMirrored(int channel) const override;
    bool AreAllMirrored() const override;
    void GetClipMarks(int *a, int *b) const override;
    void SetClipMarks(int a, int b, bool aSet);
    bool IsMarkASet() const { return m_bMarkASet; }
    int GetClipsAdded() const { return m_nClipsAdded; }
    void SetClipsAdded(int n) { m_nClipsAdded = n; }
    int GetSoundChannel() const;
    int GetOpenedChannels() const { return m_nOpened; }
    bool IsConverting() const;
    CClipturner *GetPlayer() { return &m_player; }
    // Channel 0's first picture of the playing recording, for its thumbnail.
    CFirstPicture *GetFirstPicture() { return &m_firstPicture; }
    bool GetChannelVideoSize(int channel, int *width, int *height) override;
    void SetZoom(int channel, int x, int y, int percent) override;
    void SetOffsetStart(int channel, int on, int x, int y) override;
    void SetOffsetEnd(int channel, int x, int y) override;
    CDlgCtrlBar *GetCtrlBar() const { return m_pCtrlBar; }
    CArrangeWindow &GetArrange() { return m_arrange; }
    const FileGroupEx *GetCurrentRecord() const override;
    QImage GetVideoBackground() const override;
    bool IsMainMaximized() const override;
    // The engine's receiver id of this view (init-draw and end messages).
    HWND GetReceiverId() const { return m_receiver.Get(); }
    unsigned GetGeneration() const { return m_nGeneration; }

    // Values kept for the report.
    void SetSpeed(int speed) { m_nSpeed = speed; }
    void SetSpeedUnit(int unit) { m_nSpeedUnit = unit; }
    void SetDirection(int sector) { m_nDirection = sector; }
    int GetSpeed() const { return m_nSpeed; }
    int GetSpeedUnit() const { return m_nSpeedUnit; }
    int GetDirection() const { return m_nDirection; }
    void SetPosition(const QString &longitude, const QString &latitude);

    void SetFullScreen(bool on);
    // The tools' driver and plate OSD lines, again after a settings change.
    void ShowDriverOSD();
    void ShowPlateOSD();
    // keepPictures: the cells keep what they show until the next recording
    // draws or the open fails.
    void ResetCells(bool keepPictures = false);
    // Stop, keeping the cells' pictures for a next recording in the same cells.
    void StopPlayback(bool keepPictures);
    void ApplyMinPlayRate();
    void OnPlayCommand(int id);

    // Cell requests.
    void SelectCell(int n) override;
    void OnCellDblClk(int n) override;
    void ToggleMirror(int n) override;
    void ToggleMirrorAll() override;
    void RefitCells() override;
    void RedrawPictures() override;
    void SetLayout1() override;
    void SetLayout4() override;
    void SetLayout9() override;
    void ShowConfigDialog() override;
    void ToggleFullScreen() override;
    void NotifyLayoutChanged() override;
    void PostDeleteChannelFile(int command) override;
    void PostCopyChannelFile(int command) override;

    // The cell area inside the view.
    QRect GetCellArea() const;
    void ArrangeCells(int mode);
    void ArrangeForCount(int n);

    // The end callback's user value for the current open.
    void *EndCallbackUser() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // reason: a CLIPTURN_END_ value.
    void OnEndOfFile(WPARAM generation, int reason);
    void OnInitDraw(int channel);
    void OnClock();
    void OnProgress(UINT message, int id, LPARAM lParam);
    void OnSeek();
    // Runs action once the messages before it are handled; while one is
    // queued (the flag set) no second is, and clearing the flag cancels it.
    void QueueOnce(bool &queued, void (CDlgVideo::*action)());
    // A seek for the seek bar's drag, made once the messages before it are
    // handled.
    void QueueDragSeek();
    void DrawPicturesAgain();
    // The cells' view windows were fitted anew: the engine takes their new
    // sizes and draws its pictures again.
    void OnCellsFitted();
    void OnVolumeChanged();
    void StepVolume(int direction);
    void SetSoundOn(bool on);
    void ToggleSound();
    void UpdatePlayButton();
    void Layout();

private:
    // The first sound of the run: when no device opens, the user is told why.
    void CheckSoundOnce();
    // The first pictures of the open are on the screen (or some channel's
    // did not come in time): now the host's work that waited for them.
    void OnFirstPicturesShown();
    void DeleteThumbnails();

    IPlaybackHost *m_pHost = nullptr;
    IPlaybackTools *m_pTools = nullptr;
    std::array<CWndVideo *, kCells> m_cells{}; // children
    CDlgCtrlBar *m_pCtrlBar = nullptr;         // child
    CArrangeWindow m_arrange;
    std::array<int, kCells> m_mirror{};
    int m_nSelected = 0;
    bool m_bFullScreen = false;
    bool m_bSoundOn = true;
    // Before the player: the player's threads call it until the player goes.
    CFirstPicture m_firstPicture;
    CClipturner m_player;
    TerminalInfo m_terminal{};
    FileInfo m_fileInfo{};
    std::vector<FileGroupEx> m_list;
    int m_nCurrent = 0;  // -1: none (the one that played was removed)
    int m_nOpened = 0;   // channels of the open recording
    int m_nChannels = 0; // channel count of the playing record (at most 9)
    QString m_strLongitude;
    QString m_strLatitude;
    int m_nSpeed = 0;
    int m_nSpeedUnit = 0;
    int m_nDirection = 0;
    int m_nClipsAdded = 0;
    int m_nMarkA = -1;
    int m_nMarkB = -1;
    bool m_bMarkASet = false;
    int m_bPausedBeforeDrag = 0;
    bool m_bDragPaused = false;
    bool m_bDragSeekQueued = false;
    bool m_bRedrawQueued = false;
    unsigned m_nGeneration = 0; // bumped by every open; end messages carry it
    QTimer m_clock;
    // From an open until every opened channel drew its first picture.
    bool m_bFirstPicturesDue = false;
    uint32_t m_firstDrawn = 0;       // bit per channel
    int m_nFirstPicturesAwaited = 0; // the channels whose files opened
    QTimer m_firstPicturesLimit;     // for a channel that never draws
    CEngineReceiverId m_receiver{this};
};
