/*
 * Exports the GPS or sensor track of the checked channels over the chosen range through the
 * Trackout library, either as one file for all checked channels or channel by channel from the
 * pending slots. StartExport opens the files with password retries, makes the output folder, then
 * either creates a spreadsheet filled from the sample callback or has the library write its own
 * file, and starts the run between the range offsets in milliseconds. The end callback hands its
 * code to m_target, and it arrives as a WM_TASK_PROGRESS event; OnTaskProgress then stops the
 * export, removes a failed file or starts the next pending channel. StopExport alone closes the
 * handle and restores the controls.
 */
#include "corvane/tools/GPSExport.h"

#include "common/LogWriter.h"
#include "corvane/engine/EnginePassword.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/UniquePath.h"
#include "corvane/tools/TaskOpenFailure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <array>
#include <cstring>

namespace
{

constexpr int kTextNotWritten = 11202;
constexpr int kTextNotRead = 11207;

int TrackoutKind(int entry)
{
    // The combo index picks the library kind; any other index, the spreadsheet's among them, gives
    // KML, though the spreadsheet takes its own branch and never comes here.
    switch (entry) {
    case CGPSExport::kKindNmea:
        return TROUT_KIND_NMEA;
    case CGPSExport::kKindSensor:
        return TROUT_KIND_SENSOR;
    default:
        return TROUT_KIND_KML;
    }
}

} // namespace

CGPSExport::CGPSExport(QWidget *parent) : CDlgRangeTask(11005, parent)
{
    // The end callback gets &m_target, so the receiver set here is how its code reaches this
    // window.
    m_target.receiver = this;
}

CGPSExport::~CGPSExport()
{
    // Stops a running export so no sample comes after the window is gone.
    StopExport();
}

BOOL CGPSExport::OnInitDialog()
{
    CDlgRangeTask::OnInitDialog();
    Options()->addWidget(new QLabel(LangText(11006), this), 0, 0);
    m_pKind = new QComboBox(this);
    // The item order must match the kKind constants the index is compared with.
    m_pKind->addItems({"TXT----GPS", "TXT----SENSOR", "KML----GPS", "EXCEL----GPS,SENSOR"});
    m_pKind->setCurrentIndex(0);
    Options()->addWidget(m_pKind, 0, 1);
    m_pOneFile = new QCheckBox(LangText(11007), this);
    m_pOneFile->setChecked(true);
    Options()->addWidget(m_pOneFile, 1, 0, 1, 2);
    GetProgress()->setFormat(LangText(11008) + " %p%");
    ShowRunning(false, 11009, 11010);
    return TRUE;
}

void CGPSExport::AddListColumns()
{
    GetChannelList()->setHeaderLabels({LangText(10004), LangText(11087)});
    GetChannelList()->setColumnWidth(0, 60);
    GetChannelList()->setColumnWidth(1, 450);
}

QString CGPSExport::GetFolder(bool create, FolderProblem *problem) const
{
    return CSetting::GetInstance()->GetGpsFolder(create, problem);
}

void CGPSExport::StoreFolder(const QString &folder)
{
    CSetting::GetInstance()->SetGpsFolder(folder);
}

void CGPSExport::LoadFileGroup(const FileGroup *group)
{
    // Ignored while busy, so a running export keeps its rows, and for a null group.
    EnsureInitialised();
    if (IsBusy() || !group)
        return;
    LoadGroupRows(*group);
}

void CGPSExport::OnStartStop()
{
    if (IsBusy()) {
        StopExport();
        return;
    }
    // Cleared before the checks, so GetFailureText describes only this run.
    ClearFailure();
    if (!CheckInput())
        return;
    if (m_pOneFile->isChecked()) {
        // One file takes every checked row, not just the kPendingSlots queued by CheckInput.
        StartExport(CheckedRows());
        return;
    }
    StartNextChannel();
}

void CGPSExport::StartNextChannel()
{
    // When no pending row is left, 11082 is shown and the run ends; OnTaskProgress also calls this
    // after each finished channel.
    const int row = TakeNextPending();
    if (row < 0) {
        ShowMessage(11082);
        return;
    }
    StartExport({row});
}

void CGPSExport::StartExport(const std::vector<int> &rows)
{
    // The library takes rows of TROUT_PATH_BYTES each, so the paths are copied into fixed-size
    // arrays in the order of rows.
    std::vector<std::array<char, TROUT_PATH_BYTES>> paths(rows.size());
    std::vector<int> channels;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::memcpy(paths[i].data(), RowPath(rows[i]), TROUT_PATH_BYTES);
        channels.push_back(RowChannel(rows[i]));
    }
    TrackoutExport *handle = nullptr;
    // Passwords are set before each attempt and handle is reset, so a failed attempt leaves it
    // null.
    const int opened = OpenWithPasswordRetry([&](const FilePassword *list, int count) {
        Trackout_SetPasswords(list, count);
        handle = nullptr;
        return Trackout_OpenFile(GetPluginName(),
                                 reinterpret_cast<const char(*)[TROUT_PATH_BYTES]>(paths.data()),
                                 channels.data(), int(channels.size()), &handle);
    });
    if (!handle) {
        // A result of 2 shows nothing; any other result is described with the file names.
        if (opened != 2) {
            QStringList names;
            for (const auto &path : paths)
                names << FromLibraryText(path.data(), TROUT_PATH_BYTES);
            const TaskOpenFailure failure = DescribeTaskOpenFailure(names, opened);
            ShowMessage(failure.textId, MB_OK, failure.detail);
        }
        return;
    }
    // The handle is kept before the folder checks, so FailStart's StopExport closes it on any
    // later failure.
    m_pHandle = handle;
    const int startOffset = GetStartOffset();
    const int endOffset = GetEndOffset();

    const QString first = FromLibraryText(paths[0].data(), TROUT_PATH_BYTES);
    const int slash = first.lastIndexOf('/');
    // The name is what follows the first path's last slash, "/rec/ch1.mp4" giving "ch1.mp4"; a
    // path with no slash gives "1".
    const QString name = slash < 0 ? QString("1") : first.mid(slash + 1);
    QString detail;
    QString folder = MakeOutputFolder(detail);
    if (folder.isEmpty()) {
        FailStart(11094, detail);
        return;
    }
    if (!folder.endsWith('/'))
        folder += '/';

    QString target;
    // The spreadsheet gets a unique .xlsx name and is written here from the samples; if it cannot
    // be created, the folder's write problem is reported.
    if (m_pKind->currentIndex() == kKindSpreadsheet) {
        target = MakeUniquePath(folder, name, ".xlsx");
        m_pSheet = CGpsSpreadsheet::Create(target);
        if (!m_pSheet) {
            FailStart(11094, FolderWriteProblem(folder)); // nothing starts without its file
            return;
        }
    } else {
        char proposed[TROUT_PATH_BYTES] = {};
        // A conversion result of 0 or a nonzero export result fails the start. The library may
        // choose its own name, so the path is read back and the target shows the file it writes.
        if (UnicodeToAnsi(folder + name, proposed, sizeof(proposed)) == 0 ||
            Trackout_ExportFile(m_pHandle, TrackoutKind(m_pKind->currentIndex()), proposed) != 0) {
            FailStart(11094, FolderWriteProblem(folder));
            return;
        }
        char chosen[TROUT_PATH_BYTES] = {};
        Trackout_GetFilePath(m_pHandle, chosen, sizeof(chosen));
        target = FromLibraryText(chosen, sizeof(chosen));
    }
    // Each start gets a new job number; the end event carries it, so a late end of an earlier job
    // is ignored.
    m_target.job = ++m_nJobs;
    Trackout_SetBFrameCallBack(m_pHandle, this, &CGPSExport::ExportSampleProc);
    Trackout_SetEndCallBack(m_pHandle, &m_target, &CGPSExport::ExportEndProc);
    // Offsets in seconds become milliseconds: 30 to 90 s is passed as 30000 to 90000.
    if (Trackout_Start(m_pHandle, startOffset * 1000, endOffset * 1000) != 0) {
        FailStart(11094);
        return;
    }
    // Stored only after a successful start; OnTaskProgress deletes this file when the export
    // fails.
    m_strTarget = target;
    SetTargetPath(target);
    ShowRunning(true, 11009, 11010);
    m_pKind->setEnabled(false);
    m_pOneFile->setEnabled(false);
}

void CGPSExport::FailStart(int textId, const QString &detail)
{
    // Closes the handle and any spreadsheet first, clears the target, then reports, quietly if the
    // run is quiet.
    StopExport();
    if (m_pSheet)
        m_pSheet.reset();
    GetTargetEdit()->clear();
    ReportFailure(textId, detail);
}

bool CGPSExport::StopExport()
{
    // Returns false only when closing a spreadsheet fails; with no spreadsheet it returns true.
    if (m_pHandle) {
        Trackout_Stop(m_pHandle); // no sample comes after this
        Trackout_CloseFile(m_pHandle);
        m_pHandle = nullptr;
    }
    bool written = true;
    if (m_pSheet) {
        written = m_pSheet->Close();
        m_pSheet.reset();
    }
    // Skipped when the controls were never built.
    if (GetStartButton()) {
        ShowRunning(false, 11009, 11010);
        m_pKind->setEnabled(true);
        m_pOneFile->setEnabled(true);
    }
    return written;
}

void CGPSExport::ExportSampleProc(int, const GpsStatusRecord *data, int length, uint32_t timeLow,
                                  uint32_t timeHigh, void *user)
{
    auto *self = static_cast<CGPSExport *>(user);
    // Only the spreadsheet takes samples; for the other kinds the library writes the file. The
    // time joins two halves: high 1 and low 5 give 4294967301.
    if (self->m_pSheet)
        self->m_pSheet->WriteRow(data, length, uint64_t(timeLow) | uint64_t(timeHigh) << 32);
}

void CGPSExport::ExportEndProc(int code, void *user)
{
    // user is &m_target; Post passes 1 and the library's end code on.
    static_cast<const TaskCallbackTarget *>(user)->Post(1, code);
}

bool CGPSExport::event(QEvent *event)
{
    // The message is consumed even when the event is not a CTaskProgressEvent.
    if (GetWndMessage(event) == WM_TASK_PROGRESS) {
        if (const auto *progress = dynamic_cast<const CTaskProgressEvent *>(event))
            OnTaskProgress(*progress);
        return true;
    }
    return CDlgRangeTask::event(event);
}

void CGPSExport::OnTaskProgress(const CTaskProgressEvent &event)
{
    if (!IsBusy() || event.Job() != m_target.job)
        return; // stopped meanwhile, or an earlier job's late end
    const bool unread = event.Position() == TROUT_END_READ_FAILED;
    // StopExport runs before the position test, so the spreadsheet is closed; written is false
    // when that close fails or the library reports a write failure.
    const bool written = StopExport() && event.Position() != TROUT_END_WRITE_FAILED;
    // Full only for an export that was written whole.
    GetProgress()->setValue(!written || unread ? 0 : 100);
    if (!written || unread) {
        // Emptying the pending slots makes a one-by-one run end at this failure.
        std::fill(std::begin(m_pending), std::end(m_pending), -1); // the run ends here
        // What was written of it is no export: it goes, so that nothing
        // looks complete that is not.
        CLogWriter::Instance()->WriteFormat(
            2, "GPS export: %s %s", m_strTarget.toUtf8().constData(),
            unread ? "stopped: the recording could not be read" : "could not be written");
        // The partial file is removed and the target cleared.
        QFile::remove(m_strTarget);
        GetTargetEdit()->clear();
        ShowMessage(unread ? kTextNotRead : kTextNotWritten);
        return;
    }
    // One file is then done; channel by channel, the next pending row starts.
    if (m_pOneFile->isChecked())
        ShowMessage(11082);
    else
        StartNextChannel();
}
