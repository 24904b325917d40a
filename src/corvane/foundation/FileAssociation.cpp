#include "corvane/foundation/FileAssociation.h"

#include "corvane/foundation/SettingPaths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{
const char kDefaultsSection[] = "Default Applications";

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Whether the package declares the class's MIME type with the extension's glob.
bool PackageHasGlob(const QString &path, const QString &mimeType, const QString &extension)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    bool inType = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("mime-type"))
            inType = xml.attributes().value("type") == mimeType;
        else if (xml.isEndElement() && xml.name() == QLatin1String("mime-type"))
            inType = false;
        else if (inType && xml.isStartElement() && xml.name() == QLatin1String("glob") &&
                 xml.attributes().value("pattern").compare(QString("*" + extension),
                                                           Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString DefaultDesktopFor(const QString &mimeType)
{
    return QString::fromStdString(
        ReadProfileString(MimeAppsPath().toStdString(), kDefaultsSection, mimeType.toStdString()));
}

bool WriteWhole(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

void RunTool(const QString &tool, const QString &folder)
{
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
    RunTool("update-mime-database", UserDataFolder() + "/mime");
    RunTool("update-desktop-database", ApplicationsFolder());
}

// Escapes for the inside of a double-quoted Exec argument, then for the
// desktop-file string type (backslashes doubled), and '%' for field codes.
QString QuoteExecArgument(const QString &argument)
{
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
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text;
}
} // namespace

QString GetFileExtension(const QString &path)
{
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
    return QuoteExecArgument(programPath) + " %f";
}

bool IsExtensionAssociated(const QString &extension, const QString &className,
                           const QString &programPath)
{
    if (extension.isEmpty() || className.isEmpty())
        return false;
    const QString mimeType = AssociationMimeType(className);
    if (!PackageHasGlob(PackagePath(className), mimeType, extension))
        return false;
    if (DesktopValue(DesktopPath(className), "Exec")
            .compare(AssociationExecLine(programPath), Qt::CaseInsensitive) != 0)
        return false;
    return DefaultDesktopFor(mimeType).compare(AssociationDesktopId(className),
                                               Qt::CaseInsensitive) == 0;
}

void AssociateExtension(const QString &extension, const QString &programPath,
                        const QString &className, const QString &icon, const QString &description)
{
    if (extension.isEmpty() || className.isEmpty())
        return;
    const QString mimeType = AssociationMimeType(className);

    QByteArray package;
    {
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
    }
    WriteWhole(PackagePath(className), package);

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
    WriteWhole(DesktopPath(className), desktop.toUtf8());

    QDir().mkpath(UserConfigFolder());
    WritePrivateProfileStringA(kDefaultsSection, mimeType.toStdString().c_str(),
                               AssociationDesktopId(className).toStdString().c_str(),
                               MimeAppsPath().toStdString().c_str());
    RefreshDatabases();
}

void RemoveExtensionAssociation(const QString &extension, const QString &className,
                                const QString &programPath)
{
    if (!IsExtensionAssociated(extension, className, programPath))
        return;
    const QString mimeType = AssociationMimeType(className);
    QFile::remove(PackagePath(className));
    QFile::remove(DesktopPath(className));
    WritePrivateProfileStringA(kDefaultsSection, mimeType.toStdString().c_str(), nullptr,
                               MimeAppsPath().toStdString().c_str());
    RefreshDatabases();
}
