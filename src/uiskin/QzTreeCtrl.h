// Tree whose items carry three-state check boxes. A change runs down to the
// descendants and up through the ancestors; the owner hears of each change
// through a message whose number it chooses.
#pragma once

#include "platform/wintypes.h"

#include <QByteArray>
#include <QPoint>
#include <QTreeWidget>

// Check values kept in the item's state bits 12..15.
enum TreeCheckValue { TREE_NO_CHECK = 0, TREE_UNCHECKED = 1, TREE_PARTIAL = 2, TREE_CHECKED = 3 };
constexpr UINT kTreeStateImageMask = 0xF000;
constexpr UINT TreeCheckStateBits(int value)
{
    return (static_cast<UINT>(value) << 12) & kTreeStateImageMask;
}

// What the owner fills in answer to the drag-data message.
struct TreeDragData {
    QByteArray bytes;
    UINT clipboardFormat = 0;
};

class CQzTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CQzTreeCtrl(QWidget *parent = nullptr);

    // Raw state of an item, without propagation or notification (for owners
    // filling the tree).
    static void SetItemState(QTreeWidgetItem *item, UINT stateBits, UINT mask);
    static UINT GetItemState(const QTreeWidgetItem *item);
    static int GetItemCheck(const QTreeWidgetItem *item);

    // Sets the state bits under mask; for a check value 1..3 runs the change
    // down (with propagate) and up, then tells the owner once.
    BOOL SetItemCheck(QTreeWidgetItem *item, UINT stateBits, UINT mask, BOOL propagate);

    void SetCheckMessage(UINT message) { m_uMsgCheck = message; }
    void SetClickMessage(UINT message) { m_uMsgClick = message; }
    void SetRightClickMessage(UINT message) { m_uMsgRClick = message; }
    void SetDragDataMessage(UINT message) { m_uMsgDragData = message; }
    void SetSingleLevel(BOOL single) { m_bSingleLevel = single; }
    void SetSelectOnRightClick(BOOL select) { m_bSelectOnRClick = select; }
    QTreeWidgetItem *GetRightClickItem() const { return m_pRClickItem; }

    // Where a point lies on an item: its check box or its label.
    enum HitFlags { HitNowhere = 0, HitOnStateIcon = 0x40, HitOnLabel = 0x04, HitOnItemRow = 0x08 };
    UINT HitTest(const QPoint &pos, QTreeWidgetItem **item) const;

protected:
    void SetDescendantsCheck(QTreeWidgetItem *item, int value);
    void UpdateAncestorsCheck(QTreeWidgetItem *item, int value);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void NotifyCheck(QTreeWidgetItem *item, int value);
    void Notify(UINT message, QTreeWidgetItem *item, LPARAM lParam);
    void ToggleFromUser(QTreeWidgetItem *item);
    void BeginDrag(QTreeWidgetItem *item);

    UINT m_uLastHitFlags = 0;
    UINT m_uMsgDragData = 0;
    UINT m_uMsgRClick = 0;
    UINT m_uMsgCheck = 0;
    UINT m_uMsgClick = 0;
    BOOL m_bDragging = FALSE;
    BOOL m_bSelectOnRClick = TRUE;
    QTreeWidgetItem *m_pRClickItem = nullptr;
    BOOL m_bSingleLevel = FALSE;
    QPoint m_ptPress;
    QTreeWidgetItem *m_pPressItem = nullptr;
};
