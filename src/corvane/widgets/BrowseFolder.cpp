/*
 * Runs a modal, folders-only dialog that opens at the kept initial folder if it is still a
 * directory. It returns the chosen path cleaned, or an empty string on cancel.
 */
#include "corvane/widgets/BrowseFolder.h"

#include "corvane/foundation/Language.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString CBrowseFolder::Browse(const QString &initialFolder, QWidget *owner)
{
    // An empty but non-null folder replaces the kept one, so the dialog then opens at its default
    // place.
    if (!initialFolder.isNull())
        m_strInitialFolder = initialFolder;
    QFileDialog dialog(owner, LangText(10101));
    dialog.setObjectName(QStringLiteral("browseFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The toolkit's own dialog, so that it looks the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!m_strInitialFolder.isEmpty() && QFileInfo(m_strInitialFolder).isDir())
        dialog.setDirectory(m_strInitialFolder);
    m_strLastPath.clear();
    if (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (!chosen.isEmpty() && QFileInfo(chosen.first()).isDir())
            m_strLastPath = QDir::cleanPath(chosen.first());
    }
    return m_strLastPath;
}
