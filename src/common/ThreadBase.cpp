#include "common/ThreadBase.h"

#include <atomic>
#include <system_error>

namespace
{
// Ids are never reused, so a stale result stamped by a finished worker can
// never be mistaken for the current one.
std::atomic<DWORD> g_nextThreadId{1};
} // namespace

CThreadBase::CThreadBase() = default;

CThreadBase::~CThreadBase() = default;

BOOL CThreadBase::Start(ThreadProcFn body, void *context)
{
    if (m_hThread)
        return FALSE;
    m_pfnThreadProc = body;
    m_pThreadParam = context;
    m_hStopEvent.Reset();
    // The id is set before the thread runs, so that the body's first message
    // already carries it.
    DWORD id = g_nextThreadId.fetch_add(1);
    if (id == 0)
        id = g_nextThreadId.fetch_add(1);
    m_dwThreadId = id;
    try {
        m_hThread = std::make_unique<std::thread>(&CThreadBase::ThreadProc, this);
        m_bHeld = true;
    } catch (const std::system_error &) {
        m_dwThreadId = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CThreadBase::Stop(DWORD /*timeoutMs*/)
{
    if (!m_hThread)
        return FALSE;
    m_hStopEvent.Set();
    if (m_hThread->get_id() == std::this_thread::get_id())
        m_hThread->detach(); // a body stopping itself cannot join itself
    else if (m_hThread->joinable())
        m_hThread->join();
    m_hThread.reset();
    m_bHeld = false;
    m_dwThreadId = 0;
    m_pfnThreadProc = nullptr;
    m_pThreadParam = nullptr;
    return TRUE;
}

DWORD CThreadBase::ThreadProc(CThreadBase *self)
{
    return self->Dispatch();
}

DWORD CThreadBase::Dispatch()
{
    if (m_pfnThreadProc)
        return m_pfnThreadProc(m_pThreadParam);
    return Run();
}
