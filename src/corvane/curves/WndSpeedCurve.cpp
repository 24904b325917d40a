/*
 * Draws speed samples on one CDrawCurve. The x value is the sample's second within the record, and
 * the y range starts at 0 to 150 with five labelled divisions. AddSample widens the range when a
 * sample is above 150, and Clear restores it. The time-range methods only pass the view's span to
 * the curve and ask for a repaint.
 */
#include "corvane/curves/WndSpeedCurve.h"

#include "common/CommonFunc.h"

#include <algorithm>

namespace
{
constexpr int kDivisions = 5;
} // namespace

CWndSpeedCurve::CWndSpeedCurve(QWidget *parent) : CWndRecordCurve(parent)
{
    m_curve.SetTitle(QStringLiteral("km/h"));
    m_curve.SetYDivisions(kDivisions);
    SetYRangeWithLabels(0, kDefaultMaximum);
}

void CWndSpeedCurve::AddSample(INT64 stamp, unsigned speed)
{
    m_curve.AddPoint(static_cast<int>(GetRecordStart().SecondsAt(stamp)), static_cast<int>(speed));
    if (speed > kDefaultMaximum) {
        // The next multiple of 50 above 150 that holds the sample.
        const double maximum = (speed - 101) / 50 * 50.0 + kDefaultMaximum;
        SetYRangeWithLabels(0, maximum);
        // The value labels change with the range, so more than the plot area is repainted.
        InvalidateCurve();
    }
    InvalidatePlot();
}

void CWndSpeedCurve::SetSpeedUnit(int unit)
{
    m_curve.SetTitle(unit == 2 ? QStringLiteral("mph") : QStringLiteral("km/h"));
    InvalidateContent(m_curve.GetTitleRect());
}

void CWndSpeedCurve::Clear()
{
    m_curve.Clear();
    SetYRangeWithLabels(0, kDefaultMaximum);
    InvalidateCurve();
}

void CWndSpeedCurve::UpdateTimeAxis()
{
    m_curve.SetXRange(GetTimeScale().GetStart(), GetTimeScale().GetEnd());
    InvalidatePlot();
}

void CWndSpeedCurve::RemoveAfter(int secondOfDay)
{
    m_curve.RemoveAfter(secondOfDay);
    InvalidatePlot();
}

void CWndSpeedCurve::SetYRangeWithLabels(double minimum, double maximum)
{
    m_curve.SetYRange(minimum, maximum);
    if (maximum <= minimum)
        return;
    // Each label is the lower edge of its division, truncated: 0..150 gives 0, 30, 60, 90 and 120.
    // An empty or inverted range keeps the old labels.
    for (int i = 0; i < kDivisions; ++i)
        m_curve.SetYLabel(
            i, QString::number(static_cast<long long>(i * (maximum - minimum) / kDivisions)));
}

void CWndSpeedCurve::DrawData(QPainter &p, const RECT &plot, double start, double end)
{
    m_curve.Draw(p, plot.left, plot.top, plot.right, plot.bottom, static_cast<int>(start),
                 static_cast<int>(end));
}

void CWndSpeedCurve::SetTimeRange(double start, double end)
{
    m_curve.SetXRange(start, end);
    InvalidatePlot();
}

QString CWndSpeedCurve::GetTimeText(double second, QPoint point)
{
    const QString text = CWndRecordCurve::GetTimeText(second, point);
    TraceDebug("%s\n", text.toUtf8().constData());
    return text;
}
