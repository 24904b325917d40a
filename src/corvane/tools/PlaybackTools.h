// The tools of the playback view: the OSD lines drawn into every channel,
// the picture capture, the A/B clip marks feeding the batch, and the
// conversion, batch and GPS-export windows (made hidden when the view
// starts). The view reaches them through IPlaybackTools; the tools reach the
// view through IToolsView.
#pragma once

#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgRangeTask.h"
#include "corvane/view/PlaybackHost.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CDlgConvert;
class CDlgConvertBatch;
class CDlgCtrlBar;
class CGPSExport;
class QWidget;

// What the tools ask of the playback view.
class IToolsView
{
public:
    virtual ~IToolsView() = default;
    virtual bool IsOpen() const = 0;
    virtual int GetPlayTimeMs() = 0;
    virtual void GetMarks(int *a, int *b, bool *aSet) const = 0;
    virtual void SetMarks(int a, int b, bool aSet) = 0; // the control bar redraws them
    virtual int GetClipsAdded() const = 0;
    virtual void SetClipsAdded(int n) = 0;
    virtual const FileGroupEx *GetCurrentRecord() const = 0;
    virtual TerminalInfo GetTerminalInfo() const = 0;
    virtual int GetSoundChannel() const = 0;
    virtual int GetChannelCount() const = 0; // of the playing record
    // The cells the layout shows (1 when one cell is shown alone).
    virtual int GetShownCellCount() const = 0;
    // The last speed (hundredths), its unit and the direction sector.
    virtual void GetVehicleState(int *speed, int *speedUnit, int *direction) const = 0;
    virtual bool Capture(int channel, const QString &path, int type) = 0;
    // One OSD line in every channel.
    virtual void ShowOsdLine(int line, const QString &text, const OsdOption &place,
                             COLORREF colour) = 0;
    virtual CDlgCtrlBar *GetCtrlBar() const = 0;
};

class CPlaybackTools : public IPlaybackTools
{
public:
    static constexpr int kCmdConvert = 1118, kCmdCapture = 1119, kCmdReport = 1120,
                         kCmdGpsExport = 1126, kCmdClipMark = 1194;

    // The chosen path of a save dialog that proposes a path, empty when
    // cancelled (tests replace it).
    using SavePathFn = std::function<QString(const QString &defaultPath)>;

    CPlaybackTools(IToolsView *view, QWidget *parent);
    ~CPlaybackTools() override;

    // The three windows, hidden and centred.
    void CreateChildren();
    void SetPluginName(const char *name);
    void SetMessageSink(CDlgRangeTask::MessageFn sink);
    void SetSavePathChooser(SavePathFn chooser) { m_chooseSavePath = std::move(chooser); }

    void OnCommand(int id) override;
    void ShowDriverOSD() override;
    void ShowPlateOSD() override;
    bool IsConverting() const override;
    // Lines 0 and 1, for each status sample of the main window.
    void ShowIOAlarmOSD(const IoStatusInfo &io);
    void ShowStatusOSD(const IoStatusInfo &io);

    CDlgConvert *GetConvertDialog() const { return m_pConvert.get(); }
    CDlgConvertBatch *GetBatchDialog() const { return m_pBatch.get(); }
    CGPSExport *GetGpsExportDialog() const { return m_pGpsExport.get(); }

private:
    void OnClipMark();
    void CaptureToFile();
    // Where the capture and report Save-as dialogs open: the folder of the
    // last capture or report picture, else the recording's.
    QString CaptureFolder(int channel) const;
    // The report with the shown channel of a one-cell layout, else every
    // channel of the playing record.
    void ShowReport();
    // The base path of a capture (".bmp" and ".jpg"); empty when it failed.
    QString CaptureToTempFile(int channel);
    QStringList CaptureAllChannels();
    void ShowConvertDialog();
    void ShowGpsExportDialog();
    int ShowMessage(int textId, int type);

    IToolsView *m_pView;
    QWidget *m_pParent;
    std::unique_ptr<CDlgConvert> m_pConvert;
    std::unique_ptr<CDlgConvertBatch> m_pBatch;
    std::unique_ptr<CGPSExport> m_pGpsExport;
    CDlgRangeTask::MessageFn m_messageSink;
    SavePathFn m_chooseSavePath;
    QString m_strCaptureFolder; // of the last capture or report picture
};
