/*
 * Exercises CArrangeWindow, which places registered child widgets in layouts chosen by a mode
 * number, shows one of them alone, and toggles between one window and the grid. The mode
 * determines columns, rows and an optional table that maps each cell to a window index, so one
 * window can span several cells. Each window is set 1 px inside its slot on every side, so a 100
 * px slot gives a 98 px window. Windows the layout does not use are hidden.
 */
#include "corvane/widgets/ArrangeWindow.h"

#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Sixty-four children of one parent, registered in order.
class ArrangeTest : public ::testing::Test
{
protected:
    // Sixty-four windows is the most any mode here places (mode 80 covers 33 to 64).
    void SetUp() override
    {
        parent.resize(800, 800);
        for (int i = 0; i < 64; ++i) {
            // The parent owns and deletes these; the vector only keeps their registration order.
            windows.push_back(new QWidget(&parent));
            arrange.AddWindow(windows.back());
        }
        parent.show();
    }
    QRect Geometry(int i) const { return windows[static_cast<size_t>(i)]->geometry(); }
    bool Shown(int i) const { return !windows[static_cast<size_t>(i)]->isHidden(); }

    QWidget parent;
    std::vector<QWidget *> windows;
    CArrangeWindow arrange;
};

TEST(ArrangeWindowModes, ModeForCountEdges)
{
    const struct {
        int n;
        int mode;
    } cases[] = {{-1, 10}, {0, 10},  {1, 10},  {2, 20},  {4, 20},  {5, 30},  {9, 30},  {10, 40},
                 {16, 40}, {17, 50}, {25, 50}, {26, 71}, {32, 71}, {33, 80}, {64, 80}, {65, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(CArrangeWindow::ModeForCount(c.n), c.mode);
    }
}

TEST(ArrangeWindowModes, EveryTableCoversItsWindows)
{
    for (int mode : {10, 20, 30, 31, 40, 41, 42, 50, 51, 52, 53, 54, 55, 56, 57, 71, 80}) {
        SCOPED_TRACE(mode);
        const int *table = nullptr;
        int columns = 0, rows = 0;
        const int windows = CArrangeWindow::GetLayout(mode, &table, &columns, &rows);
        // A null table means a plain grid with one window per cell.
        if (!table) {
            EXPECT_EQ(windows, columns * rows);
            continue;
        }
        std::vector<int> seen(static_cast<size_t>(windows), 0);
        // Every table cell must name a valid window and every window must occur at least once, so
        // a block is one index repeated over several cells.
        for (int i = 0; i < columns * rows; ++i) {
            ASSERT_GE(table[i], 0);
            ASSERT_LT(table[i], windows);
            seen[static_cast<size_t>(table[i])]++;
        }
        for (int k = 0; k < windows; ++k)
            EXPECT_GT(seen[static_cast<size_t>(k)], 0) << "window " << k;
    }
    // An unknown mode yields 1 and accepts null output pointers.
    EXPECT_EQ(CArrangeWindow::GetLayout(99, nullptr, nullptr, nullptr), 1);
}

TEST_F(ArrangeTest, GridCellsKeepOnePixelGaps)
{
    const RECT r{10, 20, 610, 320}; // 600 x 300
    arrange.Arrange(&r, 30, CArrangeWindow::kShow, true);
    // u = 200, v = 100; cell (c, r) = (11 + 200c, 21 + 100r) sized 198 x 98.
    EXPECT_EQ(Geometry(0), QRect(11, 21, 198, 98));
    EXPECT_EQ(Geometry(4), QRect(211, 121, 198, 98));
    EXPECT_EQ(Geometry(8), QRect(411, 221, 198, 98));
    EXPECT_TRUE(Shown(8));
    // Window 9 has no cell in a 3 x 3 grid and stays hidden.
    EXPECT_FALSE(Shown(9)) << "windows beyond the grid stay hidden";
    EXPECT_EQ(arrange.GetCellCount(), 9);
}

TEST_F(ArrangeTest, IrregularModesGiveBlocks)
{
    const RECT r{0, 0, 500, 500}; // 5 x 5 cells of 100
    arrange.Arrange(&r, 53, CArrangeWindow::kShow, true);
    // A 3 x 3 block of 100 px slots is 300 px wide, less 1 px on each side: 298.
    EXPECT_EQ(Geometry(6), QRect(101, 101, 298, 298)) << "3 x 3 block in the middle";
    EXPECT_EQ(Geometry(5), QRect(1, 101, 98, 98));
    EXPECT_EQ(Geometry(16), QRect(401, 401, 98, 98));
    EXPECT_FALSE(Shown(17));

    const RECT r3{0, 0, 300, 300};
    arrange.Arrange(&r3, 31, CArrangeWindow::kShow, true);
    // In mode 31 window 0 spans a 2 x 2 block: 200 - 2 = 198.
    EXPECT_EQ(Geometry(0), QRect(1, 1, 198, 198));
    EXPECT_EQ(Geometry(5), QRect(201, 201, 98, 98));

    const RECT r7{0, 0, 700, 700};
    arrange.Arrange(&r7, 71, CArrangeWindow::kShow, true);
    // Mode 71 uses a 7 x 7 grid of 100 px; window 3 is a 3 x 3 block at (200, 200) and window 31
    // takes the last cell.
    EXPECT_EQ(Geometry(3), QRect(201, 201, 298, 298));
    EXPECT_EQ(Geometry(31), QRect(601, 601, 98, 98));
}

TEST_F(ArrangeTest, SameModeAndRectangleTwiceDoesNothing)
{
    const RECT r{0, 0, 400, 400};
    arrange.Arrange(&r, 20, CArrangeWindow::kShow, true);
    windows[0]->setGeometry(5, 5, 10, 10);
    // The same mode and rectangle are skipped, so the hand-set geometry survives.
    arrange.Arrange(&r, 20, CArrangeWindow::kShow, true);
    EXPECT_EQ(Geometry(0), QRect(5, 5, 10, 10));
    arrange.Arrange(&r, 20, CArrangeWindow::kShow, true, true, 2, 2); // a custom grid always runs
    // A 2 x 2 custom grid in 400 px gives 200 px slots, so window 0 is again 198 wide.
    EXPECT_EQ(Geometry(0), QRect(1, 1, 198, 198));

    const RECT empty{0, 0, 0, 400};
    arrange.Arrange(&empty, 30, CArrangeWindow::kShow, true);
    // A zero-width rectangle is refused and leaves the mode at 20.
    EXPECT_EQ(arrange.GetMode(), 20);
}

TEST_F(ArrangeTest, SingleSurvivesAResize)
{
    const RECT r{0, 0, 400, 400};
    arrange.Arrange(&r, 20, CArrangeWindow::kShow, true);
    // Showing one window switches the mode to 10; window 3 fills the rectangle less 1 px per side,
    // and the other windows are hidden.
    arrange.ShowSingle(&r, 3);
    EXPECT_EQ(arrange.GetMode(), 10);
    EXPECT_EQ(Geometry(3), QRect(1, 1, 398, 398));
    EXPECT_FALSE(Shown(0));

    const RECT bigger{0, 0, 600, 500};
    // Resize keeps single mode and refits only window 3.
    arrange.Resize(&bigger, CArrangeWindow::kShow);
    EXPECT_TRUE(Shown(3));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(Geometry(3), QRect(1, 1, 598, 498));

    // 64 is past the last index, 63, so the single window stays 3.
    arrange.ShowSingle(&r, 64); // outside the list: nothing
    EXPECT_EQ(arrange.GetSingleIndex(), 3);
}

TEST_F(ArrangeTest, ToggleSingleAndBack)
{
    const RECT r{0, 0, 300, 300};
    arrange.Arrange(&r, 30, CArrangeWindow::kShow, true);
    arrange.ToggleSingle(4);
    EXPECT_FALSE(arrange.IsGridShown());
    EXPECT_EQ(Geometry(4), QRect(1, 1, 298, 298));
    EXPECT_FALSE(Shown(0));
    // The second toggle restores the grid with the mode it had before.
    arrange.ToggleSingle(4);
    EXPECT_TRUE(arrange.IsGridShown());
    EXPECT_EQ(arrange.GetMode(), 30);
    EXPECT_EQ(Geometry(4), QRect(101, 101, 98, 98));
    EXPECT_TRUE(Shown(0));
}

// A toggle always goes the other way from what the layout buttons last showed:
// after one window alone the grid comes back, after a grid the window alone.
TEST_F(ArrangeTest, ToggleFollowsTheLayoutShown)
{
    const RECT r{0, 0, 300, 300};
    // Only the nine windows of mode 30 are checked.
    const auto alone = [&](int n) {
        for (int i = 0; i < 9; ++i)
            if (Shown(i) != (i == n))
                return false;
        return Geometry(n) == QRect(1, 1, 298, 298);
    };
    arrange.Arrange(&r, 30, CArrangeWindow::kShow, true);
    arrange.ToggleSingle(4); // the view's double click: 4 alone, the grid flag off

    // The one-picture layout, then the nine-picture layout.
    arrange.ShowSingle(&r, 4);
    arrange.Arrange(&r, 30, CArrangeWindow::kShow, true);
    EXPECT_TRUE(arrange.IsGridShown());
    arrange.ToggleSingle(6);
    EXPECT_TRUE(alone(6)) << "the first toggle after a grid layout shows one window";

    // The one-picture layout, then a toggle: back to the grid.
    arrange.ToggleSingle(6);
    arrange.ShowSingle(&r, 2);
    EXPECT_FALSE(arrange.IsGridShown());
    arrange.ToggleSingle(2);
    EXPECT_TRUE(arrange.IsGridShown());
    EXPECT_EQ(arrange.GetMode(), 30);
    EXPECT_EQ(Geometry(8), QRect(201, 201, 98, 98));
    EXPECT_TRUE(Shown(0));
}

} // namespace
