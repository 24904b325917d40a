#include "uiskin/PostEvent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

namespace
{

// Qt calls this on the receiving thread before it delivers any event; data is
// {receiver, event, result}. Answers false so that delivery goes on.
bool AcquirePostedEvent(void **data)
{
    __tsan_acquire(data[1]);
    return false;
}

// Registered while the program starts, before any thread posts: Qt's list of
// callbacks has no lock of its own.
[[maybe_unused]] const bool g_acquiring =
    QInternal::registerCallback(QInternal::EventNotifyCallback, AcquirePostedEvent);

} // namespace
#endif

void PostEvent(QObject *receiver, std::unique_ptr<QEvent> event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event.get());
#endif
    QCoreApplication::postEvent(receiver, event.release());
}
