// Shared test set-up: one QApplication on the offscreen platform for the
// whole run, and per-test private XDG folders and program folder.
#pragma once

#include <QString>
#include <QTemporaryDir>

class ScopedUserFolders
{
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    QString Root() const { return m_dir.path(); }
    QString ConfigHome() const { return m_dir.path() + "/config"; }
    QString DataHome() const { return m_dir.path() + "/data"; }
    // An empty program folder of its own (with a trailing '/').
    QString ProgramFolder() const { return m_dir.path() + "/program/"; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
    QByteArray m_oldRuntime;
};

// Writes text (UTF-8) to path, creating the folder.
void WriteTextFile(const QString &path, const QByteArray &text);
QByteArray ReadWholeFile(const QString &path);
