// The main window seen from outside, over X connections of the probe's own:
// where it is, how long its event loop takes to answer _NET_WM_PING, and a
// pointer moved over it as a hand moves one. The X11 types stay in the .cpp
// (their macros clash with Qt's names), which is compiled as a unit of its
// own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

struct TopWindow {
    unsigned long id = 0; // 0: none found
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PingFigures {
    double longestMs = -1; // longest wait for a reply; an unanswered ping waits till the stop
    int sent = 0;
    int answered = 0;
};

class WindowProbe
{
public:
    explicit WindowProbe(const std::string &display);
    ~WindowProbe();
    WindowProbe(const WindowProbe &) = delete;
    WindowProbe &operator=(const WindowProbe &) = delete;

    bool Ready() const;
    // The largest viewable top-level window of the process.
    TopWindow MainWindow(pid_t pid);
    // Motion events as from a mouse, also to a window that holds the pointer
    // grabbed while a button is down.
    void WarpPointer(int x, int y);
    // Pings the window every period on a thread of its own until StopPinging.
    void StartPinging(unsigned long window, std::chrono::milliseconds period);
    PingFigures StopPinging();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
