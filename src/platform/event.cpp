#include "platform/event.h"

#include <chrono>

void CManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bSet = true;
    }
    m_cond.notify_all();
}

void CManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSet = false;
}

bool CManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bSet;
}

bool CManualResetEvent::Wait(DWORD timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs == INFINITE) {
        m_cond.wait(lock, [this] { return m_bSet; });
        return true;
    }
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_bSet; });
}
