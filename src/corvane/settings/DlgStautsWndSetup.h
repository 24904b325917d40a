// Chooses the items the main window's status window shows. Modeless: the
// owner makes it on first use and shows it again later. Every change is
// stored at once and announced to the owner's top-level window with one
// WM_STATUS_ITEMS_CHANGED.
#pragma once

#include "corvane/widgets/DlgCheckTree.h"

#include <vector>

class CDlgStautsWndSetup : public CDlgCheckTree
{
    Q_OBJECT
public:
    explicit CDlgStautsWndSetup(QWidget *parent = nullptr);

    // The tree item that carries id (a group 1000..1002 or an item), or null.
    QTreeWidgetItem *FindItem(int id) const;
    // The members of a group that can be hidden.
    static std::vector<int> GroupMembers(int groupId);

protected:
    void FillTree() override;
    void OnTreeCheck(QTreeWidgetItem *item, int state) override;
};
