// A worker thread that sleeps until a deadline, a wake-up from another
// thread, or its stop; whichever comes first. A wake-up given while the
// thread is busy is kept for its next sleep, so none is lost.
#pragma once

#include "common/ThreadBase.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class CWakeableThread
{
public:
    BOOL Start(ThreadProcFn body, void *context) { return m_thread.Start(body, context); }
    // Asks the body to end, wakes it and joins it.
    void Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }
    void Wake();
    // Sleeps up to timeout; true once a stop has been asked.
    bool Sleep(std::chrono::nanoseconds timeout);
    bool IsStopping() const { return m_thread.WaitStop(0); }

private:
    CThreadBase m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bWoken = false; // m_mutex
};
