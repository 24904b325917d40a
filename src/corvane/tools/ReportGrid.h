// The grid the report's channel pictures share on screen and on paper.
#pragma once

#include <QRect>

// n pictures: up to 2 in one row, 3 or 4 in 2 x 2, 5 or 6 in 2 rows of 3,
// more in 3 x 3. No picture gives one row of no column.
void GetGridSize(int pictures, int *rows, int *columns);

// The cell of row i and column j of an area split into rows x columns equal
// cells: cells after the first start `gap` later and every cell but the last
// ends `gap` before the next one's place; the last reach the area's edge.
// Empty when rows or columns is 0.
QRect GridCell(const QRect &area, int rows, int columns, int i, int j, int gap);
