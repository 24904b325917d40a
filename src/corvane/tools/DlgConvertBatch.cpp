/*
 * Runs a list of clips, each a recording group with a start and end second, one at a time through
 * a hidden private conversion window with prompts off. OnStartStop marks the checked clips queued
 * and starts the first; a timer polls the conversion window and, once it no longer converts,
 * records the clip's outcome in the model, unchecks it and starts the next queued clip, or ends
 * the run with a summary. Stopping only clears m_bRunning, so the clip being converted finishes
 * and the next tick ends the run. While running, the model is locked and the list commands are
 * ignored. The control bar's clip marks follow the list rows by index.
 */
#include "corvane/tools/DlgConvertBatch.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/view/DlgCtrlBar.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <cstring>

namespace
{
constexpr int kTextFinishedWithFailures = 11077;
constexpr int kTextConvertWindowBusy = 11078;
} // namespace

CDlgConvertBatch::CDlgConvertBatch(QWidget *parent) : CDlgPopupBase(parent)
{
    // The end of a clip is noticed by polling every 2000 ms, not by a signal from the conversion
    // window.
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &CDlgConvertBatch::OnTimer);
}

CDlgConvertBatch::~CDlgConvertBatch()
{
    // Stopped first, so no OnTimer runs while the members are being destroyed.
    m_timer.stop();
    if (m_pList)
        m_pList->setModel(nullptr); // the model, a member, goes before the view
}

void CDlgConvertBatch::SetPluginName(const char *name)
{
    // Zeroed, then copied with one byte kept free, so a long name is cut short and still ends in a
    // zero; a null name leaves it empty.
    std::memset(m_szPluginName, 0, sizeof(m_szPluginName));
    if (name)
        std::strncpy(m_szPluginName, name, sizeof(m_szPluginName) - 1);
}

void CDlgConvertBatch::SetMessageSink(CDlgRangeTask::MessageFn sink)
{
    m_messageSink = sink;
    // m_pConvert is only made in OnInitDialog, so initialisation comes first.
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
    m_pList = new QTableView(this);
    m_pList->setModel(&m_model);
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 6);
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    // One width for each column in Column order; the file column also stretches to the window's
    // edge.
    const int widths[] = {40, 80, 80, 80, 80, 360};
    for (int c = 0; c < CBatchClipModel::kColCount; ++c)
        m_pList->setColumnWidth(c, widths[c]);
    // Every state text shows whole, in either language.
    m_pList->setColumnWidth(CBatchClipModel::kColState,
                            std::max(widths[CBatchClipModel::kColState], StateColumnWidth()));
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->setTextElideMode(Qt::ElideMiddle); // a path too long keeps its file name
    grid->addWidget(m_pList, 0, 0, 1, 3);
    m_pShowConvert = new QPushButton(LangText(10619), this);
    m_pShowConvert->hide();
    m_pStartStop = new QPushButton(LangText(11059), this);
    grid->addWidget(m_pShowConvert, 1, 1);
    grid->addWidget(m_pStartStop, 1, 2);
    connect(m_pStartStop, &QPushButton::clicked, this, &CDlgConvertBatch::OnStartStop);
    connect(m_pShowConvert, &QPushButton::clicked, this,
            [this] { m_pConvert->setVisible(!m_pConvert->isVisible()); });
    connect(m_pList, &QTableView::customContextMenuRequested, this,
            &CDlgConvertBatch::ShowListMenu);
    connect(m_pList, &QTableView::doubleClicked, this, &CDlgConvertBatch::OnListDoubleClick);
    resize(760, 360);

    // The conversion window is a child of this one and is kept hidden; the batch drives it through
    // LoadFileGroup, SetTimeRange and ToggleConvert.
    m_pConvert = std::make_unique<CDlgConvert>(this);
    m_pConvert->Create();
    m_pConvert->hide();
    return TRUE;
}

// The widest of the header text, in the header's font, and every state text from Queued to Failed,
// in the list's font, plus the margins; kStateNone has no text. With a focus frame margin of 1,
// the margins come to 2 × (1 + 1) + 8 = 12.
int CDlgConvertBatch::StateColumnWidth() const
{
    // A cell keeps the focus frame's margin and a pixel free on each side.
    const int margins =
        2 * (m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pList) + 1) + 8;
    const QFontMetrics metrics(m_pList->font());
    int widest =
        QFontMetrics(m_pList->horizontalHeader()->font())
            .horizontalAdvance(
                m_model.headerData(CBatchClipModel::kColState, Qt::Horizontal, Qt::DisplayRole)
                    .toString());
    for (int state = CBatchClipModel::kStateQueued; state <= CBatchClipModel::kStateFailed; ++state)
        widest = std::max(widest, metrics.horizontalAdvance(CBatchClipModel::StateText(state)));
    return widest + margins;
}

void CDlgConvertBatch::AddClip(const FileGroupEx *record, int start, int end)
{
    EnsureInitialised();
    if (!record)
        return;
    // The mark is added with the same range, so the bar's marks keep the model's row order, which
    // RemoveClips relies on.
    m_model.Append(record->group, start, end);
    if (m_pCtrlBar)
        m_pCtrlBar->AddClipMark(start, end);
    FitPaths();
}

// The width is 2 frames + the widest path + 16 + the scroll bar + the columns before the file
// column: frames of 1, a widest path of 500, a scroll bar of 17 and columns of 360 give 2 + 500 +
// 16 + 17 + 360 = 895. It is capped at the screen's width less 20, or at 1580 when no screen is
// found.
void CDlgConvertBatch::FitPaths()
{
    // The list as wide as its longest path, up to the screen's width.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int most = (screen ? screen->availableGeometry().width() : 1600) - 20;
    const QFontMetrics metrics(m_pList->font());
    int widest = 0;
    for (int row = 0; row < m_model.Count(); ++row)
        widest = std::max(
            widest, metrics.horizontalAdvance(m_model.RowText(row, CBatchClipModel::kColFile)));
    int width = 2 * m_pList->frameWidth() + widest + 16 +
                m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    for (int c = 0; c < CBatchClipModel::kColFile; ++c)
        width += m_pList->columnWidth(c);
    m_pList->setMinimumWidth(std::min(width, most));
    if (layout())
        layout()->activate(); // the window grows to its new least size now
}

void CDlgConvertBatch::ClearClips()
{
    EnsureInitialised();
    if (IsRunning()) {
        // The list goes away under the run: the clip converting is stopped.
        m_timer.stop();
        if (m_pConvert->IsConverting())
            m_pConvert->ToggleConvert(false);
        // A cleared run ends without a summary.
        SetRunning(false);
    }
    m_model.Clear();
    if (m_pCtrlBar)
        m_pCtrlBar->ClearClipMarks();
}

void CDlgConvertBatch::SetRunning(bool running)
{
    m_bRunning = running;
    m_model.SetLocked(running);
    m_pStartStop->setText(LangText(running ? 11060 : 11059));
    // Enabled again here, since a stop request disables the button until the run ends.
    m_pStartStop->setEnabled(true);
}

int CDlgConvertBatch::ShowMessage(int textId, int type, const QString &text)
{
    // A sink, when set, answers for the window, and the text is then not used.
    if (m_messageSink)
        return m_messageSink(textId, type);
    return ShowMessageTip(text.isEmpty() ? LangText(textId) : text, type, this);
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
    if (m_pConvert->IsConverting()) {
        // The clips go through that window: starting would stop its job.
        ShowMessage(kTextConvertWindowBusy);
        return;
    }
    m_nCurrent = 0;
    int first = -1;
    m_nRunClips = 0;
    for (int i = 0; i < m_model.Count(); ++i) {
        if (m_model.IsChecked(i)) {
            // Checked clips are queued, even ones done before; unchecked clips that are not done
            // lose their state, so a done result from an earlier run stays shown.
            m_model.SetState(i, CBatchClipModel::kStateQueued);
            // m_nRunClips is the total that the summary reports the failures against.
            ++m_nRunClips;
            if (first < 0)
                first = i;
        } else if (m_model.Clip(i).nState != CBatchClipModel::kStateDone) {
            m_model.SetState(i, CBatchClipModel::kStateNone);
        }
    }
    if (first < 0) {
        ShowMessage(11088);
        return;
    }
    m_nCurrent = first;
    SetRunning(true);
    StartClip(first);
    m_timer.start();
}

// The conversion window gets a copy of the row's clip and an empty terminal info, so its name mode
// 1 has no terminal prefix. It is not converting here (OnStartStop and OnTimer check that), so
// ToggleConvert starts a job with prompts off and failures kept quiet.
void CDlgConvertBatch::StartClip(int i)
{
    m_model.SetState(i, CBatchClipModel::kStateConverting);
    const BatchClip clip = m_model.Clip(i);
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
    // The list may have changed under the run: the index is checked first.
    if (m_nCurrent >= 0 && m_nCurrent < m_model.Count()) {
        // Unchecked whatever the outcome, so a later run does not repeat the clip unless it is
        // checked again.
        m_model.SetChecked(m_nCurrent, false);
        // A row no longer in the converting state was changed under the run, and its state is left
        // as it is.
        if (m_model.Clip(m_nCurrent).nState == CBatchClipModel::kStateConverting) {
            switch (m_pConvert->GetRunOutcome()) {
            case CDlgConvert::RunOutcome::Done:
                m_model.SetState(m_nCurrent, CBatchClipModel::kStateDone);
                break;
            case CDlgConvert::RunOutcome::Failed: {
                // Shown in the list; the run goes on with the next clip.
                const int reason = m_pConvert->GetFailureText();
                m_model.SetState(m_nCurrent, CBatchClipModel::kStateFailed,
                                 reason ? LangText(reason) : QString());
                break;
            }
            default: // stopped in the conversion window
                m_model.SetState(m_nCurrent, CBatchClipModel::kStateNotConverted);
                break;
            }
        }
    }
    if (m_bRunning) {
        // The search starts at the current row; earlier rows were taken in order and hold no
        // queued clip.
        for (int i = std::max(0, m_nCurrent); i < m_model.Count(); ++i) {
            if (m_model.Clip(i).nState == CBatchClipModel::kStateQueued) {
                m_nCurrent = i;
                StartClip(i);
                m_timer.start();
                return;
            }
        }
    }
    // Reached when the run was stopped or no queued clip is left.
    EndRun();
}

void CDlgConvertBatch::EndRun()
{
    // The state is read before a queued clip is relabelled, and a queued clip never counts as
    // failed: 2 failed of 5 run give the text the numbers 2 and 5.
    int failed = 0;
    for (int i = 0; i < m_model.Count(); ++i) {
        const int state = m_model.Clip(i).nState;
        if (state == CBatchClipModel::kStateQueued)
            m_model.SetState(i, CBatchClipModel::kStateNotConverted);
        failed += state == CBatchClipModel::kStateFailed;
    }
    SetRunning(false);
    if (failed == 0) {
        ShowMessage(11082);
        return;
    }
    m_strEndText = LangText(kTextFinishedWithFailures).arg(failed).arg(m_nRunClips);
    ShowMessage(kTextFinishedWithFailures, MB_OK, m_strEndText);
}

void CDlgConvertBatch::RemoveClips(const std::function<bool(int row)> &which)
{
    // Removed from the last row to the first, so the rows still to test keep their indices, and
    // the mark with the same index goes from the control bar as well.
    for (int row = m_model.Count() - 1; row >= 0; --row) {
        if (!which(row))
            continue;
        m_model.Remove(row);
        if (m_pCtrlBar)
            m_pCtrlBar->RemoveClipMark(row);
    }
}

void CDlgConvertBatch::OnCommand(int id)
{
    if (IsRunning())
        return;
    switch (id) {
    case kCmdCheckAll:
    case kCmdInvertChecks:
        for (int row = 0; row < m_model.Count(); ++row)
            m_model.SetChecked(row, id == kCmdCheckAll || !m_model.IsChecked(row));
        break;
    case kCmdDeleteChecked:
        RemoveClips([this](int row) { return m_model.IsChecked(row); });
        break;
    case kCmdDeleteUnchecked:
        RemoveClips([this](int row) { return !m_model.IsChecked(row); });
        break;
    case kCmdDeleteSelected: {
        const int at = SelectedRow();
        // With no row selected, at is -1 and no row matches.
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
    // Delete selected is only offered when a row is selected.
    if (SelectedRow() >= 0)
        add(10039, kCmdDeleteSelected);
    add(11064, kCmdDeleteChecked);
    add(11065, kCmdDeleteUnchecked);
    // The point arrives in viewport coordinates, so it is mapped from the viewport.
    menu.exec(m_pList->viewport()->mapToGlobal(at));
}

int CDlgConvertBatch::SelectedRow() const
{
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    // The list allows a single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CDlgConvertBatch::OnListDoubleClick(const QModelIndex &index)
{
    const int row = index.isValid() ? index.row() : -1;
    // While idle, a valid row is loaded into the conversion window without starting it; otherwise
    // the window shows what it already had.
    if (!IsRunning() && row >= 0 && row < m_model.Count()) {
        const BatchClip clip = m_model.Clip(row);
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
        // Any answer but OK keeps the window open and the run going.
        if (ShowMessage(11084, MB_OKCANCEL) != IDOK)
            return;
        // The run may have ended while the question was up: then the answer
        // only closes the window, and never starts a new run.
        if (IsRunning())
            OnStartStop(); // ends after the current clip
    }
    // After a stop the window hides while the last clip finishes; the timer still ends the run.
    hide();
}
