// A worker thread owned by a member of its owner, started with a plain body
// function and a context. The body polls the stop event and returns when it
// is set; Stop joins the thread.
#pragma once

#include "platform/event.h"
#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <thread>

typedef DWORD (*ThreadProcFn)(void *context);

class CThreadBase
{
public:
    CThreadBase();
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase &) = delete;
    CThreadBase &operator=(const CThreadBase &) = delete;

    // FALSE while a thread is held (running or finished but not stopped).
    BOOL Start(ThreadProcFn body, void *context);
    // Sets the stop event and joins. A thread cannot be terminated here, so
    // the time-out is only kept for the callers' sake: the join always waits.
    // FALSE when no thread is held.
    BOOL Stop(DWORD timeoutMs = INFINITE);

    virtual DWORD Run() { return 0; }

    // True once Stop has been asked; waits up to timeoutMs for it.
    bool WaitStop(DWORD timeoutMs) const { return m_hStopEvent.Wait(timeoutMs); }
    // Safe from any thread: another thread's look never races the join.
    bool IsRunning() const { return m_bHeld.load(); }
    DWORD GetThreadId() const { return m_dwThreadId; }

    CManualResetEvent m_hStopEvent;

private:
    static DWORD ThreadProc(CThreadBase *self);
    DWORD Dispatch();

    std::unique_ptr<std::thread> m_hThread;
    std::atomic<bool> m_bHeld{false}; // m_hThread is set
    DWORD m_dwThreadId = 0;
    ThreadProcFn m_pfnThreadProc = nullptr;
    void *m_pThreadParam = nullptr;
};
