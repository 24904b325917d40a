// SIGTERM and SIGINT reach the main thread as one stop request each; a
// second signal of a kind is left to its default action.
#include "corvane/app/StopSignals.h"

#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

TEST(StopSignals, EachSignalIsToldOnceOnTheMainThreadAndTheOldHandlerComesBack)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        struct sigaction before {
        };
        ::sigaction(signalNumber, nullptr, &before);
        {
            CStopSignals stops;
            ASSERT_TRUE(stops.Install());
            QSignalSpy told(&stops, &CStopSignals::stopRequested);
            ASSERT_EQ(::raise(signalNumber), 0);
            ASSERT_TRUE(told.wait(10000));
            EXPECT_EQ(told.count(), 1);
            EXPECT_EQ(told.at(0).at(0).toInt(), signalNumber);
            EXPECT_EQ(stops.Received(), signalNumber);
            struct sigaction now {
            };
            ::sigaction(signalNumber, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second one ends the process at once";
        }
        struct sigaction after {
        };
        ::sigaction(signalNumber, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

} // namespace
