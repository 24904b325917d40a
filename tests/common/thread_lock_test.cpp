/*
 * Exercises CThreadBase with plain functions as bodies, each given a struct that holds the thread
 * and atomic flags as its context, and with a subclass whose Run override is used when no body is
 * given. It also checks that CAutoLock on a CMutexLock nests on one thread and accepts a null or
 * missing lock.
 */
#include "common/MutexLock.h"
#include "common/ThreadBase.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
struct Worker {
    CThreadBase thread;
    std::atomic<int> loops{0};
    std::atomic<bool> finished{false};
};

DWORD PollingBody(void *context)
{
    auto *w = static_cast<Worker *>(context);
    // WaitStop(10) returns false on each 10 ms timeout and true once Stop has set the stop event,
    // which ends the loop.
    while (!w->thread.WaitStop(10))
        ++w->loops;
    w->finished = true;
    return 0;
}

DWORD QuickBody(void *context)
{
    static_cast<Worker *>(context)->finished = true;
    return 7;
}

struct IdReader {
    CThreadBase thread;
    std::atomic<DWORD> seen{0};
    std::atomic<bool> done{false};
};

// Stamps a message at once, as a worker does with its first result.
DWORD ReadOwnIdBody(void *context)
{
    auto *r = static_cast<IdReader *>(context);
    // Read as the body's first act, so the id must already be set inside the new thread, not only
    // after Start returns.
    r->seen = r->thread.GetThreadId();
    r->done = true;
    return 0;
}

class CountingThread : public CThreadBase
{
public:
    DWORD Run() override
    {
        ran = true;
        return 0;
    }
    std::atomic<bool> ran{false};
};
} // namespace

TEST(ThreadBase, StartTwiceRefusesAndStopJoins)
{
    Worker w;
    ASSERT_TRUE(w.thread.Start(PollingBody, &w));
    const DWORD id = w.thread.GetThreadId();
    EXPECT_NE(id, 0u);
    // A second Start while the first body runs fails and leaves the id unchanged.
    EXPECT_FALSE(w.thread.Start(QuickBody, &w)); // the first body keeps running
    EXPECT_EQ(w.thread.GetThreadId(), id);
    EXPECT_TRUE(w.thread.Stop(INFINITE));
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.thread.GetThreadId(), 0u);
    EXPECT_FALSE(w.thread.IsRunning());
    // The stop event stays set until the next start, which clears it.
    EXPECT_TRUE(w.thread.WaitStop(0));
    w.finished = false;
    ASSERT_TRUE(w.thread.Start(PollingBody, &w));
    EXPECT_FALSE(w.thread.WaitStop(0));
    EXPECT_NE(w.thread.GetThreadId(), id);
    w.thread.Stop();
}

TEST(ThreadBase, StopAfterBodyReturnedAndWhenIdle)
{
    Worker w;
    // Stop with no thread started reports false.
    EXPECT_FALSE(w.thread.Stop(INFINITE)); // idle
    ASSERT_TRUE(w.thread.Start(QuickBody, &w));
    while (!w.finished)
        std::this_thread::yield();
    // A body that has returned still counts as started until Stop joins it. A second Stop then
    // finds nothing to stop.
    EXPECT_FALSE(w.thread.Start(QuickBody, &w)); // finished but not stopped
    EXPECT_TRUE(w.thread.Stop(INFINITE));
    EXPECT_FALSE(w.thread.Stop(INFINITE));
}

TEST(ThreadBase, BodySeesItsIdFromTheFirstInstruction)
{
    // Repeated 200 times, because an id set only after the thread starts would show on just some
    // runs.
    for (int i = 0; i < 200; ++i) {
        IdReader r;
        ASSERT_TRUE(r.thread.Start(ReadOwnIdBody, &r));
        const DWORD id = r.thread.GetThreadId();
        while (!r.done)
            std::this_thread::yield();
        ASSERT_NE(id, 0u);
        ASSERT_EQ(r.seen.load(), id) << "start " << i;
        r.thread.Stop();
    }
}

TEST(ThreadBase, NullBodyRunsVirtualRun)
{
    CountingThread t;
    ASSERT_TRUE(t.Start(nullptr, nullptr));
    EXPECT_TRUE(t.Stop());
    EXPECT_TRUE(t.ran);
}

TEST(MutexLock, ReentrantAndNullGuard)
{
    CMutexLock lock;
    {
        CAutoLock outer(&lock);
        CAutoLock inner(&lock); // the same thread may take it again
        CAutoLock none(nullptr);
        // A guard given nullptr and a default-built guard lock nothing.
        CAutoLock empty;
    }
    // Fully released: another thread can take it now.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        CAutoLock guard(&lock);
        taken = true;
    });
    // If the nested guards had left the lock held, the other thread would block here and join
    // would not return.
    other.join();
    EXPECT_TRUE(taken);
}
