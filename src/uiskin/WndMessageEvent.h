// A window message between the program's windows: an event whose type is the
// message number, with the two plain parameters. Numbers are fixed (owners
// compare them), so they are not taken from Qt's dynamic range.
#pragma once

#include "platform/wintypes.h"

#include <QEvent>

class QObject;

class CWndMessageEvent : public QEvent
{
public:
    CWndMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    ~CWndMessageEvent() override;

    UINT Message() const { return static_cast<UINT>(type()); }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }
    // Answer of a sent message (0 unless the receiver sets one).
    INT_PTR Result() const { return m_result; }
    void SetResult(INT_PTR result) { m_result = result; }

protected:
    // For messages whose parameters point into the event itself.
    void SetParams(WPARAM wParam, LPARAM lParam)
    {
        m_wParam = wParam;
        m_lParam = lParam;
    }

private:
    WPARAM m_wParam;
    LPARAM m_lParam;
    INT_PTR m_result = 0;
};

// Message numbers must fit Qt's user range (1000..65535).
bool IsValidMessageNumber(UINT message);

// Handled before the call returns; the receiver's answer, 0 when none.
INT_PTR SendWndMessage(QObject *receiver, UINT message, WPARAM wParam, LPARAM lParam);
// Queued; safe from any thread. FALSE when there is no receiver or the
// number is unusable.
BOOL PostWndMessage(QObject *receiver, UINT message, WPARAM wParam, LPARAM lParam);
