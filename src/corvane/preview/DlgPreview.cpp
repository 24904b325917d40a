/*
 * Shows the shared list of found recordings as pages of eight picture cells, with first, previous,
 * next, last and go buttons, a page edit, and page and record counts. Changing page resets the
 * page's cells, disables the buttons and starts a thumbnail pass on the preview's worker thread.
 * The worker posts each thumbnail and the end of the pass back as events. OnThumbnail stores new
 * picture paths in the list but fills cells only for the current pass, and OnPassDone enables the
 * buttons again. Pass and list numbers let late events from an older page or list be recognised
 * and dropped.
 */
#include "corvane/preview/DlgPreview.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/preview/WndPreview.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

#include <QFile>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace
{
constexpr int kTextGo = 11177;
constexpr int kTextRecordCountLabel = 11175;
constexpr int kTextPageCountLabel = 11176;
constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 22;
constexpr int kCountWidth = 50;
constexpr int kCountHeight = 18;
constexpr int kBottomBar = 40;
constexpr int kSideMargin = 20;

// One page button: its command id, its fixed text, the language id of its tooltip, and how far its
// left edge sits from the widget's right edge.
struct ButtonSpec {
    int id;
    const char *text; // null: the language text kTextGo
    int tipId;
    int rightOffset; // x = right edge - offset
};
// In the order of the ids 1160 to 1164.
constexpr ButtonSpec kButtons[] = {
    {CDlgPreview::kPrevious, "<", 11172, 168}, {CDlgPreview::kNext, ">", 11173, 140},
    {CDlgPreview::kFirst, "|<", 11170, 196},   {CDlgPreview::kLast, ">|", 11171, 112},
    {CDlgPreview::kGo, nullptr, 11174, 56},
};

// Each label carries its control id as a dynamic "controlId" property, the same way the buttons,
// the edit and the cells do.
QLabel *MakeLabel(QWidget *parent, int id, const QString &text,
                  Qt::Alignment alignment = Qt::AlignCenter)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("controlId", id);
    label->setAlignment(alignment);
    return label;
}
} // namespace

// The default maker opens recordings through the engine; SetThumbnailMaker can replace it before
// any pass runs.
CDlgPreview::CDlgPreview(QWidget *parent)
    : QWidget(parent), m_pMaker(std::make_unique<CEngineThumbnailMaker>())
{
    setObjectName(QStringLiteral("CDlgPreview"));
    const QString skin = CSetting::GetInstance()->GetSkinFolder();
    // m_buttons and kButtons have five entries each and are indexed together here and in
    // RecalcLayout, so entry i of one always describes entry i of the other.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonSpec &spec = kButtons[i];
        auto *button = new CKvxVantorButton(this);
        button->setProperty("controlId", spec.id);
        button->SetImages(skin + "panel_file/btn_normal.jpg",
                          skin + "panel_file/btn_sel_small.jpg");
        // Only the go button has no fixed text, so it takes the language text instead.
        button->SetText(spec.text ? QString::fromLatin1(spec.text) : LangText(kTextGo));
        button->SetTextColors(0xFF0000, 0xFF0000);
        m_tip.AddTool(button, LangText(spec.tipId));
        // The id is captured by value, so each button sends its own command to OnCommand.
        connect(button, &QPushButton::clicked, this, [this, id = spec.id] { OnCommand(id); });
        m_buttons[i] = button;
    }
    m_pPageEdit = new QLineEdit(this);
    m_pPageEdit->setProperty("controlId", kPageEditId);
    // The validator accepts signed numbers up to five digits; OnCommand still clamps the value to
    // the real page range.
    m_pPageEdit->setValidator(new QIntValidator(-99999, 99999, m_pPageEdit));
    // Pressing Enter in the edit works like the go button.
    connect(m_pPageEdit, &QLineEdit::returnPressed, this, [this] { OnCommand(kGo); });
    m_pPageCount = MakeLabel(this, kPageCountId, QString());
    m_pPageCountLabel =
        MakeLabel(this, 1174, LangText(kTextPageCountLabel), Qt::AlignRight | Qt::AlignVCenter);
    m_pRecordCount = MakeLabel(this, kRecordCountId, QString());
    m_pRecordCountLabel =
        MakeLabel(this, 1178, LangText(kTextRecordCountLabel), Qt::AlignRight | Qt::AlignVCenter);
    // The cells must exist before RecalcLayout runs, because their arranger is filled here; the
    // counts start as page count 1 and zero records.
    CreateCells();
    ShowCounts();
    UpdatePageEdit();
}

CDlgPreview::~CDlgPreview()
{
    StopWorker();
}

// Creates all sixteen cells with the background picture, but paging only ever fills the first
// eight (kCellsPerPage).
void CDlgPreview::CreateCells()
{
    const QString background = BackgroundPicture();
    for (int i = 0; i < kCells; ++i) {
        auto *cell = new CWndPreview(this);
        cell->setProperty("controlId", kFirstCellId + i);
        cell->SetCellNumber(i);
        cell->SetImagePath(background);
        cell->show();
        m_arrange.AddWindow(cell);
        m_cells[static_cast<size_t>(i)] = cell;
    }
    // m_nSelected starts at 0, so cell 0 is the one shown as selected at first.
    m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(TRUE);
}

QString CDlgPreview::BackgroundPicture() const
{
    return CSetting::GetInstance()->GetSkinFolder() + "video_bk_small.bmp";
}

void CDlgPreview::SetPluginName(const PluginName name)
{
    // qstrncpy copies at most size - 1 characters and always ends with a terminator, so a long
    // name is cut off instead of overflowing.
    qstrncpy(m_szPluginName, name, sizeof(m_szPluginName));
}

void CDlgPreview::SetThumbnailMaker(std::unique_ptr<IThumbnailMaker> maker)
{
    // The running pass uses the current maker, so it is stopped and joined before that maker is
    // destroyed by the move.
    StopWorker();
    m_pMaker = std::move(maker);
}

CWndPreview *CDlgPreview::GetCell(int n) const
{
    // Returns null outside 0 to 15, so callers can pass a cell number taken straight from a
    // message.
    return n >= 0 && n < kCells ? m_cells[static_cast<size_t>(n)] : nullptr;
}

CKvxVantorButton *CDlgPreview::GetButton(int id) const
{
    // The button ids are consecutive from kPrevious, so the id maps directly to the index in
    // m_buttons; for example kFirst (1162) gives index 2.
    const int i = id - kPrevious;
    return i >= 0 && i < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<size_t>(i)]
                                                            : nullptr;
}

QString CDlgPreview::GetCountText(int id) const
{
    if (id == kPageCountId)
        return m_pPageCount->text();
    if (id == kRecordCountId)
        return m_pRecordCount->text();
    return QString();
}

void CDlgPreview::SetFileList(std::vector<FileGroupEx> *list)
{
    // A null list is ignored and the old list stays in place.
    if (!list)
        return;
    StopWorker();
    m_pList = list;
    // Raising the list number marks every thumbnail still on its way from an older list as stale
    // in OnThumbnail.
    ++m_nList;
    // Rounds up: 17 records give (17 + 7) / 8 = 3 pages. An empty list gives 0 pages, so ShowPage
    // rejects every page.
    m_nPageCount = (static_cast<int>(list->size()) + kCellsPerPage - 1) / kCellsPerPage;
    m_nPage = 1;
    ShowCounts();
    UpdatePageEdit();
}

void CDlgPreview::ShowCounts()
{
    m_pPageCount->setText(QString::number(m_nPageCount));
    m_pRecordCount->setText(QString::number(m_pList ? static_cast<int>(m_pList->size()) : 0));
    // The startup trace step is recorded only once there are records to count.
    if (m_pList && !m_pList->empty())
        TraceStartupStep("records counted");
}

void CDlgPreview::UpdatePageEdit()
{
    m_pPageEdit->setText(QString::number(m_nPage));
}

void CDlgPreview::EnableButtons(bool enable)
{
    for (CKvxVantorButton *button : m_buttons)
        button->setEnabled(enable);
}

// Clearing the record index to -1 makes a click on the cell before its thumbnail arrives do
// nothing in OnCellMessage.
void CDlgPreview::ResetPage()
{
    const QString background = BackgroundPicture();
    for (int i = 0; i < kCellsPerPage; ++i) {
        CWndPreview *cell = m_cells[static_cast<size_t>(i)];
        cell->SetImagePath(background);
        cell->SetRecordIndex(-1);
        cell->SetRecord(nullptr);
    }
}

// Runs on the UI thread. It copies the records, so the worker never reads the shared list while
// the UI thread changes it.
PreviewPassJob CDlgPreview::PreparePass()
{
    PreviewPassJob job;
    // Every call takes a new pass number, even when it returns an empty job. Such a job still
    // produces a WM_PREVIEW_DONE with that number, which re-enables the buttons.
    job.pass = ++m_nPass;
    job.list = m_nList;
    job.preview = this;
    job.panel = parentWidget();
    qstrncpy(job.plugin, m_szPluginName, sizeof(job.plugin));
    if (!m_pList || m_pList->empty() || m_nPage <= 0)
        return job;
    const int count = static_cast<int>(m_pList->size());
    // Example with 17 records on page 3: first = 16, last = min(23, 16) = 16, so one record goes
    // into the job, with the picture window of cell 0.
    job.first = (m_nPage - 1) * kCellsPerPage;
    const int last = std::min(m_nPage * kCellsPerPage - 1, count - 1);
    for (int j = job.first; j <= last; ++j) {
        job.records.push_back((*m_pList)[static_cast<size_t>(j)]);
        job.windows.push_back(m_cells[static_cast<size_t>(j - job.first)]->GetPictureHwnd());
    }
    return job;
}

DWORD CDlgPreview::WorkerBody(void *context)
{
    auto *self = static_cast<CDlgPreview *>(context);
    // RunPreviewPass checks this stop test, WaitStop with a zero timeout, before each record.
    RunPreviewPass(self->m_job, *self->m_pMaker, [self] { return self->m_worker.WaitStop(0); });
    return 0;
}

void CDlgPreview::StartWorker()
{
    // The old pass must be stopped before m_job is overwritten, because the worker reads m_job
    // while it runs.
    StopWorker();
    m_job = PreparePass();
    m_worker.Start(&CDlgPreview::WorkerBody, this);
}

void CDlgPreview::StopWorker()
{
    // Waits with no time limit until the worker ends, so after this returns nothing on the worker
    // touches m_job or m_pMaker.
    m_worker.Stop(INFINITE);
}

void CDlgPreview::ShowPage(int page)
{
    // Pages outside 1 to m_nPageCount are ignored, leaving the page, the buttons and the worker as
    // they were.
    if (page < 1 || page > m_nPageCount)
        return;
    // The buttons stay disabled until OnPassDone receives the end of this page's pass.
    EnableButtons(false);
    m_nPage = page;
    // Clears the old page's pictures first, so cells that get no thumbnail do not keep showing
    // another page's records.
    ResetPage();
    StartWorker();
}

void CDlgPreview::ShowPreviewID(int record)
{
    if (record < 0)
        return;
    // Record indexes start at 0: record 9 lies on page 9 / 8 + 1 = 2.
    const int page = record / kCellsPerPage + 1;
    // While the preview's own worker runs, the request is dropped rather than restarting the pass.
    if (page == m_nPage || m_worker.IsRunning())
        return;
    ShowPage(page);
    UpdatePageEdit();
}

void CDlgPreview::OnCommand(int id)
{
    // Starts from the current page; a command that would not move the page returns early further
    // down.
    int page = m_nPage;
    switch (id) {
    case kPrevious:
        page = std::max(m_nPage - 1, 1);
        break;
    case kNext:
        page = std::min(m_nPage + 1, m_nPageCount);
        break;
    case kFirst:
        page = 1;
        break;
    case kLast:
        page = m_nPageCount;
        break;
    case kGo: {
        bool ok = false;
        // Text that is not a number, or a number of 0 or less, goes to page 1; a number above the
        // page count goes to the last page. For example, "12" with 3 pages shows page 3.
        page = m_pPageEdit->text().trimmed().toInt(&ok);
        if (!ok || page <= 0)
            page = 1;
        else if (page > m_nPageCount)
            page = m_nPageCount;
        // The edit shows the clamped value, even when the page does not change.
        m_pPageEdit->setText(QString::number(page));
        break;
    }
    default:
        return;
    }
    // Previous on page 1 or next on the last page gives the same page, and no pass is started.
    if (page == m_nPage)
        return;
    ShowPage(page);
    UpdatePageEdit();
}

void CDlgPreview::SelectCell(int n)
{
    if (n < 0 || n >= kCells)
        return;
    // The old selection is cleared first, so only one cell is ever shown as selected.
    m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(FALSE);
    m_nSelected = n;
    m_cells[static_cast<size_t>(n)]->SetSelected(TRUE);
}

void CDlgPreview::OnCellMessage(WPARAM what, int cell)
{
    CWndPreview *window = GetCell(cell);
    if (!window)
        return;
    // Falls back to the cell's top-level window when no main window was set, or when the one set
    // has been destroyed (the QPointer then reads null).
    QObject *mainWindow = m_pMainWindow ? m_pMainWindow.data() : window->window();
    const int record = window->GetRecordIndex();
    switch (what) {
    case CWndPreview::kClick:
        SelectCell(cell);
        break;
    case CWndPreview::kDblClick:
        SelectCell(cell);
        // A cell that has no record yet (index -1) is selected but not played.
        if (record >= 0) {
            PostWndMessage(mainWindow, WM_SELECT_TAB, kVideoTab, 0);
            SendWndMessage(mainWindow, WM_PREVIEW_PLAY, kPlayParam, record);
        }
        break;
    case CWndPreview::kRightClick:
        // A right click sends the record index even when it is -1, which happens for a cell that
        // has no record.
        PostWndMessage(mainWindow, WM_RECORD_MENU, static_cast<WPARAM>(record), 0);
        break;
    default:
        break;
    }
}

void CDlgPreview::OnThumbnail(const CPreviewThumbEvent &thumb)
{
    const int j = thumb.Record();
    // The index is checked against the current list's size because the list may have shrunk since
    // the pass copied its records.
    const bool sameList =
        m_pList && thumb.List() == m_nList && j >= 0 && j < static_cast<int>(m_pList->size());
    QString path = thumb.Path();
    if (!sameList) {
        // The list it was made for is gone: nobody will show the file.
        if (thumb.IsNewFile())
            QFile::remove(path);
        return;
    }
    // The record's picture path is stored here, on the UI thread, so a later pass over the same
    // record uses this file instead of making a new one.
    FileGroupEx &record = (*m_pList)[static_cast<size_t>(j)];
    // This happens before the pass check below, so a new picture from an older pass of the same
    // list is still kept in the record.
    if (thumb.IsNewFile()) {
        const QString stored = FromLibraryText(record.szThumbPath, sizeof(record.szThumbPath));
        if (!stored.isEmpty()) {
            // Another pass made this record's picture first: keep that one.
            QFile::remove(path);
            path = stored;
        } else if (UnicodeToAnsi(path, record.szThumbPath, sizeof(record.szThumbPath)) == 0) {
            QFile::remove(path);
            path.clear();
        }
    }
    // A thumbnail of an older pass belongs to a page no longer shown.
    if (thumb.Pass() != m_nPass)
        return;
    CWndPreview *cell = GetCell(thumb.Cell());
    // Only the first eight cells belong to a page, so a cell number from 8 upward is not filled.
    if (!cell || thumb.Cell() >= kCellsPerPage)
        return;
    if (!path.isEmpty())
        cell->SetImagePath(path);
    cell->SetRecordIndex(j);
    cell->SetRecord(&record);
}

void CDlgPreview::OnPassDone(unsigned pass)
{
    // The end of an older pass would stop the newer one.
    if (pass != m_nPass)
        return;
    // The worker has already posted its last message, so StopWorker only joins a thread that is
    // finishing.
    EnableButtons(true);
    StopWorker();
}

bool CDlgPreview::event(QEvent *event)
{
    switch (GetWndMessage(event)) {
    case WM_PREVIEW_CELL: {
        auto *message = static_cast<CWndMessageEvent *>(event);
        OnCellMessage(message->WParam(), static_cast<int>(message->LParam()));
        return true;
    }
    case WM_PREVIEW_THUMB:
        // Only this message carries a subclass with extra fields, so it is checked with
        // dynamic_cast. The message counts as handled even if the cast fails.
        if (auto *thumb = dynamic_cast<CPreviewThumbEvent *>(event))
            OnThumbnail(*thumb);
        return true;
    case WM_PREVIEW_DONE:
        OnPassDone(static_cast<unsigned>(static_cast<CWndMessageEvent *>(event)->WParam()));
        return true;
    default:
        return QWidget::event(event);
    }
}

void CDlgPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CDlgPreview::RecalcLayout()
{
    const int w = width();
    const int h = height();
    // The cells fill the width minus 20 pixels on each side and the height minus the 40-pixel bar
    // at the bottom.
    const RECT cells{kSideMargin, 0, w - kSideMargin, h - kBottomBar};
    m_arrange.Arrange(&cells, 40, CArrangeWindow::kShow, true, true, 4, 2);
    // With a width of 800 the buttons sit at x = 604 (first), 632 (previous), 660 (next) and 688
    // (last), the page edit at 716 and go at 744, each 26 wide.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(w - kButtons[i].rightOffset, h - 36, kButtonWidth, kButtonHeight);
    m_pPageEdit->setGeometry(w - 84, h - 36, kButtonWidth, kButtonHeight);
    const int y = h - 32;
    // Each count sits just right of its 100-pixel right-aligned label. For example, the page count
    // label covers w - 350 to w - 250 and the page count starts at w - 248.
    m_pPageCount->setGeometry(w - 248, y, kCountWidth, kCountHeight);
    // The labels may run leftwards when their text is longer than the place.
    m_pPageCountLabel->setGeometry(w - 300 - kCountWidth, y, 2 * kCountWidth, kCountHeight);
    m_pRecordCount->setGeometry(w - 352, y, kCountWidth, kCountHeight);
    m_pRecordCountLabel->setGeometry(w - 404 - kCountWidth, y, 2 * kCountWidth, kCountHeight);
}

void CDlgPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the background white.
    painter.fillRect(rect(), Qt::white);
}
