/*
 * Hands a record folder to a separate program in the "oldplay/" subfolder. It writes the folder
 * into a profile file there, then starts that program detached.
 */
#include "corvane/foundation/SiblingProgram.h"

#include "common/LogWriter.h"
#include "platform/profile.h"

#include <QFileInfo>
#include <QProcess>

namespace
{
constexpr char kSiblingHandOffIni[] = "TEMP_DIR.INI";
constexpr char kProgramName[] = "Panoptra";
} // namespace

QString GetSiblingFolder(const QString &programFolder)
{
    QString folder = programFolder;
    // A slash is added only when missing: "/app" and "/app/" both give "/app/oldplay/", and an
    // empty folder gives the relative "oldplay/".
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder + "oldplay/";
}

bool HandFolderToSibling(const QString &programFolder, const QString &folder)
{
    const QString siblingFolder = GetSiblingFolder(programFolder);
    const QFileInfo program(siblingFolder + kProgramName);
    // The absolute test rejects a relative program folder, so an empty one never starts anything.
    if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) {
        CLogWriter::Instance()->WriteFormat(2, "sibling program missing: %s",
                                            program.filePath().toUtf8().constData());
        return false;
    }
    const QByteArray ini = (siblingFolder + kSiblingHandOffIni).toUtf8();
    // The folder is written before the start so the program finds it when it runs; a failed write
    // starts nothing.
    if (!WritePrivateProfileStringA("DIROPEN", "DIR", folder.toUtf8().constData(), ini.constData()))
        return false;
    const bool started =
        QProcess::startDetached(program.absoluteFilePath(), QStringList(), siblingFolder);
    if (!started)
        CLogWriter::Instance()->WriteFormat(2, "sibling program did not start: %s",
                                            program.filePath().toUtf8().constData());
    return started;
}
