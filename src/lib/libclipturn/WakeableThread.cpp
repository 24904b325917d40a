#include "WakeableThread.h"

void CWakeableThread::Stop()
{
    if (!m_thread.IsRunning())
        return;
    {
        // Under the sleep lock, so that a body between its check and its
        // sleep cannot miss it.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_thread.m_hStopEvent.Set();
    }
    m_cond.notify_all();
    m_thread.Stop(INFINITE);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bWoken = false;
}

void CWakeableThread::Wake()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bWoken = true;
    }
    m_cond.notify_all();
}

bool CWakeableThread::Sleep(std::chrono::nanoseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, timeout, [this] { return m_bWoken || m_thread.WaitStop(0); });
    m_bWoken = false;
    return m_thread.WaitStop(0);
}
