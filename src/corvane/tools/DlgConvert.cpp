/*
 * Converts a time range of a recording's checked channels into AVI clips, either one job per
 * checked row taken in turn or one tiled job over all checked rows with the sound of one of them.
 * OnStartStop either stops the running job or checks the input and starts the first job. StartJob
 * opens the convertor, names and starts the target file and registers a callback whose events come
 * back through event() to OnTaskProgress, which moves the progress bar, starts the next channel
 * when a job is done, or fails the run. m_outcome records how the run ended for a caller that
 * polls it, and m_strUnreadable gathers the channels whose files would not open so the run can end
 * as failed once the others are written.
 */
#include "corvane/tools/DlgConvert.h"

#include "common/LogWriter.h"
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

// Job types handed to OpenConvert: a per-channel job carries one row, a tiled job carries every
// checked row in one picture.
constexpr int kTypePerChannel = 0;
constexpr int kTypeTiled = 1;
// Text ids passed to ReportFailure or LangText.
constexpr int kTextConversionFailed = 11075;
constexpr int kTextUnfinishedRemoved = 11203;
constexpr int kTextRecordingUnreadable = 11079;
constexpr int kTextChannelsUnreadable = 11206;

// Six digits with no separators, e.g. 09:05:30 gives "090530"; MakeOutputName searches a file name
// for exactly this form and replaces those six characters.
QString TimeDigits(const QTime &t)
{
    return t.toString("HHmmss");
}

} // namespace

CDlgConvert::CDlgConvert(QWidget *parent) : CDlgRangeTask(11004, parent)
{
    // StartJob hands this target's address to the convertor as the callback's user data, so the
    // receiver is set once here, before any job can run.
    m_target.receiver = this;
}

CDlgConvert::~CDlgConvert()
{
    // Stops any running job before closing the convertor, the same order that StopJob uses.
    m_convertor.StopConvert();
    m_convertor.CloseConvert();
}

BOOL CDlgConvert::OnInitDialog()
{
    CDlgRangeTask::OnInitDialog();
    // Options grid: name mode on row 0, the tiled check box across both columns on row 1, the
    // audio channel on row 2; FillAudioCombo fills the audio items later, once a group is loaded.
    Options()->addWidget(new QLabel(LangText(10106), this), 0, 0);
    m_pNameMode = new QComboBox(this);
    m_pNameMode->addItems({LangText(10104), LangText(10105)});
    m_pNameMode->setCurrentIndex(0);
    Options()->addWidget(m_pNameMode, 0, 1);
    m_pTiled = new QCheckBox(LangText(11090), this);
    Options()->addWidget(m_pTiled, 1, 0, 1, 2);
    Options()->addWidget(new QLabel(LangText(11091), this), 2, 0);
    m_pAudio = new QComboBox(this);
    Options()->addWidget(m_pAudio, 2, 1);
    GetProgress()->setFormat(LangText(11055) + " %p%");
    ShowRunning(false, 11059, 11060);
    // Every item change, a check or a text, rebuilds the audio choices unless m_bLoading is set.
    connect(GetChannelList(), &QTreeWidget::itemChanged, this, [this] { OnListItemChanged(); });
    return TRUE;
}

void CDlgConvert::AddListColumns()
{
    QTreeWidget *list = GetChannelList();
    // Column 1 takes the picture sizes that ShowPictureSizes writes, and column 2 the file,
    // matching FileColumn.
    list->setHeaderLabels({LangText(10004), LangText(10023), LangText(11087)});
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 80);
    list->setColumnWidth(2, 360);
}

QString CDlgConvert::GetFolder(bool create, FolderProblem *problem) const
{
    return CSetting::GetInstance()->GetOutputFolder(create, problem);
}

void CDlgConvert::StoreFolder(const QString &folder)
{
    CSetting::GetInstance()->SetOutputFolder(folder);
}

void CDlgConvert::LoadFileGroup(const FileGroup *group, const TerminalInfo *info)
{
    EnsureInitialised();
    if (IsConverting() || !group)
        return;
    // m_bLoading keeps the item changes made while rows are loaded from rebuilding the audio list
    // from half-loaded rows.
    m_bLoading = true;
    // A null info leaves the terminal zero-filled, so name mode 1 gets no terminal prefix.
    m_terminal = info ? *info : TerminalInfo{};
    LoadGroupRows(*group);
    m_bLoading = true;
    // After a load the audio list offers every row of the group, not only the checked ones, and
    // its first item is selected.
    FillAudioCombo(false);
    m_bLoading = false;
}

// Each item shows the channel text with the channel number plus one and carries the zero-based
// channel as its data. With checkedOnly the earlier choice is kept when its channel is still
// listed: with channels 0, 2 and 3 checked and channel 2 chosen, index 1 stays current; once
// channel 2 is unchecked, index 0 is chosen, or -1 when nothing is left.
void CDlgConvert::FillAudioCombo(bool checkedOnly)
{
    const QVariant remembered = m_pAudio->currentData();
    m_pAudio->clear();
    std::vector<int> rows;
    if (checkedOnly) {
        rows = CheckedRows();
    } else {
        for (int i = 0; i < GetGroup().nCount; ++i)
            rows.push_back(i);
    }
    for (int row : rows)
        m_pAudio->addItem(QString("%1 %2").arg(LangText(10004)).arg(RowChannel(row) + 1),
                          RowChannel(row));
    const int again = checkedOnly ? m_pAudio->findData(remembered) : -1;
    m_pAudio->setCurrentIndex(again >= 0 ? again : (m_pAudio->count() > 0 ? 0 : -1));
}

void CDlgConvert::OnListItemChanged()
{
    if (!m_bLoading)
        FillAudioCombo(true);
}

void CDlgConvert::ToggleConvert(bool showPrompts)
{
    // Prompts and quiet failures are always set opposite to each other here.
    SetPrompts(showPrompts);
    SetQuietFailures(!showPrompts);
    OnStartStop();
}

void CDlgConvert::OnStartClicked()
{
    SetQuietFailures(false); // the user is at this window
    OnStartStop();
}

void CDlgConvert::OnStartStop()
{
    // A stop needs no confirmation; the run ends as stopped and no pending channel starts.
    if (IsConverting()) {
        StopJob();
        m_outcome = RunOutcome::Stopped;
        return;
    }
    m_outcome = RunOutcome::Running;
    // A new run forgets the earlier run's unreadable channels and failure.
    m_strUnreadable.clear();
    ClearFailure();
    if (!CheckInput()) {
        m_outcome = RunOutcome::Failed;
        return;
    }
    // The check box is read again in OnTaskProgress when a job is done; StartJob disables it while
    // a job runs, so both reads agree.
    if (m_pTiled->isChecked())
        StartTiledJob();
    else
        StartNextChannel();
}

void CDlgConvert::StartTiledJob()
{
    // audioPlace is the audio channel's position among the checked rows, and 0 when that channel
    // is not checked or none is chosen (-1): with checked channels 1, 4 and 6 and audio channel 4,
    // it is 1.
    const std::vector<int> rows = CheckedRows();
    const int audioChannel =
        m_pAudio->currentData().isValid() ? m_pAudio->currentData().toInt() : -1;
    int audioPlace = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (RowChannel(rows[i]) == audioChannel)
            audioPlace = int(i);
    StartJob(rows, kTypeTiled, audioPlace);
}

void CDlgConvert::StartNextChannel()
{
    // TakeNextPending gives the next row still to convert, or -1 when none is left.
    const int row = TakeNextPending();
    if (row < 0) {
        if (!m_strUnreadable.isEmpty()) {
            // The other channels' clips are written; the run did not do all.
            m_outcome = RunOutcome::Failed;
            ReportFailure(kTextChannelsUnreadable, m_strUnreadable);
            return;
        }
        // Only a run still marked Running becomes Done; a run already marked otherwise keeps its
        // outcome.
        if (m_outcome == RunOutcome::Running)
            m_outcome = RunOutcome::Done;
        if (Prompts())
            ShowMessage(11082);
        return;
    }
    m_nCurrentRow = row;
    StartJob({row}, kTypePerChannel, 0);
}

// Name mode 0 keeps the first path's file name, without its folder (after the last '/') and its
// extension. With a record start of 09:30:00 and a range starting 90 s later, "cam_093000.h264"
// becomes "cam_093130". A name whose only dot is its first character keeps that dot.
QString CDlgConvert::MakeOutputName(const char *firstPath, int firstChannel) const
{
    switch (m_pNameMode->currentIndex()) {
    case 0: {
        QString name = FromLibraryText(firstPath, REELFMT_PATH_LEN);
        name = name.mid(name.lastIndexOf('/') + 1);
        // The record start time in the name becomes the range's start (in the
        // file name only, never in a folder).
        const int startOffset = GetStartOffset();
        if (startOffset > 0) {
            const int at = name.indexOf(TimeDigits(m_recordStart.time()));
            if (at >= 0)
                name.replace(at, 6, TimeDigits(m_recordStart.addSecs(startOffset).time()));
        }
        const int dot = name.lastIndexOf('.');
        return dot > 0 ? name.left(dot) : name;
    }
    case 1: {
        // Name mode 1 gives the terminal text made fit for a file name, an underscore when that
        // text is not empty, the current time, and the channel number plus one in two digits, e.g.
        // channel 2 gives "_03".
        QString name = ToFileNameComponent(
            FromLibraryText(m_terminal.szText[2], int(sizeof(m_terminal.szText[2]))));
        if (!name.isEmpty())
            name += '_';
        return name + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss") +
               QString("_%1").arg(firstChannel + 1, 2, 10, QChar('0'));
    }
    default:
        return {};
    }
}

void CDlgConvert::StartJob(const std::vector<int> &rows, int type, int audioPlace)
{
    m_strTarget.clear();
    // OpenConvert takes the paths as fixed-size buffers and the channels as a parallel array, in
    // the order of rows.
    std::vector<std::array<char, REELFMT_PATH_LEN>> paths(rows.size());
    std::vector<int> channels;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::memcpy(paths[i].data(), RowPath(rows[i]), REELFMT_PATH_LEN);
        channels.push_back(RowChannel(rows[i]));
    }
    int widths[16] = {}, heights[16] = {};
    // The engine fills widths and heights for each place of the job, and ShowPictureSizes shows
    // them even when the open failed.
    const int opened = m_convertor.OpenConvert(
        GetPluginName(), reinterpret_cast<const char(*)[260]>(paths.data()), channels.data(),
        int(channels.size()), type, audioPlace, widths, heights);
    ShowPictureSizes(rows, type, widths, heights);
    if (!m_convertor.IsOpen()) {
        if (opened == 2) { // the user gave up at the password
            // Clearing the pending rows keeps any further channel from starting.
            std::fill(std::begin(m_pending), std::end(m_pending), -1);
            m_outcome = RunOutcome::Stopped;
            return;
        }
        if (rows.size() == 1) {
            // One channel's file that does not open (an unplugged camera
            // leaves an empty one): named, and the other channels go on.
            const QString file = FromLibraryText(paths[0].data(), REELFMT_PATH_LEN);
            CLogWriter::Instance()->WriteFormat(2, "Conversion: %s cannot be opened (%d)",
                                                file.toUtf8().constData(), opened);
            if (!m_strUnreadable.isEmpty())
                m_strUnreadable += QLatin1Char('\n');
            m_strUnreadable +=
                QString("%1 %2: %3").arg(LangText(10004)).arg(channels[0] + 1).arg(file);
            // A per-channel run skips the file it cannot open and goes on; a tiled job ends the
            // run with the channel listed.
            if (type == kTypePerChannel) {
                StartNextChannel();
                return;
            }
            std::fill(std::begin(m_pending), std::end(m_pending), -1);
            m_outcome = RunOutcome::Failed;
            ReportFailure(kTextChannelsUnreadable, m_strUnreadable);
            return;
        }
        std::fill(std::begin(m_pending), std::end(m_pending), -1);
        m_outcome = RunOutcome::Failed;
        QStringList names;
        for (const auto &path : paths)
            names << FromLibraryText(path.data(), REELFMT_PATH_LEN);
        // A job of several files that does not open is described from all its names and the
        // convertor's return code.
        const TaskOpenFailure failure = DescribeTaskOpenFailure(names, opened);
        ReportFailure(failure.textId, failure.detail);
        return;
    }
    m_nStartOffset = GetStartOffset();
    m_nRangeLength = GetEndOffset() - m_nStartOffset;
    // Each job gets a new number, and OnTaskProgress drops events with another number, so a late
    // event of a closed job cannot end the next one.
    m_target.job = ++m_nJobs;
    m_convertor.SetConvertCallBack(&m_target, &CDlgConvert::ConvertProgressProc);

    QString detail;
    const QString folder = MakeOutputFolder(detail);
    if (folder.isEmpty()) {
        GetTargetEdit()->clear();
        FailRun(11094, detail);
        return;
    }
    // A tiled clip is an AVI file with MPEG-4 video: named ".avi" like the rest.
    const QString target =
        MakeUniquePath(folder, MakeOutputName(paths[0].data(), channels[0]), ".avi");
    // A negative frame gap from the setting is raised to 0.
    const int gap = std::max(0, CSetting::GetInstance()->GetTwoFrameDiffTime());
    m_strTarget = target; // no file had the name: any there after a failure is the job's
    if (target.isEmpty() ||
        !m_convertor.StartConvert(m_nStartOffset * 1000, (m_nStartOffset + m_nRangeLength) * 1000,
                                  target, gap)) {
        GetTargetEdit()->clear();
        m_strTarget.clear(); // nothing was made
        FailRun(11094, FolderWriteProblem(folder));
        return;
    }
    ShowRunning(true, 11059, 11060);
    // The options stay disabled while a job runs; StopJob enables them again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_pAudio, m_pNameMode, m_pTiled})
        w->setEnabled(false);
    SetTargetPath(target);
}

void CDlgConvert::ShowPictureSizes(const std::vector<int> &rows, int type, const int *widths,
                                   const int *heights)
{
    QTreeWidget *list = GetChannelList();
    const bool loading = m_bLoading;
    m_bLoading = true; // a text change is no check change
    for (size_t i = 0; i < rows.size(); ++i) {
        // A tiled job reports a size for each place in row order; a per-channel job has only place
        // 0. A zero size leaves the cell's earlier text.
        const int place = type == kTypeTiled ? int(i) : 0;
        if (widths[place] == 0 || heights[place] == 0)
            continue;
        if (QTreeWidgetItem *item = list->topLevelItem(rows[i]))
            item->setText(1, QString("%1 X %2").arg(widths[place]).arg(heights[place]));
    }
    // The caller's loading state is restored, so LoadFileGroup's own guard is not cleared here.
    m_bLoading = loading;
}

void CDlgConvert::StopJob()
{
    m_convertor.StopConvert();
    ShowRunning(false, 11059, 11060);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pAudio, m_pNameMode, m_pTiled})
        w->setEnabled(true);
    // IsConverting reads whether the convertor is open, so it turns false only after this close.
    m_convertor.CloseConvert();
}

void CDlgConvert::StopTask()
{
    StopJob();
    m_outcome = RunOutcome::Stopped;
}

void CDlgConvert::FailRun(int textId, const QString &detail)
{
    StopJob();
    std::fill(std::begin(m_pending), std::end(m_pending), -1);
    m_outcome = RunOutcome::Failed;
    QString lines = detail;
    // A clip that ended part way would play as if it were whole: the engine
    // removes what it had made, and any file left under the job's unique
    // name goes too.
    if (!m_strTarget.isEmpty()) {
        // The clip counts as removed when no file is left, whether the engine deleted it or the
        // removal here did; only then is the target field cleared and the extra line added.
        const bool removed = !QFile::exists(m_strTarget) || QFile::remove(m_strTarget);
        CLogWriter::Instance()->WriteFormat(2, "Conversion failed: %s %s",
                                            m_strTarget.toUtf8().constData(),
                                            removed ? "removed" : "could not be removed");
        if (removed) {
            GetTargetEdit()->clear();
            if (!lines.isEmpty())
                lines += QLatin1Char('\n');
            lines += LangText(kTextUnfinishedRemoved);
        }
    }
    // Cleared in every case, so a later failure never deletes a file of this job.
    m_strTarget.clear();
    ReportFailure(textId, lines);
}

void CDlgConvert::ConvertProgressProc(int code, int positionMs, void *user)
{
    // The convertor's user data is &m_target, set in StartJob; this only hands the code and
    // position to the target's Post, and the window handles them in event().
    static_cast<const TaskCallbackTarget *>(user)->Post(code, positionMs);
}

bool CDlgConvert::event(QEvent *event)
{
    if (GetWndMessage(event) == WM_TASK_PROGRESS) {
        if (const auto *progress = dynamic_cast<const CTaskProgressEvent *>(event))
            OnTaskProgress(*progress);
        // A progress message is consumed even when it is not a CTaskProgressEvent.
        return true;
    }
    return CDlgRangeTask::event(event);
}

void CDlgConvert::OnTaskProgress(const CTaskProgressEvent &event)
{
    if (!IsConverting() || event.Job() != m_target.job)
        return; // stopped meanwhile, or an earlier job's late event
    switch (event.Code()) {
    case CLIPTURN_CONVERT_DONE:
        GetProgress()->setValue(100);
        StopJob();
        m_strTarget.clear();
        if (!m_pTiled->isChecked()) {
            StartNextChannel();
            return;
        }
        // A tiled run is one job, so its end ends the run.
        m_outcome = RunOutcome::Done;
        if (Prompts())
            ShowMessage(11082);
        return;
    case CLIPTURN_CONVERT_FAILED:
        // The engine says which side failed: the recording could not be read,
        // or the file could not be written.
        FailRun(m_convertor.GetFailure() == CLIPTURN_CONVERT_READ_ERROR ? kTextRecordingUnreadable
                                                                        : kTextConversionFailed);
        return;
    default:
        // Progress is the position past the range's start as a share of its length: start 30 s,
        // length 60 s and position 60000 ms give (60000 - 30000) / 60000 × 100 = 50, clamped to
        // 0–100.
        if (m_nRangeLength > 0) {
            const double done = double(event.Position() - m_nStartOffset * 1000) /
                                (double(m_nRangeLength) * 1000.0) * 100.0;
            GetProgress()->setValue(std::clamp(int(done), 0, 100));
        }
    }
}
