// X11 plumbing both displayers share: a private, thread-enabled connection
// per displayer and window queries that survive a window that went away.
#pragma once

#include <X11/Xlib.h>
#include <memory>

namespace glasspan
{

// Calls XInitThreads once and installs an error handler that swallows errors
// raised on our own connections (a window destroyed under us must not end the
// process) and hands every other error to the handler installed before.
void PrepareXlib();

// One X connection owned by a displayer. Empty when no display can be opened.
class XConnection
{
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    Display *display() const { return m_display; }
    explicit operator bool() const { return m_display != nullptr; }

private:
    Display *m_display = nullptr;
};

struct WindowInfo {
    int width = 0;
    int height = 0;
    int depth = 0;
    Visual *visual = nullptr;
    VisualID visualId = 0;
};

// Reads the window's current size and visual. False when the window does not
// exist (any more) on this connection.
bool QueryWindow(Display *display, Window window, WindowInfo &info);

} // namespace glasspan
