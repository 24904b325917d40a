#include "lib/libreelfmt/GroupFillWorkers.h"

#include <algorithm>
#include <thread>

namespace
{
// Spans of a recording's files take tens of microseconds to read; a thread
// takes about as long to start, so a few recordings are made in line.
constexpr size_t kFewestForWorkers = 16;
// A bare open and read of a span scales to about four threads; more wait on
// the file system's locks.
constexpr unsigned kMostWorkers = 4;
// Recordings a worker may be ahead of the caller: a slot holds 4.6 KB.
constexpr size_t kSlotsPerWorker = 32;
} // namespace

unsigned CGroupFillWorkers::WorkersFor(size_t count)
{
    if (count < kFewestForWorkers)
        return 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(kMostWorkers, cores);
}

CGroupFillWorkers::CGroupFillWorkers(size_t count, unsigned workers, Fill fill)
    : m_count(count), m_fill(std::move(fill))
{
    if (workers < 2 || count < 2) {
        m_slots.resize(1);
        return;
    }
    m_slots.resize(std::min<size_t>(count, kSlotsPerWorker * workers));
    m_ready.assign(m_slots.size(), false);
    for (unsigned i = 0; i < workers; ++i) {
        auto thread = std::make_unique<CThreadBase>();
        if (!thread->Start(&CGroupFillWorkers::WorkerProc, this))
            break;
        m_threads.push_back(std::move(thread));
    }
}

CGroupFillWorkers::~CGroupFillWorkers()
{
    StopWorkers();
}

void CGroupFillWorkers::StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_roomFreed.notify_all();
    for (const std::unique_ptr<CThreadBase> &thread : m_threads)
        thread->Stop();
    m_threads.clear();
}

DWORD CGroupFillWorkers::WorkerProc(void *context)
{
    static_cast<CGroupFillWorkers *>(context)->Work();
    return 0;
}

void CGroupFillWorkers::Work()
{
    const size_t slots = m_slots.size();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Recording i goes into the slot of i - slots, which the caller
        // must have had and given back.
        m_roomFreed.wait(lock, [&] {
            return m_stopping || m_nextFill >= m_count || m_nextFill < m_handedOut + slots - 1;
        });
        if (m_stopping || m_nextFill >= m_count)
            return;
        const size_t index = m_nextFill++;
        FilledGroup &slot = m_slots[index % slots];
        lock.unlock();
        m_fill(index, slot);
        lock.lock();
        m_ready[index % slots] = true;
        m_groupReady.notify_one();
    }
}

const FilledGroup &CGroupFillWorkers::Next()
{
    if (m_threads.empty()) {
        m_fill(m_handedOut++, m_slots.front());
        return m_slots.front();
    }
    const size_t slots = m_slots.size();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The slot handed out last is given back: the caller is done with it.
    if (m_handedOut > 0)
        m_ready[(m_handedOut - 1) % slots] = false;
    const size_t index = m_handedOut++;
    m_roomFreed.notify_all();
    m_groupReady.wait(lock, [&] { return m_ready[index % slots]; });
    return m_slots[index % slots];
}
