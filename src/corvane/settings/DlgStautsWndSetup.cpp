/*
 * Shows the status items as a check tree in three groups and applies each check change to the
 * settings at once. FillTree builds the tree from the StatusGroups table and sets each box from
 * the stored hidden state. OnTreeCheck turns a clicked item or group into item ids, shows or hides
 * them, saves once and notifies the owner. Each tree item carries its id in its UserRole data,
 * which FindItem and OnTreeCheck read back.
 */
#include "corvane/settings/DlgStautsWndSetup.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/QzTreeCtrl.h"

namespace
{
constexpr int kTitleText = 10330;

struct StatusItem {
    int id;
    int textId; // 0: the fixed text "IO"
};

struct StatusGroup {
    int id;
    int textId;
    std::vector<StatusItem> items;
};

// Group ids must stay within 1000..1002 for IsGroupId to treat them as groups, and item ids must
// differ from them.
const std::vector<StatusGroup> &StatusGroups()
{
    static const std::vector<StatusGroup> groups = {
        {1000, 10319, {{2002, 10318}, {2003, 10316}, {2004, 10317}, {2005, 0}, {2001, 10322}}},
        {1001, 10320, {{3001, 10323}, {3002, 10324}}},
        {1002, 10321, {{4001, 10325}, {4002, 10326}, {4003, 10327}, {4004, 10328}, {4005, 10329}}},
    };
    return groups;
}

int ItemId(const QTreeWidgetItem *item)
{
    // A null item gives 0, which matches no group and no item in the table.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool IsGroupId(int id)
{
    return id >= 1000 && id <= 1002;
}
} // namespace

CDlgStautsWndSetup::CDlgStautsWndSetup(QWidget *parent)
    : CDlgCheckTree(parent, QStringLiteral("status"), 300, kTitleText)
{
    // Not modal, so showing it does not block the owner's windows.
    setModal(false);
    // Filled at once, so the owner may use the tree before the first show.
    Create();
}

// An unknown group id gives an empty list. The always-shown item is left out, so checking or
// unchecking a group never touches it.
std::vector<int> CDlgStautsWndSetup::GroupMembers(int groupId)
{
    std::vector<int> ids;
    for (const StatusGroup &group : StatusGroups()) {
        if (group.id != groupId)
            continue;
        for (const StatusItem &item : group.items)
            if (item.id != kStatusItemAlwaysShown)
                ids.push_back(item.id);
    }
    return ids;
}

void CDlgStautsWndSetup::FillTree()
{
    CQzTreeCtrl *tree = GetTree();
    tree->clear();
    const CSetting *settings = CSetting::GetInstance();
    for (const StatusGroup &group : StatusGroups()) {
        auto *groupItem = new QTreeWidgetItem(tree, {LangText(group.textId)});
        groupItem->setData(0, Qt::UserRole, group.id);
        // Only the checkable items are counted, so the always-shown item has no effect on its
        // group's box.
        int shown = 0, hidden = 0;
        for (const StatusItem &entry : group.items) {
            // A textId of 0 in the table gives the fixed label "IO".
            const QString text = entry.textId ? LangText(entry.textId) : QStringLiteral("IO");
            auto *item = new QTreeWidgetItem(groupItem, {text});
            item->setData(0, Qt::UserRole, entry.id);
            if (entry.id == kStatusItemAlwaysShown)
                continue; // no check box: it cannot be hidden
            const bool isHidden = settings->IsStatusItemHidden(entry.id);
            (isHidden ? hidden : shown)++;
            SetCheck(item, isHidden ? TREE_UNCHECKED : TREE_CHECKED);
        }
        // A group's box only sums up its members.
        SetCheck(groupItem, SummaryCheck(shown, hidden));
        groupItem->setExpanded(true);
    }
}

QTreeWidgetItem *CDlgStautsWndSetup::FindItem(int id) const
{
    const CQzTreeCtrl *tree = GetTree();
    // Searches the groups and their direct children only. A group's own id is matched before its
    // children are looked at.
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        if (ItemId(group) == id)
            return group;
        for (int i = 0; i < group->childCount(); ++i)
            if (ItemId(group->child(i)) == id)
                return group->child(i);
    }
    return nullptr;
}

void CDlgStautsWndSetup::OnTreeCheck(QTreeWidgetItem *item, int state)
{
    if (!item || (state != TREE_CHECKED && state != TREE_UNCHECKED))
        return; // a partly checked group changes nothing
    GetTree()->setCurrentItem(item);
    const int id = ItemId(item);
    // A group id expands to its hideable members; for example, 1001 gives 3001 and 3002. Any other
    // id is applied alone.
    const std::vector<int> ids = IsGroupId(id) ? GroupMembers(id) : std::vector<int>{id};
    CSetting *settings = CSetting::GetInstance();
    for (int member : ids) {
        if (state == TREE_CHECKED)
            settings->ShowStatusItem(member);
        else
            settings->HideStatusItem(member);
    }
    // Saved once after all members change, so a group click writes the settings a single time.
    settings->SaveStatusItems();
    // A popup's owner is the top-level window, not the control that opened it.
    if (QWidget *owner = parentWidget())
        SendWndMessage(owner->window(), WM_STATUS_ITEMS_CHANGED, 0, 0);
}
