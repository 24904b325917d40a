// The workers that make a search's recordings: every recording made once and
// handed back in the order of the list whatever order the workers finish in,
// never further ahead of the caller than their room, and a caller that stops
// early leaves no worker running.
#include "lib/libreelfmt/GroupFillWorkers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Recording i is marked by its number in nDuration.
void Mark(size_t index, FilledGroup &out)
{
    out.group.nDuration = static_cast<int>(index);
    out.listed = index % 3 != 0;
    out.readFailed = index == 7;
}

// A fill that takes longer for some recordings than for the ones after them,
// so that workers finish out of order.
void UnevenDelay(size_t index)
{
    if (index % 5 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(300));
}

} // namespace

TEST(GroupFillWorkers, HandsBackEveryRecordingOnceInTheOrderOfTheList)
{
    struct Case {
        size_t count;
        unsigned workers;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{2, 2}, Case{3, 4}, Case{500, 4}, Case{500, 3},
                         Case{40, 0}, Case{40, 1}}) {
        SCOPED_TRACE(testing::Message() << c.count << " recordings, " << c.workers << " workers");
        std::vector<std::atomic<int>> made(c.count);
        {
            CGroupFillWorkers workers(c.count, c.workers, [&](size_t index, FilledGroup &out) {
                UnevenDelay(index);
                ++made[index];
                Mark(index, out);
            });
            for (size_t i = 0; i < c.count; ++i) {
                const FilledGroup &got = workers.Next();
                ASSERT_EQ(got.group.nDuration, static_cast<int>(i));
                EXPECT_EQ(got.listed, i % 3 != 0);
                EXPECT_EQ(got.readFailed, i == 7);
            }
        }
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(made[i].load(), 1) << "recording " << i;
    }
}

TEST(GroupFillWorkers, WorkersStayWithinTheirRoomAheadOfASlowCaller)
{
    constexpr size_t kCount = 2000;
    std::atomic<size_t> taken{0};
    std::atomic<size_t> mostAhead{0};
    std::mutex threadsLock;
    std::vector<std::thread::id> threads;
    CGroupFillWorkers workers(kCount, 4, [&](size_t index, FilledGroup &out) {
        const size_t ahead = index - std::min(index, taken.load());
        size_t most = mostAhead.load();
        while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
        }
        {
            std::lock_guard<std::mutex> lock(threadsLock);
            if (std::find(threads.begin(), threads.end(), std::this_thread::get_id()) ==
                threads.end())
                threads.push_back(std::this_thread::get_id());
        }
        Mark(index, out);
    });
    ASSERT_GE(workers.WorkerCount(), 2u);
    for (size_t i = 0; i < kCount; ++i) {
        if (i % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(workers.Next().group.nDuration, static_cast<int>(i));
        taken = i + 1;
    }
    // A slot holds 4.6 KB: the room is a few hundred of them at the most.
    EXPECT_LE(mostAhead.load(), 256u);
    EXPECT_GT(mostAhead.load(), 0u);
    std::lock_guard<std::mutex> lock(threadsLock);
    EXPECT_EQ(std::find(threads.begin(), threads.end(), std::this_thread::get_id()), threads.end())
        << "the caller made recordings although workers ran";
}

TEST(GroupFillWorkers, ACallerThatStopsEarlyLeavesNoWorkerBehind)
{
    std::atomic<int> running{0};
    std::atomic<size_t> made{0};
    {
        CGroupFillWorkers workers(100000, 4, [&](size_t index, FilledGroup &out) {
            ++running;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            Mark(index, out);
            ++made;
            --running;
        });
        for (int i = 0; i < 5; ++i)
            workers.Next();
    }
    EXPECT_EQ(running.load(), 0);
    const size_t madeAtEnd = made.load();
    EXPECT_LT(madeAtEnd, 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(made.load(), madeAtEnd);
}

TEST(GroupFillWorkers, AFewRecordingsAreMadeWithoutWorkers)
{
    EXPECT_EQ(CGroupFillWorkers::WorkersFor(0), 0u);
    EXPECT_EQ(CGroupFillWorkers::WorkersFor(1), 0u);
    EXPECT_EQ(CGroupFillWorkers::WorkersFor(4), 0u);
    EXPECT_GE(CGroupFillWorkers::WorkersFor(1000),
              std::thread::hardware_concurrency() > 1 ? 2u : 0u);
    // Some of the hardware's threads are left to the caller and the window.
    const unsigned threads = std::thread::hardware_concurrency();
    EXPECT_LE(CGroupFillWorkers::WorkersFor(100000), std::max(2u, threads * 3 / 4));
    EXPECT_LE(CGroupFillWorkers::WorkersFor(100000), 8u);
}
