/*
 * Starts a private Xvfb as a child process and reads its display number from a pipe passed with
 * -displayfd, up to a newline and within the start timeout. The constructor runs Start, which
 * leaves the state Absent, Failed or Running, with a reason or a display. The destructor and a
 * failed start both go through Stop, which signals and reaps the child only once. SharedXvfb keeps
 * one server per process. TestProgramDisplay starts one per test program unless the tests are only
 * listed.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The program's full path on PATH; empty when it is not installed.
std::string FindProgram(const std::string &program)
{
    // A name with a slash is taken as a path and used only if it is executable; no PATH search
    // follows.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With PATH "/a::/b" the candidates are /a/Xvfb and /b/Xvfb; the empty entry between the
    // colons is skipped by end > start, and start passing the size ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

} // namespace

XvfbServer::XvfbServer(const XvfbOptions &options)
{
    Start(options);
}

XvfbServer::~XvfbServer()
{
    Stop(SIGTERM);
}

void XvfbServer::Start(const XvfbOptions &options)
{
    const std::string program = FindProgram(options.program);
    if (program.empty()) {
        m_state = State::Absent;
        m_reason = options.program + " is not installed";
        return;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_reason = "pipe failed";
        return;
    }
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    const std::string fd = std::to_string(fds[1]);
    std::vector<const char *> argv = {program.c_str(), "-displayfd", fd.c_str(),
                                      "-screen",       "0",          options.screen.c_str(),
                                      "-nolisten",     "tcp",        "-noreset"};
    if (!options.shm) {
        argv.push_back("-extension");
        argv.push_back("MIT-SHM");
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server dies with the test, and never holds the test runner's
        // output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child exits at once.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        fcntl(fds[1], F_SETFD, 0); // the display number goes out on this one
        execv(argv[0], const_cast<char **>(argv.data()));
        _exit(127);
    }
    // The parent closes its own copy of the write end so that read below sees end of file when the
    // server exits.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        m_reason = "fork failed";
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + options.startTimeout;
    std::string number;
    bool complete = false;
    while (!complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is recomputed each round, so a slow trickle of bytes cannot stretch the
        // wait past the deadline.
        if (left.count() <= 0)
            break;
        pollfd pfd = {fds[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break; // the server closed the pipe: it exited
        if (c == '\n')
            complete = true;
        else
            number += c;
    }
    close(fds[0]);
    // A newline with no digits before it also fails; the state keeps its default, Failed, as it
    // does after a pipe failure.
    if (!complete || number.empty()) {
        m_reason = options.program + " did not report a display within " +
                   std::to_string(options.startTimeout.count()) + " ms";
        Stop(SIGKILL);
        return;
    }
    m_display = ":" + number;
    m_state = State::Running;
}

void XvfbServer::Stop(int signal)
{
    // m_pid is reset after waitpid, so the destructor's Stop after a failed start does nothing
    // more.
    if (m_pid > 0) {
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

const XvfbServer &SharedXvfb(const XvfbOptions &options)
{
    static std::unique_ptr<XvfbServer> server;
    static std::once_flag once;
    std::call_once(once, [&options] {
        server = std::make_unique<XvfbServer>(options);
        if (server->GetState() == XvfbServer::State::Running)
            setenv("DISPLAY", server->Display().c_str(), 1);
    });
    return *server;
}

TestProgramDisplay::TestProgramDisplay(int argc, char **argv, const XvfbOptions &options)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    if (!listing)
        m_server = std::make_unique<XvfbServer>(options);
    // Without a server Available is false, so listing, an absent Xvfb and a failed Xvfb all fall
    // back to Qt's offscreen platform.
    if (Available()) {
        setenv("DISPLAY", m_server->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

std::string TestProgramDisplay::Failure() const
{
    if (m_server && m_server->GetState() == XvfbServer::State::Failed)
        return m_server->Reason();
    return std::string();
}
