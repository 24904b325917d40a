/*
 * Carries out the playback view's tool commands. OnCommand makes the conversion, batch and
 * GPS-export windows on first use, then routes each command id to opening a window, saving a
 * capture, showing a report or setting A/B clip marks. All view state is read and written through
 * IToolsView. Messages go to the injected sink when there is one, else to a tip window.
 * m_strCaptureFolder is shared by capture and report, so both Save-as dialogs open where the last
 * picture went. The OSD methods take their placement from the settings and send one numbered line,
 * 0 to 3, for every channel.
 */
#include "corvane/tools/PlaybackTools.h"

#include "corvane/engine/GpsText.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/GPSExport.h"
#include "corvane/view/OsdTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kCaptureSuffixTextId = 11122;

void ShowCentred(QWidget *window)
{
    // With no primary screen the window is shown wherever it already is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred at the size it comes up with: never more than the screen.
        window->resize(window->size().boundedTo(area.size()));
        // Moves the window so that its centre lies on the centre of the available area.
        window->move(area.center() - window->rect().center());
    }
    window->show();
    window->raise();
}

} // namespace

CPlaybackTools::CPlaybackTools(IToolsView *view, QWidget *parent) : m_pView(view), m_pParent(parent)
{
    // The default chooser is a non-native Qt save dialog opened in the proposed folder with the
    // proposed name preselected; SetSavePathChooser replaces it.
    m_chooseSavePath = [this](const QString &defaultPath) {
        const QFileInfo proposed(defaultPath);
        QFileDialog dialog(m_pParent, QString(), proposed.path(),
                           QStringLiteral("JPG File(*.jpg);;BMP File(*.bmp)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The suffix is added before the dialog looks for a file to replace.
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.selectFile(proposed.fileName());
        // Cancel, or no file selected, gives an empty path, and CaptureToFile takes that as a
        // stop.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

CPlaybackTools::~CPlaybackTools() = default;

// Each window is made once and kept; later calls make nothing new but hand the stored sink on
// again.
void CPlaybackTools::CreateChildren()
{
    if (!m_pConvert) {
        m_pConvert = std::make_unique<CDlgConvert>(m_pParent);
        m_pConvert->Create();
    }
    if (!m_pBatch) {
        m_pBatch = std::make_unique<CDlgConvertBatch>(m_pParent);
        m_pBatch->Create();
        m_pBatch->SetCtrlBar(m_pView ? m_pView->GetCtrlBar() : nullptr);
    }
    if (!m_pGpsExport) {
        m_pGpsExport = std::make_unique<CGPSExport>(m_pParent);
        m_pGpsExport->Create();
    }
    // A sink set before the windows existed reaches them here.
    if (m_messageSink)
        SetMessageSink(m_messageSink);
}

void CPlaybackTools::SetPluginName(const char *name)
{
    CreateChildren();
    m_pConvert->SetPluginName(name);
    m_pBatch->SetPluginName(name);
    m_pGpsExport->SetPluginName(name);
}

void CPlaybackTools::SetMessageSink(CDlgRangeTask::MessageFn sink)
{
    m_messageSink = sink;
    // Only one window is tested because CreateChildren makes all three together.
    if (m_pConvert) {
        m_pConvert->SetMessageSink(sink);
        m_pBatch->SetMessageSink(sink);
        m_pGpsExport->SetMessageSink(sink);
    }
}

int CPlaybackTools::ShowMessage(int textId, int type)
{
    if (m_messageSink)
        return m_messageSink(textId, type);
    // Without a sink, the text for the id is shown in a tip window over the parent.
    return ShowMessageTip(LangText(textId), type, m_pParent);
}

bool CPlaybackTools::IsConverting() const
{
    return (m_pConvert && m_pConvert->IsConverting()) || (m_pBatch && m_pBatch->IsRunning());
}

void CPlaybackTools::OnCommand(int id)
{
    CreateChildren();
    switch (id) {
    case kCmdConvert:
        // While clips wait in the batch, the convert command opens the batch window instead of the
        // single conversion.
        if (m_pBatch->GetClipCount() > 0)
            ShowCentred(m_pBatch.get());
        else
            ShowConvertDialog();
        break;
    case kCmdCapture:
        CaptureToFile();
        break;
    case kCmdReport:
        ShowReport();
        break;
    case kCmdGpsExport:
        ShowGpsExportDialog();
        break;
    case kCmdClipMark:
        OnClipMark();
        break;
    default:
        break;
    }
}

void CPlaybackTools::ShowConvertDialog()
{
    // Without a current record the window opens with whatever it last loaded.
    if (const FileGroupEx *record = m_pView ? m_pView->GetCurrentRecord() : nullptr) {
        const TerminalInfo info = m_pView->GetTerminalInfo();
        m_pConvert->LoadFileGroup(&record->group, &info);
    }
    ShowCentred(m_pConvert.get());
}

void CPlaybackTools::ShowGpsExportDialog()
{
    if (const FileGroupEx *record = m_pView ? m_pView->GetCurrentRecord() : nullptr)
        m_pGpsExport->LoadFileGroup(&record->group);
    ShowCentred(m_pGpsExport.get());
}

void CPlaybackTools::OnClipMark()
{
    if (!m_pView || !m_pView->IsOpen())
        return;
    // More clips in the batch than this view has added means the batch was filled elsewhere.
    // Cancel leaves both the batch and the marks untouched.
    if (m_pBatch->GetClipCount() > m_pView->GetClipsAdded()) {
        // The list holds clips of another recording.
        if (ShowMessage(11068, MB_OKCANCEL) != IDOK)
            return;
        m_pBatch->ClearClips();
    }
    // Marks are whole seconds: 83500 ms gives 83.
    const int second = m_pView->GetPlayTimeMs() / 1000;
    int a = -1, b = -1;
    bool aSet = false;
    m_pView->GetMarks(&a, &b, &aSet);
    // The first press only sets mark A.
    if (!aSet) {
        m_pView->SetMarks(second, -1, true);
        return;
    }
    if (a == -1 || second == a || b != -1)
        return; // the same second again: still waiting for the second mark
    // The marks are put in order, so a second press before A still works: A at 40 and a press at
    // 25 give the clip 25 to 40. Passing aSet false lets the next press start a new pair.
    const int start = std::min(a, second);
    const int end = std::max(a, second);
    m_pView->SetMarks(start, end, false);
    if (const FileGroupEx *record = m_pView->GetCurrentRecord()) {
        m_pBatch->AddClip(record, start, end);
        // The count grows only when a clip was really added, which keeps it in step with the batch
        // for the check above.
        m_pView->SetClipsAdded(m_pView->GetClipsAdded() + 1);
    }
}

void CPlaybackTools::CaptureToFile()
{
    if (!m_pView || !m_pView->IsOpen())
        return;
    const int channel = m_pView->GetSoundChannel();
    // The capture follows the sound channel; no channel, or one outside the record, captures
    // nothing.
    if (channel < 0 || channel >= m_pView->GetChannelCount())
        return;
    // The proposed name is the local date and time plus the 1-based channel, so channel 0 gets the
    // suffix "_1".
    const QString name = QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss") +
                         QString("_%1").arg(channel + 1);
    const QString path = m_chooseSavePath(QDir(CaptureFolder(channel)).filePath(name + ".jpg"));
    if (path.isEmpty())
        return;
    // The engine writes JPEG or BMP data: a name of another kind would hold
    // data it does not name.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("bmp")) {
        ShowMessage(kCaptureSuffixTextId, MB_OK);
        return;
    }
    // Remembered so that the next capture or report opens in the same folder.
    m_strCaptureFolder = QFileInfo(path).absolutePath();
    m_pView->Capture(channel, path, suffix == QLatin1String("bmp") ? 0 : 1);
}

QString CPlaybackTools::CaptureFolder(int channel) const
{
    // The remembered folder is used only while it still exists. After that comes the folder of
    // this channel's file in the recording, and last the home folder. Callers keep channel within
    // the channel count because it indexes szPath.
    if (!m_strCaptureFolder.isEmpty() && QFileInfo(m_strCaptureFolder).isDir())
        return m_strCaptureFolder;
    if (const FileGroupEx *record = m_pView->GetCurrentRecord()) {
        const QString path = FromLibraryText(record->group.szPath[channel], REELFMT_PATH_LEN);
        const QString folder = QFileInfo(path).absolutePath();
        if (!path.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QString CPlaybackTools::CaptureToTempFile(int channel)
{
    // The base has no suffix; with type 2 the pictures appear as base.jpg and base.bmp, which is
    // why both are removed on failure.
    const QString base = MakeTempFilePath(QStringLiteral("roadlens"), QString());
    if (base.isEmpty())
        return {};
    if (!m_pView->Capture(channel, base, 2)) {
        // A half-made pair is nobody's.
        QFile::remove(base + QStringLiteral(".jpg"));
        QFile::remove(base + QStringLiteral(".bmp"));
        return {};
    }
    return base;
}

QStringList CPlaybackTools::CaptureAllChannels()
{
    QStringList bases;
    for (int channel = 0; channel < m_pView->GetChannelCount(); ++channel) {
        // Listed whatever the capture's result: the report shows its place.
        const QString base = MakeTempFilePath(QStringLiteral("roadlens"), QString());
        // A base that could not be made leaves that channel out of the report.
        if (base.isEmpty())
            continue;
        m_pView->Capture(channel, base, 2);
        bases.append(base);
    }
    return bases;
}

void CPlaybackTools::ShowReport()
{
    if (!m_pView || !m_pView->IsOpen())
        return;
    QStringList pictures;
    // A one-cell layout reports only the shown channel. If that capture fails, or more than one
    // cell is shown, every channel is captured instead.
    if (m_pView->GetShownCellCount() == 1) {
        const QString shown = CaptureToTempFile(m_pView->GetSoundChannel());
        if (!shown.isEmpty())
            pictures.append(shown);
    }
    if (pictures.isEmpty())
        pictures = CaptureAllChannels();
    int speed = 0, unit = 0, direction = 0;
    m_pView->GetVehicleState(&speed, &unit, &direction);
    CDlgGetPicture report(m_pParent);
    // Its Save-as opens where the last capture or report picture went, else
    // in the recording's folder.
    const int channel = m_pView->GetSoundChannel();
    const QString folder =
        CaptureFolder(channel >= 0 && channel < m_pView->GetChannelCount() ? channel : 0);
    report.SetSaveFolder(folder);
    report.AddPictureFiles(pictures);
    report.SetTerminalInfo(m_pView->GetTerminalInfo());
    // Speed arrives in hundredths and is divided by ten before formatting: 1234 gives 123.
    report.SetVehicle(QString(), QString(), FormatSpeed(speed / 10, unit), direction);
    report.exec();
    // Only a changed folder is kept, so merely opening a report does not pin the recording's
    // folder as the remembered one.
    if (report.GetSaveFolder() != folder)
        m_strCaptureFolder = report.GetSaveFolder();
}

void CPlaybackTools::ShowDriverOSD()
{
    if (!m_pView || !m_pView->IsOpen())
        return;
    const OsdOption place = CSetting::GetInstance()->GetDriverOsd();
    // A disabled line is sent empty text, at the placement the settings give.
    m_pView->ShowOsdLine(2, place.enabled ? DriverOsdText(m_pView->GetTerminalInfo()) : QString(),
                         place, kWhite);
}

void CPlaybackTools::ShowPlateOSD()
{
    if (!m_pView || !m_pView->IsOpen())
        return;
    const OsdOption place = CSetting::GetInstance()->GetPlateOsd();
    m_pView->ShowOsdLine(3, place.enabled ? PlateOsdText(m_pView->GetTerminalInfo()) : QString(),
                         place, kWhite);
}

void CPlaybackTools::ShowIOAlarmOSD(const IoStatusInfo &io)
{
    // Unlike the driver and plate lines, this needs no open recording; with no record the IO names
    // are default-constructed.
    if (!m_pView)
        return;
    const OsdOption place = CSetting::GetInstance()->GetIoOsd();
    QString text;
    if (place.enabled) {
        const FileGroupEx *record = m_pView->GetCurrentRecord();
        text = IoAlarmOsdText(io, record ? record->group.ioName : IOName{});
    }
    m_pView->ShowOsdLine(0, text, place, kRed);
}

void CPlaybackTools::ShowStatusOSD(const IoStatusInfo &io)
{
    if (!m_pView)
        return;
    const OsdOption place = CSetting::GetInstance()->GetAccOsd();
    m_pView->ShowOsdLine(1, place.enabled ? StatusOsdText(io) : QString(), place, kWhite);
}
