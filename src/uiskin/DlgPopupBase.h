// Base of every popup dialog: borderless, painted with the popup theme's
// frame and background, a title bar with the caption and a close button, and
// dragging from any point that is not a control.
#pragma once

#include "platform/wintypes.h"

#include <QDialog>
#include <QPoint>

class CWndPopoTitle;
class QPainter;

class CDlgPopupBase : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgPopupBase(QWidget *parent = nullptr);
    ~CDlgPopupBase() override;

    // Caption shown by the title bar.
    void SetTitle(const QString &text);
    CWndPopoTitle *GetTitleBar() const { return m_pTitle; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    static void MoveTo(int x, int y, QWidget *window);
    // A popup placed for good no longer follows drags.
    void SetMovable(bool movable) { m_bMovable = movable; }

    // Makes the popup's controls without showing it: OnPopupCreate, then
    // OnInitDialog, once. Showing the popup does it first when nobody has;
    // owners that keep a popup hidden and fill it call it themselves.
    void Create();

    // Renders the popup as it would appear on screen (for previews and tests).
    QImage RenderToImage();

    void setVisible(bool visible) override;

protected:
    // Runs once, right after OnPopupCreate, before the popup is first shown.
    // Derived dialogs call the base first; it attaches the theme's control
    // background.
    virtual BOOL OnInitDialog();
    // Runs once when the popup is made, before anything is shown: controls
    // made here are shown with the popup.
    virtual int OnPopupCreate() { return 0; }
    virtual void OnPopupPaint(QPainter &) {}
    virtual void OnPopupSize(int, int, int) {}

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    void EnsureInitialised();

private:
    void PaintPopup(QPainter &painter);
    void ApplyCtrlBackground();
    // No larger than the screen's free area, as far as the layout lets it,
    // and moved into it: the title bar and the buttons stay within reach.
    void KeepOnScreen();

    CWndPopoTitle *m_pTitle = nullptr; // child, owned by Qt
    int m_nTitleHeight = 30;
    BOOL m_bResizable = FALSE;
    int m_nBorderX = 6;
    int m_nBorderY = 6;
    bool m_bInitialised = false;
    bool m_bManualDrag = false;
    bool m_bMovable = true;
    QPoint m_ptLast;
};
