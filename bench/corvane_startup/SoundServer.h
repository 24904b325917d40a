// The sound path a desktop user has, for both players of the benchmark: the
// user's own sound server when the benchmark's environment reaches one, else
// a private PulseAudio server with a null sink (timed like a sound card), so
// that each player opens its sound device the way it does on a desktop.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

class SoundServer
{
public:
    // folder: where a private server keeps its socket and state.
    explicit SoundServer(const std::filesystem::path &folder);
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    // False when neither a server of the user's nor a private one is there.
    bool Ready() const { return m_ready; }
    // What the players play through, for the output.
    const QString &Description() const { return m_description; }
    // Points the environment at the server and leaves the driver choice to
    // the players (no SDL_AUDIODRIVER).
    void Apply(QProcessEnvironment &env) const;

private:
    bool StartPrivate(const std::filesystem::path &folder);

    QProcess m_server;
    bool m_ready = false;
    QString m_description;
    QString m_pulseServer;    // PULSE_SERVER for the players
    QString m_pipewireFolder; // PIPEWIRE_RUNTIME_DIR, when the user's server is PipeWire
};
