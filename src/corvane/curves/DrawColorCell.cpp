#include "corvane/curves/DrawColorCell.h"

#include "corvane/curves/CurvePaint.h"
#include "corvane/foundation/DrawHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace
{
// What a label's line may take above and below its row, and what its glyphs
// leave free to the next row's.
constexpr int kLabelReach = 2;
constexpr int kLabelGap = 1;

QFont LabelFont(int size)
{
    return CreateUiFont(size, 700);
}

// Chinese glyphs fill more of the line than Latin ones: both count.
bool LabelFits(const QString &label, int size, int rowHeight)
{
    const QFontMetrics metrics(LabelFont(size));
    return metrics.height() <= rowHeight + kLabelReach &&
           metrics.tightBoundingRect(label).height() + kLabelGap <= rowHeight;
}
} // namespace

int CDrawColorCell::LeastRowHeight() const
{
    const QFontMetrics metrics(LabelFont(kLeastLabelSize));
    const int ink = m_strLabel.isEmpty() ? 0 : metrics.tightBoundingRect(m_strLabel).height();
    return std::max(metrics.height() - kLabelReach, ink + kLabelGap);
}

void CDrawColorCell::SetRange(double minimum, double maximum)
{
    if (maximum <= minimum)
        return;
    m_dMin = minimum;
    m_dMax = maximum;
}

void CDrawColorCell::AddCell(int start, int end, COLORREF colour)
{
    CAutoLock lock(&m_lock);
    const auto later = std::upper_bound(m_cells.begin(), m_cells.end(), start,
                                        [](int s, const ColorCell &c) { return s < c.start; });
    m_cells.insert(later, {start, end, colour});
}

void CDrawColorCell::Clear()
{
    CAutoLock lock(&m_lock);
    m_cells.clear();
}

bool CDrawColorCell::IsEmpty()
{
    CAutoLock lock(&m_lock);
    return m_cells.empty();
}

std::vector<ColorCell> CDrawColorCell::GetCells()
{
    CAutoLock lock(&m_lock);
    return m_cells;
}

std::vector<ColorBar> CDrawColorCell::Layout(int left, int right, double from, double to)
{
    CAutoLock lock(&m_lock);
    return LayoutLocked(left, right, from, to);
}

std::vector<ColorBar> CDrawColorCell::LayoutLocked(int left, int right, double from,
                                                   double to) const
{
    std::vector<ColorBar> bars;
    if (m_cells.empty() || m_dMin >= m_dMax || right <= left)
        return bars;
    if (from == -1)
        from = m_dMin;
    if (to == -1)
        to = m_dMax;
    const double scale = (m_dMax - m_dMin) / (right - left);
    for (const ColorCell &cell : m_cells) {
        if (cell.end < from)
            continue;
        if (cell.start > to)
            break;
        // A span reaching out of the window is cut to it, never stretched.
        const double start = std::max<double>(cell.start, from);
        const double end = std::min<double>(cell.end, to);
        int x1 = std::max(static_cast<int>(left + (start - m_dMin) / scale), left);
        int x2 = std::min(static_cast<int>(left + (end - m_dMin) / scale), right);
        // A span inside one pixel column still takes that column, so a short
        // recording can be seen and hit at any zoom.
        if (x2 <= x1) {
            x1 = std::min(x1, right - 1);
            x2 = x1 + 1;
        }
        bars.push_back({x1, x2, cell.colour});
    }
    return bars;
}

void CDrawColorCell::Draw(QPainter &p, int left, int top, int right, int bottom, double from,
                          double to)
{
    if (!m_strLabel.isEmpty()) {
        p.save();
        // Rows lie close together: in a low row the label gets smaller rather
        // than reaching into the rows beside it, but never too small to read
        // (the bars show fewer rows instead).
        int size = kLabelSize;
        while (size > kLeastLabelSize && !LabelFits(m_strLabel, size, bottom - top))
            --size;
        p.setFont(LabelFont(size));
        p.setPen(Qt::black);
        DrawTextLine(p, left - 102, top - 3, left - 2, bottom + 3, m_strLabel,
                     Qt::AlignRight | Qt::AlignVCenter);
        p.restore();
    }
    CAutoLock lock(&m_lock);
    if (bottom <= top)
        return;
    for (const ColorBar &bar : LayoutLocked(left, right, from, to))
        FillSolidRect(p, bar.left, top, bar.right, bottom, bar.colour);
}
