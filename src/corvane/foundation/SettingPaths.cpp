#include "corvane/foundation/SettingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
QString XdgFolder(const char *variable, const char *homeRelative)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + "/" + homeRelative);
}
} // namespace

QString UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

QString UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

bool MakeFolderTree(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString UserSettingsFolder()
{
    const QString folder = UserConfigFolder() + "/player";
    if (MakeFolderTree(folder)) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    return folder;
}
