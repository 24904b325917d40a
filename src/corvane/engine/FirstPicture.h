// The first picture one channel of the playing recording shows, kept as it
// is decoded, so that the record list's thumbnail of that recording is made
// without opening it a second time. Only that channel hands its pictures to
// the callback, which copies the first one and switches itself off; the BMP
// file is written when the picture is taken, on the taker's thread, so the
// channel never waits for a disk.
#pragma once

#include "clipturn_api.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CClipturner;

class CFirstPicture
{
public:
    CFirstPicture() = default;
    ~CFirstPicture();
    CFirstPicture(const CFirstPicture &) = delete;
    CFirstPicture &operator=(const CFirstPicture &) = delete;

    // Watch's channel: the lowest one that opened (a channel file that does
    // not open leaves its place empty).
    static constexpr int kFirstOpenChannel = -1;
    // After the open and before Play: the next picture of the player's
    // channel is kept. Any picture kept before is dropped.
    void Watch(CClipturner &player, const FileGroup &group, int channel = kFirstOpenChannel);
    // The pictures to come are not the first (a seek): nothing more is kept.
    // The callback goes off; what was kept stays.
    void StopWatching();
    // After the player stopped: the picture not handed over is dropped.
    void Reset();
    // The first picture of the group opened with plugin (as the player's
    // plug-in name), written to a new BMP file on this thread and handed
    // over: the caller removes it. Empty when none is kept for it or the
    // file could not be written. While the picture is still awaited this
    // waits for it up to wait milliseconds, asking stop between.
    template <typename StopFn>
    QString Take(const FileGroup &group, const char *plugin, int wait, StopFn stop);

private:
    static int OnPicture(int channel, const uint8_t *, int, const uint8_t *, const uint8_t *, int,
                         int, int, uint32_t, uint32_t, int, void *user);
    bool Matches(const FileGroup &group, const char *plugin) const;
    static void SwitchOff(ClipturnPlayer *handle, int channel);
    // The kept picture's file, written; empty when none.
    QString TakeAndWrite(std::unique_lock<std::mutex> &lock, const FileGroup &group,
                         const char *plugin);

    // A copy of the planes the callback was handed.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint8_t> y, u, v; // packed rows
    };

    enum class State { Idle, Awaited, Kept };
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Idle;         // m_lock
    ClipturnPlayer *m_pHandle = nullptr; // m_lock
    int m_nChannel = 0;                  // m_lock
    Picture m_picture;                   // m_lock, while Kept
    QString m_path;                      // m_lock
    QByteArray m_enginePath;             // m_lock
    QByteArray m_recordPath;             // m_lock
    int m_nRecordChannel = 0;            // m_lock
    QByteArray m_plugin;                 // m_lock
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
    return TakeAndWrite(lock, group, plugin);
}
