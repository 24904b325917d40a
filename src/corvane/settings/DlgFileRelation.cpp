/*
 * Lists record-file extensions, each with a check box, and writes every row's state to the
 * settings on OK. The constructor builds the tree and the buttons. OnInitDialog sets the texts and
 * calls FillList, which adds the fixed extensions and then those of the recordings given to
 * SetRecordList, so that list must be set before DoModal. m_vecExt grows in step with the rows,
 * and accept relies on row i matching m_vecExt[i].
 */
#include "corvane/settings/DlgFileRelation.h"

#include "corvane/foundation/FileAssociation.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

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
    std::tie(m_pOk, m_pCancel) =
        MakeOkCancelButtons(this, QStringLiteral("relationOk"), QStringLiteral("relationCancel"));

    QVBoxLayout *layout = MakePopupLayout(this, 16, 12, 12);
    layout->addWidget(m_pList);
    layout->addLayout(CenteredButtonRow({m_pOk, m_pCancel}));
}

QString CDlgFileRelation::RecordExtension(const FileGroupEx &record)
{
    // The first path is read at the full size of its buffer. The result is then cut to
    // kMaxExtensionChars characters, so an overlong extension still gives one bounded row.
    const QString path =
        FromLibraryText(record.group.szPath[0], static_cast<int>(sizeof(record.group.szPath[0])));
    return GetFileExtension(path).left(kMaxExtensionChars);
}

BOOL CDlgFileRelation::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(10632));
    InitOkCancelButtons(m_pOk, m_pCancel);
    m_pList->setHeaderLabels({LangText(10660)});
    FillList();
    return TRUE;
}

void CDlgFileRelation::AddRow(const QString &extension)
{
    // Appended together with the tree row, so index i in m_vecExt always names top-level row i.
    m_vecExt << extension;
    auto *row = new QTreeWidgetItem(m_pList, {extension});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, CSetting::GetInstance()->IsFileAssociated(extension) ? Qt::Checked
                                                                               : Qt::Unchecked);
}

void CDlgFileRelation::FillList()
{
    m_pList->clear();
    m_vecExt.clear();
    // The fixed set is added without a duplicate check; only the recordings' extensions are
    // filtered.
    for (const char *extension : {".qln", ".qlnx", ".avi", ".264", ".grec"})
        AddRow(QString::fromLatin1(extension));
    for (const FileGroupEx &record : m_records) {
        const QString extension = RecordExtension(record);
        // The check ignores case, so a recording ending in ".QLN" adds no row beside ".qln". A
        // path with no extension adds nothing.
        if (!extension.isEmpty() && !m_vecExt.contains(extension, Qt::CaseInsensitive))
            AddRow(extension);
    }
}

void CDlgFileRelation::accept()
{
    CSetting *settings = CSetting::GetInstance();
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_pList->topLevelItem(i);
        // Unchecked rows are passed as false as well, so every listed extension is written, not
        // only the changed ones.
        settings->SetFileAssociation(m_vecExt.at(i), row->checkState(0) == Qt::Checked);
    }
    done(IDOK);
}

int CDlgFileRelation::DoModal()
{
    return exec();
}
