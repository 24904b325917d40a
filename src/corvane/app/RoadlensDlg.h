// The one main window: a borderless, maximised window with the top bar and
// two panels of which one is shown at a time, the file panel and the video
// panel. It owns the map, the record search and the found-record lists,
// and hosts the playback view.
#pragma once

#include "corvane/app/AppKeyFilter.h"
#include "corvane/app/StatusSamples.h"
#include "corvane/curves/WndChannelRecord.h"
#include "corvane/engine/GMap.h"
#include "corvane/preview/PreviewPass.h"
#include "corvane/search/RecordSearchOwner.h"
#include "corvane/view/PanelVideoOwner.h"
#include "corvane/view/PlaybackHost.h"
#include "platform/wintypes.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>

class CDlgLoading;
class CDlgPreview;
class CRecordCommands;
class IRecordCommandHost;
class CDlgPanelFile;
class CDlgPanelVideo;
class CRecordSearch;
class CDlgTop;
class CMountWatcher;
class CDlgVideoToolsView;
class CPlaybackTools;
class CWndMessageEvent;

class CRoadlensDlg : public QWidget,
                     public IPlaybackHost,
                     public IPanelVideoOwner,
                     public IAppKeyTarget,
                     public IRecordSearchOwner
{
    Q_OBJECT
public:
    static constexpr int kEventTypes = 12;
    static constexpr int kMapTimerMs = 200;
    // How long the map waits for a start file's first pictures.
    static constexpr int kDeferredPartsLimitMs = 10000;
    enum Command { kCmdOpenFolder = 57601, kCmdFindFile = 32776 };

    explicit CRoadlensDlg(QWidget *parent = nullptr);
    ~CRoadlensDlg() override;

    // The application's main window while one exists, else null.
    static CRoadlensDlg *GetMainDlg();

    // Creates the children, the map, shows the window maximised and opens
    // the start item of the command line; call once.
    void OnInitDialog();

    CDlgPanelVideo *GetPanelVideo() const { return m_pPanelVideo; }
    CDlgPanelFile *GetPanelFile() const { return m_pPanelFile; }
    CDlgTop *GetTopBar() const { return m_pTop; }
    CDlgLoading *GetLoading() const { return m_pLoading; }
    CRecordSearch *GetSearch() const { return m_pSearch.get(); }
    // The playback view's tools (conversion, batch, GPS export, OSD lines).
    CPlaybackTools *GetTools() const { return m_pTools.get(); }
    int IsFullScreenOn() const { return m_bFullScreen; }
    int GetCurrentRecord() const { return m_nCurrentRecord; }
    const QStringList &GetEventNames() const { return m_eventNames; }
    QByteArray GetPluginName() const { return QByteArray(m_szPluginName); }

    // Shows panel 0 (files) or 1 (video).
    void ShowPanel(int n);
    void RecalcLayout();
    // The exit button, the window's close and Esc: asks, then ends.
    void OnCancel();
    // Ends the window without asking (the process is told to stop).
    void EndDialog();
    // The size and place of the restored window: the template's size in
    // the middle of the screen's work area.
    QRect GetNormalGeometry() const;
    // Whether the window covers the screen's work area.
    bool IsMaximizedOnScreen() const;
    // Maximise and restore, also where no window manager does it.
    void ShowMaximizedOnScreen();
    void ShowRestored();
    void OnCommand(int id);

    // Record search: a folder, by day, or one record file.
    void StartSearch(const QString &folder, bool byDay);
    void OpenRecordFile(const QString &path);
    void StopSearchAndAll();
    // A path handed over by a second start of the program (type 1 file, 2
    // folder), or only a request to come forward.
    void OnHandOff(int type, const QString &path);
    void OnActivationRequest();
    // A map type picked on the map: saved, and the program starts again.
    void OnMapTypeChosen(int mapType);

    // IPanelVideoOwner, IAppKeyTarget
    bool OnEscape() override;
    const QWidget *GetKeyWindow() const override { return this; }
    QObject *GetKeyReceiver() override { return this; }
    bool GetTabRects(QRect *fileTab, QRect *videoTab) const override;
    CGMap *GetMap() override { return &m_map; }
    bool IsVideoPanelVisible() const override;
    QObject *GetPlaybackView() override;

    // IPlaybackHost
    QObject *GetMainWindow() override { return this; }
    void ToggleFullScreen() override;
    bool IsMaximized() const override { return m_bMaximized != 0; }
    QImage GetVideoBackground() const override { return m_imgVideoBk; }
    bool ShowSystemSettings() override;
    void CenterMapOnFirstGps(CDlgVideo *view) override;
    void ShowVideoPanel() override;
    void OnFileOpened(const FileInfo &info) override;
    void OnPlayStopped() override;
    void OnFirstPicturesShown() override;
    BFrameCallBack GetStatusCallback() const override;
    void *GetStatusUser() override { return static_cast<QObject *>(this); }
    void SelectPickerItem(int n) override;
    void SetSensorDay(const FileInfo &info) override;
    void ClearSensor() override;
    void RemoveCurvesAfter(int secondOfDay) override;
    void DeleteMapTrack() override;

    // IRecordSearchOwner (GetMainWindow above)
    QObject *GetFilePanel() override;
    void EnableSearch(bool enable) override;
    QString GetSearchPanelFolder() override;
    bool IsAlarmFilter() override;
    int GetAlarmMask() override;
    int GetHourMask() override;
    void OnEventsArrived() override;
    CRecordCalendarModel &GetCalendar() override;
    void ShowLoading() override;
    void HideLoading() override;
    bool IsLoadingVisible() override;
    void StopPlayback() override;
    void ClearIdleControlBar() override;
    void SetPluginName(const PluginName name) override;
    void SetPlayList(std::vector<FileGroupEx> list) override;
    const std::vector<FileGroupEx> &GetPlayList() override;
    void PlayFile(const QString &path) override;
    void OnSearchStarted() override;
    void SetEventTemplates(const std::vector<EventEntry> &events) override;
    void SetIONames(const IOName &names) override;
    void SetVideoPanelDate(const CalendarDate &date) override;
    void ShowPickerList() override;
    void FillPicker() override;
    void RefreshMapFrame() override;
    void SelectVideoTab() override;
    void ResetPreview() override;
    void SetPreviewList() override;
    void StopPreviewWorker() override;
    void MakePreviewThumbnails(const CManualResetEvent &stop) override;
    void SetRecordBarList() override;
    void LoadRecordBars() override;
    void ShowMessage(int textId) override;
    void ShowMessageText(const QString &text) override;
    void ShowNoActivate() override;
    void CloseAfterHandOff() override;

signals:
    // The close was confirmed: the window is hidden and the program may end.
    void finished();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // RoadlensDlg.cpp
    void CreateFilePanel();
    void CreateChildren();
    void FillDefaultEventNames();
    void OnDestroy();
    // RoadlensDlgMessages.cpp
    bool OnWndMessage(const CWndMessageEvent &message);
    void OnSelectTab(WPARAM id);
    void OnLayoutChanged();
    // The playback view's tools, made with the view (their handlers live in RoadlensDlgTools.cpp).
    void CreateTools();
    void OnStatusItemsChanged();
    void PlayIndex(int n);
    // RoadlensDlgPreview.cpp
    void CreateRecordViews();
    // RoadlensDlgRecordMenu.cpp
    bool OnRecordMessage(const CWndMessageEvent &message);
    void OnFindFile();
    // RoadlensDlgMap.cpp
    void InitMap();
    void OnMapTimer();
    // What the start file's first pictures do not need (the map layer),
    // once they are on the screen; without a start file once the window is.
    void StartDeferredParts();
    // RoadlensDlgSamples.cpp
    void CreateCurveParts();
    // RoadlensDlgFiles.cpp
    void OnFileOpen();
    void OnDropPath(const QString &path);
    void OnMountsChanged();
    void OpenStartItem();

    CDlgTop *m_pTop = nullptr; // children, owned by Qt
    CDlgPanelFile *m_pPanelFile = nullptr;
    CDlgPanelVideo *m_pPanelVideo = nullptr;
    CDlgLoading *m_pLoading = nullptr; // deleted first at the end
    CGMap m_map;
    QImage m_imgVideoBk;
    QStringList m_eventNames;
    std::array<int, kEventTypes> m_checkStates{};
    int m_bMaximized = 1;
    int m_bFullScreen = 0;
    bool m_bInCancel = false; // a question of the close is open
    bool m_bEnding = false;   // the close was confirmed
    bool m_bDestroyed = false;
    int m_nCurrentRecord = -1;
    CStatusSamples m_samples;
    CWndChannelRecord *m_pRecordBars = nullptr; // in the file panel
    // The record bars' spans of the play list, taken on this thread before the
    // thumbnail thread starts and read by that thread.
    std::vector<CWndChannelRecord::RecordSpan> m_recordBarSpans;
    QTimer m_mapTimer;
    bool m_bDeferredPartsStarted = false;
    // The first position of the recording opened before the map started
    // (longitude, latitude), to centre on once it starts.
    std::optional<std::pair<QString, QString>> m_pendingCenter;
    std::unique_ptr<CMountWatcher> m_pMountWatcher;
    std::unique_ptr<CRecordSearch> m_pSearch;
    std::unique_ptr<CDlgVideoToolsView> m_pToolsView;
    std::unique_ptr<CPlaybackTools> m_pTools; // its windows go before the main window's children
    CDlgPreview *m_pPreview = nullptr;        // child of the file panel
    PluginName m_szPluginName{};              // of the last search
    PreviewPassJob m_previewJob; // the thumbnail thread's pass; set while it is stopped
    std::unique_ptr<IRecordCommandHost> m_pRecordHost;
    std::unique_ptr<CRecordCommands> m_pRecordCommands;
};
