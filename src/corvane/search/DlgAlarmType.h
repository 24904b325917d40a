// The alarm-type filter: a check-box tree of the alarm types. OK gives the
// mask of the checked types (bit 0 always), or -1 when every type is checked.
#pragma once

#include "corvane/widgets/DlgCheckTree.h"

class CDlgAlarmType : public CDlgCheckTree
{
    Q_OBJECT
public:
    static constexpr int kTreeId = 1211;
    static constexpr int kAlarmTypes = 31;

    explicit CDlgAlarmType(QWidget *parent = nullptr);
    ~CDlgAlarmType() override;

    void SetMask(int mask) { m_nMask = mask; }
    int GetMask() const { return m_nMask; }
    // The item of alarm type i (1..31), null when its text is empty.
    QTreeWidgetItem *GetTypeItem(int i) const;
    // OK: computes the mask and ends the dialog.
    void OnOK() override;

protected:
    void FillTree() override;
    void OnTreeCheck(QTreeWidgetItem *item, int state) override;

private:
    QTreeWidgetItem *m_pRoot = nullptr;
    int m_nMask = 1;
};
