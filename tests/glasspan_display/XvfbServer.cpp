/*
 * Spawns Xvfb with -displayfd pointing at a pipe, reads the display number the server writes there
 * and exports it as DISPLAY. A function-local static Server holds the child: std::call_once starts
 * it on the first EnsureXvfb call, every later call returns the stored result without retrying,
 * and the static's destructor terminates and reaps the child at process exit.
 */
#include "XvfbServer.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace glasspan_test
{
namespace
{

struct Server {
    pid_t pid = -1;
    bool ok = false;
    std::string reason;

    ~Server()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    void Start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            reason = "pipe failed";
            return;
        }
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp", "-noreset",
#ifdef GLASSPAN_TEST_XVFB_NO_SHM
                              // No shared-memory images, as on a remote display.
                              "-extension", "MIT-SHM",
#endif
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child keeps only the write end; the parent closes its copy below, so a server that
        // dies before writing ends the read loop at end of file instead of after the 10 s poll.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Never hold the test runner's output open, even if the test dies.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc =
            posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = -1;
            close(fds[0]);
            reason = "Xvfb not found";
            return;
        }
        std::string number;
        pollfd pfd = {fds[0], POLLIN, 0};
        char c;
        // Reads up to the newline, giving up on 10 s of silence, end of file or an error; a reply
        // of 5 and a newline sets DISPLAY to :5.
        while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        // The child is kept in pid even here, so the destructor still terminates it.
        if (number.empty()) {
            reason = "Xvfb did not report a display";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok = true;
    }
};

} // namespace

bool EnsureXvfb(std::string *reason)
{
    static Server server;
    static std::once_flag once;
    std::call_once(once, [] { server.Start(); });
    if (!server.ok && reason)
        *reason = server.reason;
    return server.ok;
}

} // namespace glasspan_test
