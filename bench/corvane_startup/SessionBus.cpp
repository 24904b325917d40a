/*
 * Finds a D-Bus session bus for the players: the one named in DBUS_SESSION_BUS_ADDRESS, otherwise
 * a dbus-daemon it starts on a socket under the given folder. The constructor sets m_address only
 * on success but always sets m_description, so a caller can report why there is no bus. Apply then
 * passes the address on to a child's environment, and the destructor ends any daemon through
 * EndDaemon.
 */
#include "SessionBus.h"

#include "EndDaemon.h"

#include <QStandardPaths>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

SessionBus::SessionBus(const fs::path &folder)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty value counts as unset, so only a variable that names something stops the private
    // bus from being started.
    if (!env.value("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        m_address = env.value("DBUS_SESSION_BUS_ADDRESS");
        m_description = "the user's session bus";
        return;
    }
    const QString program = QStandardPaths::findExecutable("dbus-daemon");
    if (program.isEmpty()) {
        m_description = "no session bus, and no dbus-daemon to start one";
        return;
    }
    fs::create_directories(folder);
    const fs::path socket = folder / "bus";
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon as this QProcess child so the destructor can end it, and the fixed
    // address gives the socket path to wait for.
    m_daemon.start(program, {"--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + QString::fromStdString(socket.string())});
    if (!m_daemon.waitForStarted(10000)) {
        m_description = "dbus-daemon did not start";
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // waitForStarted only shows the process runs; the socket appears later, so it is polled every
    // 20 ms for up to 20 s, stopping early if the daemon exits.
    while (!fs::is_socket(socket)) {
        if (m_daemon.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > end) {
            m_description = "dbus-daemon did not open its socket";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_address = "unix:path=" + QString::fromStdString(socket.string());
    m_description = "a private session bus (the machine has none)";
}

SessionBus::~SessionBus()
{
    EndDaemon(m_daemon);
}

void SessionBus::Apply(QProcessEnvironment &env) const
{
    // Without an address env is left untouched.
    if (!m_address.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
}
