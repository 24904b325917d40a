/*
 * Shows a start-up prompt that offers to associate a fixed set of extensions with the program.
 * InstallAsStartPrompt hands the settings a callback that builds and runs a fresh modal prompt
 * each time it is called. OK associates every extension in Extensions(); Cancel changes no
 * association. The auto-check box takes its initial state from the settings when the dialog
 * initialises.
 */
#include "corvane/foundation/widgets/DlgRelation.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/widgets/DlgMsgTip.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    m_pOk = new CKvxTextButton(this);
    m_pOk->setObjectName(QStringLiteral("relationOk"));
    m_pCancel = new CKvxTextButton(this);
    m_pCancel->setObjectName(QStringLiteral("relationCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(30);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, GetTitleHeight() + 16, 24, 12);
    layout->setSpacing(14);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pAutoCheck);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pOk, &QAbstractButton::clicked, this, &CDlgRelation::accept);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CDlgRelation::reject);
    // Stored at once, so it holds also when the prompt is cancelled.
    connect(m_pAutoCheck, &QAbstractButton::clicked, this,
            [](bool checked) { CSetting::GetInstance()->SetAutoCheck(checked ? 1 : 0); });
}

const QStringList &CDlgRelation::Extensions()
{
    // The function-local static is built once, on first call. This list includes ".h264", which
    // the file-relation dialog's fixed rows lack.
    static const QStringList extensions = {".264", ".avi", ".grec", ".h264", ".qln", ".qlnx"};
    return extensions;
}

void CDlgRelation::InstallAsStartPrompt()
{
    CSetting::GetInstance()->SetAssociationPrompt([] {
        // The prompt lives on the callback's stack, so each call gets a new dialog that is
        // destroyed once DoModal returns.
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
    m_pOk->SetImages();
    m_pCancel->SetImages();
    m_pOk->SetText(LangText(10001));
    m_pCancel->SetText(LangText(10003));
    // The settings hold the flag as an int, and any non-zero value shows as checked.
    m_pAutoCheck->setChecked(CSetting::GetInstance()->GetAutoCheck() != 0);
    m_pOk->setDefault(true);
    return TRUE;
}

void CDlgRelation::accept()
{
    CSetting *settings = CSetting::GetInstance();
    for (const QString &extension : Extensions())
        settings->SetFileAssociation(extension, true);
    done(IDOK);
}

int CDlgRelation::DoModal()
{
    return exec();
}
