/*
 * Checks three platform shims: a manual-reset event that stays signalled for every waiter until
 * reset, a tick counter whose test offset can push it across the 32-bit wrap, and the lookup of
 * the executable's path.
 */
#include "platform/event.h"
#include "platform/modpath.h"
#include "platform/tick.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(ManualResetEvent, StaysSetUntilResetAndWakesAllWaiters)
{
    CManualResetEvent event;
    // A zero timeout only polls, and a 20 ms wait must expire unsignalled.
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(20));
    std::thread a([&] { EXPECT_TRUE(event.Wait(INFINITE)); });
    std::thread b([&] { EXPECT_TRUE(event.Wait(10000)); });
    event.Set();
    a.join();
    b.join();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(TickCount, WrapsAt32Bits)
{
    SetTickCountOffsetForTest(0);
    const DWORD real = GetTickCount();
    // The offset is -real-5 modulo 2^32, so the next reading is near 0xFFFFFFFB.
    SetTickCountOffsetForTest(DWORD(0) - real - 5); // 5 ms before the wrap
    const DWORD before = GetTickCount();
    EXPECT_GT(before, 0xFFFF0000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // After 20 ms the count has wrapped through zero to a small value.
    EXPECT_LT(GetTickCount(), 0x10000u);
    // Restore the real count for later tests.
    SetTickCountOffsetForTest(0);
}

TEST(ModulePath, FindsExecutable)
{
    const std::string exe = GetExecutablePath();
    EXPECT_NE(exe.find("platform_tests"), std::string::npos);
    // A null address and an address inside the test binary both resolve to the executable.
    EXPECT_EQ(GetModulePathOf(nullptr), exe);
    static int inThisModule;
    EXPECT_EQ(GetModulePathOf(&inThisModule), exe);
}
