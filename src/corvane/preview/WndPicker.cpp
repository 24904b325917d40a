/*
 * Renders every item once into an off-screen strip picture in LoadItems, then paints by copying
 * the slice that starts at m_nOffset into the view rectangle, with the hover and selection frames
 * drawn on top. Geometry flows from resizeEvent to RecalcLayout (arrow and view rectangles), then
 * to Layout (item, picture and caption rectangles at 16:9), then to LoadItems. Mouse, wheel and
 * arrow auto-scroll only change the offset, selection or hover. They post select, scroll and
 * activate messages to the notify target, and WM_RECORD_MENU to the main window. Nothing but the
 * background and arrows is painted until LoadItems has rendered the strip, because paintEvent
 * checks m_bReady.
 */
#include "corvane/preview/WndPicker.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/trace.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace
{
constexpr COLORREF kBackground = 0xF2F2F2;    // RGB(242,242,242)
constexpr COLORREF kCaptionText = 0x282828;   // RGB(40,40,40)
constexpr COLORREF kItemFrame = 0x8C8B8B;     // RGB(139,139,140)
constexpr COLORREF kHoverFrame = 0x282828;    // RGB(40,40,40)
constexpr COLORREF kSelectedFrame = 0x0000FF; // RGB(255,0,0)
constexpr COLORREF kArrowPressed = 0x7C7C7C;  // RGB(124,124,124)
constexpr COLORREF kArrowNormal = 0x494949;   // RGB(73,73,73)
constexpr COLORREF kArrowFramePressed = 0xA6A6A6;
constexpr COLORREF kArrowFrameNormal = 0x636363;

// The picture at the size it is drawn, read scaled where the format allows.
QImage LoadScaled(const QString &path, QSize size)
{
    // An empty path yields a null image, so the item gets only its caption and frame.
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    // Decoding at the target size avoids scaling later. When the reader fails, LoadBitmapFile's
    // result is drawn stretched into the picture rectangle instead.
    reader.setScaledSize(size);
    QImage picture = reader.read();
    if (picture.isNull())
        picture = LoadBitmapFile(path);
    return picture;
}
} // namespace

CWndPicker::CWndPicker(QWidget *parent) : QWidget(parent)
{
    // Tracking delivers move events with no button held, which the hover frame needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // While an arrow is held, each tick scrolls kAutoScrollStep pixels, that is 20 px every 15 ms.
    m_autoScroll.setInterval(kAutoScrollMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &CWndPicker::OnAutoScroll);
}

PickerItem CWndPicker::GetItem(int n) const
{
    // Out-of-range indexes return a default-constructed item.
    if (n < 0 || n >= GetCount())
        return PickerItem();
    return m_items[static_cast<size_t>(n)];
}

void CWndPicker::Clear(int newCount)
{
    m_items.clear();
    m_strip = QPixmap();
    m_bReady = false;
    // A count that does not reach past the selection would leave it beyond the end.
    if (newCount <= m_nSelected) {
        m_nOffset = 0;
        m_nSelected = 0;
        m_nHover = 0;
    }
    update();
}

void CWndPicker::SetNotify(QObject *target, UINT activate, UINT select, UINT scroll)
{
    m_pTarget = target;
    m_uActivate = activate;
    m_uSelect = select;
    m_uScroll = scroll;
}

void CWndPicker::SetVertical(BOOL vertical)
{
    // The view rectangle, the item size and the strip all depend on orientation, so everything is
    // laid out and rendered again.
    m_bVertical = vertical;
    RecalcLayout();
}

void CWndPicker::SetArrowsVisible(BOOL visible)
{
    m_bArrowsShown = visible;
    // The view rectangle keeps its end margins whether or not the arrows are shown.
    update(m_rcArrows[0]);
    update(m_rcArrows[1]);
}

void CWndPicker::SetArrowImages(int arrow, const QString &normal, const QString &pressed)
{
    if (arrow < 0 || arrow > 1)
        return;
    // The slots run: [0] first arrow normal, [1] first arrow pressed, [2] second arrow normal, [3]
    // second arrow pressed.
    m_arrowImages[static_cast<size_t>(arrow * 2)] = normal;
    m_arrowImages[static_cast<size_t>(arrow * 2 + 1)] = pressed;
}

void CWndPicker::RecalcLayout()
{
    const int w = width();
    const int h = height();
    if (m_bVertical) {
        // Arrows are 20 long but the view is inset 24 from each end. For a horizontal width of
        // 300, the arrows span x 0–19 and 280–299, and the view starts at x 24 with width 252.
        m_rcArrows[0] = QRect(0, 0, w, kArrowLength);
        m_rcArrows[1] = QRect(0, h - kArrowLength, w, kArrowLength);
        m_rcView = QRect(0, kEndMargin, w, std::max(0, h - 2 * kEndMargin));
    } else {
        m_rcArrows[0] = QRect(0, 0, kArrowLength, h);
        m_rcArrows[1] = QRect(w - kArrowLength, 0, kArrowLength, h);
        m_rcView = QRect(kEndMargin, 0, std::max(0, w - 2 * kEndMargin), h);
    }
    // Layout must run before LoadItems, because the strip's size comes from the item size.
    Layout();
    LoadItems();
}

void CWndPicker::Layout()
{
    // An empty view keeps the previous item size, which starts at 80x80.
    if (m_rcView.isEmpty())
        return;
    if (m_bVertical) {
        const int w = m_rcView.width();
        // Example for a view width of 162: a = 160 / (16/9) = 90. The item is 162x106, the picture
        // is 160x90 at (1,0), and the caption is 160x16 starting at y 90.
        const int a = static_cast<int>((w - 2) / (16.0 / 9.0));
        m_itemSize = QSize(w, a + kCaptionHeight);
        m_rcPicture = QRect(QPoint(1, 0), QPoint(w - 1, a) - QPoint(1, 1));
        m_rcCaption = QRect(QPoint(1, a), QPoint(w - 1, a + kCaptionHeight) - QPoint(1, 1));
    } else {
        const int h = m_rcView.height();
        // Example for a height of 106: a = 90 * 16/9 = 160. The item is 162x106, the picture is
        // 160x90 at (1,0), and the caption is 160x16 at y 90; the 2 extra pixels of width are the
        // border.
        const int a = static_cast<int>((h - kCaptionHeight) * 16.0 / 9.0);
        m_itemSize = QSize(a + 2, h);
        m_rcPicture = QRect(QPoint(1, 0), QPoint(a + 1, h - kCaptionHeight) - QPoint(1, 1));
        m_rcCaption = QRect(QPoint(1, h - kCaptionHeight), QPoint(a + 1, h) - QPoint(1, 1));
    }
}

void CWndPicker::LoadItems()
{
    OutputDebugStringA("CWndPicker::LoadItems()\n");
    const int n = GetCount();
    const int step = GetItemLength() + GetGap();
    // With no items, or before any layout has run, only a repaint happens and no strip is
    // rendered.
    if (n == 0 || GetItemLength() <= 0) {
        update();
        return;
    }
    // The strip spans all items along the axis and one item's breadth across it.
    const QSize size = m_bVertical ? QSize(m_itemSize.width(), GetStripLength())
                                   : QSize(GetStripLength(), m_itemSize.height());
    QImage strip(size, QImage::Format_RGB32);
    strip.fill(ColorFromRef(kBackground));
    {
        QPainter painter(&strip);
        painter.setFont(CreateUiFont(10, 400));
        // Pictures and captions are drawn 1 px right in a vertical strip and 2 px down in a
        // horizontal one. The item frames are not shifted.
        const QPoint shift = m_bVertical ? QPoint(1, 0) : QPoint(0, 2);
        // Items that share a picture (the placeholders before a search fills
        // the strip) decode it once.
        QString lastPath;
        QImage image;
        for (int i = 0; i < n; ++i) {
            const QPoint origin = m_bVertical ? QPoint(0, i * step) : QPoint(i * step, 0);
            const QRect picture = m_rcPicture.translated(origin + shift);
            const QString &path = m_items[static_cast<size_t>(i)].picture;
            // Only consecutive items share a decode, so paths A, B, A are decoded three times. i
            // == 0 forces a load even if the first path equals the initial lastPath.
            if (i == 0 || path != lastPath)
                image = LoadScaled(path, picture.size());
            lastPath = path;
            if (!image.isNull())
                painter.drawImage(picture, image);
            painter.setPen(ColorFromRef(kCaptionText));
            painter.drawText(m_rcCaption.translated(origin + shift),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             m_items[static_cast<size_t>(i)].caption);
            const QRect item(origin, m_itemSize);
            DrawRectFrame(painter, item.left(), item.top(), item.left() + item.width(),
                          item.top() + item.height(), kItemFrame);
        }
    }
    m_strip = QPixmap::fromImage(strip);
    m_bReady = true;
    // GetRenderCount reports this counter.
    ++m_nRenders;
    update();
}

QRect CWndPicker::ItemRect(int n) const
{
    // Example: item length 162, gap 1, offset 100. Item 2 starts at 2*163 - 100 = 226 past the
    // view's start.
    const int p = n * (GetItemLength() + GetGap()) - m_nOffset;
    return m_bVertical
               ? QRect(m_rcView.left(), m_rcView.top() + p, m_itemSize.width(), m_itemSize.height())
               : QRect(m_rcView.left() + p, m_rcView.top(), m_itemSize.width(),
                       m_itemSize.height());
}

void CWndPicker::SetSelection(int n)
{
    // Selecting the already-selected index posts nothing, so clicking it again sends no select
    // message.
    if (n == m_nSelected || n < 0 || n >= GetCount())
        return;
    m_nSelected = n;
    update(m_rcView);
    PostWndMessage(m_pTarget, m_uSelect, static_cast<WPARAM>(n), 0);
}

int CWndPicker::GetStripLength() const
{
    const int n = GetCount();
    // n items have n-1 gaps. For 3 items of length 162 with gap 1, the length is 488.
    return n == 0 || GetItemLength() <= 0 ? 0 : n * (GetItemLength() + GetGap()) - GetGap();
}

void CWndPicker::SetOffset(int offset)
{
    const int view = GetViewLength();
    const int strip = GetStripLength();
    // When the strip fits inside the view, the offset is left as it is. Otherwise it is clamped:
    // for a strip of 488 and a view of 252, the offset stays within 0–236.
    if (view >= strip)
        return;
    offset = std::clamp(offset, 0, strip - view);
    if (offset == m_nOffset)
        return;
    m_nOffset = offset;
    update(m_rcView);
}

void CWndPicker::ScrollToItem(int n)
{
    if (GetCount() == 0)
        return;
    // The view scrolls as little as possible. An item starting before the view is aligned to the
    // view's start, one ending past it is aligned to the view's end, and a fully visible item does
    // not move the view.
    n = std::clamp(n, 0, GetCount() - 1);
    const int length = GetItemLength();
    const int p = n * (length + GetGap());
    if (p < m_nOffset)
        SetOffset(p);
    else if (p + length > m_nOffset + GetViewLength())
        SetOffset(p + length - GetViewLength());
}

int CWndPicker::PositionAlong(QPoint point) const
{
    return m_bVertical ? point.y() - m_rcView.top() : point.x() - m_rcView.left();
}

int CWndPicker::IndexAt(QPoint point) const
{
    const int step = GetItemLength() + GetGap();
    // The result is not checked against the count. SetSelection and DrawItemFrame reject indexes
    // past the last item. Example: offset 100, point 30 px into the view, step 163 gives (130)/163
    // = 0.
    return step > 0 ? (m_nOffset + PositionAlong(point)) / step : 0;
}

void CWndPicker::PostScrollPos()
{
    const int length = GetItemLength();
    if (length <= 0)
        return;
    const int o = m_nOffset;
    // The two values are 1-based item numbers computed from the item length without the gap. With
    // length 162, offset 100 and view 252: first = 0+1+1 = 2 and last = 352/162 = 2.
    const int first = o / length + 1 + (o % length != 0 ? 1 : 0);
    const int last = (GetViewLength() + o) / length;
    PostWndMessage(m_pTarget, m_uScroll, static_cast<WPARAM>(first), last);
}

double CWndPicker::GetVisibleFraction() const
{
    const int length = GetItemLength();
    if (GetCount() == 0 || length <= 0 || GetViewLength() >= GetStripLength())
        return 1.0;
    // Example: view 252, length 162, 10 items gives (252/162)/10 ≈ 0.156. A result of 1.0 means
    // everything fits.
    return (static_cast<double>(GetViewLength()) / length) / GetCount();
}

void CWndPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CWndPicker::DrawArrow(QPainter &painter, int arrow) const
{
    const QRect &r = m_rcArrows[static_cast<size_t>(arrow)];
    const bool pressed = m_arrowPressed[static_cast<size_t>(arrow)];
    // The arrows are drawn as pictures only when all four paths are set. Otherwise both are drawn
    // as filled rounded rectangles.
    const bool pictures = std::none_of(m_arrowImages.begin(), m_arrowImages.end(),
                                       [](const QString &path) { return path.isEmpty(); });
    if (pictures) {
        // The bool pressed adds 0 or 1, picking the pressed variant of this arrow.
        DrawBitmapFileStretched(painter, m_arrowImages[static_cast<size_t>(arrow * 2 + pressed)],
                                r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        return;
    }
    painter.setPen(ColorFromRef(pressed ? kArrowFramePressed : kArrowFrameNormal));
    FillRoundRect(painter, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), 2, 2,
                  pressed ? kArrowPressed : kArrowNormal);
}

void CWndPicker::DrawItemFrame(QPainter &painter, int n, COLORREF colour) const
{
    if (n < 0 || n >= GetCount())
        return;
    const QRect item = ItemRect(n);
    // Frames of items scrolled out of view are skipped.
    if (!item.intersects(m_rcView))
        return;
    DrawRectFrame(painter, item.left(), item.top(), item.left() + item.width(),
                  item.top() + item.height(), colour);
}

void CWndPicker::PaintItems(QPainter &painter) const
{
    // Only the part in view is copied; the frames go on top of it.
    painter.save();
    // The clip keeps the frames of partly visible items out of the end margins.
    painter.setClipRect(m_rcView);
    const QRect source = m_bVertical ? QRect(0, m_nOffset, m_rcView.width(), m_rcView.height())
                                     : QRect(m_nOffset, 0, m_rcView.width(), m_rcView.height());
    painter.drawPixmap(m_rcView.topLeft(), m_strip, source);
    // The selection frame is drawn last, so it covers the hover frame when both are on the same
    // item.
    DrawItemFrame(painter, m_nHover, kHoverFrame);
    DrawItemFrame(painter, m_nSelected, kSelectedFrame);
    painter.restore();
}

void CWndPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillSolidRect(painter, 0, 0, width(), height(), kBackground);
    if (m_bArrowsShown) {
        DrawArrow(painter, 0);
        DrawArrow(painter, 1);
    }
    if (m_bReady)
        PaintItems(painter);
}

int CWndPicker::ArrowAt(QPoint point) const
{
    // Hidden arrows cannot be pressed, so a click there falls through to the view check.
    if (!m_bArrowsShown)
        return -1;
    for (int arrow = 0; arrow < 2; ++arrow)
        if (m_rcArrows[static_cast<size_t>(arrow)].contains(point))
            return arrow;
    return -1;
}

void CWndPicker::ClickAt(QPoint point)
{
    const int n = IndexAt(point);
    // Scrolling first brings a partly visible clicked item fully into view before it is selected.
    ScrollToItem(n);
    SetSelection(n);
}

void CWndPicker::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        const int arrow = ArrowAt(point);
        if (arrow >= 0) {
            m_arrowPressed[static_cast<size_t>(arrow)] = true;
            // Pressing does not scroll at once; the first step comes with the first timer tick.
            m_nAutoScrollDirection = arrow == 0 ? -1 : 1;
            m_autoScroll.start();
            update(m_rcArrows[static_cast<size_t>(arrow)]);
        } else if (m_rcView.contains(point)) {
            ClickAt(point);
        }
    } else if (event->button() == Qt::RightButton && m_rcView.contains(point)) {
        // The menu opens for an item that was already selected before this click.
        const bool wasSelected = IndexAt(point) == m_nSelected && m_nSelected < GetCount();
        ClickAt(point);
        if (wasSelected) {
            QObject *mainWindow = m_pMainWindow ? m_pMainWindow.data() : window();
            PostWndMessage(mainWindow, WM_RECORD_MENU, static_cast<WPARAM>(m_nSelected), 0);
        }
    }
}

void CWndPicker::StopAutoScroll()
{
    const bool running = m_autoScroll.isActive();
    m_autoScroll.stop();
    m_nAutoScrollDirection = 0;
    // The scroll position is posted once when auto-scroll ends, not on every tick.
    if (running)
        PostScrollPos();
}

void CWndPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Releasing the left button clears both pressed flags wherever the pointer is.
    m_arrowPressed = {};
    update(m_rcArrows[0]);
    update(m_rcArrows[1]);
    StopAutoScroll();
}

void CWndPicker::OnAutoScroll()
{
    ScrollBy(m_nAutoScrollDirection * kAutoScrollStep);
}

void CWndPicker::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    for (size_t arrow = 0; arrow < 2; ++arrow)
        if (m_arrowPressed[arrow] && !m_rcArrows[arrow].contains(point)) {
            m_arrowPressed[arrow] = false;
            update(m_rcArrows[arrow]);
        }
    // Hover changes only inside the view; leaving the view keeps the last hover index.
    if (m_rcView.contains(point)) {
        const int hover = IndexAt(point);
        if (hover != m_nHover) {
            m_nHover = hover;
            update(m_rcView);
        }
    }
}

void CWndPicker::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_rcView.contains(event->position().toPoint()))
        PostWndMessage(m_pTarget, m_uActivate, static_cast<WPARAM>(m_nSelected), 0);
}

void CWndPicker::wheelEvent(QWheelEvent *event)
{
    // Both orientations use the vertical wheel delta. A horizontal strip falls back to the
    // horizontal delta when the vertical one is zero. A negative delta scrolls forward 40 px.
    const int delta = m_bVertical || event->angleDelta().y() != 0 ? event->angleDelta().y()
                                                                  : event->angleDelta().x();
    if (delta == 0)
        return;
    ScrollBy(delta < 0 ? kWheelStep : -kWheelStep);
    // Unlike auto-scroll, each wheel step posts its scroll position.
    PostScrollPos();
}
