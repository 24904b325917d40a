/*
 * Draws a track and a thumb, and maps pointer and wheel input to a position within the range. The
 * thumb's length comes from the thumb ratio, with a minimum. Its place comes from the position's
 * fraction of the range, and pointer coordinates map back to positions the same way. Presses and
 * wheel steps post the click message, and moves while dragging post the drag message.
 */
#include "corvane/widgets/WndPickerSlider.h"

#include "corvane/foundation/DrawHelpers.h"
#include "uiskin/WndMessageEvent.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace
{
constexpr COLORREF kTrackColour = 0xF2F2F2;
constexpr COLORREF kThumbFill = 0xE9DAC3;
constexpr COLORREF kThumbFrame = 0xDACAB0;
constexpr int kMinThumbWidth = 20;
constexpr int kMinThumbHeight = 50;
} // namespace

CWndPickerSlider::CWndPickerSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void CWndPickerSlider::SetRange(int minimum, int maximum)
{
    // Rejecting maximum <= minimum keeps the range divisor in GetThumbRect nonzero.
    if (maximum <= minimum)
        return;
    m_nMin = minimum;
    m_nMax = maximum;
}

void CWndPickerSlider::SetPos(int pos)
{
    // With range 0..100, SetPos(150) stores 100.
    if (pos == m_nPos)
        return;
    m_nPos = std::clamp(pos, m_nMin, m_nMax);
    update();
}

void CWndPickerSlider::SetVertical(BOOL vertical)
{
    if (vertical == m_bVertical)
        return;
    m_bVertical = vertical;
    update();
}

void CWndPickerSlider::SetThumbRatio(double ratio)
{
    // A ratio above 0.99 becomes 0.99 and one at or below 0.00001 becomes 0.01; values in between,
    // such as 0.005, stay as given.
    if (ratio > 0.99)
        ratio = 0.99;
    else if (ratio <= 0.00001)
        ratio = 0.01;
    if (ratio == m_dThumbRatio)
        return;
    m_dThumbRatio = ratio;
    update();
}

void CWndPickerSlider::SetNotify(QObject *owner, UINT clickMessage, UINT dragMessage)
{
    m_owner = owner;
    m_uClickMsg = clickMessage;
    m_uDragMsg = dragMessage;
}

QSize CWndPickerSlider::GetThumbSize() const
{
    // The length is ratio × extent less 2, but at least 50 tall or 20 wide: width 300 at ratio 0.1
    // gives 28, and at 0.05 gives 13, which is raised to 20.
    if (m_bVertical)
        return {width(), std::max(static_cast<int>(height() * m_dThumbRatio - 2), kMinThumbHeight)};
    return {std::max(static_cast<int>(width() * m_dThumbRatio - 2), kMinThumbWidth), height()};
}

QRect CWndPickerSlider::GetThumbRect() const
{
    const QSize thumb = GetThumbSize();
    const int w = width();
    const int h = height();
    const double ratio = static_cast<double>(m_nPos - m_nMin) / (m_nMax - m_nMin);
    // Horizontal: the thumb is centred on ratio × width and pushed inside the track; width 300,
    // thumb 28 and position 50 of 0..100 give left 136.
    if (!m_bVertical) {
        const int centre = static_cast<int>(w * ratio);
        int left = centre - thumb.width() / 2;
        if (left < 0)
            left = 0;
        else if (left + thumb.width() > w)
            left = w - thumb.width();
        const int top = thumb.height() < h ? (h - thumb.height()) / 2 : 0;
        return {left, top, thumb.width(), thumb.height()};
    }
    // Vertical: the top moves over the height less the thumb, so the thumb stays inside; height
    // 200, thumb 50 and ratio 0.5 give top 75.
    int top = static_cast<int>((h - thumb.height()) * ratio);
    if (top + thumb.height() > h)
        top = h - thumb.height();
    return {0, top, thumb.width(), thumb.height()};
}

int CWndPickerSlider::PosFromPoint(QPoint point) const
{
    const int extent = m_bVertical ? height() : width();
    if (extent <= 0)
        return 0;
    const int at = m_bVertical ? point.y() : point.x();
    const QSize thumb = GetThumbSize();
    const int thumbLength = m_bVertical ? thumb.height() : thumb.width();
    // Within half a thumb of the far end the thumb cannot go further: the end.
    if (at > extent || at + thumbLength / 2 >= extent)
        return m_nMax;
    // With width 300 and range 0..100, x 150 gives 50. x 290 with a 28-wide thumb gives 100 by the
    // end rule above, and a negative x clamps to the minimum.
    const int pos = static_cast<int>(static_cast<double>(at) / extent * (m_nMax - m_nMin) + m_nMin);
    return std::clamp(pos, m_nMin, m_nMax);
}

void CWndPickerSlider::SetPosFromPoint(QPoint point)
{
    SetPos(PosFromPoint(point));
}

void CWndPickerSlider::Notify(UINT message) const
{
    // wParam is the control id and lParam the position; a null or destroyed owner, or a 0 message,
    // posts nothing.
    if (m_owner && message)
        PostWndMessage(m_owner, message, static_cast<WPARAM>(m_nId), m_nPos);
}

void CWndPickerSlider::DrawBackground(QPainter &p, int left, int top, int right, int bottom, BOOL)
{
    if (m_nMax < m_nMin)
        return;
    FillSolidRect(p, left, top, right, bottom, kTrackColour);
}

void CWndPickerSlider::DrawThumb(QPainter &p, const QRect &thumb, BOOL vertical)
{
    const int corner = vertical ? 6 : 8;
    const int right = thumb.x() + thumb.width();
    const int bottom = thumb.y() + thumb.height();
    FillRoundRect(p, thumb.x(), thumb.y(), right, bottom, corner, corner, kThumbFill);
    DrawRoundRectFrame(p, thumb.x(), thumb.y(), right, bottom, corner, corner, kThumbFrame);
}

void CWndPickerSlider::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Qt's backing store is the off-screen buffer; one pass paints it.
    QPainter p(this);
    DrawBackground(p, 0, 0, width(), height(), m_bVertical);
    DrawThumb(p, GetThumbRect(), m_bVertical);
}

void CWndPickerSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press grabs the mouse until the release (Qt's implicit grab).
    setFocus(Qt::MouseFocusReason);
    m_bDragging = TRUE;
    SetPosFromPoint(event->position().toPoint());
    Notify(m_uClickMsg);
}

void CWndPickerSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bDragging)
        return;
    SetPosFromPoint(event->position().toPoint());
    // Posted on every move while dragging, even when the position did not change.
    Notify(m_uDragMsg);
}

void CWndPickerSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = FALSE;
    QWidget::mouseReleaseEvent(event);
}

void CWndPickerSlider::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel is ignored so that a parent can take it.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // Turning the wheel away from the user steps one position down, and towards the user one up. A
    // step past either end is dropped, but the event is still accepted.
    const int pos = delta > 0 ? m_nPos - 1 : m_nPos + 1;
    if (pos >= m_nMin && pos <= m_nMax) {
        SetPos(pos);
        Notify(m_uClickMsg);
    }
    event->accept();
}
