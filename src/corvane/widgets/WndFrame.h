// Light grey panel with a rounded outline hosting one plain child window
// (the map's parent window).
#pragma once

#include "platform/wintypes.h"

#include <QWidget>

class CWndFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kChildId = 401;

    explicit CWndFrame(QWidget *parent = nullptr);

    QWidget *GetChild() const { return m_pChild; }
    // Native window of the hosted child (made native on first request).
    HWND GetChildHwnd() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_pChild = nullptr; // child, owned by Qt
};
