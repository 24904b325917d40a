/*
 * Shared Xlib setup: thread initialisation done once, an error handler that drops errors on
 * connections opened here, and window queries. Each XConnection enters its display in a set that
 * the handler consults.
 */
#include "X11Common.h"

#include <mutex>
#include <set>

namespace glasspan
{
namespace
{

std::mutex g_ownLock;
std::set<Display *> g_ownDisplays; // guarded by g_ownLock
XErrorHandler g_previousHandler = nullptr;
std::once_flag g_prepareOnce;

// Errors on a display in the set are dropped by returning 0. Any other error goes to the previous
// handler, or is ignored when there was none.
int OnXError(Display *display, XErrorEvent *event)
{
    {
        std::lock_guard<std::mutex> lock(g_ownLock);
        if (g_ownDisplays.count(display))
            return 0;
    }
    if (g_previousHandler)
        return g_previousHandler(display, event);
    return 0;
}

} // namespace

void PrepareXlib()
{
    // call_once runs XInitThreads and installs the handler once, whichever displayer gets here
    // first.
    std::call_once(g_prepareOnce, [] {
        XInitThreads();
        g_previousHandler = XSetErrorHandler(OnXError);
    });
}

XConnection::XConnection()
{
    PrepareXlib();
    m_display = XOpenDisplay(nullptr);
    if (m_display) {
        std::lock_guard<std::mutex> lock(g_ownLock);
        g_ownDisplays.insert(m_display);
    }
}

XConnection::~XConnection()
{
    if (!m_display)
        return;
    // Errors of requests still queued (a window gone meanwhile) must reach our
    // handler while it still knows the connection.
    XSync(m_display, False);
    {
        std::lock_guard<std::mutex> lock(g_ownLock);
        // The display is removed only after the sync above and before XCloseDisplay, so no error
        // of its own reaches the previous handler.
        g_ownDisplays.erase(m_display);
    }
    XCloseDisplay(m_display);
}

bool QueryWindow(Display *display, Window window, WindowInfo &info)
{
    if (!display || !window)
        return false;
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    info.width = attributes.width;
    info.height = attributes.height;
    info.depth = attributes.depth;
    info.visual = attributes.visual;
    // visualId is 0 when the attributes carry no visual.
    info.visualId = attributes.visual ? XVisualIDFromVisual(attributes.visual) : 0;
    return true;
}

} // namespace glasspan
