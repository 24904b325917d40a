// A bitmap-skinned bar (seek bar, volume bar): background, a fill drawn from
// the left up to the position and a thumb at the fill's edge. Presses, drags,
// releases and every pointer move are reported to a notify object with the
// progress messages (the drag report is sent, the others posted).
#pragma once

#include "platform/wintypes.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CStaticProgress : public QWidget
{
    Q_OBJECT
public:
    // Drag reports come at most this often, and only on change.
    static constexpr int kDragReportMs = 50;
    // The program's drag cursor (shown as a closed hand).
    static constexpr int kDragCursorId = 164;

    explicit CStaticProgress(QWidget *parent = nullptr);
    ~CStaticProgress() override;

    void SetControlId(int id) { m_nId = id; }
    int GetControlId() const { return m_nId; }
    // Either order; equal values give 1..100.
    void SetRange(int a, int b);
    void GetRange(int *minimum, int *maximum) const;
    int GetPos() const { return m_nPos; }
    // FALSE outside the range (nothing changes).
    BOOL SetPos(int pos);
    void SetBitmaps(const QString &background, const QString &fill);
    void SetThumbBitmap(const QString &path);
    void SetNotifyWnd(QObject *receiver) { m_notify = receiver; }
    void SetDragCursor(int cursorId) { m_nDragCursor = cursorId; }
    void SetHostWnd(QObject *host) { m_host = host; }
    BOOL IsDragging() const { return m_bDragging; }
    // The bar's tooltip text (rich text allowed); shown at once while hovered.
    void SetTipText(const QString &text);

    int PosFromX(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // One tick of the drag timer.
    void OnDragTimer();

private:
    void SetPosFromX(int x);
    void ShowDragCursor();
    void Notify(UINT message, LPARAM lParam, bool send);

    int m_nId = 0;
    int m_nMin = 1;
    int m_nMax = 100;
    int m_nPos = 0;
    int m_nLastReported = 0;
    QImage m_background;
    QImage m_fill;
    QImage m_thumb;
    BOOL m_bDragging = FALSE;
    QPointer<QObject> m_notify;
    QPointer<QObject> m_host; // kept for the owner; nothing reads it
    int m_nDragCursor = 0;
    QTimer m_dragTimer;
};
