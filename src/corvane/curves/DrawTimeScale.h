// The one-day time axis of the curve windows: eight zoom steps from five
// minutes to the whole day, the visible window (seconds of the day), the
// cursor second, and the ticks and labels drawn along the bottom of a strip.
// Pixel and time conversions use the rectangle of the last draw.
#pragma once

#include "platform/wintypes.h"

#include <QFont>
#include <QString>
#include <array>
#include <climits>
#include <vector>

class QFontMetrics;
class QPainter;

struct TimeScaleStep {
    QString label;
    int span;           // seconds shown at this step
    int majorTicks;     // major ticks across the span
    int minorDivisions; // minor divisions per major tick
    int majorInterval;  // seconds between major ticks
};

// What one draw puts on the strip, computed apart from the painting.
struct TimeScaleLayout {
    struct Tick {
        int x;
        int height;
    };
    struct Label {
        RECT rect;
        QString text;
        bool alignRight;
    };
    RECT rect{}; // right edge already taken one pixel in
    std::vector<Tick> ticks;
    std::vector<Label> labels;
};

class CDrawTimeScale
{
public:
    static constexpr int kStepCount = 8;
    static constexpr double kDaySeconds = 86400;

    CDrawTimeScale();
    virtual ~CDrawTimeScale() = default;

    void ZoomIn();
    void ZoomOut();
    int GetStep() const { return m_nStep; }
    const TimeScaleStep &GetStepInfo(int step) const { return m_steps[step]; }
    // Ignored unless 0 <= start < end <= 86400; the window takes the width
    // of the smallest step that holds the request.
    void SetTimeRange(double start, double end);
    void ScrollEndTo(int second);
    void Scroll(double delta);
    double GetStart() const { return m_dStart; }
    double GetEnd() const { return m_dEnd; }
    double GetSpanFraction() const { return m_steps[m_nStep].span / kDaySeconds; }

    void SetCursor(int second) { m_nCursor = second; }
    int GetCursor() const { return m_nCursor; }
    void SetCursorFromPoint(int x) { m_nCursor = static_cast<int>(TimeAtX(x)); }
    double TimeAtX(int x) const;
    int GetCursorX() const;

    QString GetStepLabel() const { return m_steps[m_nStep].label; }
    QString GetCursorText() const { return FormatHourMinuteSecond(m_nCursor); }
    static QString FormatHourMinute(double seconds);
    static QString FormatHourMinuteSecond(unsigned seconds);
    static int StepForSpan(double span);

    static constexpr int kNoLimit = INT_MAX;
    // Labels run right of their ticks, into the margin beside the strip; one
    // that would pass labelLimit (the right edge of the room the window has)
    // is moved left to end there.
    TimeScaleLayout Layout(const RECT &rect, const QFontMetrics &metrics,
                           int labelLimit = kNoLimit) const;
    // Keeps the strip (its right edge one pixel in) for the conversions;
    // nothing for an empty one. Draw does it too.
    void Place(const RECT &rect);
    void Draw(QPainter &p, const RECT &rect, int labelLimit = kNoLimit);
    // The font of the labels, and how far their text reaches above the top
    // of a strip stripHeight high (0 when it stays inside).
    static QFont LabelFont();
    static int LabelReach(int stripHeight);
    const RECT &GetDrawnRect() const { return m_rcDrawn; }

private:
    void SetStep(int step);
    void SetWindow(double start, double end);

    int m_nStep = kStepCount - 1;
    std::array<TimeScaleStep, kStepCount> m_steps;
    int m_nCursor = 0;
    double m_dStart = 0;
    double m_dEnd = kDaySeconds;
    RECT m_rcDrawn{};
};
