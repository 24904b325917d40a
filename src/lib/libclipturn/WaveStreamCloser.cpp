/*
 * Closes let-go sound streams on a worker thread. CloseLater queues a stream under m_mutex and
 * starts the worker when the first one arrives. Run takes streams one at a time, sets m_bClosing,
 * and destroys each stream with the lock released. WaitUntilClosed waits until the queue is empty
 * and m_bClosing is clear. The destructor sets m_bStop and joins, but Run only returns once the
 * queue is empty, so any stream still queued is closed before the join ends.
 */
#include "WaveStreamCloser.h"

#include "OutputApi.h"
#include "Wave.h"

#include <system_error>

CWaveStreamCloser &CWaveStreamCloser::Instance()
{
    static CWaveStreamCloser closer;
    return closer;
}

CWaveStreamCloser::~CWaveStreamCloser()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CWaveStreamCloser::CloseLater(std::unique_ptr<CWaveStream> stream)
{
    if (!stream)
        return;
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&CWaveStreamCloser::Run, this);
        } catch (const std::system_error &) {
            // No thread to be had: the caller waits for the close.
            guard.unlock();
            stream.reset();
            return;
        }
    }
    m_queue.push_back(std::move(stream));
    m_wake.notify_all();
}

void CWaveStreamCloser::WaitUntilClosed()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // Both conditions are needed. A stream that Run has popped is no longer in the queue but is
    // still closing until m_bClosing is cleared, so checking the queue alone would return too
    // early.
    m_closed.wait(guard, [this] { return m_queue.empty() && !m_bClosing; });
}

void CWaveStreamCloser::Run()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_bStop || !m_queue.empty(); });
        if (m_queue.empty()) {
            // Stopping, and nothing left to close.
            if (Output().WVThreadEnd)
                Output().WVThreadEnd();
            return;
        }
        std::unique_ptr<CWaveStream> stream = std::move(m_queue.front());
        m_queue.pop_front();
        m_bClosing = true;
        // The lock is released for the close, which may wait a long time on the device's audio
        // thread, so CloseLater can keep queuing meanwhile.
        guard.unlock();
        stream.reset();
        guard.lock();
        m_bClosing = false;
        m_closed.notify_all();
    }
}
