// A private Xvfb for tests that need an X display: started on a free display
// number (Xvfb reports it through -displayfd), stopped with its owner and
// killed with the test process if the test dies.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

struct XvfbOptions {
    // Offer the MIT-SHM extension (off: shared-memory images are refused, as
    // on a remote display).
    bool shm = true;
    // The screen's width, height and depth.
    std::string screen = "1024x768x24";
    // The server program; tests of the launcher put a stand-in here.
    std::string program = "Xvfb";
    // A server that has not reported its display by then is killed. Only a
    // server that hangs should meet it: at three times as many busy threads
    // as cores, with many servers starting at once, a start took over 20 s.
    std::chrono::milliseconds startTimeout = std::chrono::seconds(120);
};

class XvfbServer
{
public:
    enum class State { Running, Absent, Failed };

    explicit XvfbServer(const XvfbOptions &options = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Running, Absent (the program is not installed: tests skip) or Failed
    // (it did not start in time: tests fail), with the reason.
    State GetState() const { return m_state; }
    const std::string &Reason() const { return m_reason; }
    // ":N" while running.
    const std::string &Display() const { return m_display; }

private:
    void Start(const XvfbOptions &options);
    void Stop(int signal);

    pid_t m_pid = -1;
    State m_state = State::Failed;
    std::string m_reason;
    std::string m_display;
};

// The process-wide server, started on the first call with these options and
// DISPLAY pointed at it; later calls answer the same server.
const XvfbServer &SharedXvfb(const XvfbOptions &options = {});

// The display of a test program whose main() starts a GUI toolkit: a private
// server with DISPLAY pointed at it and QT_QPA_PLATFORM=xcb, or "offscreen"
// without one. Listing the tests (--gtest_list_tests) starts no server.
class TestProgramDisplay
{
public:
    TestProgramDisplay(int argc, char **argv, const XvfbOptions &options = {});

    bool Available() const
    {
        return m_server && m_server->GetState() == XvfbServer::State::Running;
    }
    // Why the server failed to start; empty when it runs or is not installed.
    std::string Failure() const;

private:
    std::unique_ptr<XvfbServer> m_server;
};
