/*
 * Turns the stored on/off points into a pixel polyline and paints it with a dotted middle line, a
 * right-aligned label in the left margin and a marker on the last point. Draw calls Layout, which
 * computes without side effects. Both methods refuse an empty range or rectangle, so whether
 * anything is drawn depends on the range, and SetRange keeps the old range unless minimum <
 * maximum.
 */
#include "corvane/curves/DrawPulse.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/TextCodec.h"

#include <QPainter>
#include <cstring>

void CDrawPulse::SetLabel(const char *text)
{
    if (!text) {
        m_strLabel.clear();
        return;
    }
    // strnlen caps the length at 260 bytes, so a text with no terminator inside that span is cut
    // there and not read further.
    m_strLabel = FromLibraryText(text, static_cast<int>(strnlen(text, 260)));
}

void CDrawPulse::SetRange(UINT minimum, UINT maximum)
{
    if (minimum < maximum) {
        m_uMin = minimum;
        m_uMax = maximum;
    }
}

void CDrawPulse::RemoveAfter(UINT second)
{
    // Only points strictly later than second are removed; a point at exactly that second stays.
    std::erase_if(m_points, [second](const PulsePoint &p) { return p.second > second; });
}

QPolygon CDrawPulse::Layout(int left, int top, int right, int bottom, double from, double to) const
{
    QPolygon wave;
    if (m_uMin >= m_uMax || right <= left || bottom <= top)
        return wave;
    const int mid = (top + bottom) / 2;
    // On stands a third of the height above the middle, off a third below: for top 0 and bottom
    // 30, mid is 15 and amplitude 9, so on is y 6 and off is y 24.
    const int amplitude = static_cast<int>((bottom - top) * 0.33);
    const double t0 = from == -1 ? m_uMin : from;
    const double t1 = to == -1 ? m_uMax : to;
    // Seconds per pixel: a 0..86400 window over 864 pixels gives 100, so a point at second 4300
    // lands at left + 43.
    const double perPixel = (t1 - t0) / (right - left);
    if (perPixel <= 0)
        return wave;
    bool previousOn = false;
    for (const PulsePoint &point : m_points) {
        if (point.second < t0)
            continue;
        // The break treats arrival order as time order: no point stored after the first one past
        // t1 is looked at.
        if (point.second > t1)
            break;
        const int x = static_cast<int>((point.second - t0) / perPixel + left);
        const bool on = point.state != 0;
        const int y = on ? mid - amplitude : mid + amplitude;
        // Without this extra vertex the line would run diagonally between the levels; placing it
        // at the previous x keeps the earlier state until the change.
        if (!wave.isEmpty() && on != previousOn)
            wave.append(QPoint(wave.last().x(), y)); // the edge at the earlier point
        wave.append(QPoint(x, y));
        previousOn = on;
    }
    return wave;
}

void CDrawPulse::Draw(QPainter &p, int left, int top, int right, int bottom, double from, double to)
{
    if (m_uMin >= m_uMax || right <= left || bottom <= top)
        return;
    // save and restore keep the pen and font changes out of the caller's painter.
    p.save();
    const int mid = (top + bottom) / 2;
    QPen dotted(ColorFromRef(kCurveGridColour), 1, Qt::DotLine);
    p.setPen(dotted);
    p.drawLine(left, mid, right, mid);
    p.setFont(CreateUiFont(14, 700));
    p.setPen(Qt::black);
    // The label fills the 44 pixels left of the plot, ending 2 pixels short of left.
    DrawTextLine(p, left - 46, top, left - 2, bottom, m_strLabel,
                 Qt::AlignRight | Qt::AlignVCenter);
    const QPolygon wave = Layout(left, top, right, bottom, from, to);
    if (!wave.isEmpty()) {
        p.setPen(QPen(ColorFromRef(RGB(5, 87, 255)), 1));
        // A single point gives no line, only the marker.
        if (wave.size() > 1)
            p.drawPolyline(wave);
        DrawPointMarker(p, wave.last().x(), wave.last().y());
    }
    p.restore();
}
