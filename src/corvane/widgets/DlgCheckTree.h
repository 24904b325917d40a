// A popup with a tree of check boxes above an OK button: the frame of the
// dialogs in which the user ticks entries of a list. The derived dialog fills
// the tree when the popup is made and hears of every check-box change.
#pragma once

#include "uiskin/DlgPopupBase.h"

#include <QString>

class CKvxButton;
class CQzTreeCtrl;
class QTreeWidgetItem;

class CDlgCheckTree : public CDlgPopupBase
{
    Q_OBJECT
public:
    CQzTreeCtrl *GetTree() const { return m_pTree; }

    // The check value (TREE_*) a parent shows for its children's boxes:
    // checked when none is unchecked, unchecked when none is checked, else
    // partly checked.
    static int SummaryCheck(int checked, int unchecked);
    // Sets an item's check value without telling the owner or touching the
    // rest of the tree, for filling it.
    static void SetCheck(QTreeWidgetItem *item, int check);

protected:
    // The tree and the button are named <name>Tree and <name>Ok.
    CDlgCheckTree(QWidget *parent, const QString &name, int treeHeight, int titleText);

    BOOL OnInitDialog() override;
    bool event(QEvent *event) override;

    virtual void FillTree() = 0;
    // A box was changed to state (TREE_*) by the user.
    virtual void OnTreeCheck(QTreeWidgetItem *item, int state) = 0;
    // OK was clicked; the popup ends accepted.
    virtual void OnOK();

private:
    CQzTreeCtrl *m_pTree = nullptr; // child
    CKvxButton *m_pOk = nullptr;    // child
    int m_nTitleText = 0;
};
