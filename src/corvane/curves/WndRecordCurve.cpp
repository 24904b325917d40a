/*
 * Stores the record start on SetFileStart and uses it to turn the cursor second into the record's
 * date and time text; with seek graphs on, the view also moves to the record.
 */
#include "corvane/curves/WndRecordCurve.h"

#include "corvane/foundation/Setting.h"

#include <algorithm>

CWndRecordCurve::CWndRecordCurve(QWidget *parent) : CWndCurveBase(parent)
{
}

void CWndRecordCurve::SetFileStart(const FileInfo &info)
{
    m_start.Set(info);
    if (CSetting::GetInstance()->GetSeekGraphs()) {
        const double s0 = m_start.GetStartSecond();
        SetVisibleRange(s0, std::min(s0 + info.nDuration / 1000, CDrawTimeScale::kDaySeconds));
    }
    UpdateTimeText();
}

QString CWndRecordCurve::GetTimeText(double second, QPoint)
{
    return m_start.DateTimeText(static_cast<INT64>(second));
}
