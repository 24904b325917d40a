/*
 * Converts a list of clips one after another through a child CDlgConvert, which handles one clip
 * at a time. m_clips and the list rows share indices, and clip marks on the control bar are added
 * and removed by the same index. A run queues the checked rows and starts the first. A two-second
 * timer then polls the convert dialog; when it is idle, the clip's outcome is recorded and the
 * next queued clip starts, until none remain and EndRun reports the end. Editing the list is
 * refused while a run is on.
 */
#include "corvane/mainwnd/DlgConvertBatch.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/playback/DlgCtrlBar.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

CDlgConvertBatch::CDlgConvertBatch(QWidget *parent) : CDlgPopupBase(parent)
{
    // This is the polling interval, so a finished clip is noticed up to two seconds late.
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &CDlgConvertBatch::OnTimer);
}

CDlgConvertBatch::~CDlgConvertBatch()
{
    m_timer.stop();
}

void CDlgConvertBatch::SetPluginName(const char *name)
{
    // Zeroing first and copying at most size-1 bytes keeps the name terminated. A null name leaves
    // it empty.
    std::memset(m_szPluginName, 0, sizeof(m_szPluginName));
    if (name)
        std::strncpy(m_szPluginName, name, sizeof(m_szPluginName) - 1);
}

void CDlgConvertBatch::SetMessageSink(CDlgRangeTask::MessageFn sink)
{
    m_messageSink = sink;
    // m_pConvert is only made in OnInitDialog, so initialisation must come before it is used. The
    // sink is also kept for this dialog's own ShowMessage.
    EnsureInitialised();
    m_pConvert->SetMessageSink(std::move(sink));
}

BOOL CDlgConvertBatch::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(11067));
    setWindowFlag(Qt::Tool, true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, GetTitleHeight() + 8, 10, 10);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels(
        {"#", LangText(11181), LangText(11066), LangText(11102), LangText(11103), LangText(11087)});
    const int widths[] = {40, 80, 80, 80, 80, 360};
    for (int c = 0; c < 6; ++c)
        m_pList->setColumnWidth(c, widths[c]);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(m_pList, 0, 0, 1, 3);
    m_pShowConvert = new QPushButton(LangText(10619), this);
    // The button stays hidden until something shows it; when clicked it toggles the convert
    // dialog's visibility.
    m_pShowConvert->hide();
    m_pStartStop = new QPushButton(LangText(11059), this);
    grid->addWidget(m_pShowConvert, 1, 1);
    grid->addWidget(m_pStartStop, 1, 2);
    connect(m_pStartStop, &QPushButton::clicked, this, &CDlgConvertBatch::OnStartStop);
    connect(m_pShowConvert, &QPushButton::clicked, this,
            [this] { m_pConvert->setVisible(!m_pConvert->isVisible()); });
    connect(m_pList, &QTreeWidget::customContextMenuRequested, this,
            &CDlgConvertBatch::ShowListMenu);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgConvertBatch::OnListDoubleClick);
    resize(760, 360);

    // The convert dialog is made last, after the list and buttons, and stays hidden until a
    // double-click or the show button.
    m_pConvert = std::make_unique<CDlgConvert>(this);
    m_pConvert->Create();
    m_pConvert->hide();
    return TRUE;
}

void CDlgConvertBatch::AddClip(const FileGroupEx *record, int start, int end)
{
    EnsureInitialised();
    if (!record)
        return;
    BatchClip clip{};
    clip.group = record->group;
    clip.nStartSecond = start;
    clip.nEndSecond = end;
    m_clips.push_back(clip);
    auto *item = new QTreeWidgetItem(m_pList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // New rows start checked, so the next run queues the clip unless it is unchecked.
    item->setCheckState(0, Qt::Checked);
    RefreshRow(int(m_clips.size()) - 1);
    if (m_pCtrlBar)
        m_pCtrlBar->AddClipMark(start, end);
}

void CDlgConvertBatch::ClearClips()
{
    EnsureInitialised();
    // Unlike OnStartStop, this stops at once without waiting for the timer. A conversion in
    // progress is toggled, and the button is reset here.
    if (IsRunning()) {
        // The list goes away under the run: the clip converting is stopped.
        m_timer.stop();
        m_bRunning = false;
        if (m_pConvert->IsConverting())
            m_pConvert->ToggleConvert(false);
        m_pStartStop->setText(LangText(11059));
        m_pStartStop->setEnabled(true);
    }
    m_clips.clear();
    m_pList->clear();
    if (m_pCtrlBar)
        m_pCtrlBar->ClearClipMarks();
}

QString CDlgConvertBatch::RowText(int row, int column) const
{
    if (row < 0 || row >= int(m_clips.size()))
        return {};
    const BatchClip &clip = m_clips[size_t(row)];
    const QDateTime start = GroupStart(clip.group);
    // nDuration is in milliseconds. Example: a group starting 10:00:00 with nDuration 600000 has
    // length 600. An end second of 600 shows 10:10:00, while a start second of 600 is out of range
    // and shows the group start, 10:00:00.
    const int length = clip.group.nDuration / 1000;
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1: {
        // Index 0 is a placeholder, so state 0 and states beyond 4 show an empty cell.
        const int ids[] = {0, 11071, 11072, 11073, 11074};
        return clip.nState >= 1 && clip.nState <= 4 ? LangText(ids[clip.nState]) : QString();
    }
    case 2:
        return QString::number(clip.group.nCount);
    case 3:
    case 4: {
        if (!start.isValid())
            return {};
        const int second = column == 3 ? clip.nStartSecond : clip.nEndSecond;
        const bool inside =
            column == 3 ? (second >= 0 && second < length) : (second >= 0 && second <= length);
        return (inside ? start.addSecs(second) : start).toString("HH:mm:ss");
    }
    case 5:
        return FromLibraryText(clip.group.szPath[0], REELFMT_PATH_LEN);
    default:
        return {};
    }
}

void CDlgConvertBatch::RefreshRow(int row)
{
    QTreeWidgetItem *item = m_pList->topLevelItem(row);
    if (!item)
        return;
    for (int c = 0; c < 6; ++c)
        item->setText(c, RowText(row, c));
}

bool CDlgConvertBatch::IsChecked(int row) const
{
    const QTreeWidgetItem *item = m_pList->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

int CDlgConvertBatch::ShowMessage(int textId, int type)
{
    if (m_messageSink)
        return m_messageSink(textId, type);
    return ShowMessageTip(LangText(textId), type, this);
}

void CDlgConvertBatch::OnStartStop()
{
    EnsureInitialised();
    if (IsRunning()) {
        // Ends after the clip being converted.
        m_bRunning = false;
        m_pStartStop->setEnabled(false);
        m_pStartStop->setText(LangText(11059));
        return;
    }
    m_nCurrent = 0;
    int first = -1;
    for (int i = 0; i < int(m_clips.size()) && i < m_pList->topLevelItemCount(); ++i) {
        BatchClip &clip = m_clips[size_t(i)];
        if (IsChecked(i)) {
            clip.nState = kStateQueued;
            if (first < 0)
                first = i;
        } else if (clip.nState != kStateDone) {
            clip.nState = kStateNone;
        }
        RefreshRow(i);
    }
    // If no row is checked nothing starts, and m_nCurrent stays 0.
    if (first < 0) {
        ShowMessage(11088);
        return;
    }
    m_nCurrent = first;
    m_pStartStop->setText(LangText(11060));
    m_bRunning = true;
    StartClip(first);
    m_timer.start();
}

void CDlgConvertBatch::StartClip(int i)
{
    BatchClip &clip = m_clips[size_t(i)];
    clip.nState = kStateConverting;
    RefreshRow(i);
    // An empty TerminalInfo is passed with every clip.
    const TerminalInfo none{};
    m_pConvert->SetPluginName(m_szPluginName);
    m_pConvert->LoadFileGroup(&clip.group, &none);
    m_pConvert->SetTimeRange(clip.nStartSecond, clip.nEndSecond);
    m_pConvert->ToggleConvert(false);
}

void CDlgConvertBatch::OnTimer()
{
    if (m_pConvert->IsConverting())
        return;
    m_timer.stop();
    if (m_nCurrent >= 0 && m_nCurrent < int(m_clips.size())) {
        // The row is unchecked so a later run does not queue the clip again.
        if (QTreeWidgetItem *item = m_pList->topLevelItem(m_nCurrent))
            item->setCheckState(0, Qt::Unchecked);
        BatchClip &clip = m_clips[size_t(m_nCurrent)];
        if (clip.nState == kStateConverting) {
            // A clip whose job failed, could not be written or was stopped
            // is not converted.
            clip.nState = m_pConvert->GetRunOutcome() == CDlgConvert::RunOutcome::Done
                              ? kStateDone
                              : kStateNotConverted;
            RefreshRow(m_nCurrent);
        }
    }
    if (m_bRunning) {
        // The search starts at the current clip, which is no longer queued, so clips are converted
        // in row order.
        for (int i = std::max(0, m_nCurrent); i < int(m_clips.size()); ++i) {
            if (m_clips[size_t(i)].nState == kStateQueued) {
                m_nCurrent = i;
                StartClip(i);
                m_timer.start();
                return;
            }
        }
    }
    // This is reached when the run was stopped or no queued clip is left.
    EndRun();
}

void CDlgConvertBatch::EndRun()
{
    for (int i = 0; i < int(m_clips.size()); ++i) {
        // Queued clips left over by a stop are marked not converted.
        if (m_clips[size_t(i)].nState == kStateQueued) {
            m_clips[size_t(i)].nState = kStateNotConverted;
            RefreshRow(i);
        }
    }
    m_bRunning = false;
    m_pStartStop->setText(LangText(11059));
    m_pStartStop->setEnabled(true);
    ShowMessage(11082);
}

void CDlgConvertBatch::RemoveClips(const std::function<bool(int row)> &which)
{
    // Rows are removed from the end, so the indices of rows still to be tested do not shift. The
    // clip, its row and its control bar mark go at the same index.
    for (int row = int(m_clips.size()) - 1; row >= 0; --row) {
        if (!which(row))
            continue;
        m_clips.erase(m_clips.begin() + row);
        delete m_pList->takeTopLevelItem(row);
        if (m_pCtrlBar)
            m_pCtrlBar->RemoveClipMark(row);
    }
    // Column 0 shows the 1-based position, so every remaining row is rewritten.
    for (int row = 0; row < int(m_clips.size()); ++row)
        RefreshRow(row);
}

void CDlgConvertBatch::OnCommand(int id)
{
    if (IsRunning())
        return;
    switch (id) {
    case kCmdCheckAll:
    case kCmdInvertChecks:
        for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = m_pList->topLevelItem(row);
            // Invert checks every row that is not fully checked and unchecks the rest.
            const bool check = id == kCmdCheckAll || item->checkState(0) != Qt::Checked;
            item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
        }
        break;
    case kCmdDeleteChecked:
        RemoveClips([this](int row) { return IsChecked(row); });
        break;
    case kCmdDeleteUnchecked:
        RemoveClips([this](int row) { return !IsChecked(row); });
        break;
    case kCmdDeleteSelected: {
        QTreeWidgetItem *selected = m_pList->currentItem();
        // With no current row, at is -1 and nothing is removed.
        const int at = selected ? m_pList->indexOfTopLevelItem(selected) : -1;
        RemoveClips([at](int row) { return row == at; });
        break;
    }
    default:
        break;
    }
}

void CDlgConvertBatch::ShowListMenu(const QPoint &at)
{
    if (IsRunning())
        return;
    QMenu menu(this);
    auto add = [&](int textId, int command) {
        menu.addAction(LangText(textId), this, [this, command] { OnCommand(command); });
    };
    add(11062, kCmdCheckAll);
    add(11063, kCmdInvertChecks);
    menu.addSeparator();
    // Delete-selected is only offered when there is a current row.
    if (m_pList->currentItem())
        add(10039, kCmdDeleteSelected);
    add(11064, kCmdDeleteChecked);
    add(11065, kCmdDeleteUnchecked);
    menu.exec(m_pList->viewport()->mapToGlobal(at));
}

void CDlgConvertBatch::OnListDoubleClick()
{
    const int row = m_pList->indexOfTopLevelItem(m_pList->currentItem());
    // While a run is on, the convert dialog is only shown, without loading the clip.
    if (!IsRunning() && row >= 0 && row < int(m_clips.size())) {
        const BatchClip &clip = m_clips[size_t(row)];
        const TerminalInfo none{};
        m_pConvert->SetPluginName(m_szPluginName);
        m_pConvert->LoadFileGroup(&clip.group, &none);
        m_pConvert->SetTimeRange(clip.nStartSecond, clip.nEndSecond);
    }
    m_pConvert->show();
}

void CDlgConvertBatch::closeEvent(QCloseEvent *event)
{
    // Closing goes through reject, so a running batch asks first.
    event->ignore();
    reject();
}

void CDlgConvertBatch::reject()
{
    if (IsRunning()) {
        // Cancel keeps the dialog open and the run going. OK asks the run to end after the current
        // clip, and the dialog hides while that clip finishes.
        if (ShowMessage(11084, MB_OKCANCEL) != IDOK)
            return;
        OnStartStop(); // ends after the current clip
    }
    hide();
}
