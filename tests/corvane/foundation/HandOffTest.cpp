// Hand-off of a second start to the running instance: real second processes
// talk to a server in this process over the per-user socket.
#include "corvane/foundation/HandOff.h"

#include "FoundationTestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs the sender while this process keeps serving; returns its exit code.
int RunSender(const QStringList &arguments)
{
    QProcess sender;
    sender.start(QStringLiteral(HANDOFF_SENDER), arguments);
    if (!sender.waitForStarted(5000))
        return -1;
    for (int i = 0; i < 1000 && sender.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        sender.waitForFinished(10);
    }
    return sender.exitStatus() == QProcess::NormalExit ? sender.exitCode() : -1;
}

struct Received {
    int type = -1;
    QString path;
    int activations = 0;
    int count = 0;
};
} // namespace

TEST(FoundationHandOff, SecondProcessHandsAPathToTheRunningOne)
{
    ScopedUserFolders folders;
    const QString folder = folders.Root() + "/record folder";
    const QString file = folders.Root() + "/clip.grec";
    QDir().mkpath(folder);
    WriteTextFile(file, "x");

    const QString name = HandOffSocketName();
    EXPECT_TRUE(name.startsWith(folders.Root() + "/runtime/"));
    // Before anybody listens the sender finds no instance.
    EXPECT_EQ(RunSender({name, "2", folder}), 2);

    CHandOffServer server;
    ASSERT_TRUE(server.Listen(name));
    // The socket is the user's alone.
    const QFileInfo socketInfo(server.SocketPath());
    EXPECT_EQ(socketInfo.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    // A second listener on the same name sees the running one.
    CHandOffServer second;
    EXPECT_FALSE(second.Listen(name));

    Received got;
    QObject::connect(&server, &CHandOffServer::handOffReceived, [&](int type, const QString &p) {
        got.type = type;
        got.path = p;
        ++got.count;
    });
    QObject::connect(&server, &CHandOffServer::activationRequested, [&] { ++got.activations; });

    struct Case {
        const char *what;
        QStringList args;
        int exitCode;
        int type;
        QString path;
    } cases[] = {
        {"folder", {name, "2", folder}, 0, 2, folder},
        {"file", {name, "1", file}, 0, 1, file},
        {"folder sent as file", {name, "1", folder}, 1, -1, {}},
        // Taken: the running window says that it does not exist.
        {"missing file",
         {name, "1", folders.Root() + "/missing.grec"},
         0,
         1,
         folders.Root() + "/missing.grec"},
        {"unknown type", {name, "3", file}, 1, -1, {}},
        {"type 0 with a path", {name, "0", file}, 1, -1, {}},
        {"junk frame", {name, "--garbage"}, 1, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        got = Received();
        EXPECT_EQ(RunSender(c.args), c.exitCode);
        QCoreApplication::processEvents();
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.count, c.type == -1 ? 0 : 1);
    }

    got = Received();
    EXPECT_EQ(RunSender({name, "0", ""}), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(got.activations, 1);
    EXPECT_EQ(got.count, 0);
}

TEST(FoundationHandOff, RequestWhoseSenderStoppedWaitingIsDropped)
{
    ScopedUserFolders folders;
    const QString first = folders.Root() + "/first";
    const QString second = folders.Root() + "/second";
    QDir().mkpath(first);
    QDir().mkpath(second);
    const QString name = HandOffSocketName();
    CHandOffServer server;
    ASSERT_TRUE(server.Listen(name));
    QStringList received;
    QObject::connect(&server, &CHandOffServer::handOffReceived,
                     [&](int, const QString &path) { received << path; });

    // The instance is frozen (this thread serves nothing meanwhile): the
    // sender gives up and goes on alone.
    EXPECT_EQ(SendHandOff(kHandOffFolder, first, 200, name), HandOffResult::Refused);
    // Resumed, it serves the stale request first, then a sender that waits.
    EXPECT_EQ(RunSender({name, "2", second}), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QStringList{second});
}

TEST(FoundationHandOff, StaleSocketOfACrashedInstanceIsTakenOver)
{
    ScopedUserFolders folders;
    const QString name = folders.Root() + "/runtime/stale";
    WriteTextFile(name, ""); // a leftover file where the socket would be
    CHandOffServer server;
    EXPECT_TRUE(server.Listen(name));
}

TEST(FoundationHandOff, SocketFolderMustBeTheUsersOwnAndClosed)
{
    ScopedUserFolders folders;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QString tmp = folders.Root() + "/tmp";
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
    const QString runtime = folders.Root() + "/runtime";
    const QString fallback = tmp + QStringLiteral("/corvane-%1").arg(::geteuid());

    // A private runtime folder holds the socket.
    EXPECT_EQ(HandOffSocketName(), runtime + "/corvane-handoff");

    // A runtime folder others may enter is passed over for a private folder
    // made in the temporary folder.
    ::chmod(QFile::encodeName(runtime).constData(), 0755);
    EXPECT_EQ(HandOffSocketName(), fallback + "/corvane-handoff");
    struct stat made {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);

    // That folder found open to others, as a symlink, or owned by another
    // user: no socket name, no listening, no sending.
    ::chmod(QFile::encodeName(fallback).constData(), 0750);
    EXPECT_TRUE(HandOffSocketName().isEmpty());
    ::rmdir(QFile::encodeName(fallback).constData());
    QDir().mkpath(folders.Root() + "/elsewhere");
    ::chmod(QFile::encodeName(folders.Root() + "/elsewhere").constData(), 0700);
    ASSERT_TRUE(QFile::link(folders.Root() + "/elsewhere", fallback));
    EXPECT_TRUE(HandOffSocketName().isEmpty());
    QFile::remove(fallback);
    if (::geteuid() == 0) {
        ::mkdir(QFile::encodeName(fallback).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        EXPECT_TRUE(HandOffSocketName().isEmpty());
    }
    CHandOffServer server;
    EXPECT_FALSE(server.Listen(QString()));
    EXPECT_EQ(SendHandOff(0, QString(), 100, QString()), HandOffResult::NoInstance);

    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
}

TEST(FoundationHandOff, RequestsOfAnotherUserAreRefusedUnread)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    ScopedUserFolders folders;
    const QString folder = folders.Root() + "/records";
    QDir().mkpath(folder);
    // A socket that another user can reach: only the peer check stops them.
    QTemporaryDir open(QDir::tempPath() + "/corvane-open-XXXXXX");
    ASSERT_TRUE(open.isValid());
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString name = open.path() + "/handoff";
    CHandOffServer server;
    ASSERT_TRUE(server.Listen(name));
    ::chmod(QFile::encodeName(server.SocketPath()).constData(), 0666);
    int received = 0;
    QObject::connect(&server, &CHandOffServer::handOffReceived, [&] { ++received; });

    EXPECT_EQ(RunSender({"--as-uid", "65534", name, "2", folder}), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
    EXPECT_EQ(RunSender({name, "2", folder}), 0); // the user's own request passes
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 1);
}

TEST(FoundationHandOff, ValidityOfRequests)
{
    ScopedUserFolders folders;
    WriteTextFile(folders.Root() + "/f", "x");
    struct Case {
        int type;
        QString path;
        bool valid;
    } cases[] = {
        {0, {}, true},
        {0, folders.Root(), false},
        {1, folders.Root() + "/f", true},
        {1, folders.Root() + "/missing", true}, // the running window names it
        {1, folders.Root(), false},
        {2, folders.Root(), true},
        {2, folders.Root() + "/f", false},
        {2, {}, false},
        {-1, folders.Root(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsValidHandOff(c.type, c.path), c.valid);
    }
}
