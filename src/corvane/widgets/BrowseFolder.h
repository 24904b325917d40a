// Folder picker over the toolkit's folder dialog.
#pragma once

#include <QString>

class QWidget;

class CBrowseFolder
{
public:
    virtual ~CBrowseFolder() = default;

    // The chosen folder, or an empty string when the user cancelled. A null
    // initial folder keeps the previous one.
    QString Browse(const QString &initialFolder, QWidget *owner);

    const QString &GetLastPath() const { return m_strLastPath; }

private:
    QString m_strLastPath;
    QString m_strInitialFolder;
};
