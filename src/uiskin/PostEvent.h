// Posting an event to an object that may live on another thread.
#pragma once

#include <memory>

class QEvent;
class QObject;

// Posts event to receiver; the receiver's event queue owns it then. Under
// ThreadSanitizer the delivery is also marked as seeing everything the
// posting thread wrote before posting: Qt queues the event under locks the
// sanitizer cannot see (Qt is not built with it), so a sound hand-off would
// otherwise be reported as a race.
void PostEvent(QObject *receiver, std::unique_ptr<QEvent> event);
