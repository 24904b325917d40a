/*
 * Picks a sound server for the players. It takes PULSE_SERVER from the environment as given,
 * otherwise a PulseAudio or PipeWire socket under XDG_RUNTIME_DIR, otherwise a pulseaudio it
 * starts itself with a null sink and an anonymous socket under the folder. The constructor sets
 * m_ready and m_description, plus m_pulseServer and/or m_pipewireFolder. Apply writes only those
 * two into a child's environment. The destructor ends the private server, if one was started,
 * through EndDaemon.
 */
#include "SoundServer.h"

#include "EndDaemon.h"

#include <QStandardPaths>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Gives true only for an existing Unix socket; a missing path or a plain file gives false.
bool IsSocket(const QString &path)
{
    return !path.isEmpty() && fs::is_socket(fs::path(path.toStdString()));
}

} // namespace

SoundServer::SoundServer(const fs::path &folder)
{
    // The players get a private XDG_RUNTIME_DIR: the user's server is named
    // to them outright.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = env.value("XDG_RUNTIME_DIR");
    // contains rather than a non-empty test: a PULSE_SERVER that is set but empty still stops the
    // search, and after Apply the players then have no PULSE_SERVER at all.
    if (env.contains("PULSE_SERVER")) {
        m_pulseServer = env.value("PULSE_SERVER");
        m_description = "the user's sound server (PULSE_SERVER=" + m_pulseServer + ")";
        m_ready = true;
        return;
    }
    // With XDG_RUNTIME_DIR unset these become /pulse/native and /pipewire-0 at the filesystem
    // root.
    const bool pulse = IsSocket(runtime + "/pulse/native");
    const bool pipewire = IsSocket(runtime + "/pipewire-0");
    if (pulse || pipewire) {
        if (pulse)
            m_pulseServer = "unix:" + runtime + "/pulse/native";
        if (pipewire)
            m_pipewireFolder = runtime;
        // For example, both sockets give "(PipeWire, PulseAudio protocol)", and only the pulse
        // socket gives "(PulseAudio protocol)".
        m_description = QStringLiteral("the user's sound server (%1%2%3)")
                            .arg(pipewire ? "PipeWire" : "", pipewire && pulse ? ", " : "",
                                 pulse ? "PulseAudio protocol" : "");
        m_ready = true;
        return;
    }
    // StartPrivate sets m_description itself on every path, success or failure.
    m_ready = StartPrivate(folder);
}

SoundServer::~SoundServer()
{
    EndDaemon(m_server);
}

bool SoundServer::StartPrivate(const fs::path &folder)
{
    const QString program = QStandardPaths::findExecutable("pulseaudio");
    if (program.isEmpty()) {
        m_description = "no sound server, and no pulseaudio to start one";
        return false;
    }
    fs::create_directories(folder / "state");
    const QString socket = QString::fromStdString((folder / "native").string());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These keep the private server's runtime and state files under folder.
    env.insert("PULSE_RUNTIME_PATH", QString::fromStdString(folder.string()));
    env.insert("PULSE_STATE_PATH", QString::fromStdString((folder / "state").string()));
    m_server.setProcessEnvironment(env);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    // stderr goes to server.log because --log-target=stderr sends the server's log there, and a
    // failure message below points to it.
    m_server.setStandardErrorFile(QString::fromStdString((folder / "server.log").string()));
    // No default.pa: a null sink at the rate a sound card keeps, and the
    // socket, nothing else.
    m_server.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                             "--log-target=stderr", "-L", "module-null-sink sink_name=bench", "-L",
                             "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    if (!m_server.waitForStarted(10000)) {
        m_description = "pulseaudio did not start";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Same 20 ms poll and 20 s limit as the session bus; an exit of the server ends the wait at
    // once.
    while (!IsSocket(socket)) {
        if (m_server.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > end) {
            m_description = "pulseaudio did not open its socket (see " +
                            QString::fromStdString((folder / "server.log").string()) + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pulseServer = "unix:" + socket;
    m_description =
        "a private PulseAudio server with a null sink (the machine has no sound server)";
    return true;
}

void SoundServer::Apply(QProcessEnvironment &env) const
{
    // Clearing all three first means env ends up holding only what this object found, whatever it
    // carried before.
    env.remove("SDL_AUDIODRIVER");
    env.remove("PULSE_SERVER");
    env.remove("PIPEWIRE_RUNTIME_DIR");
    if (!m_pulseServer.isEmpty())
        env.insert("PULSE_SERVER", m_pulseServer);
    if (!m_pipewireFolder.isEmpty())
        env.insert("PIPEWIRE_RUNTIME_DIR", m_pipewireFolder);
}
