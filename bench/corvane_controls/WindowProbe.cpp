/*
 * Finds a process's largest viewable top-level window, moves the X pointer, and measures how long
 * a window's event loop takes to answer _NET_WM_PING. The constructor installs an X error handler
 * that ignores errors and opens the connection that MainWindow and WarpPointer use on the caller's
 * thread. The pinger thread opens a second connection by the same display name, so no Xlib
 * connection is used from two threads. StartPinging stops any earlier thread, clears the figures
 * and runs Impl::Ping. StopPinging sets the stop flag and joins before it returns the figures, and
 * the destructor calls it before closing the display.
 */
#include "WindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <poll.h>
#include <thread>

namespace
{

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The X server's clock (milliseconds) less ours: Qt takes a ping's time stamp
// as the server's time, so it must be one.
double ServerClockOffset(Display *display, Window root)
{
    // An empty append still changes the property, so the server sends a PropertyNotify stamped
    // with its own time. XWindowEvent blocks until that event arrives.
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom name = XInternAtom(display, "CORVANE_BENCH_TIME", False);
    XChangeProperty(display, probe, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
    const double asked = NowMs();
    XEvent event;
    XWindowEvent(display, probe, PropertyChangeMask, &event);
    // The stamp is set against the midpoint of the round trip: asked at 1000 ms, read at 1004 ms,
    // stamp 50002 gives an offset of 49000.
    const double offset = double(event.xproperty.time) - (asked + NowMs()) / 2;
    XDestroyWindow(display, probe);
    return offset;
}

// Windows come and go while they are walked and pinged (tool tips, a process
// that ends): Xlib's default handler would end the benchmark on the first
// BadWindow.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

struct WindowProbe::Impl {
    std::string name;
    Display *display = nullptr; // the caller's thread's
    std::thread pinger;
    std::atomic<bool> stop{false};
    PingFigures figures;

    // Sends a ping every periodMs and sleeps on the connection's socket in between. Replies are
    // matched to their send time by the serial carried in data.l[3].
    void Ping(Window target, double periodMs)
    {
        Display *d = XOpenDisplay(name.c_str());
        if (!d)
            return;
        const Window root = DefaultRootWindow(d);
        const double offset = ServerClockOffset(d, root);
        // Replies go to the root window (a window manager's place), for
        // StructureNotify or SubstructureRedirect there; Qt uses the former
        // (a window manager's substructure-notify selection misses them).
        XSelectInput(d, root, StructureNotifyMask);
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
        std::map<long, double> waiting; // serial -> sent at
        long serial = 0;
        double next = NowMs();
        double longest = 0;
        while (!stop) {
            double now = NowMs();
            if (now >= next) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = target;
                e.xclient.message_type = protocols;
                e.xclient.format = 32;
                e.xclient.data.l[0] = long(ping);
                // X time stamps are 32-bit milliseconds, so the server time is truncated to that
                // width.
                e.xclient.data.l[1] = long(uint32_t(int64_t(now + offset)));
                e.xclient.data.l[2] = long(target);
                e.xclient.data.l[3] = serial;
                // With an empty event mask, XSendEvent delivers the event to the client that
                // created target.
                XSendEvent(d, target, False, NoEventMask, &e);
                XFlush(d);
                waiting[serial++] = now;
                ++figures.sent;
                next += periodMs;
                // With a period of 100 ms, next at 1000 and now at 1350, next becomes 1100, which
                // is still behind, so it is moved to 1450.
                if (next < now)
                    next = now + periodMs; // after a stall of ours, no burst
            }
            pollfd pfd{ConnectionNumber(d), POLLIN, 0};
            if (!XPending(d))
                poll(&pfd, 1, std::max(1, int(next - NowMs())));
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                // A client answers by sending the ping back to the root window, so only messages
                // with window set to root count as replies.
                if (e.type != ClientMessage || e.xclient.message_type != protocols ||
                    Atom(e.xclient.data.l[0]) != ping || e.xclient.window != root)
                    continue;
                // A serial that is unknown or already answered is ignored, so a duplicate reply is
                // not counted twice.
                const auto it = waiting.find(e.xclient.data.l[3]);
                if (it == waiting.end())
                    continue;
                longest = std::max(longest, NowMs() - it->second);
                waiting.erase(it);
                ++figures.answered;
            }
        }
        const double end = NowMs();
        // Pings still unanswered count as having waited until the stop, so a window that never
        // answers still raises longest.
        for (const auto &[s, sentAt] : waiting)
            longest = std::max(longest, end - sentAt);
        // Stays -1 when no ping was sent.
        figures.longestMs = figures.sent > 0 ? longest : -1;
        XCloseDisplay(d);
    }
};

WindowProbe::WindowProbe(const std::string &display) : m_impl(std::make_unique<Impl>())
{
    m_impl->name = display;
    XSetErrorHandler(IgnoreXError); // for every connection of the process
    m_impl->display = XOpenDisplay(display.c_str());
}

WindowProbe::~WindowProbe()
{
    StopPinging();
    if (m_impl->display)
        XCloseDisplay(m_impl->display);
}

bool WindowProbe::Ready() const
{
    return m_impl->display != nullptr;
}

// Looks only at the direct children of the root. A window counts when it is viewable and carries
// exactly one 32-bit _NET_WM_PID item equal to pid.
TopWindow WindowProbe::MainWindow(pid_t pid)
{
    TopWindow found;
    Display *d = m_impl->display;
    if (!d)
        return found;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) != Success ||
            !data)
            continue;
        const bool ours =
            items == 1 && format == 32 && pid_t(*reinterpret_cast<long *>(data)) == pid;
        XFree(data);
        // The comparison is strict, so of two windows with equal area the first one listed is
        // kept.
        if (ours && a.width * a.height > found.width * found.height)
            found = {children[i], a.x, a.y, a.width, a.height};
    }
    if (children)
        XFree(children);
    return found;
}

void WindowProbe::WarpPointer(int x, int y)
{
    Display *d = m_impl->display;
    if (!d)
        return;
    // A source window of None moves the pointer unconditionally. The root as destination makes x
    // and y screen coordinates.
    XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XFlush(d);
}

void WindowProbe::StartPinging(unsigned long window, std::chrono::milliseconds period)
{
    // Only one pinger thread runs at a time. The lambda captures this, which holds because the
    // destructor joins the thread.
    StopPinging();
    m_impl->stop = false;
    m_impl->figures = {};
    m_impl->pinger =
        std::thread([this, window, period] { m_impl->Ping(window, double(period.count())); });
}

PingFigures WindowProbe::StopPinging()
{
    if (!m_impl->pinger.joinable())
        return m_impl->figures;
    m_impl->stop = true;
    m_impl->pinger.join();
    return m_impl->figures;
}
