// The speed curve under the playback view: one point per GPS sample in whole
// units of speed, a value axis of 0..150 that grows in steps of 50 for faster
// samples, and the unit as the axis title.
#pragma once

#include "corvane/curves/DrawCurve.h"
#include "corvane/curves/WndRecordCurve.h"

class CWndSpeedCurve : public CWndRecordCurve
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaximum = 150;

    explicit CWndSpeedCurve(QWidget *parent = nullptr);

    void AddSample(INT64 stamp, unsigned speed);
    // 2 is miles per hour, anything else kilometres per hour.
    void SetSpeedUnit(int unit);
    void Clear();
    void UpdateTimeAxis();
    void RemoveAfter(int secondOfDay);
    void SetYRangeWithLabels(double minimum, double maximum);

    CDrawCurve &GetCurve() { return m_curve; }

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override;
    void SetTimeRange(double start, double end) override;
    QString GetTimeText(double second, QPoint point) override;

private:
    CDrawCurve m_curve;
};
