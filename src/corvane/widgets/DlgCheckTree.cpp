/*
 * Builds a popup of fixed size with a tree above a centred OK button, and hands the tree's check
 * changes to the derived dialog. The constructor lays out the two children. OnInitDialog sets the
 * texts and tells the tree to report changes as WM_TREE_CHECK, then calls FillTree. event unpacks
 * each such message into OnTreeCheck, with the item pointer in WParam and the new state in LParam.
 * A click on OK goes through the virtual OnOK, which by default accepts.
 */
#include "corvane/widgets/DlgCheckTree.h"

#include "corvane/foundation/Language.h"
#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/KvxButton.h"
#include "uiskin/QzTreeCtrl.h"

#include <QVBoxLayout>

namespace
{
constexpr int kOkText = 10001;
constexpr int kTreeWidth = 240;
} // namespace

CDlgCheckTree::CDlgCheckTree(QWidget *parent, const QString &name, int treeHeight, int titleText)
    : CDlgPopupBase(parent), m_nTitleText(titleText)
{
    m_pTree = new CQzTreeCtrl(this);
    m_pTree->setObjectName(name + QStringLiteral("Tree"));
    m_pTree->setFixedSize(kTreeWidth, treeHeight);
    m_pOk = new CKvxButton(this);
    m_pOk->setObjectName(name + QStringLiteral("Ok"));
    auto *layout = new QVBoxLayout(this);
    // The top margin adds the base's title height so that the tree starts below the drawn title
    // bar.
    layout->setContentsMargins(16, GetTitleHeight() + 10, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(m_pTree);
    layout->addWidget(m_pOk, 0, Qt::AlignHCenter);
    // With SetFixedSize the popup takes the layout's size hint, so treeHeight and kTreeWidth
    // decide the popup's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
}

int CDlgCheckTree::SummaryCheck(int checked, int unchecked)
{
    // Unchecked is tested first, so 3 checked and 0 unchecked gives TREE_CHECKED, and so does 0
    // and 0; 0 and 2 gives TREE_UNCHECKED; 1 and 2 gives TREE_PARTIAL.
    return unchecked == 0 ? TREE_CHECKED : checked == 0 ? TREE_UNCHECKED : TREE_PARTIAL;
}

void CDlgCheckTree::SetCheck(QTreeWidgetItem *item, int check)
{
    // The mask limits the change to the state-image bits, so the item's other state bits stay as
    // they were.
    CQzTreeCtrl::SetItemState(item, TreeCheckStateBits(check), kTreeStateImageMask);
}

BOOL CDlgCheckTree::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(m_nTitleText));
    m_pOk->SetImages();
    m_pOk->SetText(LangText(kOkText));
    // The tree draws its own 13 x 13 check boxes.
    m_pTree->SetCheckMessage(WM_TREE_CHECK);
    // FillTree runs only after the check message is set.
    FillTree();
    return TRUE;
}

bool CDlgCheckTree::event(QEvent *event)
{
    if (GetWndMessage(event) == WM_TREE_CHECK) {
        const auto *message = static_cast<CWndMessageEvent *>(event);
        OnTreeCheck(reinterpret_cast<QTreeWidgetItem *>(message->WParam()),
                    static_cast<int>(message->LParam()));
        // Returning true keeps the message from reaching the base class.
        return true;
    }
    return CDlgPopupBase::event(event);
}

void CDlgCheckTree::OnOK()
{
    accept();
}
