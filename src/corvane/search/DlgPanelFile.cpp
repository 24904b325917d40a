/*
 * Builds the file panel's children once, lays them out against the panel's rectangle and routes
 * the search panel's posted window messages. CreateChildren makes a hidden list widget, plain
 * frames for the preview, calendar and record bars, and the search panel, wired to the main window
 * and to this panel before its OnInitDialog runs. PutWindow later swaps a frame for a real window.
 * RecalcLayout runs after creation, after each swap and on every resize. event() turns messages
 * into a view switch, a search request or a forwarded preview-done notice.
 */
#include "corvane/search/DlgPanelFile.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/search/DlgFileType.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QFrame>
#include <QPainter>
#include <algorithm>

namespace
{
// Commands the search panel posts in the WPARAM of WM_FILETYPE_BUTTON; OnFileTypeButton ignores
// any other value.
constexpr WPARAM kShowView = 1022, kDriveChosen = 1023;
} // namespace

CDlgPanelFile::CDlgPanelFile(QWidget *parent) : QWidget(parent)
{
}

CDlgPanelFile::~CDlgPanelFile() = default;

QWidget *CDlgPanelFile::MakePlaceholder(const QString &name)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->show();
    return frame;
}

void CDlgPanelFile::CreateChildren()
{
    // A second call returns here, so the children are never made twice.
    if (m_pSearchPanel)
        return;
    // The list view is never shown: its buttons stay hidden and nothing
    // fills it.
    m_pListWnd = new QWidget(this);
    m_pListWnd->setObjectName(QStringLiteral("fileList"));
    m_pListWnd->hide();
    m_pPreviewWnd = MakePlaceholder(QStringLiteral("preview"));
    m_pCalendarWnd = MakePlaceholder(QStringLiteral("calendar"));
    m_pSearchPanel = new CDlgFileType(this);
    m_pSearchPanel->setObjectName(QStringLiteral("searchPanel"));
    // The main window must already be set on this panel; a later SetMainWindow here does not reach
    // the search panel.
    m_pSearchPanel->SetMainWindow(m_pMainWindow);
    m_pSearchPanel->SetFilePanel(this);
    connect(m_pSearchPanel, &CDlgFileType::browseRequested, this,
            &CDlgPanelFile::openFolderRequested);
    m_pSearchPanel->OnInitDialog();
    m_pSearchPanel->show();
    m_pRecordBarsWnd = MakePlaceholder(QStringLiteral("recordBars"));
    // Layout runs only once all five children exist: RecalcLayout checks just the list widget and
    // then sets geometry on the calendar, preview and record bars without further checks.
    RecalcLayout();
}

void CDlgPanelFile::PutWindow(QWidget *&place, QWidget *window)
{
    // A null window, or the one already in place, is ignored, so the current window is never
    // deleted and then reused.
    if (!window || window == place)
        return;
    // The new window takes the old one's visibility; with no previous window it is shown.
    const bool visible = place ? !place->isHidden() : true;
    // The old window is deleted, not reparented, so any pointer to the placeholder frame dangles
    // after this.
    delete place;
    place = window;
    place->setParent(this);
    place->setVisible(visible);
    RecalcLayout();
}

void CDlgPanelFile::SetCalendarWindow(QWidget *window)
{
    PutWindow(m_pCalendarWnd, window);
}

void CDlgPanelFile::SetPreviewWindow(QWidget *window)
{
    PutWindow(m_pPreviewWnd, window);
}

void CDlgPanelFile::SetRecordBarsWindow(QWidget *window)
{
    PutWindow(m_pRecordBarsWnd, window);
}

void CDlgPanelFile::EnableSearch(BOOL enable)
{
    if (m_pSearchPanel)
        m_pSearchPanel->EnableButtons(enable);
}

QString CDlgPanelFile::GetFolder() const
{
    return m_pSearchPanel ? m_pSearchPanel->GetFolder() : QString();
}

void CDlgPanelFile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CDlgPanelFile::RecalcLayout()
{
    // Until CreateChildren has made the list widget, resize events do nothing.
    if (!m_pListWnd)
        return;
    const QRect c = rect();
    const int H = c.height();
    // Margins are 3 px left and right, 5 px top and 4 px bottom; right() and bottom() are
    // inclusive, hence the +1.
    const int L = c.left() + 3, R = c.right() + 1 - 3, T = c.top() + 5, B = c.bottom() + 1 - 4;
    // The record bars take a fifth of the height; e.g. a 400 px panel gives h = 80.
    const int h = static_cast<int>(0.2 * H);
    const CSetting *settings = CSetting::GetInstance();
    int searchHeight =
        settings && settings->GetShowAlarmType() ? kSearchHeightWithAlarm : kSearchHeight;
    const int right = L + kCalendarWidth;
    if (m_pSearchPanel)
        searchHeight = std::max(searchHeight, m_pSearchPanel->GetNeededHeight(R - right));

    m_pCalendarWnd->setGeometry(L, T, kCalendarWidth, H - h - 11);
    m_pSearchPanel->setGeometry(right, T, R - right, searchHeight);
    int lower = B;
    if (settings && settings->GetShowTimeChannel()) {
        // The bars fill the last h px above the bottom margin and the views stop 2 px above them;
        // e.g. H = 400 gives B = 396, h = 80 and lower = 314.
        lower = B - h - 2;
        m_pRecordBarsWnd->setGeometry(L, B - h, R - L, h);
        m_pRecordBarsWnd->show();
    } else {
        m_pCalendarWnd->setGeometry(L, T, kCalendarWidth, B - T);
        m_pRecordBarsWnd->hide();
    }
    // Preview and list share one rectangle under the search panel and ShowView picks which shows;
    // e.g. T = 5, searchHeight 114 and lower 314 give y = 119 and height 195.
    const QRect viewRect(right, T + searchHeight, R - right, lower - (T + searchHeight));
    m_pPreviewWnd->setGeometry(viewRect);
    m_pListWnd->setGeometry(viewRect);
    update();
}

void CDlgPanelFile::ShowView(int id)
{
    if (!m_pPreviewWnd)
        return;
    // Any id other than 1176 shows the list instead of the preview.
    const bool preview = id == CDlgFileType::kPreviewViewId;
    m_pPreviewWnd->setVisible(preview);
    m_pListWnd->setVisible(!preview);
}

bool CDlgPanelFile::event(QEvent *event)
{
    switch (GetWndMessage(event)) {
    // WParam carries the command and LParam its value, the view id for kShowView.
    case WM_FILETYPE_BUTTON: {
        const auto *message = static_cast<CWndMessageEvent *>(event);
        OnFileTypeButton(message->WParam(), message->LParam());
        return true;
    }
    case WM_RECORD_BARS_CHANGED:
        update();
        return true;
    case WM_PREVIEW_DONE:
        // Falls back to the parent when no main window was set.
        PostWndMessage(m_pMainWindow ? m_pMainWindow : parent(), WM_PANEL_PREVIEW_DONE, 0, 0);
        return true;
    default:
        return QWidget::event(event);
    }
}

void CDlgPanelFile::OnFileTypeButton(WPARAM command, LPARAM value)
{
    // kShowView passes the view id on; kDriveChosen asks the main window, or the top-level window
    // without one, for a search with kSearchPanelFolder as its source.
    if (command == kShowView)
        ShowView(static_cast<int>(value));
    else if (command == kDriveChosen)
        PostWndMessage(m_pMainWindow ? m_pMainWindow : window(), WM_SEARCH_REQUEST,
                       kSearchPanelFolder, 0);
}

void CDlgPanelFile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int y = 1;
    // Without a File tab both gap edges sit at the right edge, so only the first line is drawn and
    // it spans the full width.
    int gapLeft = width(), gapRight = width();
    if (m_pFileTab) {
        // The tab's position is mapped through the top-level window into panel coordinates, so the
        // top line breaks exactly under the tab.
        const QRect tab(m_pFileTab->mapTo(window(), QPoint(0, 0)), m_pFileTab->size());
        const QPoint topLeft = mapFrom(window(), tab.topLeft());
        gapLeft = topLeft.x();
        gapRight = topLeft.x() + tab.width();
    }
    painter.setPen(ColorFromRef(kLineColour));
    if (gapLeft > 0)
        painter.drawLine(0, y, std::min(gapLeft, width()) - 1, y);
    if (gapRight < width())
        painter.drawLine(std::max(gapRight, 0), y, width() - 1, y);
    const int r = 5, bottom = height() - 1, right = width() - 1;
    // Two arcs of radius 5 drawn at the bottom-left and bottom-right corners.
    DrawArc(painter, kLineColour, r, bottom - r, r, 180.0f, 90.0f);
    DrawArc(painter, kLineColour, right - r, bottom - r, r, 270.0f, 90.0f);
}
