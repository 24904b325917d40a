// The playback view: children, layout, painting and message dispatch.
#include "corvane/view/DlgVideo.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/PlaybackHost.h"
#include "corvane/view/WndVideo.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"

#include <QFile>
#include <QPainter>
#include <cstring>

// The clock calls OnClock every kClockMs. The first-pictures limit is single-shot, so a channel
// that never draws still ends the wait once, kFirstPicturesLimitMs after it is started.
CDlgVideo::CDlgVideo(QWidget *parent) : QWidget(parent)
{
    m_clock.setInterval(kClockMs);
    connect(&m_clock, &QTimer::timeout, this, &CDlgVideo::OnClock);
    m_firstPicturesLimit.setSingleShot(true);
    m_firstPicturesLimit.setInterval(kFirstPicturesLimitMs);
    connect(&m_firstPicturesLimit, &QTimer::timeout, this, &CDlgVideo::OnFirstPicturesShown);
}

CDlgVideo::~CDlgVideo()
{
    // Both timers stop first, so neither OnClock nor OnFirstPicturesShown runs while the player
    // and the cells are being taken down.
    m_clock.stop();
    m_firstPicturesLimit.stop();
    // The engine stops drawing into the cells before their windows go.
    m_player.Stop();
    m_player.CloseFile();
    // The thumbnail files named by the records still in the list are removed from disk.
    DeleteThumbnails();
}

void CDlgVideo::OnInitDialog()
{
    // m_pCtrlBar doubles as the done flag: a second call returns here, before a second set of
    // cells is made.
    if (m_pCtrlBar)
        return;
    // Cell i is named kFirstCellId + i (cell 2 is "1103") and is added to m_arrange in index
    // order, so arrange index and cell index agree.
    for (int i = 0; i < kCells; ++i) {
        auto *cell = new CWndVideo(this);
        cell->setObjectName(QString::number(kFirstCellId + i));
        cell->SetOwner(this);
        cell->SetIndex(i);
        cell->SetSelected(false);
        cell->show();
        m_cells[static_cast<size_t>(i)] = cell;
        m_arrange.AddWindow(cell);
    }
    // m_nSelected starts at 0, so cell 0 is marked unless something selected another before.
    m_cells[static_cast<size_t>(m_nSelected)]->SetSelected(true);

    m_pCtrlBar = new CDlgCtrlBar(this);
    m_pCtrlBar->SetOwner(this);
    // The bar gets the view's width less the 4-pixel margins that Layout uses. The width is
    // clamped at zero for a view that is not sized yet.
    m_pCtrlBar->resize(std::max(width() - 8, 0), CDlgCtrlBar::kHeight);
    m_pCtrlBar->OnInitDialog();
    m_pCtrlBar->SetOwnerWindow(this);
    // Both bars send their WM_PROGRESS_ messages here, where event() hands them to OnProgress.
    m_pCtrlBar->GetSeekBar()->SetNotifyWnd(this);
    m_pCtrlBar->GetVolumeBar()->SetNotifyWnd(this);
    m_pCtrlBar->show();

    // GetWndNum holds the grid side that SetLayout1/4/9 store (1, 2 or 3), so n * n is the cell
    // count. For example, 2 gives ArrangeForCount(4).
    const int n = CSetting::GetInstance()->GetWndNum();
    ArrangeForCount(n * n);
    Layout();
}

CWndVideo *CDlgVideo::GetVideoCell(int n) const
{
    // An index outside 0..kCells-1 gives nullptr instead of reading past the array.
    return n >= 0 && n < kCells ? m_cells[static_cast<size_t>(n)] : nullptr;
}

QImage CDlgVideo::GetVideoBackground() const
{
    return m_pHost ? m_pHost->GetVideoBackground() : QImage();
}

bool CDlgVideo::IsMainMaximized() const
{
    return m_pHost && m_pHost->IsMaximized();
}

void CDlgVideo::ShowDriverOSD()
{
    if (m_pTools)
        m_pTools->ShowDriverOSD();
}

void CDlgVideo::ShowPlateOSD()
{
    if (m_pTools)
        m_pTools->ShowPlateOSD();
}

bool CDlgVideo::IsConverting() const
{
    return m_pTools && m_pTools->IsConverting();
}

void CDlgVideo::GetFileInfo(FileInfo *info) const
{
    // A null out-pointer is ignored, both here and in GetTerminalInfo.
    if (info)
        *info = m_fileInfo;
}

void CDlgVideo::GetTerminalInfo(TerminalInfo *info) const
{
    if (info)
        *info = m_terminal;
}

void CDlgVideo::SetPosition(const QString &longitude, const QString &latitude)
{
    m_strLongitude = longitude;
    m_strLatitude = latitude;
}

const FileGroupEx *CDlgVideo::GetCurrentRecord() const
{
    // The result is nullptr when m_nCurrent is -1 (the record that played was removed) or past the
    // end of the list.
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_list.size()))
        return nullptr;
    return &m_list[static_cast<size_t>(m_nCurrent)];
}

void CDlgVideo::GetClipMarks(int *a, int *b) const
{
    if (a)
        *a = m_nMarkA;
    if (b)
        *b = m_nMarkB;
}

void CDlgVideo::SetClipMarks(int a, int b, bool aSet)
{
    m_nMarkA = a;
    m_nMarkB = b;
    m_bMarkASet = aSet;
    if (m_pCtrlBar)
        m_pCtrlBar->UpdateMarks();
}

void CDlgVideo::DeleteThumbnails()
{
    // qstrnlen stops at REELFMT_PATH_LEN, so a path field without a terminator is not read past
    // its end. An empty path removes nothing.
    for (const FileGroupEx &record : m_list) {
        const QString path =
            QString::fromUtf8(record.szThumbPath, qstrnlen(record.szThumbPath, REELFMT_PATH_LEN));
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

void CDlgVideo::SetFileList(std::vector<FileGroupEx> list)
{
    // A list that follows the removal of the recording that played has no
    // record current either: play must not start one the user did not choose.
    if (m_nCurrent >= 0)
        m_nCurrent = 0;
    // The old list's thumbnail files are deleted before that list is replaced, because afterwards
    // no record names them. A -1 current index stays -1; any other value is reset to 0.
    DeleteThumbnails();
    m_list = std::move(list);
}

QRect CDlgVideo::GetCellArea() const
{
    // The cell area is inset 2 pixels from each edge. kBarRoom is kept free at the bottom for the
    // control bar, except in full screen with the show-bar setting at 0.
    QRect area = rect().adjusted(2, 2, -2, -2);
    const bool barHidden = m_bFullScreen && CSetting::GetInstance()->GetShowBar() == 0;
    if (!barHidden)
        area.setBottom(area.bottom() - kBarRoom);
    return area;
}

namespace
{
RECT ToRect(const QRect &r)
{
    // QRect's right and bottom are inclusive and RECT's are exclusive, hence the +1. For example,
    // QRect(2, 2, 100x50) has right() 101 and gives a RECT right of 102.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
} // namespace

void CDlgVideo::ArrangeCells(int mode)
{
    const RECT area = ToRect(GetCellArea());
    // Mode 10 is the one that SetLayout1 passes: only the selected cell is shown, instead of a
    // grid.
    if (mode == 10)
        m_arrange.ShowSingle(&area, m_nSelected);
    else
        m_arrange.Arrange(&area, mode, CArrangeWindow::kShow, true);
    OnCellsFitted();
}

void CDlgVideo::ArrangeForCount(int n)
{
    ArrangeCells(CArrangeWindow::ModeForCount(n));
}

void CDlgVideo::Layout()
{
    // Before OnInitDialog there are no cells and no bar, so early resize events do nothing.
    if (!m_pCtrlBar)
        return;
    const RECT area = ToRect(GetCellArea());
    // Resize refits the cells in the mode that is already set, unlike ArrangeCells, which sets a
    // mode.
    m_arrange.Resize(&area, CArrangeWindow::kShow);
    OnCellsFitted();
    const bool barHidden = m_bFullScreen && CSetting::GetInstance()->GetShowBar() == 0;
    // The bar goes into the kBarRoom strip with 4-pixel side margins. While it is hidden in full
    // screen, it keeps its old geometry.
    if (!barHidden)
        m_pCtrlBar->setGeometry(4, height() - kBarRoom, std::max(width() - 8, 0),
                                CDlgCtrlBar::kHeight);
}

void CDlgVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CDlgVideo::SetFullScreen(bool on)
{
    // The flag is stored before the init check, so GetCellArea and Layout see it once the children
    // exist.
    m_bFullScreen = on;
    if (!m_pCtrlBar)
        return;
    // The bar shows outside full screen, and in full screen only when GetShowBar is 1.
    const bool showBar = !on || CSetting::GetInstance()->GetShowBar() == 1;
    const bool changed = m_pCtrlBar->isVisible() != showBar;
    m_pCtrlBar->setVisible(showBar);
    // Layout runs again when the bar's visibility changed, because the cell area then gains or
    // loses kBarRoom. It also runs on every exit from full screen.
    if (changed || !on)
        Layout();
}

void CDlgVideo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    FillSolidRect(p, 0, 0, w, h, RGB(255, 255, 255));
    DrawRoundRectFrame(p, 0, 0, w, h, 8, 8, RGB(127, 127, 127));
    DrawCornerMarks(p, 0, 0, w, h, RGB(230, 230, 230), true, true, true, true);
}

bool CDlgVideo::event(QEvent *event)
{
    // GetWndMessage gives 0 for events that are not window messages; those go to QWidget
    // unchanged.
    const UINT message = GetWndMessage(event);
    if (message == 0)
        return QWidget::event(event);
    const auto *m = static_cast<const CWndMessageEvent *>(event);
    switch (message) {
    case WM_PLAY_COMMAND:
        OnPlayCommand(static_cast<int>(m->WParam()));
        return true;
    case WM_INIT_DRAW:
        OnInitDraw(static_cast<int>(m->WParam()));
        return true;
    case WM_END_OF_FILE:
        // WParam carries the generation of the open that ended, so OnEndOfFile can compare it with
        // m_nGeneration.
        OnEndOfFile(m->WParam(), static_cast<int>(m->LParam()));
        return true;
    case WM_PLAY_AT_TIME:
        // Only a WParam of 1034 plays; a message with any other value is still consumed.
        if (m->WParam() == 1034)
            PlayAtTime(static_cast<INT64>(m->LParam()));
        return true;
    case WM_PROGRESS_DOWN:
    case WM_PROGRESS_DRAG:
    case WM_PROGRESS_UP:
    case WM_PROGRESS_MOVE:
        // All four bar messages go to one handler, which tells the seek bar from the volume bar by
        // the id in WParam.
        OnProgress(message, static_cast<int>(m->WParam()), m->LParam());
        return true;
    default:
        return QWidget::event(event);
    }
}
