/*
 * Asks whether to associate the fixed record-file extensions with this program. OK associates
 * every extension in Extensions(), and Cancel associates none. The auto-check box writes its
 * setting on each click, whichever way the dialog ends. InstallAsStartPrompt gives the settings a
 * callback that builds this prompt and runs it modally.
 */
#include "corvane/settings/DlgRelation.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <tuple>

CDlgRelation::CDlgRelation(QWidget *parent) : CDlgPopupBase(parent)
{
    const QFont font = CGlobalFont::GetNormalFont();
    m_pPrompt = new QLabel(this);
    m_pPrompt->setObjectName(QStringLiteral("relationPrompt"));
    m_pPrompt->setWordWrap(true);
    m_pPrompt->setFixedWidth(320);
    m_pPrompt->setFont(font);
    m_pAutoCheck = new QCheckBox(this);
    m_pAutoCheck->setObjectName(QStringLiteral("relationAutoCheck"));
    m_pAutoCheck->setFont(font);
    std::tie(m_pOk, m_pCancel) =
        MakeOkCancelButtons(this, QStringLiteral("relationOk"), QStringLiteral("relationCancel"));

    QVBoxLayout *layout = MakePopupLayout(this, 24, 16, 14);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pAutoCheck);
    layout->addLayout(CenteredButtonRow({m_pOk, m_pCancel}));

    // Stored at once, so it holds also when the prompt is cancelled.
    connect(m_pAutoCheck, &QAbstractButton::clicked, this,
            [](bool checked) { CSetting::GetInstance()->SetAutoCheck(checked ? 1 : 0); });
}

const QStringList &CDlgRelation::Extensions()
{
    // Built once on the first call; every later call returns the same list.
    static const QStringList extensions = {".264", ".avi", ".grec", ".h264", ".qln", ".qlnx"};
    return extensions;
}

void CDlgRelation::InstallAsStartPrompt()
{
    CSetting::GetInstance()->SetAssociationPrompt([] {
        // Made without a parent on each call and destroyed when the callback returns.
        CDlgRelation prompt;
        prompt.DoModal();
    });
}

BOOL CDlgRelation::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(10701));
    m_pPrompt->setText(LangText(10702));
    m_pAutoCheck->setText(LangText(10703));
    InitOkCancelButtons(m_pOk, m_pCancel);
    // setChecked does not emit clicked, so loading the box here writes nothing back to the
    // settings.
    m_pAutoCheck->setChecked(CSetting::GetInstance()->GetAutoCheck() != 0);
    return TRUE;
}

void CDlgRelation::accept()
{
    CSetting *settings = CSetting::GetInstance();
    // Each extension is associated whatever its current state and whatever the auto-check box
    // says.
    for (const QString &extension : Extensions())
        settings->SetFileAssociation(extension, true);
    done(IDOK);
}

int CDlgRelation::DoModal()
{
    return exec();
}
