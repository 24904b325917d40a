#include "CorvaneProcess.h"

#include "WaitFor.h"
#include "XvfbServer.h"
#include "platform/profile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The sanitizer runtimes loaded into this process as shared libraries; the
// program is built with the same flags as the test and loads the same ones.
QStringList SanitizerRuntimes()
{
    QStringList runtimes;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            const QString name = path.section('/', -1);
            if (name.startsWith("libasan.so") || name.startsWith("libtsan.so"))
                static_cast<QStringList *>(data)->append(path);
            return 0;
        },
        &runtimes);
    return runtimes;
}

} // namespace

// A tool run to its end with DISPLAY set to display: its exit code, -1 when
// it could not start, was killed or outlasted the timeout (it is then killed
// and reaped). QProcess starts its child in this process's memory until the
// child execs, and ThreadSanitizer's fork handling run there marks this
// process as forked with threads: its next thread dies. posix_spawn's child
// runs none of the sanitizer's code, whatever threads the test runs.
int RunTool(const QString &program, const QStringList &arguments, const QString &display,
            QString *output, std::chrono::milliseconds timeout)
{
    std::vector<std::string> strings = {program.toStdString()};
    for (const QString &argument : arguments)
        strings.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    const std::string variable = "DISPLAY=";
    for (char **entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, variable.c_str(), variable.size()) != 0)
            environment.emplace_back(*entry);
    environment.push_back(variable + display.toStdString());
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (started != 0) {
        close(out[0]);
        return -1;
    }
    // Read to the end of its output, then reap it; past the deadline it is
    // killed, which ends the output too.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QByteArray text;
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd pfd = {out[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, killed ? 1000 : int(std::max<int64_t>(left.count(), 1)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        char buffer[4096];
        const ssize_t n = ready > 0 ? read(out[0], buffer, sizeof(buffer)) : -1;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output)
        *output = QString::fromUtf8(text);
    return !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartProcess(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setChildProcessModifier([parent = getpid()] {
        // It dies with the test (the tests start processes on the main
        // thread, which lives as long as the test).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });
    process.start(program, arguments);
}

CorvaneHome::CorvaneHome(int multi)
{
    const std::string ini = m_folder.Sub("config/player") + "Player.ini";
    QFile::copy(QStringLiteral(CORVANE_BIN_DIR "/Player.ini"), QString::fromStdString(ini));
    QFile::setPermissions(QString::fromStdString(ini),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WritePrivateProfileIntA("CONFIG", "Multi", multi, ini.c_str());
    // No question about file associations at start.
    WritePrivateProfileIntA("SYSTEM", "AUTOCHK", 0, ini.c_str());
    for (const char *folder : {"run", "tmp"})
        QFile::setPermissions(QString::fromStdString(m_folder.Sub(folder)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
}

QProcessEnvironment CorvaneHome::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(SharedXvfb().Display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("CORVANE_TRACE", "1");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_folder.Sub("config")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_folder.Sub("data")));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(m_folder.Sub("cache")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.Sub("run")));
    env.insert("TMPDIR", TempPath());
    // A machine without sound would have the program say so.
    if (!env.contains("SDL_AUDIODRIVER"))
        env.insert("SDL_AUDIODRIVER", "dummy");
    // No session bus started on the program's behalf (through fork, which
    // hangs under the thread sanitizer).
    if (!env.contains("DBUS_SESSION_BUS_ADDRESS"))
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus");
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

void CorvaneHome::Preload(const QString &library)
{
    m_variables["LD_PRELOAD"] = (SanitizerRuntimes() << library).join(':');
}

QString CorvaneHome::TempPath() const
{
    return QString::fromStdString(m_folder.Sub("tmp"));
}

QString CorvaneHome::IniPath() const
{
    return QString::fromStdString(m_folder.Sub("config/player")) + "Player.ini";
}

QString CorvaneHome::SocketPath() const
{
    return QString::fromStdString(m_folder.Sub("run")) + "corvane-handoff";
}

QString CorvaneProgram()
{
    return QStringLiteral(CORVANE_BIN_DIR "/Corvane");
}

CorvaneProcess::CorvaneProcess(const CorvaneHome &home, const QStringList &arguments, bool traces,
                               const QString &workingFolder)
{
    if (!workingFolder.isEmpty())
        m_process.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = home.Environment();
    m_display = env.value("DISPLAY");
    if (traces) {
        static int count = 0;
        m_strTraceFile = QString::fromStdString(home.Folder().Path()) +
                         QStringLiteral("traces-%1.txt").arg(++count);
        m_process.setStandardErrorFile(m_strTraceFile);
    } else {
        env.remove("CORVANE_TRACE");
        m_process.setStandardErrorFile(QProcess::nullDevice());
    }
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    StartProcess(m_process, CorvaneProgram(), arguments);
    m_process.waitForStarted(30000);
}

CorvaneProcess::~CorvaneProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(30000);
}

bool CorvaneProcess::WaitForTrace(const QString &text, std::chrono::milliseconds timeout)
{
    return WaitFor(
        [&] {
            QFile file(m_strTraceFile);
            if (file.open(QIODevice::ReadOnly))
                m_traces = QString::fromUtf8(file.readAll());
            return m_traces.contains(text);
        },
        timeout);
}

QStringList CorvaneProcess::ShownWindows()
{
    QString found;
    // Top-level windows only: the video cells are windows of their own too.
    // No match is a failure of xdotool as well.
    Xdotool({"search", "--maxdepth", "1", "--onlyvisible", "--pid",
             QString::number(m_process.processId())},
            &found, m_display);
    return found.split('\n', Qt::SkipEmptyParts);
}

bool Xdotool(const QStringList &arguments, QString *output, const QString &display)
{
    return RunTool("xdotool", arguments,
                   display.isEmpty() ? QString::fromStdString(SharedXvfb().Display()) : display,
                   output, std::chrono::seconds(30)) == 0;
}

bool HaveXdotool()
{
    return !QStandardPaths::findExecutable("xdotool").isEmpty();
}

QImage GrabScreen(const QString &display)
{
    QTemporaryFile file(QDir::tempPath() + "/corvane-screen-XXXXXX.png");
    if (!file.open())
        return {};
    const QString screen =
        display.isEmpty() ? QString::fromStdString(SharedXvfb().Display()) : display;
    if (RunTool("import", {"-display", screen, "-window", "root", file.fileName()}, screen, nullptr,
                std::chrono::seconds(60)) != 0)
        return {};
    return QImage(file.fileName()).convertToFormat(QImage::Format_RGB32);
}

bool FirstCellShowsVideo(const QImage &screen)
{
    if (screen.width() < 300 || screen.height() < 240)
        return false;
    int coloured = 0, all = 0;
    for (int y = 100; y < 220; y += 3)
        for (int x = 20; x < 280; x += 3, ++all) {
            const QColor c(screen.pixel(x, y));
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 40;
        }
    return coloured > all * 6 / 10;
}
