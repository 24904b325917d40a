// The session bus a desktop has: the user's own when the benchmark's
// environment names one, else a private dbus-daemon for the run. Without
// one, every start of a Qt program would try to launch a bus of its own.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

class SessionBus
{
public:
    // folder: where a private bus keeps its socket.
    explicit SessionBus(const std::filesystem::path &folder);
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    bool Ready() const { return !m_address.isEmpty(); }
    const QString &Description() const { return m_description; }
    void Apply(QProcessEnvironment &env) const;

private:
    QProcess m_daemon;
    QString m_address;
    QString m_description;
};
