// Asked at start when a record-file extension of the fixed set does not open
// with this program: associate them all, and whether to ask again next time.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxTextButton;
class QCheckBox;
class QLabel;

class CDlgRelation : public CDlgPopupBase
{
    Q_OBJECT
public:
    explicit CDlgRelation(QWidget *parent = nullptr);

    int DoModal();
    QCheckBox *GetAutoCheckBox() const { return m_pAutoCheck; }
    // The extensions OK associates, in order.
    static const QStringList &Extensions();
    // Makes this prompt the one the settings show at start (before Init).
    static void InstallAsStartPrompt();

public slots:
    void accept() override;

protected:
    BOOL OnInitDialog() override;

private:
    QLabel *m_pPrompt = nullptr; // children, owned by Qt
    QCheckBox *m_pAutoCheck = nullptr;
    CKvxTextButton *m_pOk = nullptr;
    CKvxTextButton *m_pCancel = nullptr;
};
