/*
 * Builds a check-box tree of alarm types under one root from the current mask, and reads it back
 * into a mask on OK. Each child carries its type number and mask value in item data roles. Type i
 * has value 1 << i and gets a row only when its language text is non-empty. The root's tri-state
 * mark comes from counting checked and unchecked children. Tree check notifications arrive as
 * WM_TREE_CHECK messages and only make the clicked item current.
 */
#include "corvane/mainwnd/DlgAlarmType.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/widgets/PrivateMessages.h"
#include "uiskin/KvxButton.h"
#include "uiskin/QzTreeCtrl.h"

#include <QVBoxLayout>

namespace
{
constexpr int kTitleText = 10018, kOkText = 10001, kAllTypesText = 10160;
constexpr int kFirstTypeText = 40000;
constexpr int kTypeRole = Qt::UserRole;      // alarm type number, 0 for the rest
constexpr int kValueRole = Qt::UserRole + 1; // the item's mask value
} // namespace

CDlgAlarmType::CDlgAlarmType(QWidget *parent) : CDlgPopupBase(parent)
{
    m_pTree = new CQzTreeCtrl(this);
    m_pTree->setObjectName(QStringLiteral("alarmTypeTree"));
    m_pTree->setFixedSize(240, 320);
    m_pTree->setHeaderHidden(true);
    m_pOk = new CKvxButton(this);
    m_pOk->setObjectName(QStringLiteral("alarmTypeOk"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, GetTitleHeight() + 10, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(m_pTree);
    layout->addWidget(m_pOk, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pOk, &QAbstractButton::clicked, this, &CDlgAlarmType::OnOK);
}

CDlgAlarmType::~CDlgAlarmType() = default;

int CDlgAlarmType::OnPopupCreate()
{
    return 0;
}

void CDlgAlarmType::OnPopupSize(int, int, int)
{
}

BOOL CDlgAlarmType::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(kTitleText));
    m_pOk->SetImages();
    m_pOk->SetText(LangText(kOkText));
    m_pTree->SetCheckMessage(WM_TREE_CHECK);
    AddItems();
    return TRUE;
}

void CDlgAlarmType::AddItems()
{
    m_pTree->clear();
    m_pRoot = new QTreeWidgetItem(m_pTree, {LangText(kTitleText)});
    m_pRoot->setData(0, kValueRole, 0);
    CQzTreeCtrl::SetItemState(m_pRoot, TreeCheckStateBits(TREE_UNCHECKED), kTreeStateImageMask);
    auto *general = new QTreeWidgetItem(m_pRoot, {LangText(kAllTypesText)});
    // The general row has value 1 and no type role, so its type reads as 0 and GetTypeItem(0)
    // would find it. Its value only repeats the bit OnOK sets anyway.
    general->setData(0, kValueRole, 1);
    int checked = 0, unchecked = 0;
    for (int i = 1; i <= kAlarmTypes; ++i) {
        const QString text = LangText(kFirstTypeText + i);
        // Types without text get no row, so OnOK can never set their bits.
        if (text.isEmpty())
            continue;
        const int value = static_cast<int>(1u << i);
        auto *item = new QTreeWidgetItem(m_pRoot, {text});
        item->setData(0, kTypeRole, i);
        item->setData(0, kValueRole, value);
        const bool on = (value & m_nMask) != 0;
        (on ? checked : unchecked)++;
        CQzTreeCtrl::SetItemState(item, TreeCheckStateBits(on ? TREE_CHECKED : TREE_UNCHECKED),
                                  kTreeStateImageMask);
    }
    // Example: with the default mask 1 no type bit is set, so every type row is unchecked and so
    // is the root. With mask -1 every bit is set and the root is checked.
    const int rootCheck = unchecked == 0 ? TREE_CHECKED
                          : checked == 0 ? TREE_UNCHECKED
                                         : TREE_PARTIAL;
    CQzTreeCtrl::SetItemState(m_pRoot, TreeCheckStateBits(rootCheck), kTreeStateImageMask);
    m_pRoot->setExpanded(true);
}

QTreeWidgetItem *CDlgAlarmType::GetTypeItem(int i) const
{
    if (!m_pRoot)
        return nullptr;
    for (int c = 0; c < m_pRoot->childCount(); ++c)
        if (m_pRoot->child(c)->data(0, kTypeRole).toInt() == i)
            return m_pRoot->child(c);
    return nullptr;
}

bool CDlgAlarmType::event(QEvent *event)
{
    if (GetWndMessage(event) == WM_TREE_CHECK) {
        const auto *message = static_cast<CWndMessageEvent *>(event);
        if (auto *item = reinterpret_cast<QTreeWidgetItem *>(message->WParam()))
            m_pTree->setCurrentItem(item);
        // The message is consumed here and never reaches the base class.
        return true;
    }
    return CDlgPopupBase::event(event);
}

void CDlgAlarmType::OnOK()
{
    EnsureInitialised();
    // Bit 0 is always set in the result. Partially checked rows add nothing and do not count as
    // unchecked.
    int mask = 1;
    bool anyUnchecked = false;
    const int children = m_pRoot ? m_pRoot->childCount() : 0;
    for (int c = 0; c < children; ++c) {
        const QTreeWidgetItem *item = m_pRoot->child(c);
        const int check = CQzTreeCtrl::GetItemCheck(item);
        if (check == TREE_CHECKED)
            mask |= item->data(0, kValueRole).toInt();
        else if (check == TREE_UNCHECKED)
            anyUnchecked = true;
    }
    // Example: if rows for types 2 and 5 are checked and every other row is unchecked, the mask is
    // 1 | 4 | 32 = 37. With no unchecked row, or no rows at all, the mask is -1.
    m_nMask = (children == 0 || !anyUnchecked) ? -1 : mask;
    accept();
}
