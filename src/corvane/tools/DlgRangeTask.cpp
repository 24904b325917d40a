/*
 * Builds and drives the window shared by the range tasks: a channel list, the record's time, start
 * and end pickers, an options grid for the derived window, the folder and target rows, progress
 * and one start/stop button. LoadGroupRows copies a FileGroup and sets the record start and end,
 * which SetRange, the offsets and CheckInput all measure against. CheckInput fills the pending
 * slots from the checked rows, and TakeNextPending hands them out one at a time for a one-by-one
 * run. Failures go through ReportFailure, which remembers them and shows them through ShowMessage
 * unless quiet. Closing only hides the window, and asks first while busy when prompts are on.
 */
#include "corvane/tools/DlgRangeTask.h"

#include "common/LogWriter.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/SettingPaths.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/tools/FileManager.h"
#include "corvane/widgets/BrowseFolder.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kPickerWidth = 110;
constexpr int kTextFolderNotWritable = 11204;
constexpr int kNoFileManagerText = 11208;
// What a row keeps beside a path: margins, a label and the buttons.
constexpr int kBesidePaths = 320;
// kCellMargins pads the widest path in the list's width; kEditMargins pads the text width of the
// folder and target edits.
constexpr int kCellMargins = 16;
constexpr int kEditMargins = 12;

// The label is parented to the window, so Qt deletes it with the window.
QLabel *Label(int textId, QWidget *parent)
{
    return new QLabel(LangText(textId), parent);
}

// Only the time of day; the record end is shown this way after the start's full date and time.
QString RowTime(const QDateTime &t)
{
    return t.toString("HH:mm:ss");
}

} // namespace

// Milliseconds are dropped. A date or time that cannot exist, such as month 0 or hour 25, gives a
// null QDateTime, which LoadGroupRows shows as an empty record time and CheckInput refuses.
QDateTime GroupStart(const FileGroup &group)
{
    const SYSTEMTIME &st = group.stStart;
    const QDate date(st.wYear, st.wMonth, st.wDay);
    const QTime time(st.wHour, st.wMinute, st.wSecond);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// msecsTo gives to minus from, and lround rounds halves away from zero: 1500 ms gives 2, 1499 ms
// gives 1, -1500 ms gives -2. The result is positive when to is later.
int RoundedSeconds(const QDateTime &from, const QDateTime &to)
{
    return int(std::lround(double(from.msecsTo(to)) / 1000.0));
}

CDlgRangeTask::CDlgRangeTask(int titleId, QWidget *parent)
    : CDlgPopupBase(parent), m_nTitleId(titleId)
{
    // -1 marks an empty slot; TakeNextPending and CheckInput look for it.
    std::fill(std::begin(m_pending), std::end(m_pending), -1);
}

void CDlgRangeTask::SetPluginName(const char *name)
{
    // Zeroed first, so a null name leaves an empty buffer; qstrncpy copies at most size-1
    // characters and terminates the string.
    std::memset(m_szPluginName, 0, sizeof(m_szPluginName));
    if (name)
        qstrncpy(m_szPluginName, name, sizeof(m_szPluginName));
}

BOOL CDlgRangeTask::OnInitDialog()
{
    // The base goes first so that GetTitleHeight is known for the top margin below the title bar.
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(m_nTitleId));
    setWindowFlag(Qt::Tool, true); // no taskbar button

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, GetTitleHeight() + 8, 10, 10);
    int row = 0;
    grid->addWidget(Label(11051, this), row++, 0, 1, 4);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The derived window's columns must exist before LoadGroupRows adds rows; FileColumn names the
    // one that holds the path.
    AddListColumns();
    grid->addWidget(m_pList, row++, 0, 1, 4);

    grid->addWidget(Label(11086, this), row, 0);
    m_pRecordTime = new QLineEdit(this);
    m_pRecordTime->setReadOnly(true);
    grid->addWidget(m_pRecordTime, row++, 1, 1, 3);

    // Both pickers alike, side by side, whatever the columns below hold.
    grid->addWidget(Label(11089, this), row, 0);
    m_pStart = new QDateTimeEdit(this);
    m_pEnd = new QDateTimeEdit(this);
    auto *range = new QHBoxLayout;
    for (QDateTimeEdit *picker : {m_pStart, m_pEnd}) {
        // The pickers show only the time of day, but their dateTime keeps the date, so range
        // checks compare full times.
        picker->setDisplayFormat("HH:mm:ss");
        picker->setAlignment(Qt::AlignRight);
        picker->setMinimumWidth(kPickerWidth);
    }
    range->addWidget(m_pStart);
    range->addWidget(Label(11093, this));
    range->addWidget(m_pEnd);
    range->addStretch(1);
    grid->addLayout(range, row++, 1, 1, 3);

    // Empty here; derived windows add their rows through Options() after calling this method.
    m_pOptions = new QGridLayout;
    grid->addLayout(m_pOptions, row++, 0, 1, 4);

    grid->addWidget(Label(11054, this), row, 0);
    m_pFolder = new QLineEdit(this);
    m_pFolder->setReadOnly(true);
    // Read without creating the folder; it is made only when a task starts.
    m_pFolder->setText(GetFolder(false));
    m_pFolder->setToolTip(m_pFolder->text());
    grid->addWidget(m_pFolder, row, 1);
    m_pChangeFolder = new QPushButton(LangText(11057), this);
    m_pOpenFolder = new QPushButton(LangText(11058), this);
    grid->addWidget(m_pChangeFolder, row, 2);
    grid->addWidget(m_pOpenFolder, row++, 3);

    grid->addWidget(Label(11061, this), row, 0);
    m_pTarget = new QLineEdit(this);
    m_pTarget->setReadOnly(true);
    grid->addWidget(m_pTarget, row, 1, 1, 2);
    m_pOpenTarget = new QPushButton(LangText(11058), this);
    grid->addWidget(m_pOpenTarget, row++, 3);

    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    grid->addWidget(m_pProgress, row, 0, 1, 3);
    // No text yet; the derived window sets it through ShowRunning.
    m_pStartStop = new QPushButton(this);
    grid->addWidget(m_pStartStop, row++, 3);

    // Enter never presses a button here: it would stop a running task.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(m_pStartStop, &QPushButton::clicked, this, [this] { OnStartClicked(); });
    connect(m_pChangeFolder, &QPushButton::clicked, this, &CDlgRangeTask::OnChangeFolder);
    connect(m_pOpenFolder, &QPushButton::clicked, this, &CDlgRangeTask::OnOpenFolder);
    connect(m_pOpenTarget, &QPushButton::clicked, this, &CDlgRangeTask::OnOpenTarget);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgRangeTask::OnListDoubleClick);
    // The paths take what the window gains; one too long for the screen
    // keeps both its ends, the file name among them.
    grid->setColumnStretch(1, 1);
    m_pList->setTextElideMode(Qt::ElideMiddle);
    resize(620, 520);
    return TRUE;
}

void CDlgRangeTask::LoadGroupRows(const FileGroup &group)
{
    m_bLoading = true;
    m_group = group;
    // The clamp to 0..REELFMT_MAX_CHANNELS keeps the loop inside nChannel and szPath, and a
    // negative count gives no rows. Row i stays the group's index i, which RowChannel and RowPath
    // rely on.
    m_group.nCount = std::clamp(group.nCount, 0, REELFMT_MAX_CHANNELS);
    m_pList->clear();
    for (int i = 0; i < m_group.nCount; ++i) {
        auto *item = new QTreeWidgetItem(m_pList);
        // Channels are shown one-based: a stored 0 shows as " 1".
        item->setText(0, QString(" %1").arg(m_group.nChannel[i] + 1));
        item->setText(FileColumn(), FromLibraryText(m_group.szPath[i], REELFMT_PATH_LEN));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    m_recordStart = GroupStart(m_group);
    // nDuration is in milliseconds and integer division drops the rest: 90999 ms ends the record
    // 90 s after its start. An invalid start gives an invalid end too.
    m_recordEnd = m_recordStart.addSecs(m_group.nDuration / 1000);
    if (m_recordStart.isValid())
        m_pRecordTime->setText(m_recordStart.toString("yyyy-MM-dd HH:mm:ss") + " - " +
                               RowTime(m_recordEnd));
    else
        m_pRecordTime->clear();
    // The pickers start out covering the whole record.
    m_pStart->setDateTime(m_recordStart);
    m_pEnd->setDateTime(m_recordEnd);
    m_pProgress->setValue(0);
    FitPaths();
    m_bLoading = false;
}

void CDlgRangeTask::SetTargetPath(const QString &path)
{
    m_pTarget->setText(path);
    FitPaths();
}

void CDlgRangeTask::FitPaths()
{
    // Wide enough for every path it shows, up to what the screen leaves
    // beside the labels and buttons.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // most is the screen's available width less kBesidePaths, never below 200, and assumes 1600
    // when no screen is known: a 1920-wide screen gives 1600.
    const int most =
        std::max(200, (screen ? screen->availableGeometry().width() : 1600) - kBesidePaths);
    const QFontMetrics metrics(m_pList->font());
    int widest = 0;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        widest = std::max(widest,
                          metrics.horizontalAdvance(m_pList->topLevelItem(i)->text(FileColumn())));
    // The list needs its frames, the widest path with margins, a scroll bar and every column
    // before the path column.
    int list = 2 * m_pList->frameWidth() + widest + kCellMargins +
               m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    for (int c = 0; c < FileColumn(); ++c)
        list += m_pList->columnWidth(c);
    // The cap is most + 300; on a 1920-wide screen that is 1900, 20 less than the screen.
    m_pList->setMinimumWidth(std::min(list, most + kBesidePaths - 20));
    for (QLineEdit *edit : {m_pFolder, m_pTarget}) {
        const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + kEditMargins;
        edit->setMinimumWidth(std::min(text, most));
        // A path wider than its edit then shows its start.
        edit->setCursorPosition(0);
        edit->setToolTip(edit->text());
    }
    if (layout())
        layout()->activate(); // the window grows to its new least size now
}

// A record of 120 s: SetRange(150, 200) gives 0..120 and SetRange(30, -1) gives 30..120. Start and
// end are not checked against each other here; CheckInput does that.
void CDlgRangeTask::SetRange(int startSeconds, int endSeconds)
{
    const int length = GetRecordSeconds();
    if (startSeconds < 0 || startSeconds >= length)
        startSeconds = 0;
    if (endSeconds < 0 || endSeconds > length)
        endSeconds = length;
    m_pStart->setDateTime(m_recordStart.addSecs(startSeconds));
    m_pEnd->setDateTime(m_recordStart.addSecs(endSeconds));
}

int CDlgRangeTask::GetStartOffset() const
{
    // The picker's distance from the record start, rounded to whole seconds.
    return RoundedSeconds(m_recordStart, m_pStart->dateTime());
}

int CDlgRangeTask::GetEndOffset() const
{
    return RoundedSeconds(m_recordStart, m_pEnd->dateTime());
}

std::vector<int> CDlgRangeTask::CheckedRows() const
{
    std::vector<int> rows;
    // Stops at the smaller of the list's row count and the group's count; rows come out in
    // ascending order.
    for (int i = 0; i < m_pList->topLevelItemCount() && i < m_group.nCount; ++i)
        if (m_pList->topLevelItem(i)->checkState(0) == Qt::Checked)
            rows.push_back(i);
    return rows;
}

void CDlgRangeTask::FillPendingFromChecks()
{
    std::fill(std::begin(m_pending), std::end(m_pending), -1);
    const std::vector<int> rows = CheckedRows();
    // Only the first kPendingSlots checked rows are queued: with 20 checked, rows after the 16th
    // are left out.
    for (size_t i = 0; i < rows.size() && i < size_t(kPendingSlots); ++i)
        m_pending[i] = rows[i];
}

// Checks in order: at least one channel (11088, focus to the list), then the range (11092, focus
// to the start picker). The range is refused when the record start is invalid, when start is 0.5 s
// or more after end (10:00:05 to 10:00:04 rounds to 1), or when it reaches outside the record.
// Equal start and end pass.
bool CDlgRangeTask::CheckInput()
{
    FillPendingFromChecks();
    if (m_pending[0] == -1) {
        ReportFailure(11088);
        m_pList->setFocus();
        return false;
    }
    const QDateTime start = m_pStart->dateTime();
    const QDateTime end = m_pEnd->dateTime();
    if (!m_recordStart.isValid() || RoundedSeconds(end, start) > 0 ||
        RoundedSeconds(start, m_recordStart) > 0 || RoundedSeconds(m_recordEnd, end) > 0) {
        ReportFailure(11092);
        m_pStart->setFocus();
        return false;
    }
    return true;
}

int CDlgRangeTask::TakeNextPending()
{
    // Scanned from slot 0, so rows come out in list order, and each row once because its slot is
    // emptied.
    for (int &slot : m_pending) {
        if (slot != -1) {
            const int row = slot;
            slot = -1;
            return row;
        }
    }
    return -1;
}

QWidget *CDlgRangeTask::InputWidgets(int i) const
{
    QWidget *const inputs[] = {m_pChangeFolder, m_pStart, m_pEnd};
    // Index 0 to 2 gives a widget; 3 or more gives null, which ends SetInputsEnabled's loop.
    return i < 3 ? inputs[i] : nullptr;
}

void CDlgRangeTask::SetInputsEnabled(bool enabled)
{
    for (int i = 0; QWidget *w = InputWidgets(i); ++i)
        w->setEnabled(enabled);
}

void CDlgRangeTask::ShowRunning(bool running, int startTextId, int stopTextId)
{
    // Only the folder button and the pickers are disabled while running; the list and the open
    // buttons stay usable.
    m_pStartStop->setText(LangText(running ? stopTextId : startTextId));
    SetInputsEnabled(!running);
}

int CDlgRangeTask::ShowMessage(int textId, int type, const QString &detail)
{
    // With a sink set, the sink answers and the detail is not passed on; otherwise the detail goes
    // on its own line below the text.
    if (m_messageSink)
        return m_messageSink(textId, type);
    QString text = LangText(textId);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return ShowMessageTip(text, type, this);
}

void CDlgRangeTask::ReportFailure(int textId, const QString &detail)
{
    // Remembered before it is shown and kept until ClearFailure, so a quiet run still leaves it
    // for its driver.
    m_nFailureText = textId;
    m_strFailureDetail = detail;
    if (!m_bQuietFailures)
        ShowMessage(textId, MB_OK, detail);
}

QString CDlgRangeTask::MakeOutputFolder(QString &detail)
{
    FolderProblem problem;
    // create is true: the folder is made, or empty is returned with problem naming the folder and
    // the reason.
    const QString folder = GetFolder(true, &problem);
    if (!folder.isEmpty())
        return folder;
    detail = LangText(kTextFolderNotWritable).arg(problem.folder, problem.reason);
    CLogWriter::Instance()->WriteFormat(2, "The task cannot start: %s cannot be written (%s)",
                                        problem.folder.toUtf8().constData(),
                                        problem.reason.toUtf8().constData());
    return QString();
}

QString CDlgRangeTask::FolderWriteProblem(const QString &folder)
{
    // PrepareWritableFolder gives an empty reason when a file can be made in the folder.
    const QString reason = PrepareWritableFolder(folder);
    if (reason.isEmpty())
        return QString();
    CLogWriter::Instance()->WriteFormat(2, "The task cannot start: %s cannot be written (%s)",
                                        folder.toUtf8().constData(), reason.toUtf8().constData());
    return LangText(kTextFolderNotWritable).arg(folder, reason);
}

void CDlgRangeTask::OnChangeFolder()
{
    QString start = GetFolder(false);
    // A folder that is not a directory starts the browser at the module folder instead.
    if (!QFileInfo(start).isDir())
        start = CSetting::GetInstance()->GetModuleFolder();
    CBrowseFolder browser;
    QString chosen = browser.Browse(start, this);
    if (chosen.isEmpty())
        return;
    // The trailing slash makes the chosen path match the form shown, so choosing the same folder
    // again stores nothing.
    if (!chosen.endsWith('/'))
        chosen += '/';
    if (chosen != m_pFolder->text()) {
        m_pFolder->setText(chosen);
        StoreFolder(chosen);
        FitPaths();
    }
}

void CDlgRangeTask::OnOpenFolder()
{
    QString folder = GetFolder(false);
    if (!QFileInfo(folder).isDir())
        folder = CSetting::GetInstance()->GetModuleFolder();
    // The failure message runs only while this window exists.
    OpenFolderInFileManager(folder, this, [this, folder] { ReportNoFileManager(folder); });
}

void CDlgRangeTask::ReportNoFileManager(const QString &folder)
{
    ShowMessage(kNoFileManagerText, MB_OK, QDir::toNativeSeparators(folder));
}

void CDlgRangeTask::OnOpenTarget()
{
    const QString target = m_pTarget->text();
    // An empty target does nothing; on failure the message names the target's folder.
    if (!target.isEmpty())
        ShowInFileManager(target, this, [this, target] {
            ReportNoFileManager(QFileInfo(target).absolutePath());
        });
}

void CDlgRangeTask::OnListDoubleClick()
{
    // The current item is used, not the item the signal passes; a file that no longer exists is
    // skipped.
    QTreeWidgetItem *item = m_pList->currentItem();
    if (!item)
        return;
    const QString path = item->text(FileColumn());
    if (!path.isEmpty() && QFileInfo::exists(path))
        ShowInFileManager(path, this,
                          [this, path] { ReportNoFileManager(QFileInfo(path).absolutePath()); });
}

void CDlgRangeTask::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is swallowed so it presses no button.
        event->accept(); // no default button
        return;
    case Qt::Key_Escape:
        // Escape hides without asking, even while a task runs.
        hide(); // the task goes on
        event->accept();
        return;
    default:
        CDlgPopupBase::keyPressEvent(event);
    }
}

void CDlgRangeTask::closeEvent(QCloseEvent *event)
{
    // The close is ignored so the window is never closed, only hidden by OnCancel.
    event->ignore();
    OnCancel();
}

void CDlgRangeTask::reject()
{
    // Overridden so the base dialog does not close; this takes the same path as closing.
    OnCancel();
}

void CDlgRangeTask::OnCancel()
{
    // While busy with prompts on, anything but OK on 11084 keeps the window open and the task
    // running; OK stops the task first. With prompts off, a busy task keeps running while the
    // window hides.
    if (IsBusy() && m_bPrompt) {
        if (ShowMessage(11084, MB_OKCANCEL) != IDOK)
            return;
        StopTask();
    }
    hide();
}
