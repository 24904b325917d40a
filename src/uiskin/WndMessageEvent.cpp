/*
 * Carries a message as a QEvent whose type is the message number. Sending builds the event on the
 * stack and returns whatever the receiver set as its result. Posting hands a heap event to
 * PostEvent.
 */
#include "uiskin/WndMessageEvent.h"

#include "uiskin/PostEvent.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>

CWndMessageEvent::CWndMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam), m_lParam(lParam)
{
}

CWndMessageEvent::~CWndMessageEvent() = default;

bool IsValidMessageNumber(UINT message)
{
    // Both bounds are inclusive: 1000 and 65535 pass, while 999 makes SendWndMessage return 0 and
    // PostWndMessage return FALSE.
    return message >= static_cast<UINT>(QEvent::User) &&
           message <= static_cast<UINT>(QEvent::MaxUser);
}

INT_PTR SendWndMessage(QObject *receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver || !IsValidMessageNumber(message))
        return 0;
    CWndMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

BOOL PostWndMessage(QObject *receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver || !IsValidMessageNumber(message))
        return FALSE;
    auto event = std::make_unique<CWndMessageEvent>(message, wParam, lParam);
    PostEvent(receiver, std::move(event));
    return TRUE;
}
