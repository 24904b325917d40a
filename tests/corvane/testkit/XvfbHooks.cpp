// The view tests draw into real X11 windows: a private Xvfb for the run
// (tests skip without it), with Qt on the xcb platform.
#include "PlaybackTestEnv.h"
#include "XvfbServer.h"

#include <memory>

namespace
{
std::unique_ptr<TestProgramDisplay> g_display;
} // namespace

bool HaveTestDisplay()
{
    return g_display && g_display->Available();
}

std::string TestDisplayFailure()
{
    return g_display ? g_display->Failure() : std::string();
}

void PlaybackTestSetUp(int argc, char **argv)
{
    XvfbOptions options;
    options.screen = "1280x800x24";
    g_display = std::make_unique<TestProgramDisplay>(argc, argv, options);
}

void PlaybackTestTearDown()
{
    g_display.reset();
}
