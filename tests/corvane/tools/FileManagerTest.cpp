// Paths reach the file manager as data: a file URL in the D-Bus call to a
// stand-in file manager on a private bus, or, when none answers, a URL for
// the desktop to open; never a command line. Skipped without dbus-daemon.
#include "corvane/tools/FileManager.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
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

// Takes what the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl &url) { opened.push_back(url); }
};

namespace
{

class FileManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_bus->Running())
            GTEST_SKIP() << "no dbus-daemon";
        QDesktopServices::setUrlHandler("file", &m_catcher, "Open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }

    // A name a shell would make much of.
    QString OddPath() const
    {
        return m_dir.path() + "/a b;$(touch x)'\"`|&\n" + QChar(0xE9) + ".avi";
    }

    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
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

    const QString path = OddPath();
    ShowInFileManager(path);
    const QStringList shown = manager.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("file:///")) << shown[0].toStdString();
    EXPECT_EQ(QUrl(shown[0]).toLocalFile(), path);
    EXPECT_TRUE(m_catcher.opened.isEmpty()) << "the file manager answered";

    connection.unregisterService(kService);
    connection.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus("file-manager");
    thread.quit();
    thread.wait();
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderIsOpened)
{
    const QString path = OddPath();
    ShowInFileManager(path);
    OpenFolderInFileManager(m_dir.path() + "/x y;$(z)");
    ASSERT_EQ(m_catcher.opened.size(), 2);
    EXPECT_EQ(m_catcher.opened[0].toLocalFile(), m_dir.path());
    EXPECT_EQ(m_catcher.opened[1].toLocalFile(), m_dir.path() + "/x y;$(z)");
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
