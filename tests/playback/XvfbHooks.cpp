// The view tests draw into real X11 windows: a private Xvfb for the run
// (tests skip without it), with Qt on the xcb platform.
#include "PlaybackTestEnv.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The Xvfb child's pid stays -1 while none runs, and teardown kills the child only when the pid is
// positive.
pid_t g_xvfb = -1;
bool g_haveDisplay = false;
} // namespace

bool HaveTestDisplay()
{
    return g_haveDisplay;
}

void PlaybackTestSetUp(int, char **)
{
    const char *xvfb = "/usr/bin/Xvfb";
    int fds[2];
    // Without an executable Xvfb or a pipe, Qt uses the offscreen platform and HaveTestDisplay
    // stays false.
    if (access(xvfb, X_OK) != 0 || pipe(fds) != 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    g_xvfb = fork();
    if (g_xvfb == 0) {
        // The child gets SIGTERM if the test process dies, so Xvfb does not outlive an aborted
        // run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // With -displayfd, Xvfb picks a free display and writes its number and a newline to the
        // pipe's write end.
        execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
              "tcp", static_cast<char *>(nullptr));
        // If exec fails the child exits without writing, so the parent reads an empty number.
        _exit(127);
    }
    // Closing the parent's write end lets read report end-of-file once the child is gone.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // A failed fork or no display number means no display, and the offscreen platform is used
    // instead.
    if (g_xvfb < 0 || number.empty()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    g_haveDisplay = true;
}

void PlaybackTestTearDown()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = -1;
    }
}
