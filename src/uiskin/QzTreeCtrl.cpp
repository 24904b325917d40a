/*
 * Provides a single-column tree whose items carry a check box with no-check, unchecked, checked
 * and partial values. Each item's state word is kept in a custom data role, with the check value
 * in bits 12–15. The delegate paints the box and label, and HitTest repeats the same geometry to
 * tell a click on the box from one on the label or the row. A click on the box or Space toggles
 * the value. SetItemCheck spreads it down to the descendants, recomputes the ancestors, and
 * reports the change to the parent widget through SendWndMessage with a configured message id.
 * Dragging asks the owner for data through another message.
 */
#include "uiskin/QzTreeCtrl.h"

#include "uiskin/GlobalFont.h"
#include "uiskin/SkinColor.h"
#include "uiskin/WndMessageEvent.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

// The state word sits in a role above Qt::UserRole, apart from Qt's own roles.
constexpr int kStateRole = Qt::UserRole + 0x7A01;
constexpr int kBoxSize = 13;
constexpr int kBoxLeft = 2;
// The label starts 18 px from the row's left edge when a box is shown.
constexpr int kTextLeft = kBoxLeft + kBoxSize + 3; // where the label starts
constexpr COLORREF kSelectedFill = 0xC56A31;

// Draws the check box and the label the way the tree's owners expect.
class CheckTreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        const QRect row = option.rect;
        // Reads the same bits as GetItemCheck.
        const int value = (index.data(kStateRole).toUInt() >> 12) & 0xF;
        int textLeft = row.left() + 2;
        // An item with no check box draws no box, and its label starts 2 px in.
        if (value != TREE_NO_CHECK) {
            const QRect box(row.left() + kBoxLeft, row.top() + (row.height() - kBoxSize) / 2,
                            kBoxSize, kBoxSize);
            painter->fillRect(box, Qt::white);
            painter->setPen(QColor(112, 112, 112));
            // The rect is shrunk by one pixel so the outline stays within the 13 px box.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            if (value == TREE_CHECKED) {
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setPen(QPen(QColor(32, 90, 170), 2));
                const QPointF tick[3] = {{box.left() + 3.0, box.top() + 6.5},
                                         {box.left() + 5.5, box.top() + 9.5},
                                         {box.left() + 10.0, box.top() + 3.5}};
                painter->drawPolyline(tick, 3);
                painter->setRenderHint(QPainter::Antialiasing, false);
            } else if (value == TREE_PARTIAL) {
                // A partial value is shown as a filled 7×7 square inside the box.
                painter->fillRect(box.adjusted(3, 3, -3, -3), QColor(32, 90, 170));
            }
            textLeft = row.left() + kTextLeft;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        // The label rect is the text advance plus 6 px, so the selection fill covers only the
        // label and not the whole row.
        const QRect textRect(textLeft, row.top(), metrics.horizontalAdvance(text) + 6,
                             row.height());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(textRect, RefToQColor(kSelectedFill));
        painter->setFont(option.font);
        painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::WindowText));
        painter->drawText(textRect.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Adds room for the box and padding. The height is at least 18 px so the box fits.
        size.setWidth(size.width() + kTextLeft + 6);
        size.setHeight(std::max(size.height(), kBoxSize + 5));
        return size;
    }
};

} // namespace

CQzTreeCtrl::CQzTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setItemDelegate(new CheckTreeDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFont(CGlobalFont::GetNormalFont());
}

void CQzTreeCtrl::SetItemState(QTreeWidgetItem *item, UINT stateBits, UINT mask)
{
    if (!item)
        return;
    // Only the masked bits change. For example, state 0x1234 with bits 0x2000 and mask 0xF000
    // gives 0x2234.
    const UINT state = (GetItemState(item) & ~mask) | (stateBits & mask);
    item->setData(0, kStateRole, state);
}

UINT CQzTreeCtrl::GetItemState(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kStateRole).toUInt() : 0;
}

int CQzTreeCtrl::GetItemCheck(const QTreeWidgetItem *item)
{
    // Masks the state and shifts it down to the bit-12 check field.
    return static_cast<int>((GetItemState(item) & kTreeStateImageMask) >> 12);
}

BOOL CQzTreeCtrl::SetItemCheck(QTreeWidgetItem *item, UINT stateBits, UINT mask, BOOL propagate)
{
    if (!item)
        return FALSE;
    SetItemState(item, stateBits, mask);
    const int value = GetItemCheck(item);
    // Only values from TREE_UNCHECKED to TREE_CHECKED are spread and reported; any other value is
    // only stored.
    if (value >= TREE_UNCHECKED && value <= TREE_CHECKED) {
        if (propagate)
            SetDescendantsCheck(item, value);
        UpdateAncestorsCheck(item, value);
        NotifyCheck(item, value);
    }
    return TRUE;
}

void CQzTreeCtrl::SetDescendantsCheck(QTreeWidgetItem *item, int value)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        // Children without a box keep no box, but the recursion still reaches their own children.
        if (GetItemCheck(child) != TREE_NO_CHECK)
            SetItemState(child, TreeCheckStateBits(value), kTreeStateImageMask);
        SetDescendantsCheck(child, value);
    }
}

void CQzTreeCtrl::UpdateAncestorsCheck(QTreeWidgetItem *item, int value)
{
    while (item) {
        QTreeWidgetItem *parent = item->parent();
        if (!parent)
            return;
        bool differs = false;
        const int own = parent->indexOfChild(item);
        // Compares the siblings after the item, then those before it, ignoring boxless ones and
        // stopping at the first one that differs.
        for (int i = own + 1; i < parent->childCount() && !differs; ++i) {
            const int sibling = GetItemCheck(parent->child(i));
            differs = sibling != TREE_NO_CHECK && sibling != value;
        }
        for (int i = own - 1; i >= 0 && !differs; --i) {
            const int sibling = GetItemCheck(parent->child(i));
            differs = sibling != TREE_NO_CHECK && sibling != value;
        }
        if (differs) {
            // One differing sibling makes the parent and every boxed ancestor up to the root
            // partial, and the walk ends there.
            for (QTreeWidgetItem *up = parent; up; up = up->parent()) {
                if (GetItemCheck(up) != TREE_NO_CHECK)
                    SetItemState(up, TreeCheckStateBits(TREE_PARTIAL), kTreeStateImageMask);
            }
            return;
        }
        // When all siblings agree, the parent takes the value and the check repeats one level up.
        // For example, checking the last unchecked child of A makes A checked, and then A's
        // siblings are compared.
        if (GetItemCheck(parent) != TREE_NO_CHECK)
            SetItemState(parent, TreeCheckStateBits(value), kTreeStateImageMask);
        item = parent;
    }
}

void CQzTreeCtrl::Notify(UINT message, QTreeWidgetItem *item, LPARAM lParam)
{
    // Without a parent widget nothing is sent. WPARAM carries the item pointer.
    if (QWidget *owner = parentWidget())
        SendWndMessage(owner, message, reinterpret_cast<WPARAM>(item), lParam);
}

void CQzTreeCtrl::NotifyCheck(QTreeWidgetItem *item, int value)
{
    viewport()->update();
    Notify(m_uMsgCheck, item, value);
}

UINT CQzTreeCtrl::HitTest(const QPoint &pos, QTreeWidgetItem **itemOut) const
{
    QTreeWidgetItem *item = itemAt(pos);
    if (itemOut)
        *itemOut = item;
    if (!item)
        return HitNowhere;
    const QRect row = visualItemRect(item);
    const bool hasBox = GetItemCheck(item) != TREE_NO_CHECK;
    // Uses the same geometry as the delegate: the box is at the row's left edge and the label
    // starts at kTextLeft, or at 2 without a box.
    const int textLeft = row.left() + (hasBox ? kTextLeft : 2);
    // The box zone runs from the row's left edge to the label start, including the 2 px margin.
    if (hasBox && pos.x() >= row.left() && pos.x() < textLeft)
        return HitOnStateIcon;
    const QFontMetrics metrics(font());
    // The label zone is the text advance plus 6 px, matching the selection fill the delegate
    // paints.
    const int textRight = textLeft + metrics.horizontalAdvance(item->text(0)) + 6;
    if (pos.x() >= textLeft && pos.x() < textRight)
        return HitOnLabel;
    return HitOnItemRow;
}

void CQzTreeCtrl::ToggleFromUser(QTreeWidgetItem *item)
{
    // Partial or unchecked becomes checked; checked becomes unchecked.
    const int next = GetItemCheck(item) == TREE_CHECKED ? TREE_UNCHECKED : TREE_CHECKED;
    // In single-level mode only the item itself changes, with no spreading, and it is always
    // reported.
    if (m_bSingleLevel) {
        SetItemState(item, TreeCheckStateBits(next), kTreeStateImageMask);
        NotifyCheck(item, next);
    } else {
        SetItemCheck(item, TreeCheckStateBits(next), kTreeStateImageMask, TRUE);
    }
}

void CQzTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *item = nullptr;
    if (event->button() == Qt::LeftButton) {
        // Kept so the move handler can judge a drag and the right-button branch can read the hit.
        m_uLastHitFlags = HitTest(pos, &item);
        m_ptPress = pos;
        m_pPressItem = item;
        if (m_uLastHitFlags == HitOnStateIcon) {
            ToggleFromUser(item);
            // lParam is 1 for a click on the box and 0 for a click on the label.
            Notify(m_uMsgClick, item, 1);
            // The check box click is ours; the view must not act on it.
            event->accept();
            return;
        }
        if (m_uLastHitFlags == HitOnLabel)
            Notify(m_uMsgClick, item, 0);
    } else if (event->button() == Qt::RightButton) {
        HitTest(pos, &item);
        m_pRClickItem = item;
        if (item && m_bSelectOnRClick)
            setCurrentItem(item);
        // Tests the hit of the last left press, not the hit of this right press.
        if (m_uLastHitFlags != HitOnStateIcon)
            Notify(m_uMsgClick, item, 0);
        Notify(m_uMsgRClick, item, 0);
    }
    // Every press except a left click on a box reaches the view, which handles selection.
    QTreeWidget::mousePressEvent(event);
}

void CQzTreeCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts only when a drag message id is set, the left button was pressed on an item but
    // not on its box, and the pointer has moved at least the start-drag distance measured in
    // Manhattan length.
    if (!m_bDragging && m_uMsgDragData != 0 && (event->buttons() & Qt::LeftButton) &&
        m_pPressItem && m_uLastHitFlags != HitOnStateIcon &&
        (event->position().toPoint() - m_ptPress).manhattanLength() >=
            QApplication::startDragDistance()) {
        BeginDrag(m_pPressItem);
        // Once a drag starts, the move is not passed to the view.
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CQzTreeCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = FALSE;
    QTreeWidget::mouseReleaseEvent(event);
}

void CQzTreeCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press of a double click has toggled the box already. The view
    // never saw that press, so it would replay the second click as a press and
    // toggle the box back: the second click on a box ends here.
    if (event->button() == Qt::LeftButton &&
        HitTest(event->position().toPoint(), nullptr) == HitOnStateIcon) {
        m_uLastHitFlags = HitOnStateIcon;
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CQzTreeCtrl::BeginDrag(QTreeWidgetItem *item)
{
    TreeDragData data;
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const INT_PTR answer = SendWndMessage(owner, m_uMsgDragData, reinterpret_cast<WPARAM>(item),
                                          reinterpret_cast<LPARAM>(&data));
    // A non-zero answer from the owner cancels the drag.
    if (answer != 0)
        return;
    m_bDragging = TRUE;
    auto mime = std::make_unique<QMimeData>();
    // The MIME type name carries the owner's clipboard format number.
    mime->setData(QStringLiteral("application/x-corvane-format-%1").arg(data.clipboardFormat),
                  data.bytes);
    QDrag drag(this);
    drag.setMimeData(mime.release()); // the drag owns it
    // exec() blocks until the drop ends; m_bDragging stays set meanwhile, so a second drag cannot
    // start.
    drag.exec(Qt::CopyAction | Qt::MoveAction);
    m_bDragging = FALSE;
}

void CQzTreeCtrl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        QTreeWidgetItem *item = currentItem();
        // Space toggles only a current item that is selected. The key never reaches the view.
        if (item && item->isSelected())
            ToggleFromUser(item);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
