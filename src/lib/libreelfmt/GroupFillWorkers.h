// The recordings of a day folder made on a few worker threads: each one's
// channel files are opened to read its span, which is most of what a search
// takes; the caller gets them back one after another in the order of the
// list. The workers run at most a window of recordings ahead of the caller.
#pragma once

#include "common/ThreadBase.h"
#include "reelfmt_api.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One recording as made for the list.
struct FilledGroup {
    FileGroup group;
    bool listed = false;         // it goes into the list
    bool readFailed = false;     // a file of it could not be read
    bool damagedLeftOut = false; // left out although a file of it holds data
};

class CGroupFillWorkers
{
public:
    // fill(index, out) makes the index-th recording; it runs on several
    // workers at once, each on a recording of its own. With fewer than two
    // workers, or when none starts, Next makes the recordings itself.
    using Fill = std::function<void(size_t index, FilledGroup &out)>;

    CGroupFillWorkers(size_t count, unsigned workers, Fill fill);
    // Stops and joins the workers, also when not every recording was taken.
    ~CGroupFillWorkers();
    CGroupFillWorkers(const CGroupFillWorkers &) = delete;
    CGroupFillWorkers &operator=(const CGroupFillWorkers &) = delete;

    // The next recording in the order of the list, waiting for it; valid
    // until the next call. Call it at most count times.
    const FilledGroup &Next();
    // The workers that run (0 when the caller makes the recordings).
    size_t WorkerCount() const { return m_threads.size(); }

    // Worker threads a search uses for count recordings: none for a few, as
    // starting them takes longer than reading a few spans.
    static unsigned WorkersFor(size_t count);

private:
    static DWORD WorkerProc(void *context);
    void Work();
    void StopWorkers();

    const size_t m_count;
    const Fill m_fill;
    std::vector<FilledGroup> m_slots;             // recording i in slot i % size
    std::unique_ptr<std::atomic<bool>[]> m_ready; // by slot: its recording is made
    std::vector<std::unique_ptr<CThreadBase>> m_threads;
    size_t m_handedOut = 0; // the caller's alone
    std::atomic<bool> m_callerWaiting{false};

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_roomFreed;
    std::condition_variable m_groupReady;
    size_t m_nextFill = 0; // the next recording a worker takes
    size_t m_released = 0; // the caller is done with the recordings before it
    int m_workersWaiting = 0;
    bool m_stopping = false;
};
