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
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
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
    m_process.start(CorvaneProgram(), arguments);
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
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY",
               display.isEmpty() ? QString::fromStdString(SharedXvfb().Display()) : display);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    const bool ran = tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return ran && tool.exitCode() == 0;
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
    QProcess import;
    import.start("import",
                 {"-display",
                  display.isEmpty() ? QString::fromStdString(SharedXvfb().Display()) : display,
                  "-window", "root", file.fileName()});
    if (!import.waitForFinished(60000) || import.exitCode() != 0)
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
