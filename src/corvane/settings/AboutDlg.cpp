#include "corvane/settings/AboutDlg.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "platform/profile.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION comes from the project version"
#endif

namespace
{
// Version strings read from the ini file are cut to this many characters.
constexpr int kMaxVersionChars = 259;
constexpr int kIconSize = 48;
} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : CDlgPopupBase(parent)
{
    const QFont font = CGlobalFont::GetNormalFont();
    m_pIcon = new QLabel(this);
    m_pIcon->setObjectName(QStringLiteral("aboutIcon"));
    m_pIcon->setFixedSize(kIconSize, kIconSize);
    m_pVersion = new QLabel(this);
    m_pVersion->setObjectName(QStringLiteral("aboutVersion"));
    m_pCopyright = new QLabel(this);
    m_pCopyright->setObjectName(QStringLiteral("aboutCopyright"));
    for (QLabel *label : {m_pVersion, m_pCopyright}) {
        label->setFont(font);
        label->setMinimumWidth(220);
    }
    m_pOk = new CKvxTextButton(this);
    m_pOk->setObjectName(QStringLiteral("aboutOk"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(m_pVersion);
    texts->addWidget(m_pCopyright);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_pIcon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    // The top margin adds the popup's title height, so the labels start below the title.
    layout->setContentsMargins(24, GetTitleHeight() + 16, 24, 12);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(m_pOk, 0, Qt::AlignHCenter);
    // SetFixedSize gives the dialog the layout's size hint and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pOk, &QAbstractButton::clicked, this, &CAboutDlg::accept);
}

QString CAboutDlg::GetVersionText()
{
    const QString verIni = CSetting::GetProgramFolder() + "ver.ini";
    QString version =
        QString::fromStdString(ReadProfileString(verIni.toStdString(), "FILE", "VERSION"));
    if (version.size() > kMaxVersionChars)
        version.truncate(kMaxVersionChars);
    // An empty or missing ini value falls back to the version the build was given.
    return version.isEmpty() ? QStringLiteral(CORVANE_VERSION) : version;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    m_pOk->SetImages();
    SetTitle(LangText(10201));
    m_pVersion->setText(GetVersionText());
    m_pCopyright->setText(LangText(10203));
    m_pOk->SetText(LangText(10001));
    const QPixmap logo(CSetting::GetInstance()->GetLogoPath());
    // A logo that fails to load leaves the icon label empty and the window icon unchanged.
    // Otherwise the logo is scaled into 48 by 48, keeping its aspect ratio.
    if (!logo.isNull()) {
        m_pIcon->setPixmap(
            logo.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        setWindowIcon(logo);
    }
    m_pOk->setDefault(true);
    return TRUE;
}

int CAboutDlg::DoModal()
{
    return exec();
}
