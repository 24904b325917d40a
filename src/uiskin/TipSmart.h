// Gives every push button of a dialog its own text as tooltip.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QEvent;

class CTipSmart
{
public:
    // Registers each direct child of dialog that is a button, with its text.
    void AttachDialog(QWidget *dialog);
    void AddTool(QWidget *window, const QString &text);
    // Tooltips are shown by Qt itself; kept so owners can forward events.
    void RelayEvent(QEvent *) {}

    const std::vector<QPointer<QWidget>> &GetTools() const { return m_tools; }

private:
    QPointer<QWidget> m_pDialog;
    std::vector<QPointer<QWidget>> m_tools;
};
