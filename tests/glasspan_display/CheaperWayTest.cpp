// The choice between two ways of writing the X image: both are tried, the
// cheaper one is kept, the other is tried now and then and taken over when it
// becomes the cheaper one.
#include "CheaperWay.h"

#include <gtest/gtest.h>

namespace glasspan
{
namespace
{

// Runs the chooser n times with the given costs; returns how often way 1 ran.
int RunsOfWayOne(CheaperWay &choice, int n, int64_t costOfZero, int64_t costOfOne)
{
    int ones = 0;
    for (int i = 0; i < n; ++i) {
        const int way = choice.Pick();
        EXPECT_TRUE(way == 0 || way == 1);
        ones += way;
        choice.Took(way, way ? costOfOne : costOfZero);
    }
    return ones;
}

TEST(CheaperWayTest, TriesBothThenKeepsTheCheaperAndFollowsAChange)
{
    CheaperWay choice;
    // The first tries run each way alike.
    EXPECT_EQ(RunsOfWayOne(choice, 16, 100, 300), 8);
    // Way 0 is cheaper: way 1 runs only to keep its cost current.
    const int probes = RunsOfWayOne(choice, 320, 100, 300);
    EXPECT_GE(probes, 15);
    EXPECT_LE(probes, 25);
    // Way 1 becomes the cheaper: after a few of its runs it is kept.
    RunsOfWayOne(choice, 320, 300, 100);
    EXPECT_GE(RunsOfWayOne(choice, 320, 300, 100), 295);
}

TEST(CheaperWayTest, OneSlowRunDoesNotSwitch)
{
    CheaperWay choice;
    RunsOfWayOne(choice, 80, 100, 200);
    // A run of way 0 held up ten times its cost, well after the last try of way 1.
    const int way = choice.Pick();
    ASSERT_EQ(way, 0);
    choice.Took(way, 1000);
    EXPECT_EQ(RunsOfWayOne(choice, 40, 100, 200), 0);
}

} // namespace
} // namespace glasspan
