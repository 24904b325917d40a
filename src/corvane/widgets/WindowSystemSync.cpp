/*
 * Flushes Qt's X connection and blocks on a get-input-focus round trip, whose reply is only freed;
 * does nothing without an X11 connection.
 */
#include "corvane/widgets/WindowSystemSync.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

void SyncWindowSystem()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
