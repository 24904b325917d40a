/*
 * Keeps a curve's points under a lock and paints them. Draw first lays out the grid lines and
 * value labels, puts the title above the topmost label and records the rectangles it used. It then
 * takes the lock and draws the polyline that LayoutLocked builds. LayoutLocked maps seconds and
 * values to pixels and keeps at most four points per pixel column. It walks the points in stored
 * order, so its early break relies on them ascending in x.
 */
#include "corvane/curves/DrawCurve.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/foundation/DrawHelpers.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <optional>

void CDrawCurve::SetXRange(double minimum, double maximum)
{
    // A reversed or empty range is ignored, and the previous one stays.
    if (minimum < maximum) {
        m_dXMin = minimum;
        m_dXMax = maximum;
    }
}

void CDrawCurve::SetYRange(double minimum, double maximum)
{
    if (minimum < maximum) {
        m_dYMin = minimum;
        m_dYMax = maximum;
    }
}

QString CDrawCurve::GetYLabel(int index) const
{
    const auto it = m_yLabels.find(index);
    return it == m_yLabels.end() ? QString() : it->second;
}

void CDrawCurve::AddPoint(int x, int y)
{
    CAutoLock lock(&m_lock);
    m_points.push_back({x, y});
}

void CDrawCurve::InsertPoint(int x, int y)
{
    CAutoLock lock(&m_lock);
    // upper_bound places the new point after those with an equal x, so points of one second keep
    // their arrival order.
    const auto later = std::upper_bound(m_points.begin(), m_points.end(), x,
                                        [](int v, const CurvePoint &p) { return v < p.x; });
    m_points.insert(later, {x, y});
}

void CDrawCurve::RemoveAfter(int second)
{
    CAutoLock lock(&m_lock);
    // A point exactly at second is kept.
    std::erase_if(m_points, [second](const CurvePoint &p) { return p.x > second; });
}

void CDrawCurve::Clear()
{
    CAutoLock lock(&m_lock);
    m_points.clear();
}

std::vector<CurvePoint> CDrawCurve::GetPoints()
{
    CAutoLock lock(&m_lock);
    return m_points;
}

QPolygon CDrawCurve::Layout(int left, int top, int right, int bottom, double from, double to)
{
    CAutoLock lock(&m_lock);
    return LayoutLocked(left, top, right, bottom, from, to);
}

QPolygon CDrawCurve::LayoutLocked(int left, int top, int right, int bottom, double from,
                                  double to) const
{
    QPolygon line;
    if (right <= left || bottom <= top)
        return line;
    // -1 stands for the range's own end. from and to only choose which points are drawn; the scale
    // always spans the whole x range.
    const double x0 = from == -1 ? m_dXMin : from;
    const double x1 = to == -1 ? m_dXMax : to;
    // Example: x 0..86400 across 864 pixels gives an xScale of 100, so second 4350 lands at left +
    // 43.
    const double xScale = (m_dXMax - m_dXMin) / (right - left);
    const double yScale = (m_dYMax - m_dYMin) / (bottom - top);
    // A day of points falls on a few hundred pixel columns: each column keeps
    // its first, lowest, highest and last point, which covers the same pixels
    // as joining them all.
    struct Column {
        int x, first, low, high, last;
    };
    std::optional<Column> column;
    // A point equal to the last vertex is skipped, so a column holding one point adds one vertex,
    // not four.
    const auto flush = [&line](const Column &c) {
        for (int y : {c.first, c.low, c.high, c.last})
            if (line.isEmpty() || line.last() != QPoint(c.x, y))
                line.append(QPoint(c.x, y));
    };
    for (const CurvePoint &point : m_points) {
        if (point.x < x0)
            continue;
        if (point.x > x1)
            break;
        const int px = static_cast<int>((point.x - m_dXMin) / xScale + left);
        // Pixel y grows downward: a value at m_dYMin lands on bottom, and larger values land
        // higher.
        const int py = static_cast<int>(bottom - (point.y - m_dYMin) / yScale);
        // Example: py values 50, 40, 60 and 55 in one column flush as the vertices 50, 40, 60 and
        // 55.
        if (column && column->x == px) {
            column->low = std::min(column->low, py);
            column->high = std::max(column->high, py);
            column->last = py;
            continue;
        }
        if (column)
            flush(*column);
        column = Column{px, py, py, py, py};
    }
    if (column)
        flush(*column);
    return line;
}

void CDrawCurve::Draw(QPainter &p, int left, int top, int right, int bottom, double from, double to)
{
    p.save();
    const QColor grid = ColorFromRef(kCurveGridColour);
    p.setPen(grid);
    p.drawLine(left, bottom, left, top);
    // Example: 200 pixels with 5 divisions gives a step of 40, so lines fall at bottom, bottom-40,
    // and so on up to bottom-160. The top edge gets no line.
    const double step = m_nYDivisions > 0 ? static_cast<double>(bottom - top) / m_nYDivisions : 0;
    p.setFont(CreateUiFont(14, 700));
    const int lineHeight = p.fontMetrics().height();
    // Where the lines are closer than the text is high, a label that would
    // print over the one below it is left out.
    struct Label {
        int y;
        QString text;
    };
    std::vector<Label> labels;
    int labelsTop = INT_MAX;
    for (int i = 0; i < m_nYDivisions; ++i) {
        const int y = static_cast<int>(bottom - i * step);
        p.setPen(grid);
        p.drawLine(left, y, right, y);
        const QString label = GetYLabel(i);
        // Labels are walked upward, and labelsTop sits one text line above the last kept label.
        // With a step of 15 and a line height of 20, labels at 300, 285 and 270 keep 300 and 270
        // and skip 285.
        if (label.isEmpty() || y > labelsTop)
            continue;
        labels.push_back({y, label});
        labelsTop = y - lineHeight;
    }
    if (!m_strTitle.isEmpty()) {
        // The topmost label ends on the title's line; the title then goes a
        // text line higher so the two do not print over each other. In a
        // short curve that would reach the time scale's labels: the topmost
        // labels give way, the lowest one stays.
        const auto titleRect = [&] {
            const int labelTop = labels.empty() ? INT_MAX : labels.back().y - lineHeight;
            // labels.back() is the topmost kept label. The title's bottom lies no lower than one
            // step below top and never below that label's text top.
            const int titleBottom = std::min(static_cast<int>(top + step), labelTop);
            return RECT{left - 40, std::min(top - 8, titleBottom - lineHeight), left, titleBottom};
        };
        // m_rcTitle is refreshed only when there is a title.
        m_rcTitle = titleRect();
        // Dropping the top label lets the title sink. When any label was kept, at least one stays,
        // even if the title still rises past the limit.
        while (m_rcTitle.top < top - kTitleRise && labels.size() > 1) {
            labels.pop_back();
            m_rcTitle = titleRect();
        }
        p.setPen(Qt::black);
        DrawTextLine(p, m_rcTitle.left, m_rcTitle.top, m_rcTitle.right, m_rcTitle.bottom,
                     m_strTitle, Qt::AlignRight | Qt::AlignBottom);
    }
    m_labelRects.clear();
    p.setPen(Qt::black);
    for (const Label &label : labels) {
        // The drawn rectangle is at least one text line high and bottom-aligned on its grid line;
        // the rectangle recorded below is exactly one line high.
        DrawTextLine(p, left - 42, std::min(static_cast<int>(label.y - step), label.y - lineHeight),
                     left - 2, label.y, label.text, Qt::AlignRight | Qt::AlignBottom);
        m_labelRects.push_back({left - 42, label.y - lineHeight, left - 2, label.y});
    }

    // The lock is taken only for the points that the layout reads.
    CAutoLock lock(&m_lock);
    const QPolygon line = LayoutLocked(left, top, right, bottom, from, to);
    if (!line.isEmpty()) {
        p.setPen(QPen(ColorFromRef(RGB(255, 0, 0)), 2));
        // A single point gets only its marker.
        if (line.size() > 1)
            p.drawPolyline(line);
        // The marker sits on the last vertex, which is the last point of the rightmost column
        // drawn.
        DrawPointMarker(p, line.last().x(), line.last().y());
    }
    p.restore();
}
