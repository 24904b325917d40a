// The three-axis G-sensor curves under the playback view, -2 g to +2 g.
// Samples are grouped by the day they fall on (counted from the record's
// start day); only the start day's group is drawn. Runs of nearly equal
// values are thinned to their ends.
#pragma once

#include "corvane/curves/DrawCurve.h"
#include "corvane/curves/WndRecordCurve.h"

#include <QFont>
#include <array>
#include <vector>

struct SensorDayGroup {
    INT64 dayOffset;                             // seconds: 0 the start day, 86400 the next
    std::array<std::vector<CurvePoint>, 3> axes; // X, Y, Z in ascending second
};

class CWndSensor : public CWndRecordCurve
{
    Q_OBJECT
public:
    struct Newest {
        int second; // -1: nothing to mark
        int value;
    };

    explicit CWndSensor(QWidget *parent = nullptr);

    // Values in 1/1024 g.
    void AddSample(INT64 stamp, int x, int y, int z);
    // Another day clears the curves first.
    void SetDay(const SYSTEMTIME &day);
    void Clear();

    const std::vector<SensorDayGroup> &GetGroups() const { return m_groups; }
    const Newest &GetNewest(int axis) const { return m_newest[axis]; }

    // Drops a point not later than the last one; a value within 2 of both
    // previous ones moves the last point to the new second instead.
    static void AppendPoint(std::vector<CurvePoint> &list, CurvePoint point);
    // The polyline of one axis in pixels, walked from the newest point.
    static QPolygon AxisLine(const std::vector<CurvePoint> &list, const RECT &plot, double start,
                             double end);
    static int ValueToY(const RECT &plot, int value);

protected:
    void DrawData(QPainter &p, const RECT &plot, double start, double end) override;
    QString GetTimeText(double second, QPoint point) override;
    void DrawBackground(QPainter &p, const RECT &client) override;

private:
    void DrawAxisCurve(QPainter &p, const std::vector<CurvePoint> &list, COLORREF colour,
                       const Newest &newest, const RECT &plot, double start, double end);

    QFont m_font;
    std::vector<SensorDayGroup> m_groups;
    std::array<Newest, 3> m_newest{{{-1, 0}, {-1, 0}, {-1, 0}}};
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
};
