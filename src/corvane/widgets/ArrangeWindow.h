// Places a list of windows in grid and irregular layouts (modes 10 to 80).
// Window i goes into cell i; irregular modes give some windows a block of
// several grid cells.
#pragma once

#include "platform/wintypes.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class CArrangeWindow
{
public:
    static constexpr int kShow = 5; // show command: visible
    static constexpr int kHide = 0;
    static constexpr int kMaxGrid = 8;

    CArrangeWindow() = default;
    virtual ~CArrangeWindow() = default;

    void AddWindow(QWidget *window);
    // Windows of the mode; table (columns x rows entries, row by row) is null
    // for a plain grid. A mode not listed gives 1 window and no table.
    static int GetLayout(int mode, const int **table, int *columns, int *rows);
    static int ModeForCount(int n);
    int GetCellCount() const;

    void Arrange(const RECT *rect, int mode, int showCommand, bool hideFirst,
                 bool customGrid = false, int columns = 0, int rows = 0);
    void ShowSingle(const RECT *rect, int n);
    void Resize(const RECT *rect, int showCommand);
    void ToggleSingle(int n);

    int GetMode() const { return m_nMode; }
    int GetLastGridMode() const { return m_nLastGridMode; }
    int GetSingleIndex() const { return m_nSingle; }
    bool IsGridShown() const { return m_bGridShown; }
    const RECT &GetRect() const { return m_rect; }
    // The last arrangement's cell (column c, row r).
    RECT GetCell(int column, int row) const;

private:
    void Place(int index, const RECT &r, int showCommand);
    void HideAll();

    RECT m_rect{0, 0, 0, 0};
    int m_nMode = 20;
    int m_nLastGridMode = 20;
    int m_nSingle = 0;
    std::vector<QPointer<QWidget>> m_windows;
    bool m_bGridShown = true;
    RECT m_cells[kMaxGrid][kMaxGrid]{};
};
