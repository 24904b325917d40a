/*
 * Builds a check tree with a root item, a general item of mask value 1, and one item per alarm
 * type 1..kAlarmTypes that has text; type i has value 1 << i and starts checked when that bit is
 * set in m_nMask. OnOK ORs the values of the checked items into a mask that starts at 1, or stores
 * -1 when no item is unchecked.
 */
#include "corvane/search/DlgAlarmType.h"

#include "corvane/foundation/Language.h"
#include "uiskin/QzTreeCtrl.h"

namespace
{
constexpr int kTitleText = 10018, kAllTypesText = 10160;
constexpr int kFirstTypeText = 40000;
constexpr int kTypeRole = Qt::UserRole;      // alarm type number, 0 for the rest
constexpr int kValueRole = Qt::UserRole + 1; // the item's mask value
} // namespace

CDlgAlarmType::CDlgAlarmType(QWidget *parent)
    : CDlgCheckTree(parent, QStringLiteral("alarmType"), 320, kTitleText)
{
    GetTree()->setHeaderHidden(true);
}

CDlgAlarmType::~CDlgAlarmType() = default;

void CDlgAlarmType::FillTree()
{
    CQzTreeCtrl *tree = GetTree();
    tree->clear();
    // The tree is rebuilt from scratch on each fill; the root's value of 0 adds nothing to any
    // mask.
    m_pRoot = new QTreeWidgetItem(tree, {LangText(kTitleText)});
    m_pRoot->setData(0, kValueRole, 0);
    auto *general = new QTreeWidgetItem(m_pRoot, {LangText(kAllTypesText)});
    // The general item carries value 1, the same bit that OnOK always starts from.
    general->setData(0, kValueRole, 1);
    int checked = 0, unchecked = 0;
    for (int i = 1; i <= kAlarmTypes; ++i) {
        // Types whose text is empty get no item, so they can never be checked and GetTypeItem
        // returns null for them.
        const QString text = LangText(kFirstTypeText + i);
        if (text.isEmpty())
            continue;
        // Type i maps to bit i: type 3 has value 8 and starts checked when bit 3 of m_nMask is
        // set.
        const int value = static_cast<int>(1u << i);
        auto *item = new QTreeWidgetItem(m_pRoot, {text});
        item->setData(0, kTypeRole, i);
        item->setData(0, kValueRole, value);
        const bool on = (value & m_nMask) != 0;
        (on ? checked : unchecked)++;
        SetCheck(item, on ? TREE_CHECKED : TREE_UNCHECKED);
    }
    // The root shows the combined state of the type items counted above.
    SetCheck(m_pRoot, SummaryCheck(checked, unchecked));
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

void CDlgAlarmType::OnTreeCheck(QTreeWidgetItem *item, int)
{
    if (item)
        GetTree()->setCurrentItem(item);
}

void CDlgAlarmType::OnOK()
{
    EnsureInitialised();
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
    // When nothing is left unchecked, or there are no items at all, the result is -1 (every type)
    // instead of a bit mask.
    m_nMask = (children == 0 || !anyUnchecked) ? -1 : mask;
    accept();
}
