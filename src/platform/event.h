// Manual-reset event: stays set until Reset, wakes every waiter.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class CManualResetEvent
{
public:
    explicit CManualResetEvent(bool initiallySet = false) : m_bSet(initiallySet) {}
    CManualResetEvent(const CManualResetEvent &) = delete;
    CManualResetEvent &operator=(const CManualResetEvent &) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to timeoutMs (INFINITE waits without limit). True when set. Wait(0) only looks
    // at the flag: loops poll with it once per item, and a timed wait whose deadline has passed
    // still parks the thread.
    bool Wait(DWORD timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    // Written under m_mutex, so that a waiter cannot miss the wake-up between its check and its
    // wait; atomic, so that a look at the flag needs no lock.
    std::atomic<bool> m_bSet;
};
