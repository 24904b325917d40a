// One video cell: a framed child window holding the picture window of one
// channel, with picture fitting, zoom, pan and the cell menu.
#pragma once

#include "platform/wintypes.h"

#include <QWidget>

class CWndView;
class IVideoCellOwner;
class QMenu;

class CWndVideo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZoomLevels = 9;
    static constexpr int kPictureId = 100;

    // Menu commands.
    enum Command {
        kCmdLayout1 = 32771,
        kCmdLayout4 = 32772,
        kCmdLayout9 = 32773,
        kCmdSettings = 32774,
        kCmdFill = 32778,
        kCmdProportion = 32779,
        kCmdMirror = 32780,
        kCmdMirrorAll = 32781,
        kCmdFullScreen = 32783,
        kCmdWide = 32784,
        kCmdClassic = 32785,
        kCmdShowMap = 32818,
        kCmdShowCurve = 32820,
        kCmdShowBar = 32822,
        kCmdDeleteFirst = 32789, // + cell
        kCmdCopyFirst = 32800,   // + cell
    };

    explicit CWndVideo(QWidget *parent = nullptr);
    ~CWndVideo() override;

    void SetOwner(IVideoCellOwner *owner) { m_pOwner = owner; }
    void SetIndex(int index) { m_nIndex = index; }
    int GetIndex() const { return m_nIndex; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetPictureSize(int width, int height);
    void SetZoomLevel(int level);
    int GetZoomLevel() const { return m_nZoomLevel; }
    // Back to 100 % without asking the engine (playback stopped).
    void ResetZoom() { m_nZoomLevel = 0; }
    static int ZoomPercent(int level);
    void FitView();
    CWndView *GetView() const { return m_pView; }
    QImage GetVideoBackground() const;
    // The view window was uncovered while the engine draws into it.
    void OnViewExposed();
    // The X11 window the engine draws into.
    HWND GetViewWindow() const;

    // Fills the menu for the current state; entries carry their command as data.
    void BuildMenu(QMenu &menu) const;
    void OnMenuCommand(int command);
    void ShowMenu(const QPoint &globalPos);

    // Mouse input of the cell and of its picture window.
    void OnLButtonDown(const QPoint &posInCell);
    // buttons: those held during the move; a pan ends once the left is up.
    void OnMouseMove(const QPoint &posInCell, Qt::MouseButtons buttons);
    void EndPan();
    void OnDoubleClick();
    void OnRButtonDown(const QPoint &globalPos);
    bool IsPanning() const { return m_bPanning; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Pointer position in thousandths of the cell's width and height.
    QPoint Thousandths(const QPoint &posInCell) const;

    CWndView *m_pView = nullptr; // child
    IVideoCellOwner *m_pOwner = nullptr;
    bool m_bSelected = false;
    int m_nIndex = 0;
    int m_nPictureWidth = 352;
    int m_nPictureHeight = 288;
    int m_nZoomLevel = 0;
    bool m_bPanning = false;
};
