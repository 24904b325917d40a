// The program's own slider and scroll bar: a track and a thumb whose length
// is a fraction of the track, horizontal or vertical, moved by clicking,
// dragging and the wheel. It reports to an owner with two owner-chosen
// messages (wParam the control id, lParam the position), both posted.
#pragma once

#include "platform/wintypes.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPainter;

class CWndPickerSlider : public QWidget
{
    Q_OBJECT
public:
    explicit CWndPickerSlider(QWidget *parent = nullptr);

    void SetControlId(int id) { m_nId = id; }
    int GetControlId() const { return m_nId; }
    // Applied only when maximum > minimum; the position is not moved.
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    // Clamped to the range; the owner is not told.
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    void SetVertical(BOOL vertical);
    BOOL IsVertical() const { return m_bVertical; }
    // Kept within 0.01..0.99.
    void SetThumbRatio(double ratio);
    double GetThumbRatio() const { return m_dThumbRatio; }
    // A message number of 0 means that report is not sent.
    void SetNotify(QObject *owner, UINT clickMessage, UINT dragMessage);
    BOOL IsDragging() const { return m_bDragging; }

    QSize GetThumbSize() const;
    // Where the thumb is drawn for the current position.
    QRect GetThumbRect() const;
    int PosFromPoint(QPoint point) const;

protected:
    virtual void DrawBackground(QPainter &p, int left, int top, int right, int bottom,
                                BOOL vertical);
    virtual void DrawThumb(QPainter &p, const QRect &thumb, BOOL vertical);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void SetPosFromPoint(QPoint point);
    void Notify(UINT message) const;

    int m_nId = 0;
    BOOL m_bVertical = FALSE;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    BOOL m_bDragging = FALSE;
    double m_dThumbRatio = 1.0;
    QPointer<QObject> m_owner;
    UINT m_uClickMsg = 0;
    UINT m_uDragMsg = 0;
};
