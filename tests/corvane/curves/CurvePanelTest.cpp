// The curve panel: one curve window at a time, picked by the tree.
#include "corvane/curves/DlgCurve.h"
#include "corvane/curves/WndCurveTemplate.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "reelfmt_api.h"

#include <QTest>
#include <gtest/gtest.h>

// Direct children with control ids 201 to 204 are counted as curve windows and only the speed
// curve may be visible; every CKvxVantorButton child is hidden. In the 900 by 200 panel the tree
// sits at 14,10 and the speed curve starts 10 px right of it, at 204.
TEST(DlgCurve, OnlyTheSpeedCurveAfterCreation)
{
    CDlgCurve panel;
    panel.resize(900, 200);
    panel.show();
    // Waits until the window is exposed so isVisible reflects the shown state.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.GetShownWindow(), CDlgCurve::kSpeedWindow);
    EXPECT_TRUE(panel.GetSpeedCurve()->isVisible());
    int visibleWindows = 0;
    for (QWidget *child : panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const int id = CDlgCurve::ControlId(child);
        // isVisible adds 1 for each visible window.
        if (id >= 201 && id <= 204)
            visibleWindows += child->isVisible();
        if (qobject_cast<CKvxVantorButton *>(child)) {
            EXPECT_FALSE(child->isVisible()) << "button " << id;
        }
    }
    EXPECT_EQ(visibleWindows, 1);
    EXPECT_EQ(panel.GetSpeedCurve()->geometry(), QRect(204, 2, 692, 196));
    EXPECT_EQ(panel.GetTree()->geometry(), QRect(14, 10, 180, 180));
    EXPECT_EQ(CDlgCurve::ControlId(panel.GetTree()), 205);
}

TEST(DlgCurve, TreeItemsPickTheWindow)
{
    CDlgCurve panel;
    const struct {
        int item;
        int window;
    } cases[] = {{4003, CDlgCurve::kTemplateWindow}, {2005, CDlgCurve::kIOWindow},
                 {1001, CDlgCurve::kIOWindow}, // a group header changes nothing
                 {2003, CDlgCurve::kSensorWindow},   {2001, CDlgCurve::kTemplateWindow},
                 {2002, CDlgCurve::kSpeedWindow}};
    // Cases run in order on one panel, so 1001 is checked against the window the previous item,
    // 2005, chose.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        panel.OnTreeItemSelected(c.item);
        EXPECT_EQ(panel.GetShownWindow(), c.window);
        if (c.item == 4003) {
            // Item 4003 also becomes the template's selected item, which CurveForItem maps to
            // curve 5; 2001 later replaces it.
            EXPECT_EQ(CWndCurveTemplate::CurveForItem(panel.GetTemplate()->GetSelectedItem()), 5);
        }
    }
    EXPECT_EQ(panel.GetTemplate()->GetSelectedItem(), 2001);
}

TEST(DlgCurve, RecordOpenedAndSeekDragReachTheCurves)
{
    CDlgCurve panel;
    FileInfo info{};
    // Fields follow SYSTEMTIME order, so the third, 3, is the weekday and the fourth the day.
    info.stStart = {2024, 5, 3, 1, 8, 0, 0, 0}; // 2024-05-01 08:00:00
    info.nDuration = 600000;
    info.llFirstStamp = 1'000'000;
    panel.GetSpeedCurve()->AddSample(0, 10);
    panel.GetIO()->AddStatusSample(0, 1);
    // Opening a record clears the samples added before it and gives the I/O rows the whole day.
    panel.OnFileOpened(info);
    EXPECT_TRUE(panel.GetSpeedCurve()->GetCurve().GetPoints().empty());
    EXPECT_TRUE(panel.GetIO()->GetRow(0).GetPoints().empty());
    EXPECT_EQ(panel.GetIO()->GetRow(0).GetRangeMax(), 86400u);

    for (int s = 0; s < 10; ++s) {
        // Stamps are microseconds and the first equals llFirstStamp, so sample s lands at 08:00
        // plus s seconds, 28800 + s.
        panel.GetSpeedCurve()->AddSample(1'000'000 + s * 1'000'000LL, 50);
        panel.GetIO()->AddStatusSample(1'000'000 + s * 1'000'000LL, 1);
    }
    EXPECT_EQ(panel.GetSpeedCurve()->GetCurve().GetPoints().front().x, 28800);
    // Keeps seconds 28800 to 28804 in both windows: five points each.
    panel.RemoveCurvesAfter(28804);
    EXPECT_EQ(panel.GetSpeedCurve()->GetCurve().GetPoints().size(), 5u);
    EXPECT_EQ(panel.GetIO()->GetRow(0).GetPoints().size(), 5u);
}
