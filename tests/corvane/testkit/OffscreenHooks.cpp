/*
 * Hooks for offscreen runs: nothing to set up, and no test display.
 */
#include "PlaybackTestEnv.h"

void PlaybackTestSetUp(int, char **)
{
}
void PlaybackTestTearDown()
{
}

bool HaveTestDisplay()
{
    return false;
}

std::string TestDisplayFailure()
{
    return std::string();
}
