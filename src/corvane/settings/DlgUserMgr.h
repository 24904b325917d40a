// The user list: add a user, change a user's password, delete a user.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxTextButton;
class QTableWidget;

class CDlgUserMgr : public CDlgPopupBase
{
    Q_OBJECT
public:
    explicit CDlgUserMgr(QWidget *parent = nullptr);

    int DoModal();
    // Fills the list from the user list and selects the first row.
    void Refresh();
    QTableWidget *GetList() const { return m_pList; }

    // The buttons' actions (also reachable for the owner's tests).
    void OnAdd();
    void OnModify();
    void OnDelete();

protected:
    BOOL OnInitDialog() override;

private:
    // Name of the first selected row; empty when none is selected.
    QString SelectedName() const;

    QTableWidget *m_pList = nullptr; // children, owned by Qt
    CKvxTextButton *m_pAdd = nullptr;
    CKvxTextButton *m_pDelete = nullptr;
    CKvxTextButton *m_pModify = nullptr;
};
