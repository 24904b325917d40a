/*
 * Opens a folder or shows a file in the desktop's file manager without waiting for the opener.
 * OpenFolderInFileManager starts xdg-open with the folder's file URL as its one argument, owned by
 * the application object, and calls onFailure when the process cannot start, crashes or exits with
 * a nonzero code, deleting the process afterwards. ShowInFileManager first asks
 * org.freedesktop.FileManager1 on the session bus to select the file, waiting up to three seconds,
 * and opens the file's folder the same way when no reply comes.
 */
#include "corvane/tools/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

void OpenFolderInFileManager(const QString &folder, QObject *asker, std::function<void()> onFailure)
{
    // xdg-open tells by its exit code whether a program opened the folder;
    // it may run as long as the file manager it starts, so the process
    // belongs to the application, not to the window that asked.
    auto *opener = new QProcess(QCoreApplication::instance());
    // The QPointer turns null when asker is destroyed; hasAsker tells a call with no asker
    // (onFailure still runs) from one whose asker is gone (skipped).
    const QPointer<QObject> alive(asker);
    const bool hasAsker = asker != nullptr;
    auto fail = [alive, hasAsker, onFailure = std::move(onFailure)] {
        if (onFailure && (!hasAsker || alive))
            onFailure();
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, fail](QProcess::ProcessError error) {
                         // Only FailedToStart is handled here, since finished never follows it; a
                         // crash is reported by finished with CrashExit.
                         if (error != QProcess::FailedToStart)
                             return;
                         fail();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, fail](int code, QProcess::ExitStatus status) {
                         // A crash or a nonzero exit code counts as failure; the process is
                         // deleted either way.
                         if (status != QProcess::NormalExit || code != 0)
                             fail();
                         opener->deleteLater();
                     });
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString()});
}

void ShowInFileManager(const QString &file, QObject *asker, std::function<void()> onFailure)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
    // Blocks for up to 3000 ms; an error reply or a timeout is not a ReplyMessage and leads to
    // opening the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        OpenFolderInFileManager(QFileInfo(absolute).absolutePath(), asker, std::move(onFailure));
}
