/*
 * Shared builders for popups. MakePopupLayout gives a vertical layout that starts below the
 * popup's title and fixes the popup to its size hint. CenteredButtonRow centres buttons with fixed
 * gaps. MakeOkCancelButtons makes the two buttons and wires them to accept and reject.
 * InitOkCancelButtons is used later, in OnInitDialog, to give them images, texts and the default
 * role.
 */
#include "corvane/widgets/PopupLayout.h"

#include "corvane/foundation/Language.h"
#include "uiskin/DlgPopupBase.h"
#include "uiskin/KvxButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
constexpr int kBottomMargin = 12;
constexpr int kOkTextId = 10001;
constexpr int kCancelTextId = 10003;
} // namespace

QVBoxLayout *MakePopupLayout(CDlgPopupBase *dialog, int side, int top, int spacing)
{
    auto *layout = new QVBoxLayout(dialog);
    // The top margin adds the title height so that content starts below the drawn title.
    layout->setContentsMargins(side, dialog->GetTitleHeight() + top, side, kBottomMargin);
    layout->setSpacing(spacing);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

QHBoxLayout *CenteredButtonRow(std::initializer_list<QWidget *> buttons, int gap)
{
    auto *row = new QHBoxLayout;
    // Equal stretches on both sides centre the buttons. A gap goes only between buttons, so three
    // buttons get two gaps.
    row->addStretch();
    bool first = true;
    for (QWidget *button : buttons) {
        if (!first)
            row->addSpacing(gap);
        row->addWidget(button);
        first = false;
    }
    row->addStretch();
    return row;
}

std::pair<CKvxTextButton *, CKvxTextButton *>
MakeOkCancelButtons(QDialog *dialog, const QString &okName, const QString &cancelName)
{
    auto *ok = new CKvxTextButton(dialog);
    ok->setObjectName(okName);
    auto *cancel = new CKvxTextButton(dialog);
    cancel->setObjectName(cancelName);
    // accept and reject are virtual, so a dialog's overrides, such as the password prompt's, run
    // on these clicks.
    QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

void SetOkCancelTexts(CKvxTextButton *ok, CKvxTextButton *cancel)
{
    ok->SetText(LangText(kOkTextId));
    cancel->SetText(LangText(kCancelTextId));
}

void InitOkCancelButtons(CKvxTextButton *ok, CKvxTextButton *cancel)
{
    ok->SetImages();
    cancel->SetImages();
    SetOkCancelTexts(ok, cancel);
    // As the default button, OK is pressed by Enter in the dialog.
    ok->setDefault(true);
}
