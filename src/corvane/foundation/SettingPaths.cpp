/*
 * Finds the per-user XDG config and data folders and creates folders. MakeFolderTree only reports
 * whether the folder exists afterwards. PrepareWritableFolder creates each level itself and proves
 * it can write by making a real file, returning the system's error text on failure.
 */
#include "corvane/foundation/SettingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString XdgFolder(const char *variable, const char *homeRelative)
{
    const QString value = qEnvironmentVariable(variable);
    // An empty or relative value is ignored, so XDG_CONFIG_HOME="cfg" still gives $HOME/.config;
    // cleanPath drops a trailing slash.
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
    // The mkpath result is not used: a folder that already exists counts as success, and a file in
    // the way gives false.
    return QFileInfo(path).isDir();
}

QString PrepareWritableFolder(const QString &path)
{
    if (path.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // Each missing part in turn, so that the failing one gives the reason.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        // Stops at each '/' and at the end: "/a/b" runs mkdir on "/a", then on "/a/b", and levels
        // that already exist (EEXIST) are passed over.
        if (i < native.size() && native[i] != '/')
            continue;
        const QByteArray part = native.left(i);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    // mkstemp shows by an actual creation that a file can be made here; the probe is removed at
    // once.
    QByteArray probe = native + "/.corvane-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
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
