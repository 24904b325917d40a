// A curve window fed from the playing record (speed, I/O, G-sensor): it keeps
// the record's start to place sample time stamps on the day axis and shows
// the cursor time as a full date and time.
#pragma once

#include "corvane/curves/CurveRecordStart.h"
#include "corvane/curves/WndCurveBase.h"

class CWndRecordCurve : public CWndCurveBase
{
    Q_OBJECT
public:
    explicit CWndRecordCurve(QWidget *parent = nullptr);

    // Keeps the start; with [CONFIG] SeekGraphs on the visible window starts
    // at the record and holds its duration.
    void SetFileStart(const FileInfo &info);
    const CCurveRecordStart &GetRecordStart() const { return m_start; }

protected:
    QString GetTimeText(double second, QPoint point) override;

private:
    CCurveRecordStart m_start;
};
