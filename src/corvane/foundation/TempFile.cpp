#include "corvane/foundation/TempFile.h"

#include <QDir>
#include <QTemporaryFile>

QString MakeTempFilePath(const QString &prefix, const QString &suffix)
{
    // Prefix is a name part, never a path: keep it inside the temporary folder.
    QString safePrefix = prefix;
    safePrefix.replace('/', '_');
    QTemporaryFile file(QDir::tempPath() + "/" + safePrefix + "XXXXXX");
    file.setAutoRemove(true);
    if (!file.open())
        return QString();
    return file.fileName() + suffix;
}
