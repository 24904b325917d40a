// The about box: the program's logo, its version and the copyright line.
#pragma once

#include "uiskin/DlgPopupBase.h"

class CKvxTextButton;
class QLabel;

class CAboutDlg : public CDlgPopupBase
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    int DoModal();
    // "ver.ini" [FILE] VERSION of the program folder, else the version the
    // program was built as.
    static QString GetVersionText();

protected:
    BOOL OnInitDialog() override;

private:
    QLabel *m_pIcon = nullptr; // children, owned by Qt
    QLabel *m_pVersion = nullptr;
    QLabel *m_pCopyright = nullptr;
    CKvxTextButton *m_pOk = nullptr;
};
