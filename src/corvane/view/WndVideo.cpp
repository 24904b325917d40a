/*
 * One video cell of the playback view. It owns the CWndView child that the engine draws into
 * through its native window, keeps that child fitted inside the cell by the film-mode setting, and
 * paints the frame in the selection colour. Presses select the cell, and drags become zoom pans
 * sent to the owner in thousandths, always in the order SetOffsetStart(on 1), SetOffsetEnd moves,
 * then SetOffsetStart(on 0). A right press builds a menu from the current settings and hands the
 * chosen command to the owner.
 */
#include "corvane/view/WndVideo.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/WindowShape.h"
#include "corvane/view/VideoCellOwner.h"
#include "corvane/view/WndView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

namespace
{

// Level 0 is 100 percent, which is no zoom; higher levels enlarge up to 400 percent.
constexpr std::array<int, CWndVideo::kZoomLevels> kZoomPercent = {100, 120, 140, 170, 200,
                                                                  240, 290, 340, 400};
// Every zoom step is centred on the middle of the picture, 500/500.
constexpr int kCentre = 500;         // zoom centre in thousandths
constexpr int kChannelFileCells = 8; // cells 0..7 carry the channel-file entries
// The frame runs 1 px in from the cell's edge and is 1 px wide; the picture
// window stays inside it so that the selection can be seen.
constexpr int kPictureInset = 2;

// The command is stored as the action's data and read back in ShowMenu. Only checked entries are
// made checkable, so unchecked options show no mark.
QAction *AddEntry(QMenu &menu, int textId, int command, bool checked = false)
{
    QAction *action = menu.addAction(LangText(textId));
    action->setData(command);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    return action;
}

// The file name of a channel path: after its last '\' or '/'.
QString FileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when there is no separator, so mid(0) returns the whole path. For
    // example, "a\b/c.x" gives "c.x".
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

} // namespace

CWndVideo::CWndVideo(QWidget *parent) : QWidget(parent)
{
    // The child's native window id is what GetViewWindow hands to the engine.
    m_pView = new CWndView(this);
    m_pView->setObjectName(QStringLiteral("picture"));
    m_pView->show();
    // Tracking delivers moves with no button held, which lets OnMouseMove notice a release it
    // never saw.
    setMouseTracking(true);
}

CWndVideo::~CWndVideo() = default;

HWND CWndVideo::GetViewWindow() const
{
    // winId() creates the native window if it does not exist yet.
    return static_cast<HWND>(m_pView->winId());
}

QImage CWndVideo::GetVideoBackground() const
{
    return m_pOwner ? m_pOwner->GetVideoBackground() : QImage();
}

void CWndVideo::SetSelected(bool selected)
{
    m_bSelected = selected;
    repaint();
}

void CWndVideo::SetPictureSize(int width, int height)
{
    // Zero or negative sizes fall back to 352×288, so the aspect ratio in FitView never divides by
    // zero.
    m_nPictureWidth = width > 0 ? width : 352;
    m_nPictureHeight = height > 0 ? height : 288;
}

int CWndVideo::ZoomPercent(int level)
{
    return kZoomPercent[static_cast<size_t>(std::clamp(level, 0, kZoomLevels - 1))];
}

void CWndVideo::SetZoomLevel(int level)
{
    level = std::clamp(level, 0, kZoomLevels - 1);
    // Repeating the current level sends nothing. The owner is told only while a recording is open.
    if (level == m_nZoomLevel)
        return;
    m_nZoomLevel = level;
    if (m_pOwner && m_pOwner->IsOpen())
        m_pOwner->SetZoom(m_nIndex, kCentre, kCentre, ZoomPercent(level));
}

void CWndVideo::FitView()
{
    int left = kPictureInset;
    int top = kPictureInset;
    int right = width() - kPictureInset;
    int bottom = height() - kPictureInset;

    int w = 0;
    int h = 0;
    // The setting offsets are in picture pixels and are scaled to the box. For example, with a 400
    // px box, an 800 px picture and offset 8, left moves out by 8*400/800 = 4.
    if (m_pOwner && m_pOwner->GetChannelVideoSize(m_nIndex, &w, &h) && w > 0 && h > 0) {
        const CSetting *s = CSetting::GetInstance();
        left = left - s->GetWindowOffset(0) * (right - left) / w;
        right = right + s->GetWindowOffset(1) * (right - left) / w;
        top = top - s->GetWindowOffset(2) * (bottom - top) / h;
        bottom = bottom + s->GetWindowOffset(3) * (bottom - top) / h;
    }

    // Mode 1 stretches the view over the box. Modes 2 and 3 go to MoveWindowKeepAspect, and any
    // other mode letterboxes the picture below.
    const int mode = CSetting::GetInstance()->GetFilmMode();
    if (mode == 1) {
        m_pView->setGeometry(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
        return;
    }
    const int boxW = right - left;
    const int boxH = bottom - top;
    // An empty box leaves the view where it was.
    if (boxW <= 0 || boxH <= 0)
        return;
    if (mode == 2 || mode == 3) {
        MoveWindowKeepAspect(m_pView, left, top, right, bottom, mode);
        return;
    }
    const int pw = m_nPictureWidth;
    const int ph = m_nPictureHeight;
    int fitW = boxW;
    int fitH = boxH;
    // Aspect ratios are compared in integer hundredths. For example, a 400×200 box (200) against a
    // 352×288 picture (122) is wider, so fitW = 352*200/288 = 244 and the view starts (400-244)/2
    // = 78 px in.
    if (static_cast<int>(boxW * 100.0 / boxH) > static_cast<int>(pw * 100.0 / ph)) {
        fitW = std::min(static_cast<int>(static_cast<double>(pw) * boxH / ph), boxW);
        fitH = boxH;
    } else {
        fitW = boxW;
        fitH = std::min(static_cast<int>(static_cast<double>(boxW) * ph / pw), boxH);
    }
    m_pView->setGeometry(left + (boxW - fitW) / 2, top + (boxH - fitH) / 2, fitW, fitH);
}

void CWndVideo::OnViewExposed()
{
    // Exposure makes the owner ask the engine to draw again.
    if (m_pOwner)
        m_pOwner->RedrawPictures();
}

void CWndVideo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FillSolidRect(p, 0, 0, width(), height(), RGB(242, 245, 249));
    FillSolidRect(p, 1, 1, width() - 1, height() - 1, RGB(244, 244, 244));
    // The frame is red while the cell is selected and grey otherwise.
    DrawRoundRectFrame(p, 1, 1, width() - 1, height() - 1, 5, 5,
                       m_bSelected ? RGB(255, 0, 50) : RGB(194, 194, 194));
}

void CWndVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The region's 5 px rounding matches the frame's corner radius.
    FitView();
    SetClientRoundRegion(this, 5, 5);
}

QPoint CWndVideo::Thousandths(const QPoint &posInCell) const
{
    // Sizes floored at 1 avoid dividing by zero. For example, x 100 in a 400 px cell gives 250.
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    return QPoint(posInCell.x() * 1000 / w, posInCell.y() * 1000 / h);
}

void CWndVideo::OnLButtonDown(const QPoint &posInCell)
{
    // A press always selects the cell. Panning starts only when zoomed in.
    if (m_pOwner)
        m_pOwner->SelectCell(m_nIndex);
    if (m_nZoomLevel == 0 || !m_pOwner)
        return;
    m_bPanning = true;
    const QPoint t = Thousandths(posInCell);
    m_pOwner->SetOffsetStart(m_nIndex, 1, t.x(), t.y());
}

void CWndVideo::OnMouseMove(const QPoint &posInCell, Qt::MouseButtons buttons)
{
    // A pan lasts while the left button is held; a release this cell never
    // saw (it landed elsewhere, or a popup took the pointer) ends it here.
    if (m_bPanning && !(buttons & Qt::LeftButton))
        EndPan();
    setCursor(Qt::ArrowCursor);
    if (!m_bPanning || !m_pOwner)
        return;
    const QPoint t = Thousandths(posInCell);
    m_pOwner->SetOffsetEnd(m_nIndex, t.x(), t.y());
}

void CWndVideo::EndPan()
{
    // Ending twice sends the owner nothing the second time.
    if (!m_bPanning)
        return;
    m_bPanning = false;
    if (m_pOwner)
        m_pOwner->SetOffsetStart(m_nIndex, 0, 0, 0);
}

void CWndVideo::OnDoubleClick()
{
    if (m_pOwner)
        m_pOwner->OnCellDblClk(m_nIndex);
}

void CWndVideo::OnRButtonDown(const QPoint &globalPos)
{
    // Selects the cell and may start a pan like a left press; ShowMenu then ends that pan before
    // the menu opens.
    OnLButtonDown(mapFromGlobal(globalPos));
    ShowMenu(globalPos);
}

void CWndVideo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->globalPosition().toPoint());
}

void CWndVideo::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->position().toPoint(), event->buttons());
}

void CWndVideo::mouseReleaseEvent(QMouseEvent *)
{
    // Any release on the cell (its border or the bars beside the picture)
    // ends a pan, whichever button it was.
    EndPan();
}

void CWndVideo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnDoubleClick();
}

void CWndVideo::BuildMenu(QMenu &menu) const
{
    // The menu is rebuilt from the current settings each time it opens.
    menu.clear();
    const CSetting *s = CSetting::GetInstance();
    const int film = s->GetFilmMode();
    const bool open = m_pOwner && m_pOwner->IsOpen();
    const bool fullScreen = m_pOwner && m_pOwner->IsFullScreen();

    AddEntry(menu, 10609, kCmdLayout1);
    AddEntry(menu, 10610, kCmdLayout4);
    AddEntry(menu, 10611, kCmdLayout9);
    menu.addSeparator();
    // Only the entry for the current film mode is checked.
    AddEntry(menu, 10638, kCmdFill, film == 1);
    AddEntry(menu, 10639, kCmdProportion, film == 0);
    AddEntry(menu, 10646, kCmdWide, film == 2);
    AddEntry(menu, 10647, kCmdClassic, film == 3);
    if (open) {
        menu.addSeparator();
        AddEntry(menu, 10643, kCmdMirror, m_pOwner->IsMirrored(m_nIndex));
        AddEntry(menu, 10644, kCmdMirrorAll, m_pOwner->AreAllMirrored());
    }
    menu.addSeparator();
    if (s->GetShowMenuParamSetting() == 1)
        AddEntry(menu, 10601, kCmdSettings);
    // The text depends on full-screen state; the command is the same either way.
    AddEntry(menu, fullScreen ? 10645 : 10620, kCmdFullScreen);
    menu.addSeparator();
    // Full screen offers the bar toggle; a windowed view offers the map and curve toggles.
    if (fullScreen) {
        AddEntry(menu, 10670, kCmdShowBar, s->GetShowBar() == 1);
    } else {
        AddEntry(menu, 10668, kCmdShowMap, s->GetShowMap() == 1);
        AddEntry(menu, 10669, kCmdShowCurve, s->GetShowCurve() == 1);
    }

    // Channel-file entries require an open record, a cell below 8 within the channel count, and a
    // path with a directory separator.
    const FileGroupEx *record = open ? m_pOwner->GetCurrentRecord() : nullptr;
    if (!record || m_nIndex >= kChannelFileCells)
        return;
    const FileGroup &group = record->group;
    const int count = std::min(group.nCount, REELFMT_MAX_CHANNELS);
    if (m_nIndex >= count)
        return;
    // qstrnlen keeps the read inside the path buffer even without a terminator.
    const QString path = QString::fromUtf8(group.szPath[m_nIndex],
                                           qstrnlen(group.szPath[m_nIndex], REELFMT_PATH_LEN));
    if (!path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')))
        return;
    // For example, channel number 0 with path ".../ch1.264" gives text 10004 followed by
    // "1:ch1.264".
    const QString channel = QStringLiteral("%1%2:%3")
                                .arg(LangText(10004))
                                .arg(group.nChannel[m_nIndex] + 1)
                                .arg(FileNameOf(path));
    menu.addSeparator();
    // The command is the base plus the cell index, decoded again at the end of OnMenuCommand.
    menu.addAction(LangText(10039) + QLatin1Char(' ') + channel)
        ->setData(kCmdDeleteFirst + m_nIndex);
    menu.addSeparator();
    menu.addAction(LangText(20604) + QLatin1Char(' ') + channel)->setData(kCmdCopyFirst + m_nIndex);
}

void CWndVideo::ShowMenu(const QPoint &globalPos)
{
    // The menu takes the pointer: a pan the press began cannot go on.
    EndPan();
    QMenu menu(this);
    BuildMenu(menu);
    // exec blocks until the menu closes and returns null when it is dismissed.
    QAction *chosen = menu.exec(globalPos);
    if (chosen)
        OnMenuCommand(chosen->data().toInt());
}

void CWndVideo::OnMenuCommand(int command)
{
    if (!m_pOwner)
        return;
    CSetting *s = CSetting::GetInstance();
    // The film mode is shared through the settings, so every cell is refitted, not only this one.
    const auto setFilm = [&](int mode) {
        s->SetFilmMode(mode);
        m_pOwner->RefitCells();
    };
    switch (command) {
    case kCmdLayout1:
        m_pOwner->SetLayout1();
        return;
    case kCmdLayout4:
        m_pOwner->SetLayout4();
        return;
    case kCmdLayout9:
        m_pOwner->SetLayout9();
        return;
    case kCmdSettings:
        m_pOwner->ShowConfigDialog();
        return;
    case kCmdFill:
        setFilm(1);
        return;
    case kCmdProportion:
        setFilm(0);
        return;
    case kCmdWide:
        setFilm(2);
        return;
    case kCmdClassic:
        setFilm(3);
        return;
    case kCmdMirror:
        m_pOwner->ToggleMirror(m_nIndex);
        return;
    case kCmdMirrorAll:
        m_pOwner->ToggleMirrorAll();
        return;
    case kCmdFullScreen:
        m_pOwner->ToggleFullScreen();
        return;
    case kCmdShowMap:
        // Any non-zero value toggles to 0.
        s->SetShowMap(s->GetShowMap() ? 0 : 1);
        m_pOwner->NotifyLayoutChanged();
        return;
    case kCmdShowCurve:
        s->SetShowCurve(s->GetShowCurve() ? 0 : 1);
        m_pOwner->NotifyLayoutChanged();
        return;
    case kCmdShowBar:
        s->SetShowBar(s->GetShowBar() ? 0 : 1);
        m_pOwner->NotifyLayoutChanged();
        return;
    default:
        break;
    }
    // Commands outside both eight-wide ranges are ignored.
    if (command >= kCmdDeleteFirst && command < kCmdDeleteFirst + kChannelFileCells)
        m_pOwner->PostDeleteChannelFile(command);
    else if (command >= kCmdCopyFirst && command < kCmdCopyFirst + kChannelFileCells)
        m_pOwner->PostCopyChannelFile(command);
}
