/*
 * Shows the users from CUserMgr in a one-column, single-selection table and offers add, modify and
 * delete. Add and modify open CDlgUserInfo, which writes the user itself. Delete asks for
 * confirmation and calls CUserMgr directly. Refresh reloads the table after a change to the names
 * and selects the first row. SelectedName supplies the target of modify and delete.
 */
#include "corvane/settings/DlgUserMgr.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/settings/DlgUserInfo.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PopupLayout.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/KvxButton.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgUserMgr::CDlgUserMgr(QWidget *parent) : CDlgPopupBase(parent)
{
    m_pList = new QTableWidget(0, 1, this);
    m_pList->setObjectName(QStringLiteral("userList"));
    m_pList->setFont(CGlobalFont::GetNormalFont());
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; names change only through the buttons.
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->setColumnWidth(0, 180);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    m_pList->setFixedSize(300, 220);

    m_pAdd = new CKvxTextButton(this);
    m_pAdd->setObjectName(QStringLiteral("userAdd"));
    m_pModify = new CKvxTextButton(this);
    m_pModify->setObjectName(QStringLiteral("userModify"));
    m_pDelete = new CKvxTextButton(this);
    m_pDelete->setObjectName(QStringLiteral("userDelete"));

    QVBoxLayout *layout = MakePopupLayout(this, 16, 12, 12);
    layout->addWidget(m_pList);
    layout->addLayout(CenteredButtonRow({m_pAdd, m_pModify, m_pDelete}, 15));

    connect(m_pAdd, &QAbstractButton::clicked, this, &CDlgUserMgr::OnAdd);
    connect(m_pModify, &QAbstractButton::clicked, this, &CDlgUserMgr::OnModify);
    connect(m_pDelete, &QAbstractButton::clicked, this, &CDlgUserMgr::OnDelete);
}

BOOL CDlgUserMgr::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    for (CKvxTextButton *button : {m_pAdd, m_pModify, m_pDelete})
        button->SetImages();
    m_pList->setHorizontalHeaderLabels({LangText(20104)});
    SetTitle(LangText(20106));
    Refresh();
    m_pAdd->SetText(LangText(20110));
    m_pModify->SetText(LangText(20111));
    m_pDelete->SetText(LangText(20112));
    return TRUE;
}

void CDlgUserMgr::Refresh()
{
    // Setting the count to 0 first drops every old item before the new rows are built.
    m_pList->setRowCount(0);
    const std::vector<QString> names = CUserMgr::GetInstance()->GetUsers();
    m_pList->setRowCount(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        m_pList->setItem(static_cast<int>(i), 0, new QTableWidgetItem(names[i]));
    // Selecting the first row gives modify and delete a target without a click. An empty list
    // leaves nothing selected.
    if (!names.empty())
        m_pList->selectRow(0);
}

QString CDlgUserMgr::SelectedName() const
{
    const QList<QTableWidgetItem *> selected = m_pList->selectedItems();
    // With one column and single selection, the first selected item is the name of the selected
    // row.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void CDlgUserMgr::OnAdd()
{
    // The user dialog has written the user by the time it ends with OK.
    CDlgUserInfo info(this);
    info.SetMode(CDlgUserInfo::ModeAdd);
    // Cancel leaves the list as it is.
    if (info.DoModal() == IDOK)
        Refresh();
}

void CDlgUserMgr::OnModify()
{
    const QString name = SelectedName();
    if (name.isEmpty()) {
        ShowMessageTip(LangText(20108), MB_OK, this);
        return;
    }
    CDlgUserInfo info(this);
    info.SetMode(CDlgUserInfo::ModeModify);
    info.SetName(name);
    // No Refresh follows, since the list shows only names and the name cannot change in this mode.
    info.DoModal();
}

void CDlgUserMgr::OnDelete()
{
    const QString name = SelectedName();
    if (name.isEmpty()) {
        ShowMessageTip(LangText(20108), MB_OK, this);
        return;
    }
    CUserMgr *users = CUserMgr::GetInstance();
    // The logged-in user cannot be deleted; the click is ignored without a message.
    if (users->IsCurrentUser(name))
        return;
    if (ShowMessageTip(LangText(20114), MB_OKCANCEL, this) != IDOK)
        return;
    // The list is reloaded only when the deletion succeeded.
    if (users->DeleteUser(name))
        Refresh();
}

int CDlgUserMgr::DoModal()
{
    return exec();
}
