// The layout pieces that popup dialogs share: the body stacked below the
// title bar, a centred row of buttons at the foot, and the OK and Cancel
// buttons most of them close with.
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class CDlgPopupBase;
class CKvxTextButton;
class QDialog;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The dialog's own layout: side margins of `side`, the body starting `top`
// below the title bar, `spacing` between the parts; the dialog keeps the
// size its parts need. The caller adds the parts, the button row last.
QVBoxLayout *MakePopupLayout(CDlgPopupBase *dialog, int side, int top, int spacing);

// A row that centres the buttons, `gap` pixels apart.
QHBoxLayout *CenteredButtonRow(std::initializer_list<QWidget *> buttons, int gap = 30);

// OK and Cancel text buttons of the dialog, with the given object names,
// that accept and reject it.
std::pair<CKvxTextButton *, CKvxTextButton *>
MakeOkCancelButtons(QDialog *dialog, const QString &okName, const QString &cancelName);

// The language's texts for OK and Cancel.
void SetOkCancelTexts(CKvxTextButton *ok, CKvxTextButton *cancel);

// Themes and labels OK and Cancel when the dialog initialises; OK becomes
// the default button.
void InitOkCancelButtons(CKvxTextButton *ok, CKvxTextButton *cancel);
