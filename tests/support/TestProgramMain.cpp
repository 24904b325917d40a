/*
 * Runs a test program's tests once a TestProgramDisplay has been chosen. g_display points at it
 * for the length of the run, so fixtures can reach it through CurrentTestProgramDisplay. With
 * MadeHere, a QApplication is built after the display has set QT_QPA_PLATFORM.
 */
#include "TestProgramMain.h"

#include <QApplication>
#include <cstdlib>

namespace
{
const TestProgramDisplay *g_display = nullptr;
} // namespace

int RunTestsOnTestProgramDisplay(int argc, char **argv, TestApplication application)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestProgramDisplay display(argc, argv);
    g_display = &display;
    int result;
    if (application == TestApplication::MadeHere) {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    } else {
        result = RUN_ALL_TESTS();
    }
    g_display = nullptr;
    return result;
}

const TestProgramDisplay &CurrentTestProgramDisplay()
{
    // Only while RunTestsOnTestProgramDisplay runs the tests is there one.
    if (!g_display)
        std::abort();
    return *g_display;
}
