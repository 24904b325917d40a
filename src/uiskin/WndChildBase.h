// A child window that drags its top-level window with the left button.
#pragma once

#include "platform/wintypes.h"

#include <QPoint>
#include <QWidget>

class CWndChildBase : public QWidget
{
    Q_OBJECT
public:
    explicit CWndChildBase(QWidget *parent = nullptr);

    BOOL IsDragging() const { return m_bDragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BOOL m_bDragging = FALSE;
    QPoint m_ptLast; // global position of the last move
};

// Starts moving window from a press at globalPos: through the window manager
// when it offers it; returns false when the caller must move by hand.
bool StartSystemMove(QWidget *window);
// Whether the buttons and modifiers of a move keep a manual drag going: only
// the left button, without Shift or Control.
bool IsPlainLeftDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
