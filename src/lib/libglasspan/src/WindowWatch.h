// Follows one X window over a displayer's own connection: its structure
// events are selected, its size is kept from configure events and its
// destruction is noted, so that a draw asks the server nothing.
#pragma once

#include "X11Common.h"

#include <X11/Xlib.h>

namespace glasspan
{

class WindowWatch
{
public:
    WindowWatch() = default;
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    // Selects the window's structure events, then reads its size and visual
    // into info: no resize can fall between the two. False, with nothing
    // watched, when the window does not exist on this connection.
    bool Start(Display *display, Window window, WindowInfo &info);
    // Deselects the events (a window gone is left alone) and forgets it; the
    // owner calls it before its connection closes.
    void Stop();

    // Takes every event that has arrived, without waiting.
    void TakeEvents();
    // Notes what one event says of the window; other events are ignored.
    void Handle(const XEvent &event);

    Window window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool gone() const { return m_gone; }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_gone = false;
};

} // namespace glasspan
