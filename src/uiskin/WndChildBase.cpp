/*
 * Lets a child widget move its top-level window with a plain left drag. The window manager's own
 * move is tried first. Only when it is refused does the widget grab the mouse and shift the window
 * by the change in global cursor position, on each move and again on release.
 */
#include "uiskin/WndChildBase.h"

#include <QMouseEvent>
#include <QWindow>

bool StartSystemMove(QWidget *window)
{
    if (!window)
        return false;
    // False when the window has no native handle yet, or when the platform refuses the move.
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

bool IsPlainLeftDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return buttons == Qt::LeftButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
}

CWndChildBase::CWndChildBase(QWidget *parent) : QWidget(parent)
{
}

void CWndChildBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_bDragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A modified press would never move the window by hand; keep the window
    // manager out of it as well.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (StartSystemMove(window()))
        return;
    m_bDragging = TRUE;
    m_ptLast = event->globalPosition().toPoint();
    // The grab keeps moves and the release coming here even when the cursor leaves the widget.
    grabMouse();
}

void CWndChildBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && IsPlainLeftDrag(event->buttons(), event->modifiers())) {
        const QPoint now = event->globalPosition().toPoint();
        // With the last position at (100,100) and now at (105,98), the window moves by (5,-2).
        window()->move(window()->pos() + (now - m_ptLast));
        m_ptLast = now;
    }
    QWidget::mouseMoveEvent(event);
}

void CWndChildBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bDragging && event->button() == Qt::LeftButton) {
        const QPoint now = event->globalPosition().toPoint();
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            window()->move(window()->pos() + (now - m_ptLast));
        m_bDragging = FALSE;
        releaseMouse();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
