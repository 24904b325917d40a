/*
 * A manual-reset event: once set, it stays set and lets every waiter through until Reset clears
 * it.
 */
#include "platform/event.h"

#include <chrono>

void CManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Storing under the mutex keeps a waiter from missing the change between checking the flag
        // and going to sleep.
        m_bSet.store(true, std::memory_order_release);
    }
    m_cond.notify_all();
}

void CManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSet.store(false, std::memory_order_release);
}

bool CManualResetEvent::IsSet() const
{
    return m_bSet.load(std::memory_order_acquire);
}

bool CManualResetEvent::Wait(DWORD timeoutMs) const
{
    if (timeoutMs == 0)
        return IsSet();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs == INFINITE) {
        m_cond.wait(lock, [this] { return m_bSet.load(std::memory_order_acquire); });
        return true;
    }
    // The predicate absorbs spurious wakeups, and wait_for returns its final value, so a set
    // arriving at the timeout still counts.
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_bSet.load(std::memory_order_acquire); });
}
