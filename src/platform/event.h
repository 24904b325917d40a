// Manual-reset event: stays set until Reset, wakes every waiter.
#pragma once

#include "platform/wintypes.h"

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
    // Waits up to timeoutMs (INFINITE waits without limit). True when set.
    bool Wait(DWORD timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    bool m_bSet; // guarded by m_mutex
};
