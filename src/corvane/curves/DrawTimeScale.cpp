/*
 * Holds the visible window of a one-day axis and its zoom step, converts between seconds and
 * pixels of the last placed strip, and computes a strip's ticks and labels apart from painting
 * them. Zooming moves between eight fixed steps. The window is recentred on the cursor when the
 * cursor is inside it, else on the window's middle. SetTimeRange picks the smallest step whose
 * span holds a request. Draw paints the TimeScaleLayout that Layout builds and also calls Place,
 * so TimeAtX and GetCursorX use the rectangle of the latest draw or Place.
 */
#include "corvane/curves/DrawTimeScale.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/foundation/DrawHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace
{
// Changes smaller than this count as no move, so Scroll skips SetWindow for rounding-sized
// differences.
constexpr double kMoveEpsilon = 1e-6;
constexpr int kMajorTick = 10;
constexpr int kMinorTick = 5;

bool IsEmpty(const RECT &rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Tick places are computed in doubles; a tick that lands on an edge must not
// fall off it by a rounding error.
int PixelAt(double x)
{
    return static_cast<int>(std::floor(x + 1e-6));
}
} // namespace

CDrawTimeScale::CDrawTimeScale()
{
    // A step's span divided by its major tick count gives the major interval: 3H is 10800 / 9 =
    // 1200 s, and 24H is 86400 / 12 = 7200 s, two hours per label.
    const struct {
        const char *label;
        int span, major, minor;
    } table[kStepCount] = {{"5M", 300, 5, 6},     {"10M", 600, 10, 6},  {"30M", 1800, 10, 6},
                           {"1H", 3600, 10, 6},   {"3H", 10800, 9, 10}, {"6H", 21600, 6, 6},
                           {"12H", 43200, 12, 6}, {"24H", 86400, 12, 2}};
    for (int i = 0; i < kStepCount; ++i)
        m_steps[i] = {QString::fromLatin1(table[i].label).left(64), table[i].span, table[i].major,
                      table[i].minor, table[i].span / table[i].major};
}

void CDrawTimeScale::SetWindow(double start, double end)
{
    m_dStart = start;
    m_dEnd = end;
}

void CDrawTimeScale::SetStep(int step)
{
    m_nStep = step;
    const double half = m_steps[step].span / 2;
    double start, end;
    // A cursor inside the current window becomes the new window's centre; a cursor closer to
    // midnight at the start than half a span pins the window to 0 instead.
    if (m_nCursor >= m_dStart && m_nCursor <= m_dEnd) {
        if (m_nCursor < half) {
            start = 0;
            end = 2 * half;
        } else {
            start = m_nCursor - half;
            end = m_nCursor + half;
        }
    } else {
        const double centre = (m_dStart + m_dEnd) / 2;
        start = centre - half;
        end = centre + half;
    }
    // The window is then pushed back inside the day: for 3H with the cursor at 85000, the end
    // would be 90400, so the window becomes 75600..86400.
    if (end > kDaySeconds)
        SetWindow(kDaySeconds - 2 * half, kDaySeconds);
    else if (start < 0)
        SetWindow(0, 2 * half);
    else
        SetWindow(start, end);
}

void CDrawTimeScale::ZoomIn()
{
    if (m_nStep > 0)
        SetStep(m_nStep - 1);
}

void CDrawTimeScale::ZoomOut()
{
    if (m_nStep < kStepCount - 1)
        SetStep(m_nStep + 1);
}

// Returns the smallest step whose span is at least span: 3601 gives 4 (3H), while exactly 3600
// gives 3 (1H).
int CDrawTimeScale::StepForSpan(double span)
{
    if (span > 43200)
        return 7;
    if (span > 21600)
        return 6;
    if (span > 10800)
        return 5;
    if (span > 3600)
        return 4;
    if (span > 1800)
        return 3;
    if (span > 600)
        return 2;
    if (span > 300)
        return 1;
    return 0;
}

void CDrawTimeScale::SetTimeRange(double start, double end)
{
    // The negated test also turns away NaN, since every comparison with it is false.
    if (!(start >= 0 && end <= kDaySeconds && start < end))
        return;
    m_nStep = StepForSpan(end - start);
    const double span = m_steps[m_nStep].span;
    // The window always takes the step's full span from start, so a request is widened to the
    // right, and it is shifted left only when it would pass the end of the day.
    if (start + span > kDaySeconds)
        SetWindow(kDaySeconds - span, kDaySeconds);
    else
        SetWindow(start, start + span);
}

void CDrawTimeScale::Scroll(double delta)
{
    // Scrolling keeps the width, stopping at 0 on the left and at 86400 on the right.
    const double width = m_dEnd - m_dStart;
    double start = m_dStart + delta;
    double end;
    // A start below kMoveEpsilon, negative included, snaps the window to begin at 0.
    if (start < kMoveEpsilon) {
        start = 0;
        end = width;
    } else {
        end = m_dEnd + delta;
        if (end > kDaySeconds) {
            start = kDaySeconds - width;
            end = kDaySeconds;
        }
    }
    if (std::fabs(start - m_dStart) > kMoveEpsilon || std::fabs(end - m_dEnd) > kMoveEpsilon)
        SetWindow(start, end);
}

void CDrawTimeScale::ScrollEndTo(int second)
{
    // Moves the window so that it ends at second: with the end at 86400, second 80000 scrolls by
    // -6400.
    Scroll(second - m_dEnd);
}

double CDrawTimeScale::TimeAtX(int x) const
{
    if (IsEmpty(m_rcDrawn))
        return 0;
    // Linear map over the drawn strip: for a 0..86400 window in an 864-pixel strip starting at x
    // 50, x 482 gives 43200.
    return m_dStart +
           (m_dEnd - m_dStart) / (m_rcDrawn.right - m_rcDrawn.left) * (x - m_rcDrawn.left);
}

int CDrawTimeScale::GetCursorX() const
{
    // Returns 0 for an inverted or zero-width window, or before any strip has been placed.
    if (m_dStart > m_dEnd || IsEmpty(m_rcDrawn) || m_dEnd == m_dStart)
        return 0;
    return static_cast<int>((m_nCursor - m_dStart) / (m_dEnd - m_dStart) *
                                (m_rcDrawn.right - m_rcDrawn.left) +
                            m_rcDrawn.left);
}

QString CDrawTimeScale::FormatHourMinute(double seconds)
{
    // Rounds to whole seconds first; 86400 prints as 24:00.
    const long long whole = std::llround(seconds);
    return QString::asprintf("%02lld:%02lld", whole / 3600, whole % 3600 / 60);
}

QString CDrawTimeScale::FormatHourMinuteSecond(unsigned seconds)
{
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

TimeScaleLayout CDrawTimeScale::Layout(const RECT &area, const QFontMetrics &metrics,
                                       int labelLimit) const
{
    TimeScaleLayout out;
    RECT rc = area;
    rc.right -= 1;
    out.rect = rc;
    if (IsEmpty(rc) || m_dEnd <= m_dStart)
        return out;
    const TimeScaleStep &step = m_steps[m_nStep];
    const int width = rc.right - rc.left;
    // Majors are spaced evenly in pixels: 860 pixels with 12 majors puts them about 71.67 pixels
    // apart.
    const double majorSpacing = static_cast<double>(width) / step.majorTicks;
    const double minorSpacing = majorSpacing / step.minorDivisions;
    const int labelTop = rc.top - 8;
    const int labelBottom = rc.bottom - kMajorTick;

    // The first labelled second is the first multiple of the major interval at or after the
    // window's start; start 3700 with interval 360 gives 3960.
    int second = static_cast<int>(m_dStart);
    while (second % step.majorInterval != 0 && second <= m_dEnd)
        ++second;
    const double firstX = rc.left + width * (second - m_dStart) / (m_dEnd - m_dStart);

    int firstLabelLeft = -1;
    int lastLabelLeft = rc.left;
    int lastLabelWidth = 0;
    // At most majorTicks + 1 majors are placed; the loop stops at the first one past the strip's
    // right edge.
    for (int k = 0; k <= step.majorTicks; ++k, second += step.majorInterval) {
        const double x = firstX + k * majorSpacing;
        const int px = PixelAt(x);
        if (px > rc.right)
            break;
        out.ticks.push_back({px, kMajorTick});
        const QString text = FormatHourMinute(second);
        out.labels.push_back(
            {{px + 1, labelTop, PixelAt(x + majorSpacing), labelBottom}, text, false});
        if (firstLabelLeft < 0)
            firstLabelLeft = px + 1;
        lastLabelLeft = px + 1;
        lastLabelWidth = metrics.horizontalAdvance(text);
        // Minor ticks go only between majors, so none follow the last possible major.
        if (k == step.majorTicks)
            break;
        for (int j = 1; j < step.minorDivisions; ++j) {
            const int mx = PixelAt(x + j * minorSpacing);
            if (mx > rc.right)
                break;
            out.ticks.push_back({mx, kMinorTick});
        }
    }
    // Minor ticks left of the first major, walking left until the strip's left edge.
    for (int j = 1; j < step.minorDivisions; ++j) {
        const int mx = PixelAt(firstX - j * minorSpacing);
        if (mx < rc.left)
            break;
        out.ticks.push_back({mx, kMinorTick});
    }
    // When the first major is not on the left edge, a major tick marks the edge. If the gap is
    // over 3 pixels, the start time is also labelled, right-aligned in the 40 pixels left of the
    // strip.
    if (firstLabelLeft > rc.left) {
        out.ticks.push_back({rc.left, kMajorTick});
        if (firstLabelLeft - rc.left > 3)
            out.labels.push_back(
                {{rc.left - 40, labelTop, rc.left, labelBottom}, FormatHourMinute(m_dStart), true});
    }
    // An end label is added when the last label leaves more than 9 pixels free. It shows m_dEnd +
    // 59: an end of 86400 prints 24:00, and an end of 3590 prints 01:00.
    if (rc.right - lastLabelLeft - lastLabelWidth > 9) {
        out.ticks.push_back({rc.right, kMajorTick});
        out.labels.push_back({{rc.right - 10, labelTop, rc.right + 50, labelBottom},
                              FormatHourMinute(m_dEnd + 59),
                              false});
    }
    for (TimeScaleLayout::Label &label : out.labels) {
        // overrun is how far the text's advance passes labelLimit; right-aligned labels are left
        // as they are.
        const int overrun = label.rect.left + metrics.horizontalAdvance(label.text) - labelLimit;
        if (label.alignRight || overrun <= 0)
            continue;
        label.rect.left -= overrun;
        label.rect.right = std::min(label.rect.right, labelLimit);
    }
    return out;
}

void CDrawTimeScale::Place(const RECT &area)
{
    RECT rc = area;
    // The same one-pixel trim as in Layout, so the conversions match the painted ticks.
    rc.right -= 1;
    if (!IsEmpty(rc))
        m_rcDrawn = rc;
}

QFont CDrawTimeScale::LabelFont()
{
    return CreateUiFont(14, 400);
}

int CDrawTimeScale::LabelReach(int stripHeight)
{
    // Labels stand on the major ticks' tops.
    return std::max(0, QFontMetrics(LabelFont()).height() - (stripHeight - kMajorTick));
}

void CDrawTimeScale::Draw(QPainter &p, const RECT &area, int labelLimit)
{
    const QFont font = LabelFont();
    const TimeScaleLayout layout = Layout(area, QFontMetrics(font), labelLimit);
    // An empty strip returns before Place, so the conversions keep the previous rectangle.
    if (IsEmpty(layout.rect))
        return;
    Place(area);
    const RECT &rc = layout.rect;
    p.save();
    p.setPen(ColorFromRef(RGB(123, 123, 123)));
    p.drawLine(rc.left, rc.bottom, rc.right, rc.bottom);
    for (const TimeScaleLayout::Tick &tick : layout.ticks)
        p.drawLine(tick.x, rc.bottom, tick.x, rc.bottom - tick.height);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const TimeScaleLayout::Label &label : layout.labels)
        DrawTextLine(p, label.rect.left, label.rect.top, label.rect.right, label.rect.bottom,
                     label.text,
                     Qt::AlignBottom | (label.alignRight ? Qt::AlignRight : Qt::AlignLeft));
    p.restore();
}
