/*
 * Players whose sound devices must be opened wait in a queue, and one thread, started by the first
 * Ask, opens them in turn. Run takes each player under m_mutex, names it in m_pOpening and opens
 * it unlocked. Forget and IsDoneWith read the queue and m_pOpening under the same mutex, and
 * m_done tells Forget when an open ends.
 */
#include "SoundDeviceOpener.h"

#include "OutputApi.h"
#include "Player.h"

#include <algorithm>
#include <system_error>

CSoundDeviceOpener &CSoundDeviceOpener::Instance()
{
    static CSoundDeviceOpener opener;
    return opener;
}

CSoundDeviceOpener::~CSoundDeviceOpener()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The queue is cleared under the lock, so Run returns at its next wake without opening any
        // player still waiting.
        m_bStop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CSoundDeviceOpener::Ask(CPlayer *player)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_bStop)
        return false;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&CSoundDeviceOpener::Run, this);
        } catch (const std::system_error &) {
            return false;
        }
    }
    if (std::find(m_queue.begin(), m_queue.end(), player) == m_queue.end())
        m_queue.push_back(player);
    m_wake.notify_all();
    return true;
}

void CSoundDeviceOpener::Forget(CPlayer *player)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), player), m_queue.end());
    // The player leaves the queue first, so Run cannot take it again while this waits for its
    // running open to end.
    m_done.wait(guard, [this, player] { return m_pOpening != player; });
}

bool CSoundDeviceOpener::IsDoneWith(const CPlayer *player)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_pOpening != player &&
           std::find(m_queue.begin(), m_queue.end(), player) == m_queue.end();
}

void CSoundDeviceOpener::Run()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_bStop || !m_queue.empty(); });
        if (m_bStop) {
            if (Output().WVThreadEnd)
                Output().WVThreadEnd();
            return;
        }
        CPlayer *player = m_queue.front();
        m_queue.pop_front();
        m_pOpening = player;
        // The lock is released while the device opens, so Ask, Forget and IsDoneWith do not wait
        // behind a slow open.
        guard.unlock();
        player->OpenSoundDeviceNow();
        guard.lock();
        m_pOpening = nullptr;
        m_done.notify_all();
    }
}
