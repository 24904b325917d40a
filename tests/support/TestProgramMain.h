// The main() of a test program that shows windows: the display (a private
// Xvfb, else Qt's offscreen platform) is chosen before anything makes the
// application object, and the fixtures ask it whether they can run.
#pragma once

#include "XvfbServer.h"

#include <gtest/gtest.h>

enum class TestApplication {
    // The program's test environment makes the application object.
    MadeByTheTests,
    // Made here, around the run of the tests.
    MadeHere,
};

// Parses GoogleTest's arguments, chooses the display and runs every test.
int RunTestsOnTestProgramDisplay(int argc, char **argv, TestApplication application);

// The display chosen by RunTestsOnTestProgramDisplay, while the tests run.
const TestProgramDisplay &CurrentTestProgramDisplay();

// In a fixture's SetUp: fails the test when the X server did not start in
// time, skips it when none is installed.
#define REQUIRE_TEST_PROGRAM_DISPLAY()                                                             \
    do {                                                                                           \
        ASSERT_EQ(CurrentTestProgramDisplay().Failure(), "");                                      \
        if (!CurrentTestProgramDisplay().Available())                                              \
            GTEST_SKIP() << "Xvfb is not available";                                               \
    } while (false)
