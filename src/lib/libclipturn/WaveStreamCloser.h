// Sound streams that have been let go are closed here, on a thread of its
// own. Closing a device waits for its audio thread, which on a sound server
// can take more than a second: the channel that let the stream go, and the
// window whose command did, go on meanwhile, and no lock of the engine is
// held across the close.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CWaveStream;

class CWaveStreamCloser
{
public:
    static CWaveStreamCloser &Instance();

    CWaveStreamCloser() = default;
    // Closes what is still handed over, then joins the thread.
    ~CWaveStreamCloser();
    CWaveStreamCloser(const CWaveStreamCloser &) = delete;
    CWaveStreamCloser &operator=(const CWaveStreamCloser &) = delete;

    // The stream no longer feeds from its owner (paused and uninstalled).
    void CloseLater(std::unique_ptr<CWaveStream> stream);
    // Returns once every stream handed over before the call is closed.
    void WaitUntilClosed();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_closed;
    std::deque<std::unique_ptr<CWaveStream>> m_queue; // m_mutex
    bool m_bClosing = false;                          // m_mutex: one is being closed
    bool m_bStop = false;                             // m_mutex
    std::thread m_thread;                             // m_mutex: started at the first stream
};
