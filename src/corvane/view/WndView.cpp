/*
 * Keeps a native child window out of Qt's painting while the engine plays into it. Otherwise it
 * paints black, the cell's background image and an optional note. It hands every mouse event to
 * its owning CWndVideo in the cell's coordinates. SetPlaying switches the paint-on-screen
 * attribute, and paintEngine follows m_bPlaying, so the two always change together.
 */
#include "corvane/view/WndView.h"

#include "corvane/foundation/WindowShape.h"
#include "corvane/view/VideoCellOwner.h"
#include "corvane/view/WndVideo.h"

#include <QMouseEvent>
#include <QPainter>

CWndView::CWndView(CWndVideo *cell) : QWidget(cell), m_pCell(cell)
{
    // A native window of its own gives the engine a window to draw into, and the next attribute
    // keeps the parent cell from being made native as well.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Qt neither clears nor fills this window before a paint event, so nothing erases what the
    // engine drew.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Moves with no button held also reach OnMouseMove.
    setMouseTracking(true);
}

CWndView::~CWndView() = default;

void CWndView::SetPlaying(bool playing)
{
    if (m_bPlaying == playing)
        return;
    m_bPlaying = playing;
    // While the engine draws here, Qt must neither paint nor flush its
    // backing store into this window.
    setAttribute(Qt::WA_PaintOnScreen, playing);
    update();
}

QPaintEngine *CWndView::paintEngine() const
{
    // Null while playing, so no QPainter can open on the window; paintEvent returns before making
    // one.
    return m_bPlaying ? nullptr : QWidget::paintEngine();
}

void CWndView::paintEvent(QPaintEvent *)
{
    if (m_bPlaying) {
        // Uncovered (a popup closed over it): what the engine drew is gone.
        m_pCell->OnViewExposed();
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage background = m_pCell ? m_pCell->GetVideoBackground() : QImage();
    if (!background.isNull())
        p.drawImage(rect(), background);
    if (!m_strNote.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_strNote);
    }
}

void CWndView::SetNote(const QString &note)
{
    if (m_strNote == note)
        return;
    m_strNote = note;
    update();
}

void CWndView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetClientRoundRegion(this, 5, 5);
}

void CWndView::mousePressEvent(QMouseEvent *event)
{
    // The view is a direct child of the cell, so mapToParent gives the cell coordinates that
    // OnLButtonDown and OnMouseMove expect.
    const QPoint inCell = mapToParent(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pCell->OnLButtonDown(inCell);
    else if (event->button() == Qt::RightButton)
        m_pCell->OnRButtonDown(event->globalPosition().toPoint());
}

void CWndView::mouseReleaseEvent(QMouseEvent *)
{
    m_pCell->EndPan();
}

void CWndView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pCell->OnDoubleClick();
}

void CWndView::mouseMoveEvent(QMouseEvent *event)
{
    m_pCell->OnMouseMove(mapToParent(event->position().toPoint()), event->buttons());
}
