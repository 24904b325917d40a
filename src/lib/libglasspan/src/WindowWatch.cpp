/*
 * Follows one window's size and destruction from its StructureNotify events, so that drawing needs
 * no round trip to the server. Start selects the events before it queries the window, so a resize
 * that lands between the two still arrives as an event. TakeEvents drains the queue into Handle,
 * and Stop undoes the selection.
 */
#include "WindowWatch.h"

namespace glasspan
{

bool WindowWatch::Start(Display *display, Window window, WindowInfo &info)
{
    Stop();
    if (!display || !window)
        return false;
    XSelectInput(display, window, StructureNotifyMask);
    if (!QueryWindow(display, window, info)) {
        // The query failed, so the selection made just above is undone and nothing stays watched.
        XSelectInput(display, window, NoEventMask);
        return false;
    }
    m_display = display;
    m_window = window;
    m_width = info.width;
    m_height = info.height;
    m_gone = false;
    return true;
}

void WindowWatch::Stop()
{
    // A destroyed window is not deselected; a request on it could only raise an error.
    if (m_display && m_window && !m_gone)
        XSelectInput(m_display, m_window, NoEventMask);
    m_display = nullptr;
    m_window = 0;
    m_width = m_height = 0;
    m_gone = false;
}

void WindowWatch::TakeEvents()
{
    if (!m_display)
        return;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        Handle(event);
    }
}

void WindowWatch::Handle(const XEvent &event)
{
    if (event.type == ConfigureNotify && event.xconfigure.window == m_window) {
        m_width = event.xconfigure.width;
        m_height = event.xconfigure.height;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == m_window) {
        m_gone = true;
    }
}

} // namespace glasspan
