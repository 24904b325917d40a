#include "corvane/foundation/TempFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

QString GetPrivateTempFolder()
{
    // QTemporaryDir makes the folder with owner-only rights and removes it
    // when it goes, at the end of the process.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/corvane-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

QString MakeTempFilePath(const QString &prefix, const QString &suffix)
{
    const QString folder = GetPrivateTempFolder();
    if (folder.isEmpty())
        return QString();
    // Prefix is a name part, never a path: keep it inside the private folder.
    QString safePrefix = prefix;
    safePrefix.replace('/', '_');
    QTemporaryFile file(folder + "/" + safePrefix + "XXXXXX");
    file.setAutoRemove(true);
    if (!file.open())
        return QString();
    return file.fileName() + suffix;
}
