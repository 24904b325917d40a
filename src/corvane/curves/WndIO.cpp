/*
 * Keeps sixteen pulse rows fed by status samples and draws four of them, from the first row on,
 * stacked in the plot. SetIONames fixes how many rows exist and sets up the row bar, whose
 * scrolling comes back through ScrollToRow to SetFirstRow. SetTimeRange keeps each row's range on
 * the visible window.
 */
#include "corvane/curves/WndIO.h"

#include "corvane/foundation/TextCodec.h"
#include "corvane/widgets/WndPickerSlider.h"

#include <algorithm>
#include <cstring>

CWndIO::CWndIO(QWidget *parent) : CWndRecordCurve(parent)
{
    for (int i = 0; i < kRows; ++i)
        m_rows[i].SetLabel(QStringLiteral("I/O_%1").arg(i + 1));
}

void CWndIO::AddStatusSample(INT64 stamp, BYTE inputs)
{
    const int second = static_cast<int>(GetRecordStart().SecondsAt(stamp));
    // A time before the day cannot be placed; as an unsigned second it would
    // stand after every other point and end each row's drawing there.
    if (second < 0)
        return;
    // Bit i of the input byte becomes a 0 or 1 pulse on row i, so only rows 0 to 7 get data.
    for (int bit = 0; bit < 8; ++bit)
        m_rows[bit].AddPulse(static_cast<BYTE>((inputs >> bit) & 1), static_cast<UINT>(second));
    InvalidatePlot();
}

void CWndIO::SetIONames(const IOName &names)
{
    const int count = std::min(names.nCount, kRows);
    if (count <= 0)
        return;
    m_nRowCount = count;
    for (int i = 0; i < count; ++i) {
        const char *name = names.szName[i];
        m_rows[i].SetLabel(FromLibraryText(name, static_cast<int>(strnlen(name, 20))));
    }
    // A first row left over from more rows would show nothing.
    m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(count - kRowsShown, 0));
    GetRowBar()->SetRange(0, static_cast<int>(count * 1.5));
    GetRowBar()->SetThumbRatio(static_cast<double>(kRowsShown) / count);
    ShowVerticalBar(count > kRowsShown);
    InvalidateCurve();
}

void CWndIO::SetFirstRow(int row)
{
    // Clamped so a full page of four rows shows: with 10 rows, row 8 becomes 6; with fewer than
    // four rows the result is negative and the call is ignored.
    if (row + kRowsShown > m_nRowCount)
        row = m_nRowCount - kRowsShown;
    if (row < 0 || row >= m_nRowCount || row == m_nFirstRow)
        return;
    m_nFirstRow = row;
    InvalidateCurve();
}

void CWndIO::ScrollToRow(int row)
{
    SetFirstRow(row);
}

void CWndIO::ShowWholeDay()
{
    for (CDrawPulse &row : m_rows)
        row.SetRange(0, static_cast<UINT>(CDrawTimeScale::kDaySeconds));
}

void CWndIO::Clear()
{
    for (CDrawPulse &row : m_rows)
        row.Clear();
    InvalidatePlot();
}

void CWndIO::RemoveAfter(UINT secondOfDay)
{
    for (CDrawPulse &row : m_rows)
        row.RemoveAfter(secondOfDay);
    InvalidatePlot();
}

void CWndIO::SetTimeRange(double start, double end)
{
    for (CDrawPulse &row : m_rows)
        row.SetRange(static_cast<UINT>(start), static_cast<UINT>(end));
}

void CWndIO::DrawData(QPainter &p, const RECT &plot, double start, double end)
{
    if (m_nRowCount <= 0)
        return;
    // Each row gets a quarter of the plot height, also when fewer rows are left to draw.
    const double h = (plot.bottom - plot.top) / static_cast<double>(kRowsShown);
    for (int i = 0; i < kRowsShown && m_nFirstRow + i < m_nRowCount; ++i) {
        const int top = static_cast<int>(plot.top + i * h);
        m_rows[m_nFirstRow + i].Draw(p, plot.left, top, plot.right, static_cast<int>(top + h),
                                     start, end);
    }
}
