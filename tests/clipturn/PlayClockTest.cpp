/*
 * Tests CPlayClock under manual time, where stamps advance by the manual time passed multiplied by
 * direction times numerator over denominator. Each SetSpeed rebases the clock on the stamp it had
 * reached. TimeUntil reports whether a stamp will be reached and how long to wait for it.
 */
#include "PlayClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PlayClock, ExtrapolatesFromItsLastChangeAndRebasesOnEachSpeed)
{
    CPlayClock clock;
    clock.UseManualTime();
    clock.Set(1000000);
    clock.AdvanceManualTime(1s);
    EXPECT_EQ(clock.Read(), 1000000u); // stands until given a speed
    // At 1/7, seven seconds of manual time add one second of stamp: 1000000 becomes 2000000.
    clock.SetSpeed({1, 1, 7});
    clock.AdvanceManualTime(7s);
    EXPECT_EQ(clock.Read(), 2000000u);
    // Rebased at 2000000, 15/10 for two seconds adds three seconds, giving 5000000.
    clock.SetSpeed({1, 15, 10});
    clock.AdvanceManualTime(2s);
    EXPECT_EQ(clock.Read(), 5000000u);
    // Backwards at 1/1, 1.5 s takes 5000000 down to 3500000.
    clock.SetSpeed({-1, 1, 1});
    clock.AdvanceManualTime(1500ms);
    EXPECT_EQ(clock.Read(), 3500000u);
    clock.AdvanceManualTime(10s);
    EXPECT_EQ(clock.Read(), 0u); // backwards it stops at zero
    clock.SetSpeed({0, 1, 1});
    clock.Set(42);
    clock.AdvanceManualTime(1s);
    EXPECT_EQ(clock.Read(), 42u);
}

TEST(PlayClock, TimeUntilAStampEndsWithTheStampReached)
{
    struct Case {
        CPlayClock::Speed speed;
        uint64_t target;
        bool reached;
        std::chrono::nanoseconds wait;
    } cases[] = {
        {{1, 1, 1}, 1040000, true, 40ms},
        {{1, 1, 7}, 1000001, true, 7us},
        {{1, 3, 1}, 1000001, true, 334ns}, // rounded up, never early
        {{1, 1, 1}, 999999, true, 0ns},    // already past
        {{-1, 1, 1}, 960000, true, 40ms},
        {{-1, 1, 1}, 1000001, true, 0ns},
        {{1, 1, 1}, 1000000, true, 0ns},
        {{0, 1, 1}, 1040000, false, 0ns}, // a standing clock never gets there
        {{-1, 1, 1}, 1040000, true, 0ns},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed.direction << " " << c.speed.numerator << "/"
                                        << c.speed.denominator << " to " << c.target);
        CPlayClock clock;
        clock.UseManualTime();
        clock.Set(1000000);
        clock.SetSpeed(c.speed);
        // Starts at -1, so a wait that TimeUntil left unwritten would not match.
        std::chrono::nanoseconds wait{-1};
        ASSERT_EQ(clock.TimeUntil(c.target, &wait), c.reached);
        if (!c.reached)
            continue;
        EXPECT_EQ(wait, c.wait);
        // Advancing by the returned wait must put the clock at or past the target, in its
        // direction.
        clock.AdvanceManualTime(wait);
        if (c.speed.direction > 0)
            EXPECT_GE(clock.Read(), c.target);
        else
            EXPECT_LE(clock.Read(), c.target);
    }
}
