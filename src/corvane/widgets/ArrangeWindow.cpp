/*
 * Lays windows out over a rectangle by mode. Each listed mode gives a window count, a grid size
 * and, for irregular modes, a table naming the window of every grid cell, so one window can span
 * several cells. Arrange computes the cell rectangles into m_cells, then places windows one per
 * cell or each over the bounding box of its cells. ShowSingle, Resize and ToggleSingle switch
 * between mode 10, which shows one chosen window, and the last grid mode.
 */
#include "corvane/widgets/ArrangeWindow.h"

#include <algorithm>

namespace
{

struct Layout {
    int mode;
    int windows;
    int columns;
    int rows;
    // Row by row, columns x rows entries; entry i is the index of the window that owns grid cell
    // i.
    std::vector<int> table;
};

const std::vector<Layout> &Layouts()
{
    static const std::vector<Layout> layouts = {
        {10, 1, 1, 1, {}},
        {20, 4, 2, 2, {}},
        {30, 9, 3, 3, {}},
        {31, 6, 3, 3, {0, 0, 1, 0, 0, 2, 3, 4, 5}},
        {40, 16, 4, 4, {}},
        {41, 8, 4, 4, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 5, 6, 7}},
        {42, 10, 4, 4, {0, 0, 1, 1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {50, 25, 5, 5, {}},
        {51, 10, 5, 5, {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9}},
        {52, 17, 5, 5, {0, 0, 0, 1, 2, 0,  0,  0,  3,  4,  0,  0, 0,
                        5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {53, 17, 5, 5, {0, 1, 2,  3, 4, 5, 6,  6,  6,  7,  8,  6, 6,
                        6, 9, 10, 6, 6, 6, 11, 12, 13, 14, 15, 16}},
        {54, 13, 5, 5, {0, 0, 1, 1, 2, 0, 0, 1, 1, 3,  4,  4, 5,
                        5, 6, 4, 4, 5, 5, 7, 8, 9, 10, 11, 12}},
        {55, 14, 5, 5, {0, 0, 0, 1, 1, 0, 0, 0, 1,  1,  0,  0, 0,
                        2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {56, 19, 5, 5, {0, 0, 1, 1,  2,  0,  0,  1,  1,  3,  4,  5, 6,
                        7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {57, 22, 5, 5, {0,  0,  1,  2,  3,  0,  0,  4,  5,  6,  7,  8, 9,
                        10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {71, 32, 7, 7, {0,  0,  1,  1,  4,  5,  6,  0,  0,  1,  1,  7,  8,  9,  2, 2, 3,
                        3,  3,  10, 11, 2,  2,  3,  3,  3,  12, 13, 14, 15, 3,  3, 3, 16,
                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
        {80, 64, 8, 8, {}},
    };
    return layouts;
}

bool IsEmpty(const RECT *r)
{
    return !r || r->right - r->left <= 0 || r->bottom - r->top <= 0;
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void CArrangeWindow::AddWindow(QWidget *window)
{
    m_windows.emplace_back(window);
}

// A linear search of the fixed list; an unknown mode falls back to one window in a 1x1 grid with
// no table, and null out-pointers are skipped.
int CArrangeWindow::GetLayout(int mode, const int **table, int *columns, int *rows)
{
    for (const Layout &layout : Layouts()) {
        if (layout.mode != mode)
            continue;
        if (table)
            *table = layout.table.empty() ? nullptr : layout.table.data();
        if (columns)
            *columns = layout.columns;
        if (rows)
            *rows = layout.rows;
        return layout.windows;
    }
    if (table)
        *table = nullptr;
    if (columns)
        *columns = 1;
    if (rows)
        *rows = 1;
    return 1;
}

// The smallest plain grid that holds n windows, except that 26 to 32 go to the irregular 7x7 mode
// 71; n = 5 gives mode 30 (3x3), and 0, 1 or more than 64 give mode 10.
int CArrangeWindow::ModeForCount(int n)
{
    if (n >= 2 && n <= 4)
        return 20;
    if (n >= 5 && n <= 9)
        return 30;
    if (n >= 10 && n <= 16)
        return 40;
    if (n >= 17 && n <= 25)
        return 50;
    if (n >= 26 && n <= 32)
        return 71;
    if (n >= 33 && n <= 64)
        return 80;
    return 10;
}

int CArrangeWindow::GetCellCount() const
{
    return GetLayout(m_nMode, nullptr, nullptr, nullptr);
}

RECT CArrangeWindow::GetCell(int column, int row) const
{
    // Cells outside the last arrangement's grid keep whatever an earlier arrangement stored there.
    if (column < 0 || row < 0 || column >= kMaxGrid || row >= kMaxGrid)
        return RECT{0, 0, 0, 0};
    return m_cells[row][column];
}

void CArrangeWindow::Place(int index, const RECT &r, int showCommand)
{
    // Indices past the added windows are ignored, which lets Arrange walk a full grid with fewer
    // windows; a window destroyed since AddWindow is skipped through its QPointer.
    if (index < 0 || index >= static_cast<int>(m_windows.size()))
        return;
    QWidget *w = m_windows[static_cast<size_t>(index)];
    if (!w)
        return;
    w->setGeometry(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    w->setVisible(showCommand != kHide);
}

void CArrangeWindow::HideAll()
{
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            w->hide();
    }
}

void CArrangeWindow::Arrange(const RECT *rect, int mode, int showCommand, bool hideFirst,
                             bool customGrid, int columns, int rows)
{
    if (IsEmpty(rect) || (hideFirst && m_windows.empty()))
        return;
    // An unchanged mode and rectangle return early unless a custom grid is asked for; ToggleSingle
    // clears m_nMode to get past this.
    if (!customGrid && mode == m_nMode && SameRect(*rect, m_rect))
        return;
    // Only grid modes are remembered, so that ToggleSingle has a grid to go back to.
    if (mode != 10)
        m_nLastGridMode = mode;
    m_nMode = mode;
    m_rect = *rect;
    // The flag follows what is shown, whoever arranged it, so that the next
    // toggle goes the other way.
    m_bGridShown = mode != 10;

    const int *table = nullptr;
    int cols = 1;
    int rws = 1;
    const int windows = GetLayout(mode, &table, &cols, &rws);
    if (customGrid) {
        cols = columns;
        rws = rows;
        table = nullptr;
    }
    // A custom grid could ask for more than m_cells holds, so both sizes stay within 1..kMaxGrid.
    cols = std::clamp(cols, 1, kMaxGrid);
    rws = std::clamp(rws, 1, kMaxGrid);
    // Each cell is its u x v slot inset by one pixel on every side: rectangle 0,0,800,600 in mode
    // 20 gives u = 400, v = 300, and cell (1, 0) spans 401,1 to 799,299.
    const int u = std::max((rect->right - rect->left) / cols, 1);
    const int v = std::max((rect->bottom - rect->top) / rws, 1);
    for (int r = 0; r < rws; ++r) {
        for (int c = 0; c < cols; ++c) {
            RECT &cell = m_cells[r][c];
            cell.left = rect->left + 1 + c * u;
            cell.top = rect->top + 1 + r * v;
            cell.right = cell.left + u - 2;
            cell.bottom = cell.top + v - 2;
        }
    }
    if (hideFirst)
        HideAll();
    if (!table) {
        for (int i = 0; i < cols * rws; ++i)
            Place(i, m_cells[i / cols][i % cols], showCommand);
        return;
    }
    // Window k covers the bounding box of every cell whose entry is k: in mode 31 (3x3) window 0
    // owns cells 0, 1, 3 and 4, so it spans the top-left 2x2 block, while windows 1 to 5 get one
    // cell each.
    for (int k = 0; k < windows; ++k) {
        RECT box{0, 0, 0, 0};
        bool found = false;
        for (int i = 0; i < cols * rws; ++i) {
            if (table[i] != k)
                continue;
            const RECT &cell = m_cells[i / cols][i % cols];
            if (!found) {
                box = cell;
                found = true;
            } else {
                box.left = std::min(box.left, cell.left);
                box.top = std::min(box.top, cell.top);
                box.right = std::max(box.right, cell.right);
                box.bottom = std::max(box.bottom, cell.bottom);
            }
        }
        if (found)
            Place(k, box, showCommand);
    }
}

void CArrangeWindow::ShowSingle(const RECT *rect, int n)
{
    if (!rect || n < 0 || n >= static_cast<int>(m_windows.size()))
        return;
    const RECT inner{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
    for (int i = 0; i < static_cast<int>(m_windows.size()); ++i) {
        if (i != n && m_windows[static_cast<size_t>(i)])
            m_windows[static_cast<size_t>(i)]->hide();
    }
    Place(n, inner, kShow);
    m_nMode = 10;
    m_nSingle = n;
    m_bGridShown = false;
}

void CArrangeWindow::Resize(const RECT *rect, int showCommand)
{
    if (IsEmpty(rect))
        return;
    if (m_nMode != 10) {
        // Re-runs the current grid mode over the new rectangle.
        Arrange(rect, m_nMode, showCommand, true);
        return;
    }
    // Mode 10 keeps showing the window chosen for it (not window 0).
    ShowSingle(rect, m_nSingle);
    m_rect = *rect;
}

void CArrangeWindow::ToggleSingle(int n)
{
    // When the grid is shown, switches to window n alone; otherwise restores the last grid mode
    // over the stored rectangle.
    if (m_bGridShown) {
        if (m_windows.empty())
            return;
        HideAll();
        ShowSingle(&m_rect, n);
        return;
    }
    const int mode = m_nLastGridMode;
    m_nMode = 0; // forces the arrangement even over the same rectangle
    Arrange(&m_rect, mode, kShow, true);
    m_nMode = mode;
    m_bGridShown = true;
}
