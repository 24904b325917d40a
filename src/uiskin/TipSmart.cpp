/*
 * Sets each registered widget's Qt tooltip and keeps a guarded pointer to it; AttachDialog does
 * this for the dialog's direct child buttons, using their own text.
 */
#include "uiskin/TipSmart.h"

#include <QAbstractButton>

void CTipSmart::AttachDialog(QWidget *dialog)
{
    m_pDialog = dialog;
    if (!dialog)
        return;
    const auto children = dialog->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton *button : children)
        AddTool(button, button->text());
}

void CTipSmart::AddTool(QWidget *window, const QString &text)
{
    if (!window)
        return;
    window->setToolTip(text); // QToolTip shows rich text when the text is markup
    m_tools.emplace_back(window);
}
