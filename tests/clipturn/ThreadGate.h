// What the tests of the engine's threads share: how long they wait, and a
// gate that holds a thread at a chosen place.
#pragma once

#include "FakeReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// How long a test waits for what comes within a fraction of it on a quiet
// machine, and never on a fault: a loaded machine may starve the threads for
// seconds.
inline constexpr std::chrono::seconds kPatience{30};

// Holds the threads that pass it until it is opened; opened at the latest
// when it goes, so that a failed test leaves no thread stuck in it.
class Gate
{
public:
    ~Gate() { Open(); }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bReached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_bOpen; });
    }
    // Waits at most limit: a fault that keeps the opener from opening the
    // gate fails the test instead of hanging it.
    void Pass(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bReached = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, limit, [this] { return m_bOpen; });
    }
    bool WaitReached(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_bReached; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }
    // The recording's first read waits here; the later ones pass.
    void HoldFirstRead(FakeRecording &recording)
    {
        recording.onRead = [this](int) {
            if (!m_bHeld.exchange(true))
                Pass();
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bReached = false;
    bool m_bOpen = false;
    std::atomic<bool> m_bHeld{false};
};
