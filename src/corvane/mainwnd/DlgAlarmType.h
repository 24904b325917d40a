// The alarm-type filter: a check-box tree of the alarm types. OK gives the
// mask of the checked types (bit 0 always), or -1 when every type is checked.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxButton;
class CQzTreeCtrl;
class QTreeWidgetItem;

class CDlgAlarmType : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kTreeId = 1211;
    static constexpr int kAlarmTypes = 31;

    explicit CDlgAlarmType(QWidget *parent = nullptr);
    ~CDlgAlarmType() override;

    void SetMask(int mask) { m_nMask = mask; }
    int GetMask() const { return m_nMask; }
    CQzTreeCtrl *GetTree() const { return m_pTree; }
    // The item of alarm type i (1..31), null when its text is empty.
    QTreeWidgetItem *GetTypeItem(int i) const;
    // OK: computes the mask and ends the dialog.
    void OnOK();

protected:
    BOOL OnInitDialog() override;
    int OnPopupCreate() override;
    void OnPopupSize(int type, int cx, int cy) override;
    bool event(QEvent *event) override;

private:
    void AddItems();

    CKvxButton *m_pOk = nullptr;    // child
    CQzTreeCtrl *m_pTree = nullptr; // child
    QTreeWidgetItem *m_pRoot = nullptr;
    int m_nMask = 1;
};
