// Receivers of the engine's window messages. The engine names a window by a
// number; here that number is an id handed out by this registry (a counter,
// never an X11 window), and a message for it is posted into the receiver's
// event queue. A message for an id that is not registered is dropped, so a
// receiver that unregistered before it died can never be reached again.
#pragma once

#include "platform/wintypes.h"

class QObject;

// Registers a receiver and returns its id (never 0). UI thread.
HWND RegisterEngineReceiver(QObject *receiver);
// Removes the id; messages posted for it afterwards are dropped. Any thread.
void UnregisterEngineReceiver(HWND id);
// Posts the message to the receiver of id; false when none. Any thread.
bool PostToEngineReceiver(HWND id, UINT message, WPARAM wParam, LPARAM lParam);

// Registration for the lifetime of a receiver object.
class CEngineReceiverId
{
public:
    explicit CEngineReceiverId(QObject *receiver) : m_id(RegisterEngineReceiver(receiver)) {}
    ~CEngineReceiverId() { UnregisterEngineReceiver(m_id); }
    CEngineReceiverId(const CEngineReceiverId &) = delete;
    CEngineReceiverId &operator=(const CEngineReceiverId &) = delete;
    HWND Get() const { return m_id; }

private:
    HWND m_id;
};
