#include "lib/libreelfmt/GroupFillWorkers.h"

#include <algorithm>
#include <thread>

namespace
{
// Spans of a recording's files take tens of microseconds to read; a thread
// takes about as long to start, so a few recordings are made in line.
constexpr size_t kFewestForWorkers = 16;
// Opens and reads of spans scale on past four threads; a quarter of the
// hardware's threads is left to the caller, which takes the recordings, and
// to the program's window, which is made meanwhile. Eight at most: as far as
// they were seen to scale.
constexpr unsigned kMostWorkers = 8;
constexpr unsigned kFewestWorkers = 2;
// Recordings a worker may be ahead of the caller: a slot holds 4.6 KB.
constexpr size_t kSlotsPerWorker = 32;
// Recordings a worker takes at once, and the caller gives back at once: a
// lock and a wake-up per recording cost more than reading its spans.
constexpr size_t kBatch = 8;
} // namespace

unsigned CGroupFillWorkers::WorkersFor(size_t count)
{
    if (count < kFewestForWorkers)
        return 0;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads < kFewestWorkers)
        return 0; // the caller reads on the one thread
    return std::clamp(threads * 3 / 4, kFewestWorkers, kMostWorkers);
}

CGroupFillWorkers::CGroupFillWorkers(size_t count, unsigned workers, Fill fill)
    : m_count(count), m_fill(std::move(fill))
{
    if (workers < 2 || count < 2) {
        m_slots.resize(1);
        return;
    }
    m_slots.resize(std::min<size_t>(count, kSlotsPerWorker * workers));
    m_ready = std::make_unique<std::atomic<bool>[]>(m_slots.size());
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
    // Recording i goes into the slot of i - slots, which the caller must
    // have given back; a worker waits for room for a whole batch.
    const auto roomy = [&] {
        return m_stopping || m_nextFill >= m_count ||
               m_released + slots - m_nextFill >= std::min(kBatch, m_count - m_nextFill);
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!roomy()) {
            ++m_workersWaiting;
            m_roomFreed.wait(lock, roomy);
            --m_workersWaiting;
        }
        if (m_stopping || m_nextFill >= m_count)
            return;
        const size_t first = m_nextFill;
        const size_t taken = std::min({kBatch, m_count - first, m_released + slots - first});
        m_nextFill += taken;
        lock.unlock();
        for (size_t index = first; index < first + taken; ++index) {
            m_fill(index, m_slots[index % slots]);
            m_ready[index % slots].store(true);
            // Paired with the caller's mark before it looks at the slot:
            // either it sees the slot made or this sees it waiting.
            if (m_callerWaiting.load()) {
                std::lock_guard<std::mutex> wake(m_mutex);
                m_groupReady.notify_one();
            }
        }
        lock.lock();
    }
}

const FilledGroup &CGroupFillWorkers::Next()
{
    if (m_threads.empty()) {
        m_fill(m_handedOut++, m_slots.front());
        return m_slots.front();
    }
    const size_t slots = m_slots.size();
    const size_t index = m_handedOut++;
    std::atomic<bool> &ready = m_ready[index % slots];
    // The recordings before index are given back: now and then, and
    // whenever the caller would wait, so that the workers never idle.
    if (index % kBatch == 0 || !ready.load()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released = index;
        if (m_workersWaiting > 0)
            m_roomFreed.notify_all();
        if (!ready.load()) {
            m_callerWaiting.store(true);
            m_groupReady.wait(lock, [&] { return ready.load(); });
            m_callerWaiting.store(false);
        }
    }
    // Set again by the worker that makes recording index + slots, which
    // it takes only once this slot is given back.
    ready.store(false, std::memory_order_relaxed);
    return m_slots[index % slots];
}
