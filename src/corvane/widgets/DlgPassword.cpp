/*
 * A prompt for the password of an encrypted record file. The edit hides its input, takes at most
 * 32 characters and is cut as the user types so that its UTF-8 fits the password entry. The save
 * check box starts from the stored setting. accept rejects an empty password with a message and
 * keeps the prompt open; otherwise it builds the entry, stores it and the save flag in the
 * settings and ends with IDOK. Cancel, Esc and close end with IDCANCEL. The OK and Cancel buttons
 * come from MakeOkCancelButtons, which connects them to these two slots.
 */
#include "corvane/widgets/DlgPassword.h"

#include "corvane/foundation/FilePassword.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <tuple>

CDlgPassword::CDlgPassword(QWidget *parent) : CDlgPopupBase(parent)
{
    m_bSave = CSetting::GetInstance()->GetSavePassword() ? TRUE : FALSE;
    setFixedSize(320, 190);
    const QFont font = CGlobalFont::GetNormalFont();
    m_pInfo = new QLabel(this);
    m_pInfo->setGeometry(24, 44, 272, 20);
    m_pLabel = new QLabel(this);
    m_pLabel->setGeometry(24, 76, 80, 22);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_pEdit->setGeometry(104, 76, 192, 22);
    m_pEdit->setEchoMode(QLineEdit::Password);
    // The limit counts UTF-16 units; KeepWithinEntry also limits the bytes.
    m_pEdit->setMaxLength(kMaxChars);
    m_pSave = new QCheckBox(this);
    m_pSave->setObjectName(QStringLiteral("passwordSave"));
    m_pSave->setGeometry(104, 106, 192, 20);
    for (QWidget *w : {static_cast<QWidget *>(m_pInfo), static_cast<QWidget *>(m_pLabel),
                       static_cast<QWidget *>(m_pEdit), static_cast<QWidget *>(m_pSave)})
        w->setFont(font);
    std::tie(m_pOk, m_pCancel) =
        MakeOkCancelButtons(this, QStringLiteral("passwordOk"), QStringLiteral("passwordCancel"));
    // textEdited fires only on user edits, not on setText, so the call to setText inside
    // KeepWithinEntry does not come back here.
    connect(m_pEdit, &QLineEdit::textEdited, this, &CDlgPassword::KeepWithinEntry);
}

BOOL CDlgPassword::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(10651));
    m_pInfo->setText(LangText(10652));
    m_pLabel->setText(LangText(10653));
    m_pSave->setText(LangText(10654));
    m_pSave->setChecked(m_bSave);
    InitOkCancelButtons(m_pOk, m_pCancel);
    CenterCtrlsAtBottom(this, {m_pOk, m_pCancel});
    m_pEdit->setFocus();
    return TRUE;
}

void CDlgPassword::KeepWithinEntry(const QString &text)
{
    // The entry holds at most kMaxFilePasswordBytes bytes of UTF-8; wider
    // characters would otherwise make a 32-character password unusable.
    QString kept = text;
    // Characters are dropped from the end until the UTF-8 fits. When the last unit is the low half
    // of a surrogate pair, both halves go together, so that no lone half is left. For example, a
    // 4-byte emoji loses 2 units and 3-byte CJK characters lose 1 unit each.
    while (!kept.isEmpty() && kept.toUtf8().size() > kMaxFilePasswordBytes)
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    if (kept != text) {
        // The cursor is clamped to the shortened text, so that it stays where it was when it still
        // lies inside.
        const int cursor = std::min<int>(m_pEdit->cursorPosition(), kept.size());
        m_pEdit->setText(kept);
        m_pEdit->setCursorPosition(cursor);
    }
}

void CDlgPassword::accept()
{
    // Both values are read before the check, so GetPassword and GetSave show the input even when
    // it is empty.
    m_strPassword = m_pEdit->text();
    m_bSave = m_pSave->isChecked() ? TRUE : FALSE;
    if (m_strPassword.isEmpty()) {
        // The prompt stays open for another try.
        ShowMessageTip(LangText(10655), MB_OK, this);
        return;
    }
    FilePassword entry;
    if (!MakeFilePassword(m_strPassword, entry))
        return; // cannot happen: the edit keeps the text within the entry
    CSetting *settings = CSetting::GetInstance();
    // The entry and the save choice reach the settings only after a successful build.
    settings->SetFilePassword(entry);
    settings->SetSavePassword(m_bSave);
    done(IDOK);
}

void CDlgPassword::reject()
{
    // The open's retry loop stops on IDCANCEL; a plain rejection would be 0.
    done(IDCANCEL);
}

int CDlgPassword::DoModal()
{
    // done gives IDOK or IDCANCEL as the result.
    return exec();
}
