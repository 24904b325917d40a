// Chooses the items the main window's status window shows. Modeless: the
// owner makes it on first use and shows it again later. Every change is
// stored at once and announced to the owner's top-level window with one
// WM_STATUS_ITEMS_CHANGED.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxButton;
class CQzTreeCtrl;
class QTreeWidgetItem;

class CDlgStautsWndSetup : public CDlgPopupBase
{
    Q_OBJECT
public:
    explicit CDlgStautsWndSetup(QWidget *parent = nullptr);

    CQzTreeCtrl *GetTree() const { return m_pTree; }
    // The tree item that carries id (a group 1000..1002 or an item), or null.
    QTreeWidgetItem *FindItem(int id) const;
    // The members of a group that can be hidden.
    static std::vector<int> GroupMembers(int groupId);

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent *event) override;

private:
    void FillTree();
    void OnTreeCheck(QTreeWidgetItem *item, int state);

    CQzTreeCtrl *m_pTree = nullptr; // children, owned by Qt
    CKvxButton *m_pOk = nullptr;
};
