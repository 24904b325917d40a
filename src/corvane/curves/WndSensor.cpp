/*
 * Draws three G-sensor axes as curves around a zero line in the middle of the plot, with a legend
 * and a ±2 G scale at the left. AddSample turns each time stamp into a day and a second of that
 * day, stores the points per day group and remembers the newest point per axis; only the group of
 * day 0 is drawn. AppendPoint thins flat runs, and AxisLine walks a list backwards to clip it to
 * the visible window.
 */
#include "corvane/curves/WndSensor.h"

#include "common/CommonFunc.h"
#include "corvane/curves/CurvePaint.h"
#include "corvane/foundation/DrawHelpers.h"
#include "uiskin/DrawHelpers.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr COLORREF kAxisColours[3] = {RGB(20, 20, 230), RGB(235, 26, 32), RGB(28, 124, 50)};
constexpr const char *kAxisNames[3] = {"X", "Y", "Z"};
constexpr int kFullScale = 4096; // the plot height in 1/1024 g
} // namespace

CWndSensor::CWndSensor(QWidget *parent) : CWndRecordCurve(parent), m_font(CreateUiFont(12, 700))
{
}

void CWndSensor::AppendPoint(std::vector<CurvePoint> &list, CurvePoint point)
{
    // A point not later than the last one is dropped, so each list keeps strictly rising seconds.
    if (!list.empty() && list.back().x >= point.x)
        return;
    const size_t n = list.size();
    // When the new value is within 1 of both of the last two values, the last point moves to the
    // new second instead of a point being added; e.g. 100, 101 then 100 extends the run.
    if (n >= 2 && std::abs(point.y - list[n - 1].y) < 2 && std::abs(point.y - list[n - 2].y) < 2) {
        list.back().x = point.x;
        return;
    }
    list.push_back(point);
}

void CWndSensor::AddSample(INT64 stamp, int x, int y, int z)
{
    const INT64 t = static_cast<INT64>(GetRecordStart().SecondsAt(stamp));
    // E.g. t = 90000 gives day 86400 and second 3600.
    const INT64 day = t / 86400 * 86400;
    const int second = static_cast<int>(t - day);
    const int values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
        m_newest[axis] = {second, values[axis]};
    for (SensorDayGroup &group : m_groups) {
        if (group.dayOffset != day)
            continue;
        for (int axis = 0; axis < 3; ++axis)
            AppendPoint(group.axes[axis], {second, values[axis]});
        InvalidatePlot();
        return;
    }
    SensorDayGroup group{day, {}};
    for (int axis = 0; axis < 3; ++axis)
        group.axes[axis].push_back({second, values[axis]});
    m_groups.push_back(std::move(group));
    // A new day group hides the newest-point marker until the next sample sets it again.
    for (Newest &newest : m_newest)
        newest.second = -1;
    InvalidatePlot();
}

void CWndSensor::SetDay(const SYSTEMTIME &day)
{
    // Only a change of day drops the stored samples.
    if (day.wYear != m_nYear || day.wMonth != m_nMonth || day.wDay != m_nDay)
        Clear();
    m_nYear = day.wYear;
    m_nMonth = day.wMonth;
    m_nDay = day.wDay;
    UpdateTimeText();
}

void CWndSensor::Clear()
{
    m_groups.clear();
    InvalidatePlot();
}

int CWndSensor::ValueToY(const RECT &plot, int value)
{
    // kFullScale spans the whole plot height, so ±2048 reaches the top and bottom edges and 1024
    // is a quarter of the height; INT64 keeps height times value from overflowing.
    const INT64 offset = static_cast<INT64>(plot.bottom - plot.top) * value / kFullScale;
    return static_cast<int>((plot.top + plot.bottom) / 2 - offset);
}

QPolygon CWndSensor::AxisLine(const std::vector<CurvePoint> &list, const RECT &plot, double start,
                              double end)
{
    QPolygon line;
    if (end <= start)
        return line;
    const auto toX = [&](int second) {
        return static_cast<int>((second - start) * (plot.right - plot.left) / (end - start) +
                                plot.left);
    };
    bool skippedLater = false;
    // Walking back from the newest point: points after the window are skipped, the first point
    // inside it is preceded by one on the right edge at its own height, and the first point before
    // the window ends the line on the left edge at that point's height.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->x > end) {
            skippedLater = true;
            continue;
        }
        const int y = ValueToY(plot, it->y);
        if (it->x < start) {
            // The curve leaves the window towards this earlier point.
            if (!line.isEmpty())
                line.append(QPoint(plot.left, y));
            else if (skippedLater)
                line << QPoint(plot.right, y) << QPoint(plot.left, y);
            break;
        }
        if (line.isEmpty() && skippedLater)
            line.append(QPoint(plot.right, y));
        line.append(QPoint(toX(it->x), y));
    }
    return line;
}

void CWndSensor::DrawAxisCurve(QPainter &p, const std::vector<CurvePoint> &list, COLORREF colour,
                               const Newest &newest, const RECT &plot, double start, double end)
{
    if (newest.second >= start && newest.second <= end && end > start) {
        const int x = static_cast<int>(
            (newest.second - start) * (plot.right - plot.left) / (end - start) + plot.left);
        // The marker is left out within 10 px of the right edge.
        if (x + 10 < plot.right)
            DrawPointMarker(p, x, ValueToY(plot, newest.value));
    }
    const QPolygon line = AxisLine(list, plot, start, end);
    if (line.size() < 2)
        return;
    p.setPen(QPen(ColorFromRef(colour), 2));
    p.drawPolyline(line);
}

void CWndSensor::DrawData(QPainter &p, const RECT &plot, double start, double end)
{
    const int l = plot.left, t = plot.top, r = plot.right, b = plot.bottom;
    const int mid = (t + b) / 2;
    p.save();
    p.setFont(m_font);

    // Legend: X at the top, Y in the middle, Z at the bottom of one box.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    const int alignments[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    for (int axis = 0; axis < 3; ++axis) {
        p.setPen(ColorFromRef(kAxisColours[axis]));
        DrawTextLine(p, 20, mid - (b - t) / 4, l - 40, mid + (b - t) / 4,
                     QString::fromLatin1(kAxisNames[axis]), Qt::AlignHCenter | alignments[axis]);
    }
    p.setBackgroundMode(Qt::TransparentMode);

    // Five labels from +2G at the top to -2G at the bottom, a quarter of the height apart, with
    // dotted lines for all but the bottom one.
    const int quarter = (b - t) / 4;
    const int halfText = QFontMetrics(m_font).height() / 2 + 1;
    QPen dotted(ColorFromRef(kCurveGridColour), 1, Qt::DotLine);
    for (int k = 0; k <= 4; ++k) {
        const int g = 2 - k;
        const int y = t + k * quarter;
        p.setPen(Qt::black);
        DrawTextLine(p, l - 42, y - halfText, l - 2, y + halfText,
                     g > 0 ? QStringLiteral("+%1G").arg(g) : QStringLiteral("%1G").arg(g),
                     Qt::AlignRight | Qt::AlignVCenter);
        if (k < 4) {
            p.setPen(dotted);
            p.drawLine(l - 2, y, r, y);
        }
    }

    for (const SensorDayGroup &group : m_groups) {
        if (group.dayOffset != 0)
            continue;
        for (int axis = 0; axis < 3; ++axis)
            DrawAxisCurve(p, group.axes[axis], kAxisColours[axis], m_newest[axis], plot, start,
                          end);
    }
    p.restore();
}

QString CWndSensor::GetTimeText(double second, QPoint point)
{
    const QString text = CWndRecordCurve::GetTimeText(second, point);
    TraceDebug("%s\n", text.toUtf8().constData());
    return text;
}

void CWndSensor::DrawBackground(QPainter &p, const RECT &client)
{
    FillRectColor(&p, &client, RGB(254, 254, 254));
}
