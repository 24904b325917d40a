// Sound devices are opened here, on one thread of the process: opening can
// take a second on a sound server, or hang, and no command or picture waits
// for it. One long-lived thread, as the closer's, also keeps what the sound
// library holds per thread from piling up with thread after thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class CPlayer;

class CSoundDeviceOpener
{
public:
    static CSoundDeviceOpener &Instance();

    CSoundDeviceOpener() = default;
    // Joins the thread; nothing may be asked any more.
    ~CSoundDeviceOpener();
    CSoundDeviceOpener(const CSoundDeviceOpener &) = delete;
    CSoundDeviceOpener &operator=(const CSoundDeviceOpener &) = delete;

    // The player's device is to be opened (OpenSoundDeviceNow on the
    // opener's thread); an ask already waiting covers this one. False when no
    // thread can be had: the caller opens it itself.
    bool Ask(CPlayer *player);
    // Drops the player's waiting ask and returns once no open of it runs:
    // after it the player may go.
    void Forget(CPlayer *player);
    // True once no open of the player waits or runs.
    bool IsDoneWith(const CPlayer *player);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<CPlayer *> m_queue; // m_mutex
    CPlayer *m_pOpening = nullptr; // m_mutex: whose device is opening
    bool m_bStop = false;          // m_mutex
    std::thread m_thread;          // m_mutex: started at the first ask
};
