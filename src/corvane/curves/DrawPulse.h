// An on/off square wave on the day axis (one I/O input): points in arrival
// order, each a state and a second; edges stand at the point before each
// change. UI thread only, so no lock.
#pragma once

#include "platform/wintypes.h"

#include <QPolygon>
#include <QString>
#include <vector>

class QPainter;

struct PulsePoint {
    BYTE state; // 0 off, else on
    UINT second;
};

class CDrawPulse
{
public:
    virtual ~CDrawPulse() = default;

    void SetLabel(const QString &label) { m_strLabel = label; }
    // A system-code-page text of at most 260 bytes.
    void SetLabel(const char *text);
    const QString &GetLabel() const { return m_strLabel; }
    // Applied only when minimum < maximum.
    void SetRange(UINT minimum, UINT maximum);
    UINT GetRangeMin() const { return m_uMin; }
    UINT GetRangeMax() const { return m_uMax; }
    void AddPulse(BYTE state, UINT second) { m_points.push_back({state, second}); }
    void RemoveAfter(UINT second);
    void Clear() { m_points.clear(); }
    const std::vector<PulsePoint> &GetPoints() const { return m_points; }

    // The wave in pixels for the seconds from..to (-1: the range's ends).
    QPolygon Layout(int left, int top, int right, int bottom, double from, double to) const;
    void Draw(QPainter &p, int left, int top, int right, int bottom, double from = -1,
              double to = -1);

private:
    std::vector<PulsePoint> m_points;
    UINT m_uMin = 0;
    UINT m_uMax = 100;
    QString m_strLabel;
};
