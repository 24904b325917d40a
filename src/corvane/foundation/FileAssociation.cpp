/*
 * Creates, checks and removes a freedesktop file association for one extension by writing files
 * under the user's data and config folders. Every file name and the private MIME type come from
 * BaseId of the class name, so all three public functions must be given the same class name to
 * find each other's files. AssociateExtension chooses a route with SharedMimeTypeOf. An unknown
 * extension gets its own MIME package, a desktop file and a user default. A known extension gets
 * only a desktop file, made the default of the system's type, which records the default it
 * replaced. IsExtensionAssociated derives the same route again, and RemoveExtensionAssociation
 * undoes a route only when that check passes.
 */
#include "corvane/foundation/FileAssociation.h"

#include "corvane/foundation/SettingPaths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace
{
// The mimeapps.list group whose keys are MIME types and whose values are ';'-separated desktop
// ids, the first being the default.
const char kDefaultsSection[] = "Default Applications";
// Our desktop file remembers the default it replaced for a shared type.
const char kPreviousDefaultKey[] = "X-Corvane-Previous-Default";

// Lowercases the name, then keeps ASCII letters, digits, '_', '+' and '-', turns '.' into '-' and
// every other character into '_'; "Quillon.264" gives "quillon-264".
QString BaseId(const QString &className)
{
    QString id;
    for (QChar c : className.toLower()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-')
            id += c;
        else if (c == '.')
            id += '-';
        else
            id += '_';
    }
    return id;
}

QString MimePackagesFolder()
{
    return UserDataFolder() + "/mime/packages";
}

QString ApplicationsFolder()
{
    return UserDataFolder() + "/applications";
}

QString PackagePath(const QString &className)
{
    return MimePackagesFolder() + "/" + BaseId(className) + ".xml";
}

QString DesktopPath(const QString &className)
{
    return ApplicationsFolder() + "/" + AssociationDesktopId(className);
}

QString MimeAppsPath()
{
    return UserConfigFolder() + "/mimeapps.list";
}

// A value of the [Desktop Entry] group, as written (escapes kept).
QString DesktopValue(const QString &path, const QString &key)
{
    // Returns an empty string both when the file cannot be opened and when the key is absent, so
    // callers cannot tell the two apart.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A group header switches the current group; keys of any group other than [Desktop Entry]
        // are skipped, and the first match wins.
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        // eq > 0 skips lines without '=' or starting with it; the key must match exactly, so a
        // localized key such as Name[de] never matches Name.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Whether the compiled MIME database of the user ("globs2", lines
// "weight:type:glob[:flags]") gives the extension's glob to mimeType.
bool DatabaseHasGlob(const QString &mimeType, const QString &extension)
{
    // Only the compiled file is read, so a package written since the last update-mime-database run
    // is not seen, and a missing database gives false.
    QFile file(UserDataFolder() + "/mime/globs2");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The extension carries its dot, so ".abc" is looked for as "*.abc", compared without regard
    // to case.
    const QString glob = "*" + extension;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(':');
        if (fields.size() >= 3 && fields.at(1) == mimeType &&
            fields.at(2).compare(glob, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList SearchFolders(const char *variable, const QString &fallback)
{
    QStringList folders;
    // An unset variable takes the fallback; entries that are not absolute paths are dropped and
    // the rest cleaned, so "/usr/share/:share" gives only "/usr/share".
    for (const QString &folder : qEnvironmentVariable(variable, fallback).split(':'))
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    return folders;
}

// The mimeapps.list files in the order the freedesktop rules read them.
QStringList MimeAppsFiles()
{
    QStringList files;
    // Each desktop named in XDG_CURRENT_DESKTOP adds a lowercased list ahead of the plain one, so
    // "GNOME:Unity" gives gnome-mimeapps.list, then unity-mimeapps.list.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':'))
        if (!desktop.isEmpty())
            files << UserConfigFolder() + "/" + desktop.toLower() + "-mimeapps.list";
    files << UserConfigFolder() + "/mimeapps.list";
    for (const QString &folder : SearchFolders("XDG_CONFIG_DIRS", "/etc/xdg"))
        files << folder + "/mimeapps.list";
    files << UserDataFolder() + "/applications/mimeapps.list";
    for (const QString &folder : SearchFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        files << folder + "/applications/mimeapps.list";
    return files;
}

// The first desktop file id of the first list naming a default for the type.
QString ResolvedDefaultFor(const QString &mimeType)
{
    // The first list with a non-empty id for the type decides; later lists are never read, and the
    // desktop file is not checked to exist. ";foo.desktop;bar.desktop" gives "foo.desktop".
    for (const QString &path : MimeAppsFiles()) {
        const QString value = QString::fromStdString(
            ReadProfileString(path.toStdString(), kDefaultsSection, mimeType.toStdString()));
        for (const QString &id : value.split(';'))
            if (!id.trimmed().isEmpty())
                return id.trimmed();
    }
    return QString();
}

void WriteUserDefault(const QString &mimeType, const QString &desktopIds)
{
    QDir().mkpath(UserConfigFolder());
    // The profile functions keep the line ends a file has and give a new
    // one Windows line ends; this file is the desktop's, so a new one starts
    // with Unix line ends.
    const QString path = MimeAppsPath();
    // QFileInfo reports size 0 for a missing file too, so both a missing and an empty list are
    // seeded with the group header, but only when there is an id to write.
    if (!desktopIds.isEmpty() && QFileInfo(path).size() == 0) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("[") + kDefaultsSection + "]\n");
    }
    const QByteArray value = desktopIds.toUtf8();
    // An empty id list is passed as a null value rather than as an empty string.
    WritePrivateProfileStringA(kDefaultsSection, mimeType.toStdString().c_str(),
                               desktopIds.isEmpty() ? nullptr : value.constData(),
                               path.toStdString().c_str());
}

// The user's own default entry for the type, as written.
QString UserDefaultFor(const QString &mimeType)
{
    // Unlike ResolvedDefaultFor, this reads only the user's own list and returns the whole value,
    // every id included.
    return QString::fromStdString(
        ReadProfileString(MimeAppsPath().toStdString(), kDefaultsSection, mimeType.toStdString()));
}

bool WriteWhole(const QString &path, const QByteArray &data)
{
    // Parent folders are made first; QSaveFile writes aside and replaces the target only on
    // commit, so a failed write leaves the old file. Callers ignore the result.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

void RunTool(const QString &tool, const QString &folder)
{
    // Skipped when the tool is not installed or the folder does not exist yet. The call blocks for
    // up to 5 s to start and 30 s to finish, after which the process is killed; its output is
    // discarded and its errors are forwarded.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (process.waitForStarted(5000) && !process.waitForFinished(30000))
        process.kill();
}

void RefreshDatabases()
{
    // The MIME database goes first, before the desktop database is rebuilt from the desktop files'
    // MimeType lines.
    RunTool("update-mime-database", UserDataFolder() + "/mime");
    RunTool("update-desktop-database", ApplicationsFolder());
}

// Escapes for the inside of a double-quoted Exec argument, then for the
// desktop-file string type (backslashes doubled), and '%' for field codes.
QString QuoteExecArgument(const QString &argument)
{
    // First layer: '"', '`', '$' and '\' get a backslash and '%' is doubled. Then every backslash
    // is doubled for the string type. A path /a/b"c becomes /a/b\"c, then "/a/b\\"c" in quotes,
    // and 100% becomes 100%%.
    QString quoted;
    for (QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted.replace("\\", "\\\\");
    return '"' + quoted + '"';
}

QString OneLine(QString text)
{
    // A raw line break would end the key=value line and begin a new line in the desktop file.
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text;
}
} // namespace

QString GetFileExtension(const QString &path)
{
    // Only the file name is searched. "archive.tar.gz" gives ".gz", "file." gives ".", and
    // ".bashrc" (dot at 0) gives the whole name.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString AssociationMimeType(const QString &className)
{
    return "application/x-" + BaseId(className);
}

QString AssociationDesktopId(const QString &className)
{
    return BaseId(className) + ".desktop";
}

QString AssociationExecLine(const QString &programPath)
{
    // %f asks for one local file per start; "/opt/x/player" gives "\"/opt/x/player\" %f".
    return QuoteExecArgument(programPath) + " %f";
}

QString SharedMimeTypeOf(const QString &extension, const QString &className)
{
    if (extension.isEmpty())
        return QString();
    const QString own = AssociationMimeType(className);
    const QMimeDatabase database;
    // Matching is by file name only, never by content. The first valid type that is neither the
    // catch-all default nor the class's own wins; the own type is left out because an earlier
    // own-route package registers a glob for this very extension.
    for (const QMimeType &type : database.mimeTypesForFileName("file" + extension)) {
        if (type.isValid() && !type.isDefault() && type.name() != own)
            return type.name();
    }
    return QString();
}

bool IsExtensionAssociated(const QString &extension, const QString &className,
                           const QString &programPath)
{
    // Requires three things: the type has the extension (own route), the Exec line matches, and
    // the resolved default is ours.
    if (extension.isEmpty() || className.isEmpty())
        return false;
    QString mimeType = SharedMimeTypeOf(extension, className);
    if (mimeType.isEmpty()) {
        mimeType = AssociationMimeType(className);
        // Reports false until update-mime-database has compiled the package's glob into globs2.
        if (!DatabaseHasGlob(mimeType, extension))
            return false;
    }
    // The Exec line is rebuilt from programPath, so after the program moves the association counts
    // as another program's.
    if (DesktopValue(DesktopPath(className), "Exec")
            .compare(AssociationExecLine(programPath), Qt::CaseInsensitive) != 0)
        return false;
    // Resolution runs over every list, so a desktop-specific or earlier list naming another
    // default makes this false even when the user's list names ours.
    return ResolvedDefaultFor(mimeType).compare(AssociationDesktopId(className),
                                                Qt::CaseInsensitive) == 0;
}

namespace
{
QString DesktopEntry(const QString &programPath, const QString &icon, const QString &description,
                     const QString &mimeType, const QString &previousDefault)
{
    // NoDisplay keeps the entry out of menus; the single MimeType gets the trailing ';' that the
    // list type needs.
    QString desktop;
    desktop += "[Desktop Entry]\n";
    desktop += "Type=Application\n";
    desktop += "Name=" + OneLine(description) + "\n";
    desktop += "Exec=" + AssociationExecLine(programPath) + "\n";
    if (!icon.isEmpty())
        desktop += "Icon=" + OneLine(icon) + "\n";
    desktop += "MimeType=" + mimeType + ";\n";
    desktop += "NoDisplay=true\n";
    desktop += "Terminal=false\n";
    // The key is written only when something was replaced, so an absent key reads back as an empty
    // previous default.
    if (!previousDefault.isEmpty())
        desktop += QString(kPreviousDefaultKey) + "=" + OneLine(previousDefault) + "\n";
    return desktop;
}

QByteArray MimePackage(const QString &mimeType, const QString &extension,
                       const QString &description)
{
    // One shared-mime-info package with a single type, its comment and one "*" + extension glob.
    QByteArray package;
    QXmlStreamWriter xml(&package);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("mime-info");
    xml.writeDefaultNamespace("http://www.freedesktop.org/standards/shared-mime-info");
    xml.writeStartElement("mime-type");
    xml.writeAttribute("type", mimeType);
    xml.writeTextElement("comment", description);
    xml.writeEmptyElement("glob");
    xml.writeAttribute("pattern", "*" + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return package;
}
} // namespace

void AssociateExtension(const QString &extension, const QString &programPath,
                        const QString &className, const QString &icon, const QString &description)
{
    // Nothing is written for an empty extension or class name, since both feed every file name and
    // glob.
    if (extension.isEmpty() || className.isEmpty())
        return;
    const QString ownType = AssociationMimeType(className);
    const QString desktopId = AssociationDesktopId(className);
    const QString sharedType = SharedMimeTypeOf(extension, className);
    // Unknown extension: the package, the desktop file and the user default are written in turn,
    // then the databases are refreshed.
    if (sharedType.isEmpty()) {
        WriteWhole(PackagePath(className), MimePackage(ownType, extension, description));
        WriteWhole(DesktopPath(className),
                   DesktopEntry(programPath, icon, description, ownType, QString()).toUtf8());
        WriteUserDefault(ownType, desktopId);
        RefreshDatabases();
        return;
    }

    // A type the system knows: no competing glob (the system's type would
    // outrank it); our desktop file becomes that type's default instead.
    QString previous = UserDefaultFor(sharedType);
    // When our id already leads the entry, recording it would make us our own previous default, so
    // the value kept in our existing desktop file is carried over instead.
    if (previous.split(';').first().trimmed().compare(desktopId, Qt::CaseInsensitive) == 0)
        previous = DesktopValue(DesktopPath(className), kPreviousDefaultKey);
    // A package from an earlier own-route association is removed and its type's default cleared,
    // so the extension is not claimed by two types.
    if (QFile::exists(PackagePath(className))) {
        QFile::remove(PackagePath(className)); // a glob of ours from before
        WriteUserDefault(ownType, QString());
    }
    WriteWhole(DesktopPath(className),
               DesktopEntry(programPath, icon, description, sharedType, previous).toUtf8());
    // Replaces the whole entry with our id alone; the earlier value survives only in the desktop
    // file's previous-default key.
    WriteUserDefault(sharedType, desktopId);
    RefreshDatabases();
}

void RemoveExtensionAssociation(const QString &extension, const QString &className,
                                const QString &programPath)
{
    // Acts only when this program's association is the current one, so another program's entries
    // stay as they are.
    if (!IsExtensionAssociated(extension, className, programPath))
        return;
    // The route is derived again, as AssociateExtension chose it.
    const QString sharedType = SharedMimeTypeOf(extension, className);
    if (sharedType.isEmpty()) {
        QFile::remove(PackagePath(className));
        WriteUserDefault(AssociationMimeType(className), QString());
    } else {
        // Reads the recorded default before the desktop file is deleted; when none was recorded,
        // WriteUserDefault gets an empty list.
        WriteUserDefault(sharedType, DesktopValue(DesktopPath(className), kPreviousDefaultKey));
    }
    // Removed in both routes, after the default no longer points at it.
    QFile::remove(DesktopPath(className));
    RefreshDatabases();
}
