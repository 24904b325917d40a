// A line curve over the day axis with a labelled value axis: grid lines,
// their labels, a title and the points joined in red with a marker on the
// newest drawn point. Points are expected in ascending second.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <QPolygon>
#include <QString>
#include <map>
#include <vector>

class QPainter;

struct CurvePoint {
    int x; // second of the day
    int y; // value
};

class CDrawCurve
{
public:
    // How far the title may rise above the plot: the time scale's labels
    // end that far above it, and the first one reaches left of the plot.
    static constexpr int kTitleRise = 14;

    virtual ~CDrawCurve() = default;

    void SetTitle(const QString &title) { m_strTitle = title; }
    const QString &GetTitle() const { return m_strTitle; }
    // Each applied only when minimum < maximum.
    void SetXRange(double minimum, double maximum);
    void SetYRange(double minimum, double maximum);
    double GetYMin() const { return m_dYMin; }
    double GetYMax() const { return m_dYMax; }
    void SetYDivisions(int divisions) { m_nYDivisions = divisions; }
    void SetYLabel(int index, const QString &text) { m_yLabels[index] = text; }
    QString GetYLabel(int index) const;
    const RECT &GetTitleRect() const { return m_rcTitle; }
    // The value labels the last Draw printed, a text line high each.
    const std::vector<RECT> &GetLabelRects() const { return m_labelRects; }

    void AddPoint(int x, int y);
    // Before the first point with a larger x.
    void InsertPoint(int x, int y);
    void RemoveAfter(int second);
    void Clear();
    std::vector<CurvePoint> GetPoints();

    // The polyline in pixels for the seconds from (-1: the x minimum) to to
    // (-1: the x maximum); the points of one pixel column are reduced to its
    // first, lowest, highest and last.
    QPolygon Layout(int left, int top, int right, int bottom, double from, double to);
    void Draw(QPainter &p, int left, int top, int right, int bottom, double from = -1,
              double to = -1);

private:
    QPolygon LayoutLocked(int left, int top, int right, int bottom, double from, double to) const;

    CMutexLock m_lock; // guards m_points
    std::vector<CurvePoint> m_points;
    std::map<int, QString> m_yLabels;
    double m_dXMax = 86400;
    double m_dXMin = 0;
    double m_dYMax = 100;
    double m_dYMin = 0;
    int m_nYDivisions = 5;
    QString m_strTitle;
    RECT m_rcTitle{};
    std::vector<RECT> m_labelRects;
};
