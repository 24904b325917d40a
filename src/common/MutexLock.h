// Re-entrant lock (a critical section) and its scope guard.
#pragma once

#include <mutex>

// Wraps a std::recursive_mutex, so the thread that holds it may lock it again, and each Lock needs
// a matching Unlock. CAutoLock takes the lock when it is built and releases it when it is
// destroyed, and a null pointer makes it do neither.
class CMutexLock
{
public:
    CMutexLock() = default;
    virtual ~CMutexLock() = default;
    CMutexLock(const CMutexLock &) = delete;
    CMutexLock &operator=(const CMutexLock &) = delete;

    void Lock() { m_cs.lock(); }
    void Unlock() { m_cs.unlock(); }
    // For std::unique_lock / condition_variable_any.
    void lock() { m_cs.lock(); }
    void unlock() { m_cs.unlock(); }

private:
    std::recursive_mutex m_cs;
};

class CAutoLock
{
public:
    CAutoLock() = default;
    explicit CAutoLock(CMutexLock *lock) : m_pLock(lock)
    {
        if (m_pLock)
            m_pLock->Lock();
    }
    virtual ~CAutoLock()
    {
        // Clearing the pointer after the release keeps the guard from releasing the lock a second
        // time.
        if (m_pLock) {
            m_pLock->Unlock();
            m_pLock = nullptr;
        }
    }
    CAutoLock(const CAutoLock &) = delete;
    CAutoLock &operator=(const CAutoLock &) = delete;

private:
    CMutexLock *m_pLock = nullptr;
};
