// A scrollable row or column of thumbnail items (a picture over a caption),
// one of them selected. The items are rendered into one picture when loaded;
// scrolling and the hover and selection frames only copy from it.
#pragma once

#include "platform/wintypes.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

struct PickerItem {
    QString picture; // a BMP or any picture Qt reads
    QString caption;
    int data1 = 0;
    int data2 = 0;
};

class CWndPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kArrowLength = 20;
    static constexpr int kEndMargin = 24;
    static constexpr int kAutoScrollMs = 15;
    static constexpr int kAutoScrollStep = 20;
    static constexpr int kWheelStep = 40;
    static constexpr int kCaptionHeight = 16;

    explicit CWndPicker(QWidget *parent = nullptr);

    void AddItem(const PickerItem &item) { m_items.push_back(item); }
    // Out of range: an empty item with both data words 0.
    PickerItem GetItem(int n) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Removes every item and the rendered strip. When newCount would not
    // hold the selected item, offset, selection and hover return to 0.
    void Clear(int newCount);
    // Renders the strip and repaints.
    void LoadItems();
    void SetNotify(QObject *target, UINT activate, UINT select, UINT scroll);
    // Receiver of WM_RECORD_MENU; the top-level window when none is set.
    void SetMainWindow(QObject *mainWindow) { m_pMainWindow = mainWindow; }
    void SetVertical(BOOL vertical);
    BOOL IsVertical() const { return m_bVertical; }
    void SetArrowsVisible(BOOL visible);
    // arrow 0 the first (back), 1 the second (forward).
    void SetArrowImages(int arrow, const QString &normal, const QString &pressed);
    void SetSelection(int n);
    int GetSelection() const { return m_nSelected; }
    int GetHover() const { return m_nHover; }

    void ScrollToItem(int n);
    void ScrollBy(int pixels) { SetOffset(m_nOffset + pixels); }
    void SetOffset(int offset);
    int GetOffset() const { return m_nOffset; }
    double GetVisibleFraction() const;
    int IndexAt(QPoint point) const;
    // Item length along the strip and the gap between items.
    int GetItemLength() const { return m_bVertical ? m_itemSize.height() : m_itemSize.width(); }
    int GetGap() const { return m_bVertical ? 2 : 1; }
    // All items one after another, whether or not rendered yet.
    int GetStripLength() const;
    int GetViewLength() const { return m_bVertical ? m_rcView.height() : m_rcView.width(); }
    QRect GetViewRect() const { return m_rcView; }
    QSize GetItemSize() const { return m_itemSize; }
    // Where item n lies in the window at the current offset.
    QRect ItemRect(int n) const;
    bool IsReady() const { return m_bReady; }
    int GetRenderCount() const { return m_nRenders; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void RecalcLayout();
    void Layout();
    void DrawArrow(QPainter &painter, int arrow) const;
    void PaintItems(QPainter &painter) const;
    void DrawItemFrame(QPainter &painter, int n, COLORREF colour) const;
    void ClickAt(QPoint point);
    void PostScrollPos();
    void OnAutoScroll();
    void StopAutoScroll();
    int ArrowAt(QPoint point) const;
    int PositionAlong(QPoint point) const;

    std::vector<PickerItem> m_items;
    BOOL m_bVertical = FALSE;
    QRect m_rcView;
    std::array<QRect, 2> m_rcArrows;
    QSize m_itemSize{80, 80};
    QRect m_rcPicture; // inside an item
    QRect m_rcCaption;
    QPixmap m_strip; // every item drawn once
    bool m_bReady = false;
    int m_nOffset = 0;
    int m_nSelected = 0;
    int m_nHover = 0;
    QPointer<QObject> m_pTarget;
    UINT m_uActivate = 0;
    UINT m_uSelect = 0;
    UINT m_uScroll = 0;
    QPointer<QObject> m_pMainWindow;
    BOOL m_bArrowsShown = TRUE;
    std::array<bool, 2> m_arrowPressed{};
    int m_nAutoScrollDirection = 0;
    QTimer m_autoScroll;                  // the original's timer 2012
    std::array<QString, 4> m_arrowImages; // normal and pressed of each arrow
    int m_nRenders = 0;
};
