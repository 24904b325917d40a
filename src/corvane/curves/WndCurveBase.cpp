/*
 * A curve window widget with a time scale strip, a plot, a draggable cursor with its time text, a
 * zoom box, a time slider and an optional vertical row bar, all placed in m_areas by RecalcLayout.
 * Painting has two layers. RebuildContent renders the background, plot edges, scale and the
 * subclass's DrawData into a cached pixmap, but only after an Invalidate method marks it dirty.
 * DrawOverlay paints the cursor, time text and zoom box on top at every paint. Zoom, the slider
 * and SetVisibleRange change the scale's window, resync the cursor and slider, and pass the window
 * to the subclass through SetTimeRange.
 */
#include "corvane/curves/WndCurveBase.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/curves/DrawCurve.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndSliderEx.h"
#include "uiskin/DrawHelpers.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace
{
constexpr COLORREF kPlotEdgeColour = RGB(127, 127, 127);

bool Contains(const RECT &rc, QPoint pt)
{
    // Right and bottom edges are exclusive, as with RECT.
    return pt.x() >= rc.left && pt.x() < rc.right && pt.y() >= rc.top && pt.y() < rc.bottom;
}

QRect ToQRect(const RECT &rc)
{
    return RectFromEdges(rc.left, rc.top, rc.right, rc.bottom);
}
} // namespace

CWndCurveBase::CWndCurveBase(QWidget *parent)
    : QWidget(parent), m_cursorPicture(CreateImgObject(IMG_TYPE_BITMAP))
{
    const QString skin = CSetting::GetInstance()->GetSkinFolder();

    m_timeSlider = new CWndSliderEx(this);
    m_timeSlider->SetControlId(kTimeSliderId);
    m_timeSlider->SetNotify(this, WM_SLIDER_POS, WM_SLIDER_DRAG);
    // The thumb starts as the whole day, matching the scale's initial 24H step, and sits at the
    // window's end.
    m_timeSlider->SetThumbRatio(1);
    m_timeSlider->SetVertical(FALSE);
    m_timeSlider->SetRange(0, static_cast<int>(CDrawTimeScale::kDaySeconds));
    m_timeSlider->SetPos(static_cast<int>(m_scale.GetEnd()));
    m_timeSlider->SetBackgroundImages(skin + "slider/slider_bk_left.jpg",
                                      skin + "slider/slider_bk_mid.jpg",
                                      skin + "slider/slider_bk_right.jpg");
    m_timeSlider->SetThumbImages(skin + "slider/slider_thumb_left.png",
                                 skin + "slider/slider_thumb_mid.png",
                                 skin + "slider/slider_thumb_right.png");

    m_rowBar = new CWndPickerSlider(this);
    m_rowBar->SetControlId(kRowBarId);
    m_rowBar->SetNotify(this, WM_SLIDER_POS, WM_SLIDER_DRAG);
    m_rowBar->SetThumbRatio(1);
    m_rowBar->SetVertical(TRUE);
    // The row bar stays hidden until ShowVerticalBar shows it.
    m_rowBar->SetRange(0, 4);
    m_rowBar->hide();

    m_cursorPicture->LoadFile(skin + "curve/time_scale_thumb.png");
    // The single-shot timer hides the zoom box kZoomBoxMs after the last zoom; each Zoom restarts
    // it.
    m_zoomBoxTimer.setSingleShot(true);
    m_zoomBoxTimer.setInterval(kZoomBoxMs);
    connect(&m_zoomBoxTimer, &QTimer::timeout, this, &CWndCurveBase::OnZoomBoxTimer);
    RecalcLayout();
}

CWndCurveBase::~CWndCurveBase() = default;

void CWndCurveBase::RecalcLayout()
{
    const int L = 0, T = 0, R = width(), B = height();
    int textHeight = 0;
    // The text height is measured on a sample that includes CJK glyphs and is never taken below
    // 14.
    GetTextExtentWithFont(12, QStringLiteral("ABC中文"), &textHeight);
    const int th = std::max(14, textHeight);
    m_nTextHeight = th;
    const int v = m_bRowBarShown ? 12 : 0;
    const int dl = L + m_nLeftMargin;
    // 40 pixels on the right stay free for the scale's end label, plus 12 for the row bar when it
    // shows.
    const int dr = R - v - 40;
    const int xm = (dl + dr) / 2;
    // The scale's labels rise above its strip: the strip goes down so far
    // that they end below the cursor's time text.
    constexpr int kScaleHeight = 20;
    const int reach = CDrawTimeScale::LabelReach(kScaleHeight);
    // The plot height left if the cursor text had its own line above the scale: B 200, th 14 and
    // reach 0 give 178 - 42 = 136. When that is less than the subclass needs, the text overlaps
    // the scale and the strip moves up by th.
    const int plotBelowStrip = (B - 22) - (T + th + 4 + reach + kScaleHeight + 4);
    m_bTextOverScale = plotBelowStrip < GetNeededPlotHeight();
    const int st = T + (m_bTextOverScale ? 0 : th) + 4 + reach;
    const int sb = st + kScaleHeight;
    m_areas.data = {dl, T + 4, dr, B - 22};
    m_areas.labelStrip = {dl, T + 4, dr, T + th + 4};
    m_areas.scaleStrip = {dl, st, dr, sb};
    m_areas.header = {L, T, dr, sb};
    // The scale's labels end on its major ticks, 10 px above the strip's
    // bottom: a curve's title may rise that far and these 4 px above the plot.
    static_assert(CDrawCurve::kTitleRise <= 10 + 4);
    m_areas.plot = {dl, sb + 4, dr, B - 22};
    // The zoom box is 60 pixels wide, centred over the plot.
    m_areas.zoomBox = {xm - 30, sb + 14, xm + 30, B - 32};
    m_areas.sliderStrip = {L, B - 12, R, B};
    m_timeSlider->setGeometry(L + 1, B - 12, std::max(R - L - 2, 0), 10);
    if (m_bRowBarShown)
        m_rowBar->setGeometry(R - 48, sb, 8, std::max((B - 22) - sb, 0));
    // Place moves the scale's conversions onto the new strip before the cursor is placed again.
    m_scale.Place(m_areas.scaleStrip);
    // Running MoveCursor again at the same x recomputes its rectangles for the new heights.
    MoveCursor(m_nCursorX);
    InvalidateContent({L, T, R, B});
}

void CWndCurveBase::MoveCursor(int x)
{
    // The old cursor and label areas are repainted before the rectangles change, and the new ones
    // after.
    update(ToQRect(m_rcCursor));
    update(ToQRect(m_rcLabel));
    m_nCursorX = x;
    // The cursor picture is 14 pixels wide, centred on x, reaching from the strip's top to the
    // data area's bottom.
    m_rcCursor = {x - 7, m_areas.scaleStrip.top, x + 7, m_areas.data.bottom};
    RECT label{x - 80, 4, x + 80, m_nTextHeight + 4};
    // A label sticking out of the window is shifted back into it.
    if (label.left < 0) {
        // Left -30 and right 130 become 1..161, keeping the 160-pixel width.
        label.right += 1 - label.left;
        label.left = 1;
    } else if (label.right > width()) {
        label.left -= label.right - (width() - 1);
        label.right = width() - 1;
    }
    m_rcLabel = label;
    update(ToQRect(m_rcCursor));
    update(ToQRect(m_rcLabel));
}

void CWndCurveBase::SyncCursor()
{
    const int x = m_scale.GetCursorX();
    // Skips the repaint when the window's change leaves the cursor at the same pixel.
    if (x != m_nCursorX)
        MoveCursor(x);
}

void CWndCurveBase::SetSliderToWindow()
{
    // The thumb is the window's share of the day, and the position is the window's end.
    m_timeSlider->SetThumbRatio(m_scale.GetSpanFraction());
    m_timeSlider->SetPos(static_cast<int>(m_scale.GetEnd()));
}

void CWndCurveBase::SetVisibleRange(double start, double end)
{
    // A rejected range leaves the window as it was, and the steps below still run.
    m_scale.SetTimeRange(start, end);
    SyncCursor();
    SetSliderToWindow();
    SetTimeRange(m_scale.GetStart(), m_scale.GetEnd());
    InvalidateCurve();
}

void CWndCurveBase::Zoom(bool in)
{
    in ? m_scale.ZoomIn() : m_scale.ZoomOut();
    SyncCursor();
    m_bZoomBoxShown = TRUE;
    m_zoomBoxTimer.start();
    update(ToQRect(m_areas.zoomBox));
    SetSliderToWindow();
    SetTimeRange(m_scale.GetStart(), m_scale.GetEnd());
    InvalidateCurve();
}

void CWndCurveBase::OnZoomBoxTimer()
{
    m_zoomBoxTimer.stop();
    m_bZoomBoxShown = FALSE;
    update(ToQRect(m_areas.zoomBox));
}

void CWndCurveBase::OnTimeSlider(int pos)
{
    // Positions in the last 1% of the day, 85536 and up, snap to 86400.
    if (pos / CDrawTimeScale::kDaySeconds >= 0.99)
        pos = static_cast<int>(CDrawTimeScale::kDaySeconds);
    m_scale.ScrollEndTo(pos);
    SyncCursor();
    SetTimeRange(m_scale.GetStart(), m_scale.GetEnd());
    InvalidateCurve();
}

void CWndCurveBase::ShowVerticalBar(BOOL show)
{
    // Compares as booleans, so any non-zero BOOL counts as shown.
    if (!show == !m_bRowBarShown)
        return;
    m_bRowBarShown = show ? TRUE : FALSE;
    m_rowBar->setVisible(show);
    RecalcLayout();
}

void CWndCurveBase::SetLeftMargin(int pixels)
{
    if (pixels == m_nLeftMargin)
        return;
    m_nLeftMargin = pixels;
    // Only repaints: RecalcLayout reads the margin, so it takes effect at the next layout.
    update();
}

void CWndCurveBase::UpdateTimeText()
{
    // Before the user has placed the cursor there is no time to tell; a text
    // of second 0 would sit over the axis labels at the left.
    if (!m_bCursorPlaced)
        return;
    // The point passed has y 0, since only the cursor's x is kept.
    m_strTimeText = GetTimeText(m_scale.GetCursor(), QPoint(m_nCursorX, 0));
    update(ToQRect(m_rcLabel));
}

void CWndCurveBase::InvalidateContent(const RECT &rect)
{
    m_bContentDirty = true;
    update(ToQRect(rect));
}

void CWndCurveBase::InvalidatePlot()
{
    const RECT &plot = m_areas.plot;
    InvalidateContent({plot.left, plot.top, plot.right, plot.bottom + 10});
}

void CWndCurveBase::InvalidateCurve()
{
    // The right margin too: the scale's end label reaches into it.
    InvalidateContent({0, 0, width(), m_areas.sliderStrip.top});
}

void CWndCurveBase::DrawData(QPainter &p, const RECT &plot, double, double)
{
    DrawRoundRectFrame(p, plot.left, plot.top, plot.right, plot.bottom, 7, 7, RGB(0, 0, 0));
}

void CWndCurveBase::SetTimeRange(double, double)
{
}

QString CWndCurveBase::GetTimeText(double, QPoint)
{
    return m_scale.GetCursorText();
}

void CWndCurveBase::DrawBackground(QPainter &p, const RECT &client)
{
    // The top 40% is a flat fill and the rest a vertical gradient.
    const int split = client.top + static_cast<int>(0.4 * (client.bottom - client.top));
    FillSolidRect(p, client.left, client.top, client.right, split, RGB(255, 255, 255));
    const RECT lower{client.left, split, client.right, client.bottom};
    FillGradientV(&p, &lower, RGB(255, 255, 255), RGB(232, 232, 232));
}

void CWndCurveBase::OnDblClkTime(double, QPoint)
{
}

void CWndCurveBase::ScrollToRow(int)
{
}

void CWndCurveBase::RebuildContent()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels so that it stays sharp on high-DPI screens, and it is
    // reallocated only when that size changes.
    const QSize pixels = size() * ratio;
    if (m_content.size() != pixels) {
        m_content = QPixmap(pixels);
        m_content.setDevicePixelRatio(ratio);
    }
    QPainter p(&m_content);
    const RECT client{0, 0, width(), height()};
    DrawBackground(p, client);
    const RECT &plot = m_areas.plot;
    p.setPen(ColorFromRef(kPlotEdgeColour));
    p.drawLine(plot.left, plot.top, plot.left, plot.bottom);
    p.drawLine(plot.right - 1, plot.top, plot.right - 1, plot.bottom);
    // The scale's last label may reach into the right margin, never past the
    // window's edge (the record bars draw a frame on it).
    m_scale.Draw(p, m_areas.scaleStrip, width() - 2);
    DrawData(p, plot, m_scale.GetStart(), m_scale.GetEnd());
    // Cleared after the rebuild, so updates that touch only the overlay reuse the pixmap.
    m_bContentDirty = false;
}

void CWndCurveBase::DrawOverlay(QPainter &p)
{
    // The cursor is drawn only while its x lies within the data area, edges included.
    if (m_nCursorX >= m_areas.data.left && m_nCursorX <= m_areas.data.right &&
        m_cursorPicture->IsValid())
        m_cursorPicture->DrawRect(&p, &m_rcCursor);
    if (!m_strTimeText.isEmpty()) {
        p.setFont(CreateUiFont(12, 400));
        p.setPen(Qt::black);
        if (m_bTextOverScale) {
            // Over the scale's labels the text needs a ground of its own.
            const QRect text = p.fontMetrics().boundingRect(m_strTimeText);
            const QRect label = ToQRect(m_rcLabel);
            // A ground 6 pixels wider than the text, centred on the label, aligned to its bottom
            // and clipped to it.
            QRect ground(0, 0, text.width() + 6, text.height());
            ground.moveCenter(QPoint(label.center().x(), label.bottom() - text.height() / 2));
            p.fillRect(ground.intersected(label), Qt::white);
        }
        DrawTextLine(p, m_rcLabel.left, m_rcLabel.top, m_rcLabel.right, m_rcLabel.bottom,
                     m_strTimeText, Qt::AlignBottom | Qt::AlignHCenter);
    }
    if (m_bZoomBoxShown) {
        const RECT &box = m_areas.zoomBox;
        p.setPen(ColorFromRef(RGB(202, 202, 202)));
        FillRoundRect(p, box.left, box.top, box.right, box.bottom, 8, 8, RGB(250, 250, 250));
        p.setFont(CreateUiFont(12, 400));
        p.setPen(Qt::black);
        DrawTextLine(p, box.left, box.top, box.right, box.bottom, m_scale.GetStepLabel(),
                     Qt::AlignCenter);
    }
}

void CWndCurveBase::paintEvent(QPaintEvent *event)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The rebuild waits for the paint, so several invalidations before one paint cost a single
    // rebuild.
    if (m_bContentDirty || m_content.isNull())
        RebuildContent();
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawPixmap(0, 0, m_content);
    DrawOverlay(p);
}

void CWndCurveBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CWndCurveBase::PointCursor(QPoint point)
{
    // A point outside the data area leaves the cursor where it was, but once placed, the text is
    // still refreshed for that point.
    if (Contains(m_areas.data, point)) {
        MoveCursor(point.x());
        m_scale.SetCursorFromPoint(point.x());
        m_bCursorPlaced = true;
    }
    if (!m_bCursorPlaced)
        return;
    m_strTimeText = GetTimeText(m_scale.GetCursor(), point);
    update(ToQRect(m_rcLabel));
}

void CWndCurveBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press grabs the mouse until the release (Qt's implicit grab).
    m_bDragging = TRUE;
    setFocus(Qt::MouseFocusReason);
    PointCursor(event->position().toPoint());
}

void CWndCurveBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging)
        PointCursor(event->position().toPoint());
}

void CWndCurveBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = FALSE;
    QWidget::mouseReleaseEvent(event);
}

void CWndCurveBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Plays the cursor's second, which the double click's first press has already set when it fell
    // in the data area.
    if (event->button() == Qt::LeftButton && Contains(m_areas.plot, point))
        OnDblClkTime(m_scale.GetCursor(), point);
}

void CWndCurveBase::wheelEvent(QWheelEvent *event)
{
    // While the row bar is shown and focused, the wheel goes to it. Otherwise a positive vertical
    // delta zooms in, and any other, zero included, zooms out.
    if (m_bRowBarShown && m_rowBar->hasFocus()) {
        event->ignore();
        return;
    }
    Zoom(event->angleDelta().y() > 0);
    event->accept();
}

bool CWndCurveBase::event(QEvent *event)
{
    const UINT message = GetWndMessage(event);
    if (message == WM_SLIDER_POS || message == WM_SLIDER_DRAG) {
        const auto *m = static_cast<const CWndMessageEvent *>(event);
        // The sender's id comes in WParam and the position in LParam.
        const int pos = static_cast<int>(m->LParam());
        if (m->WParam() == static_cast<WPARAM>(kTimeSliderId))
            OnTimeSlider(pos);
        else if (message == WM_SLIDER_POS)
            ScrollToRow(pos);
        return true;
    }
    return QWidget::event(event);
}
