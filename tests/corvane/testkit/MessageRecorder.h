// Records the window messages it receives, in order.
#pragma once

#include "uiskin/WndMessageEvent.h"

#include <QObject>
#include <vector>

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CMessageRecorder : public QObject
{
public:
    std::vector<RecordedMessage> messages;

    // Takes only CWndMessageEvent events: it records their message and parameters in arrival order
    // and reports them as handled. Every other event goes on to QObject's own handling.
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<CWndMessageEvent *>(e)) {
            messages.push_back({m->Message(), m->WParam(), m->LParam()});
            return true;
        }
        return QObject::event(e);
    }
    // Counts the recorded entries that carry this message; 0 when none arrived.
    int Count(UINT message) const
    {
        int n = 0;
        for (const RecordedMessage &m : messages)
            n += m.message == message;
        return n;
    }
};
