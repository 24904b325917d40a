// Password prompt for an encrypted record file; the password goes to the
// settings, optionally to be remembered.
#pragma once

#include "platform/wintypes.h"
#include "uiskin/DlgPopupBase.h"

class CKvxTextButton;
class QCheckBox;
class QLabel;
class QLineEdit;

class CDlgPassword : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kMaxChars = 32;

    explicit CDlgPassword(QWidget *parent = nullptr);

    int DoModal();
    const QString &GetPassword() const { return m_strPassword; }
    BOOL GetSave() const { return m_bSave; }
    QLineEdit *GetEdit() const { return m_pEdit; }
    QCheckBox *GetSaveBox() const { return m_pSave; }

public slots:
    void accept() override;
    // Cancel, Esc and the title bar's close button answer IDCANCEL.
    void reject() override;

protected:
    BOOL OnInitDialog() override;

private:
    void KeepWithinEntry(const QString &text);

    QString m_strPassword;
    BOOL m_bSave = FALSE;
    QLineEdit *m_pEdit = nullptr; // children, owned by Qt
    QCheckBox *m_pSave = nullptr;
    QLabel *m_pInfo = nullptr;
    QLabel *m_pLabel = nullptr;
    CKvxTextButton *m_pOk = nullptr;
    CKvxTextButton *m_pCancel = nullptr;
};
