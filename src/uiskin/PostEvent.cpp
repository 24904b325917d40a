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

} // namespace
#endif

void PostEvent(QObject *receiver, std::unique_ptr<QEvent> event)
{
#if defined(__SANITIZE_THREAD__)
    static const bool s_acquiring =
        QInternal::registerCallback(QInternal::EventNotifyCallback, AcquirePostedEvent);
    (void)s_acquiring;
    __tsan_release(event.get());
#endif
    QCoreApplication::postEvent(receiver, event.release());
}
