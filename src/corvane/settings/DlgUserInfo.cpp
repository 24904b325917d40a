/*
 * Edits a user's name and password in three fields and writes the user through CUserMgr once OK
 * passes its checks. SetMode and SetName must be called before DoModal. OnInitDialog reads them to
 * pick the title, fill and lock the name, and place the focus. After a successful OK, GetName
 * returns the accepted name.
 */
#include "corvane/settings/DlgUserInfo.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <tuple>

CDlgUserInfo::CDlgUserInfo(QWidget *parent) : CDlgPopupBase(parent)
{
    const QFont font = CGlobalFont::GetNormalFont();
    auto makeEdit = [&](const char *name, bool hidden) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        // Each field is limited to CUserMgr::kMaxChars characters, so no longer name or password
        // reaches the store from here.
        edit->setMaxLength(CUserMgr::kMaxChars);
        edit->setFont(font);
        edit->setMinimumWidth(180);
        if (hidden)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    auto makeLabel = [&] {
        auto *label = new QLabel(this);
        label->setFont(font);
        return label;
    };
    m_pName = makeEdit("userName", false);
    m_pPassword = makeEdit("userPassword", true);
    m_pConfirm = makeEdit("userConfirm", true);
    m_pNameLabel = makeLabel();
    m_pPasswordLabel = makeLabel();
    m_pConfirmLabel = makeLabel();
    std::tie(m_pOk, m_pCancel) =
        MakeOkCancelButtons(this, QStringLiteral("userOk"), QStringLiteral("userCancel"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(m_pNameLabel, 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(m_pPasswordLabel, 1, 0);
    grid->addWidget(m_pPassword, 1, 1);
    grid->addWidget(m_pConfirmLabel, 2, 0);
    grid->addWidget(m_pConfirm, 2, 1);
    QVBoxLayout *layout = MakePopupLayout(this, 24, 16, 16);
    layout->addLayout(grid);
    layout->addLayout(CenteredButtonRow({m_pOk, m_pCancel}));
}

BOOL CDlgUserInfo::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    // In ModeModify the name comes from SetName and is locked, so the focus starts on the
    // password.
    if (m_nMode == ModeModify) {
        m_pName->setText(m_strName);
        m_pName->setEnabled(false);
        SetTitle(LangText(20105));
        m_pPassword->setFocus();
    } else {
        SetTitle(LangText(20113));
        m_pName->setFocus();
    }
    InitOkCancelButtons(m_pOk, m_pCancel);
    m_pNameLabel->setText(LangText(20104));
    m_pPasswordLabel->setText(LangText(10653));
    m_pConfirmLabel->setText(LangText(20115));
    return TRUE;
}

void CDlgUserInfo::accept()
{
    // Read even when the field is disabled, so in ModeModify this is the name given by SetName.
    const QString name = m_pName->text();
    const QString password = m_pPassword->text();
    const QString confirm = m_pConfirm->text();
    // The checks run in order: first any empty field, then a mismatch. Each shows a message and
    // keeps the dialog open.
    if (name.isEmpty() || password.isEmpty() || confirm.isEmpty()) {
        ShowMessageTip(LangText(20100), MB_OK, this);
        return;
    }
    if (password != confirm) {
        ShowMessageTip(LangText(20107), MB_OK, this);
        return;
    }
    // A store that cannot be written keeps the dialog open.
    if (!CUserMgr::GetInstance()->SetUser(name, password))
        return;
    // Kept for GetName after the dialog closes.
    m_strName = name;
    // The password fields are emptied before the dialog ends.
    m_pPassword->clear();
    m_pConfirm->clear();
    ShowMessageTip(LangText(20109), MB_OK, this);
    done(IDOK);
}

int CDlgUserInfo::DoModal()
{
    return exec();
}
