/*
 * Paints a skinned progress bar and turns left-button presses, pointer moves and releases into
 * progress messages for a notify object. A press sets the position from the pointer's x and starts
 * a single-shot timer; while the drag lasts, each tick reports a changed position and rearms the
 * timer, and a release or leaving the widget ends the drag. Painting maps the position to a 0..1
 * ratio that sizes the fill and places the thumb.
 */
#include "corvane/widgets/StaticProgress.h"

#include "corvane/widgets/PrivateMessages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

CStaticProgress::CStaticProgress(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true); // moves are reported without a button too
    // Single-shot and rearmed at the end of each tick, so ticks never queue up behind a drag
    // report that is still being handled.
    m_dragTimer.setSingleShot(true);
    m_dragTimer.setInterval(kDragReportMs);
    connect(&m_dragTimer, &QTimer::timeout, this, &CStaticProgress::OnDragTimer);
}

CStaticProgress::~CStaticProgress() = default;

void CStaticProgress::SetRange(int a, int b)
{
    // Equal bounds leave no span to map x onto, so they fall back to 1..100; unequal bounds are
    // sorted, e.g. (50, 10) gives 10..50. The position is not clamped to the new range here.
    if (a == b) {
        a = 1;
        b = 100;
    }
    m_nMin = std::min(a, b);
    m_nMax = std::max(a, b);
    update();
}

void CStaticProgress::GetRange(int *minimum, int *maximum) const
{
    if (minimum)
        *minimum = m_nMin;
    if (maximum)
        *maximum = m_nMax;
}

BOOL CStaticProgress::SetPos(int pos)
{
    if (pos < m_nMin || pos > m_nMax)
        return FALSE;
    m_nPos = pos;
    update();
    return TRUE;
}

void CStaticProgress::SetBitmaps(const QString &background, const QString &fill)
{
    if (background.isEmpty() || fill.isEmpty())
        return;
    m_background = QImage(background);
    m_fill = QImage(fill);
    update();
}

void CStaticProgress::SetThumbBitmap(const QString &path)
{
    if (path.isEmpty())
        return;
    const QImage thumb(path);
    if (thumb.isNull())
        return;
    m_thumb = thumb;
    update();
}

void CStaticProgress::SetTipText(const QString &text)
{
    setToolTip(text);
    if (underMouse() && !text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, this);
}

int CStaticProgress::PosFromX(int x) const
{
    const int w = width();
    if (w <= 0)
        return 0;
    // An x past the right edge counts as the edge. With width 200 and range 1..100, x 100 gives
    // 0.5 * 99 + 1 = 50.5, which truncates to 50. A negative x falls below the minimum and the
    // clamp lifts it.
    const double xr = std::min(x, w);
    const int pos = static_cast<int>(xr / w * (m_nMax - m_nMin) + m_nMin);
    return std::clamp(pos, m_nMin, m_nMax);
}

void CStaticProgress::SetPosFromX(int x)
{
    m_nPos = PosFromX(x);
    update();
}

void CStaticProgress::ShowDragCursor()
{
    if (m_nDragCursor == kDragCursorId)
        setCursor(Qt::ClosedHandCursor);
}

void CStaticProgress::Notify(UINT message, LPARAM lParam, bool send)
{
    if (!m_notify)
        return;
    // wParam is the control id. A destroyed receiver leaves the QPointer null, and then nothing
    // goes out.
    if (send)
        SendWndMessage(m_notify, message, static_cast<WPARAM>(m_nId), lParam);
    else
        PostWndMessage(m_notify, message, static_cast<WPARAM>(m_nId), lParam);
}

void CStaticProgress::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    SetPosFromX(event->position().toPoint().x());
    m_bDragging = TRUE;
    Notify(WM_PROGRESS_DOWN, 0, false);
    // The press position counts as already reported, so the first tick reports only a later move.
    m_nLastReported = m_nPos;
    m_dragTimer.start();
    ShowDragCursor();
}

void CStaticProgress::mouseMoveEvent(QMouseEvent *event)
{
    ShowDragCursor();
    const QPoint point = event->position().toPoint();
    if (m_bDragging)
        SetPosFromX(point.x());
    // x goes in the low 16 bits and y in the high ones, e.g. (10, 3) becomes 0x0003000A; moves are
    // reported with or without a drag.
    const LPARAM packed = static_cast<LPARAM>((static_cast<unsigned>(point.y()) << 16) |
                                              (static_cast<unsigned>(point.x()) & 0xFFFF));
    Notify(WM_PROGRESS_MOVE, packed, false);
}

void CStaticProgress::OnDragTimer()
{
    if (!m_bDragging)
        return;
    if (m_nPos != m_nLastReported) {
        m_nLastReported = m_nPos;
        Notify(WM_PROGRESS_DRAG, m_nPos, true);
    }
    if (m_bDragging) // the owner may have ended the drag while handling it
        m_dragTimer.start();
}

void CStaticProgress::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = FALSE;
    m_dragTimer.stop();
    Notify(WM_PROGRESS_UP, m_nPos, false);
    unsetCursor();
}

void CStaticProgress::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_bDragging = FALSE;
    m_dragTimer.stop();
}

void CStaticProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const double range = m_nMax - m_nMin;
    const double ratio = range > 0 ? std::clamp((m_nPos - m_nMin) / range, 0.0, 1.0) : 0.0;
    if (!m_background.isNull())
        p.drawImage(QRect(0, 0, w, h), m_background);
    if (!m_fill.isNull()) {
        // The fill picture is cropped to the same fraction of its own width and stretched onto
        // that fraction of the bar: ratio 0.25, a 400-pixel picture and a 200-pixel bar draw the
        // left 100 source pixels into 50.
        const int source = static_cast<int>(ratio * m_fill.width());
        const int target = static_cast<int>(ratio * w);
        if (source > 0 && target > 0)
            p.drawImage(QRect(0, 0, target, h), m_fill, QRect(0, 0, source, m_fill.height()));
    }
    if (!m_thumb.isNull()) {
        const int centre = static_cast<int>(w * ratio);
        const int tw = m_thumb.width();
        // The thumb is centred on the fill's edge but kept inside the bar at both ends.
        int left = std::max(centre - tw / 2, 0);
        if (centre + tw / 2 > w)
            left = w - tw;
        // A thumb shorter than the bar is centred vertically; a taller one is squeezed to the
        // bar's height.
        if (m_thumb.height() < h)
            p.drawImage(QPoint(left, (h - m_thumb.height()) / 2), m_thumb);
        else
            p.drawImage(QRect(left, 0, tw, h), m_thumb);
    }
}
