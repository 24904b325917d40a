// Paths reach the file manager as data: a file URL in the D-Bus call to a
// stand-in file manager on a private bus, or, when none answers, a URL as
// the desktop opener's argument; never a command line. An opener that
// cannot open the folder is reported. Skipped without dbus-daemon.
#include "corvane/tools/FileManager.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char *const kService = "org.freedesktop.FileManager1";
const char *const kPath = "/org/freedesktop/FileManager1";

// A session bus of the test's own, with no services to start on demand.
class PrivateBus
{
public:
    void Start()
    {
        if (!m_dir.isValid())
            return;
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            "<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(m_dir.path()) +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        int out[2];
        if (pipe(out) != 0)
            return;
        const QByteArray configArg = "--config-file=" + QFile::encodeName(config);
        m_pid = fork();
        if (m_pid == 0) {
            // Ends with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1",
                   configArg.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        QByteArray line;
        char c = 0;
        while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        m_address = QString::fromUtf8(line);
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const QString &Address() const { return m_address; }
    bool Running() const { return m_pid > 0 && !m_address.isEmpty(); }

private:
    QTemporaryDir m_dir;
    QString m_address;
    pid_t m_pid = -1;
};

const PrivateBus *g_bus = nullptr;

} // namespace

// Answers ShowItems on a thread of its own: the call under test blocks the
// main thread until the answer comes.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList Shown()
    {
        QMutexLocker guard(&m_lock);
        return m_uris;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker guard(&m_lock);
        m_uris = uris;
    }

private:
    QMutex m_lock;
    QStringList m_uris; // m_lock
};

namespace
{

// A stand-in for the desktop's opener on PATH: it writes the URL it was
// given to a file and answers with the exit code it was made with.
class StubOpener
{
public:
    explicit StubOpener(int exitCode)
    {
        m_oldPath = qgetenv("PATH");
        if (exitCode < 0) {
            qputenv("PATH", m_bin.path().toUtf8()); // no opener at all
            return;
        }
        QFile script(m_bin.filePath("xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(ArgsFile()) +
                     "\"\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_bin.path().toUtf8() + ":" + m_oldPath);
    }
    ~StubOpener() { qputenv("PATH", m_oldPath); }
    QString ArgsFile() const { return m_bin.filePath("args"); }
    QString Given() const
    {
        QFile file(ArgsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

bool Within(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class FileManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_bus->Running())
            GTEST_SKIP() << "no dbus-daemon";
    }

    // A name a shell would make much of.
    QString OddPath() const
    {
        return m_dir.path() + "/a b;$(touch x)'\"`|&\n" + QChar(0xE9) + ".avi";
    }

    QTemporaryDir m_dir;
};

TEST_F(FileManagerTest, FileGoesAsAUrlInTheCall)
{
    QThread thread;
    FakeFileManager manager;
    manager.moveToThread(&thread);
    thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(g_bus->Address(), "file-manager");
    ASSERT_TRUE(connection.registerObject(kPath, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(kService));

    StubOpener opener(0);
    const QString path = OddPath();
    ShowInFileManager(path);
    const QStringList shown = manager.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("file:///")) << shown[0].toStdString();
    EXPECT_EQ(QUrl(shown[0]).toLocalFile(), path);
    Within([] { return false; }, 300);
    EXPECT_TRUE(opener.Given().isEmpty()) << "the file manager answered";

    connection.unregisterService(kService);
    connection.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus("file-manager");
    thread.quit();
    thread.wait();
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderIsOpened)
{
    StubOpener opener(0);
    bool failed = false;
    QObject asker;
    ShowInFileManager(OddPath(), &asker, [&] { failed = true; });
    ASSERT_TRUE(Within([&] { return !opener.Given().isEmpty(); }));
    EXPECT_EQ(QUrl(opener.Given()).toLocalFile(), m_dir.path());
    const QString odd = m_dir.path() + "/x y;$(z)";
    QFile::remove(opener.ArgsFile());
    OpenFolderInFileManager(odd, &asker, [&] { failed = true; });
    ASSERT_TRUE(Within([&] { return !opener.Given().isEmpty(); }));
    EXPECT_EQ(QUrl(opener.Given()).toLocalFile(), odd);
    Within([] { return false; }, 300);
    EXPECT_FALSE(failed) << "the opener answered that it opened the folder";
}

TEST_F(FileManagerTest, AFolderNoProgramCanOpenIsReported)
{
    struct Case {
        const char *what;
        int exitCode; // of the opener; -1: none on PATH
    } const cases[] = {{"the opener finds no file manager", 3}, {"no opener at all", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StubOpener opener(c.exitCode);
        int failures = 0;
        QObject asker;
        OpenFolderInFileManager(m_dir.path(), &asker, [&] { ++failures; });
        EXPECT_TRUE(Within([&] { return failures > 0; }));
        Within([] { return false; }, 200);
        EXPECT_EQ(failures, 1);
        // A window closed before the answer hears nothing.
        auto gone = std::make_unique<QObject>();
        OpenFolderInFileManager(m_dir.path(), gone.get(), [&] { ++failures; });
        gone.reset();
        Within([] { return false; }, 500);
        EXPECT_EQ(failures, 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The bus comes first: the process's session connection is made once.
    PrivateBus bus;
    if (!testing::GTEST_FLAG(list_tests))
        bus.Start();
    if (bus.Running())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    g_bus = &bus;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "FileManagerTest.moc"
