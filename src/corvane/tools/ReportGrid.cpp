/*
 * Computes the report's picture grid: a row and column count from the number of pictures, and the
 * rectangle of each cell, with gaps between neighbours.
 */
#include "corvane/tools/ReportGrid.h"

namespace
{

// The span of cell k of count along [from, to).
void CellSpan(int from, int to, int count, int k, int gap, int *start, int *end)
{
    // Example: from 0 to 100 in 3 cells with gap 2 gives a step of 33, so cell 0 spans [0,31),
    // cell 1 spans [35,64) and the last spans [68,100), which takes the division's remainder.
    const int step = (to - from) / count;
    *start = from + k * step + (k > 0 ? gap : 0);
    *end = k == count - 1 ? to : from + (k + 1) * step - gap;
}

} // namespace

void GetGridSize(int pictures, int *rows, int *columns)
{
    if (pictures <= 2) {
        *rows = 1;
        *columns = pictures < 0 ? 0 : pictures;
    } else if (pictures <= 4) {
        *rows = *columns = 2;
    } else if (pictures <= 6) {
        *rows = 2;
        *columns = 3;
    } else {
        *rows = *columns = 3;
    }
}

QRect GridCell(const QRect &area, int rows, int columns, int i, int j, int gap)
{
    if (rows <= 0 || columns <= 0)
        return {};
    int left = 0, right = 0, top = 0, bottom = 0;
    CellSpan(area.left(), area.left() + area.width(), columns, j, gap, &left, &right);
    CellSpan(area.top(), area.top() + area.height(), rows, i, gap, &top, &bottom);
    // The spans' ends are exclusive, hence the -1 for QRect's inclusive corners.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
