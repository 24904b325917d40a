/*
 * Shows a dialog listing file extensions, each with a check box that starts checked when the
 * settings already associate it. The list holds five fixed extensions, then the extension of each
 * held record's first path that is not listed yet. m_vecExt keeps the extensions in the same order
 * as the tree's rows, so accept writes each row's check state back to the settings by index.
 */
#include "corvane/foundation/widgets/DlgFileRelation.h"

#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/widgets/DlgMsgTip.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

CDlgFileRelation::CDlgFileRelation(QWidget *parent) : CDlgPopupBase(parent)
{
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("relationList"));
    m_pList->setFont(CGlobalFont::GetNormalFont());
    m_pList->setColumnCount(1);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setColumnWidth(0, 280);
    m_pList->setFixedSize(300, 220);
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
    layout->setContentsMargins(16, GetTitleHeight() + 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(m_pList);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pOk, &QAbstractButton::clicked, this, &CDlgFileRelation::accept);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CDlgFileRelation::reject);
}

QString CDlgFileRelation::RecordExtension(const FileGroupEx &record)
{
    // Only the group's first path gives the extension. It is decoded from the library's fixed-size
    // text field and cut to kMaxExtensionChars characters.
    const QString path =
        FromLibraryText(record.group.szPath[0], static_cast<int>(sizeof(record.group.szPath[0])));
    return GetFileExtension(path).left(kMaxExtensionChars);
}

BOOL CDlgFileRelation::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(10632));
    m_pOk->SetImages();
    m_pCancel->SetImages();
    m_pOk->SetText(LangText(10001));
    m_pCancel->SetText(LangText(10003));
    m_pList->setHeaderLabels({LangText(10660)});
    FillList();
    m_pOk->setDefault(true);
    return TRUE;
}

void CDlgFileRelation::AddRow(const QString &extension)
{
    // m_vecExt and the tree rows are appended together, so row i always matches m_vecExt[i].
    m_vecExt << extension;
    auto *row = new QTreeWidgetItem(m_pList, {extension});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, CSetting::GetInstance()->IsFileAssociated(extension) ? Qt::Checked
                                                                               : Qt::Unchecked);
}

void CDlgFileRelation::FillList()
{
    // Both are cleared together, so a refill keeps that match.
    m_pList->clear();
    m_vecExt.clear();
    for (const char *extension : {".qln", ".qlnx", ".avi", ".264", ".grec"})
        AddRow(QString::fromLatin1(extension));
    for (const FileGroupEx &record : m_records) {
        const QString extension = RecordExtension(record);
        // Records without an extension are skipped. One that differs from a listed extension only
        // in case (".AVI" against ".avi") adds no second row.
        if (!extension.isEmpty() && !m_vecExt.contains(extension, Qt::CaseInsensitive))
            AddRow(extension);
    }
}

void CDlgFileRelation::accept()
{
    CSetting *settings = CSetting::GetInstance();
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_pList->topLevelItem(i);
        // Every row is written, unchecked ones with false, not only the rows whose box changed.
        settings->SetFileAssociation(m_vecExt.at(i), row->checkState(0) == Qt::Checked);
    }
    done(IDOK);
}

int CDlgFileRelation::DoModal()
{
    return exec();
}
