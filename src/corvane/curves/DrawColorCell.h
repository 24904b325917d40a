// A row of coloured spans on the day axis (the recording bars). Spans are
// kept ordered by start; the list is locked because the rows are filled on
// a worker thread while the UI thread paints them.
#pragma once

#include "common/MutexLock.h"
#include "platform/wintypes.h"

#include <QString>
#include <vector>

class QPainter;

struct ColorCell {
    int start; // seconds of the day
    int end;
    COLORREF colour;
};

// One filled bar of a draw, in pixels.
struct ColorBar {
    int left;
    int right;
    COLORREF colour;
};

class CDrawColorCell
{
public:
    // A row's label shrinks from 14 px to fit its row, down to this size;
    // smaller text could no longer be read.
    static constexpr int kLabelSize = 14;
    static constexpr int kLeastLabelSize = 10;

    virtual ~CDrawColorCell() = default;

    // The lowest row whose label is still readable and keeps to its own
    // row, clear of the labels beside it.
    int LeastRowHeight() const;

    void SetLabel(const QString &label) { m_strLabel = label; }
    const QString &GetLabel() const { return m_strLabel; }
    // Applied only when maximum > minimum.
    void SetRange(double minimum, double maximum);
    // After every span of the same or an earlier start.
    void AddCell(int start, int end, COLORREF colour);
    void Clear();
    bool IsEmpty();
    std::vector<ColorCell> GetCells();

    // The bars between left and right for the seconds from..to (-1: the x
    // range's end); a span reaching out of from..to is cut to it.
    std::vector<ColorBar> Layout(int left, int right, double from, double to);
    void Draw(QPainter &p, int left, int top, int right, int bottom, double from = -1,
              double to = -1);

private:
    std::vector<ColorBar> LayoutLocked(int left, int right, double from, double to) const;

    CMutexLock m_lock; // guards m_cells
    std::vector<ColorCell> m_cells;
    QString m_strLabel;
    double m_dMin = 0;
    double m_dMax = 100;
};
