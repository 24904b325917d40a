// Progress and end of a conversion or export job, posted from the engine's
// or the export layer's thread to the window. Each event carries the number
// of the job it belongs to, so a late event of an earlier job (a stopped
// job's end) is told apart from the running job's and dropped.
#pragma once

#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/PostEvent.h"

#include <QObject>
#include <memory>

class CTaskProgressEvent : public CWndMessageEvent
{
public:
    CTaskProgressEvent(int code, int position, int job)
        : CWndMessageEvent(WM_TASK_PROGRESS, WPARAM(code), LPARAM(position)), m_nJob(job)
    {
    }
    int Code() const { return int(WParam()); }
    int Position() const { return int(LParam()); }
    int Job() const { return m_nJob; }

private:
    int m_nJob;
};

// The user value of one job's callbacks: the window and the job's number.
// Fixed while the job's thread runs (it is stopped before either changes).
struct TaskCallbackTarget {
    QObject *receiver = nullptr;
    int job = 0;

    void Post(int code, int position) const
    {
        if (receiver)
            PostEvent(receiver, std::make_unique<CTaskProgressEvent>(code, position, job));
    }
};
