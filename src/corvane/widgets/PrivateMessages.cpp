/*
 * Reads the message number out of a window-message event, or 0 for any other event.
 */
#include "corvane/widgets/PrivateMessages.h"

UINT GetWndMessage(const QEvent *event)
{
    auto *message = dynamic_cast<const CWndMessageEvent *>(event);
    return message ? message->Message() : 0;
}
