// The first picture the playing recording shows in its lowest channel that
// opened (an empty channel file leaves its place empty), kept as a BMP
// file as it is decoded, so that the record list's thumbnail of that
// recording is made without opening it a second time. It is taken from the
// engine's picture callback on the channel's thread; once kept, the callback
// is switched off again.
#pragma once

#include "clipturn_api.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CClipturner;

class CFirstPicture
{
public:
    CFirstPicture() = default;
    ~CFirstPicture();
    CFirstPicture(const CFirstPicture &) = delete;
    CFirstPicture &operator=(const CFirstPicture &) = delete;

    // After the open and before Play: the next picture of the lowest channel
    // that opened is kept. Any picture kept before is removed.
    void Watch(CClipturner &player, const FileGroup &group);
    // The pictures to come are not the first (a seek): nothing more is kept.
    // The callback goes off; what was kept stays.
    void StopWatching();
    // After the player stopped: the file not handed over is removed.
    void Reset();
    // The file of the first picture of the group opened with plugin (as the
    // player's plug-in name), handed over: the caller removes it. Empty when
    // none is kept for it. While the picture is still awaited this waits for
    // it up to wait milliseconds, asking stop between.
    template <typename StopFn>
    QString Take(const FileGroup &group, const char *plugin, int wait, StopFn stop);

private:
    static int OnPicture(int channel, const uint8_t *, int, const uint8_t *, const uint8_t *, int,
                         int, int, uint32_t, uint32_t, int, void *user);
    bool Matches(const FileGroup &group, const char *plugin) const;
    // The callback off, on every channel of the handle.
    static void SwitchOff(ClipturnPlayer *handle);
    QString TakeLocked(const FileGroup &group, const char *plugin);

    enum class State { Idle, Awaited, Kept };
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Idle;         // m_lock
    ClipturnPlayer *m_pHandle = nullptr; // m_lock
    QString m_path;                      // m_lock
    QByteArray m_enginePath;             // m_lock
    QByteArray m_recordPath;             // m_lock
    int m_nRecordChannel = 0;            // m_lock
    QByteArray m_plugin;                 // m_lock
    // The channel whose picture is kept; read by every channel's thread.
    std::atomic<int> m_nWatchedChannel{-1};
};

template <typename StopFn>
QString CFirstPicture::Take(const FileGroup &group, const char *plugin, int wait, StopFn stop)
{
    constexpr int kSliceMs = 50;
    std::unique_lock<std::mutex> lock(m_lock);
    for (int waited = 0;
         m_state == State::Awaited && Matches(group, plugin) && waited < wait && !stop();
         waited += kSliceMs)
        m_changed.wait_for(lock, std::chrono::milliseconds(kSliceMs));
    return TakeLocked(group, plugin);
}
