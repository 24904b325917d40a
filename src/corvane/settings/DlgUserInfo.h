// Adds a user or changes a user's password; writes the user itself on OK.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxTextButton;
class QLabel;
class QLineEdit;

class CDlgUserInfo : public CDlgPopupBase
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 0, ModeModify = 1 };

    explicit CDlgUserInfo(QWidget *parent = nullptr);

    // Both before DoModal; in ModeModify the name cannot be edited.
    void SetMode(int mode) { m_nMode = mode; }
    void SetName(const QString &name) { m_strName = name; }
    int DoModal();

    const QString &GetName() const { return m_strName; }

public slots:
    void accept() override;

protected:
    BOOL OnInitDialog() override;

private:
    int m_nMode = ModeAdd;
    QString m_strName;
    QLineEdit *m_pName = nullptr; // children, owned by Qt
    QLineEdit *m_pPassword = nullptr;
    QLineEdit *m_pConfirm = nullptr;
    QLabel *m_pNameLabel = nullptr;
    QLabel *m_pPasswordLabel = nullptr;
    QLabel *m_pConfirmLabel = nullptr;
    CKvxTextButton *m_pOk = nullptr;
    CKvxTextButton *m_pCancel = nullptr;
};
