// The thumbnail strip and its manager: selection, activation, the record
// menu request, scrolling with the slider in step, and clearing.
#include "MessageRecorder.h"
#include "PlaybackTestEnv.h"
#include "corvane/preview/DlgPreview.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndPickerSlider.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Three rounds of sendPostedEvents let a message posted while another posted message is handled,
// such as strip to manager to main window, arrive before the checks.
void DeliverPosted()
{
    for (int hop = 0; hop < 3; ++hop)
        QCoreApplication::sendPostedEvents();
}

class PickerTest : public ::testing::Test
{
protected:
    // Activation is routed to mainWindow as WM_PLAY_RECORD. The manager is shown at a fixed size
    // so item rectangles and mouse hits have real geometry.
    void SetUp() override
    {
        manager.SetVertical(TRUE);
        manager.SetTarget(&mainWindow, WM_PLAY_RECORD);
        manager.SetMainWindow(&mainWindow);
        manager.resize(170, 400);
        manager.show();
    }
    // Clears to n, adds items labelled "rec i" that carry i as their index, then Refresh lays them
    // out.
    void Fill(int n)
    {
        manager.Clear(n);
        for (int i = 0; i < n; ++i)
            manager.AddItem({QString(), QStringLiteral("rec %1").arg(i), i, 0});
        manager.Refresh();
    }
    CWndPicker &Strip() { return *manager.GetStrip(); }
    QPoint Centre(int n) { return Strip().ItemRect(n).center(); }

    CMessageRecorder mainWindow;
    CWndPickerManager manager;
};

TEST_F(PickerTest, DoubleClickPlaysTheItemsRecord)
{
    Fill(10);
    // Scrolls item 5 into view first so that its centre lies inside the visible strip when it is
    // clicked.
    Strip().ScrollToItem(5);
    // The first click of a double click selects; the second activates.
    QTest::mouseClick(&Strip(), Qt::LeftButton, {}, Centre(5));
    QTest::mouseDClick(&Strip(), Qt::LeftButton, {}, Centre(5));
    DeliverPosted();
    EXPECT_EQ(Strip().GetSelection(), 5);
    ASSERT_EQ(mainWindow.Count(WM_PLAY_RECORD), 1);
    // wParam carries the item index; lParam is 0.
    EXPECT_EQ(mainWindow.messages.back().wParam, 5u);
    EXPECT_EQ(mainWindow.messages.back().lParam, 0);

    // An index without an item plays nothing (not record 0).
    PostWndMessage(&manager, WM_PICKER_ACTIVATE, 10, 0);
    DeliverPosted();
    EXPECT_EQ(mainWindow.Count(WM_PLAY_RECORD), 1);
}

// The first right click only selects item 2; a second right click on the selected item posts
// WM_RECORD_MENU with its index.
TEST_F(PickerTest, SecondRightClickOpensTheRecordMenu)
{
    Fill(10);
    QTest::mouseClick(&Strip(), Qt::RightButton, {}, Centre(2));
    DeliverPosted();
    EXPECT_EQ(Strip().GetSelection(), 2);
    EXPECT_EQ(mainWindow.Count(WM_RECORD_MENU), 0);
    QTest::mouseClick(&Strip(), Qt::RightButton, {}, Centre(2));
    DeliverPosted();
    ASSERT_EQ(mainWindow.Count(WM_RECORD_MENU), 1);
    EXPECT_EQ(mainWindow.messages.back().wParam, 2u);
}

TEST_F(PickerTest, SelectionPagesThePreviewAndPostsOnlyOnChange)
{
    CDlgPreview preview;
    std::vector<FileGroupEx> records(20);
    preview.SetFileList(&records);
    manager.SetPreview(&preview);
    Fill(20);
    manager.Select(12);
    DeliverPosted();
    // With a preview attached, selecting 12 pages the preview, scrolls the strip and moves the
    // slider to the item index.
    EXPECT_EQ(preview.GetPage(), 2);
    EXPECT_GE(Strip().GetOffset(), 1) << "item 12 scrolled into view";
    EXPECT_TRUE(Strip().ItemRect(12).intersects(Strip().GetViewRect()));
    EXPECT_EQ(manager.GetSlider()->GetPos(), 12);
    preview.StopWorker();

    CMessageRecorder strip;
    // With notifications sent to a recorder, re-selecting 12 and trying -1 and 20 (out of range
    // for 20 items) post no select message.
    Strip().SetNotify(&strip, WM_PICKER_ACTIVATE, WM_PICKER_SELECT, WM_PICKER_SCROLL);
    Strip().SetSelection(12);
    Strip().SetSelection(-1);
    Strip().SetSelection(20);
    DeliverPosted();
    EXPECT_EQ(strip.Count(WM_PICKER_SELECT), 0);
}

// A click on empty space below the last item changes neither the selection nor the scroll offset.
TEST_F(PickerTest, ClickBelowTheLastItem)
{
    manager.resize(170, 2000); // every item fits
    Fill(3);
    Strip().SetSelection(1);
    const QRect last = Strip().ItemRect(2);
    QTest::mouseClick(&Strip(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(Strip().GetSelection(), 1);
    EXPECT_EQ(Strip().GetOffset(), 0);
}

// The slider is shown while the strip is empty and hidden once three items fit. The wheel then
// does not scroll, but one WM_PICKER_SCROLL is still posted.
TEST_F(PickerTest, ThreeItemsHideTheSliderAndTheWheelOnlyReports)
{
    EXPECT_TRUE(manager.IsSliderShown());
    Fill(3);
    EXPECT_FALSE(manager.IsSliderShown());
    EXPECT_FALSE(manager.GetSlider()->isVisible());
    CMessageRecorder strip;
    Strip().SetNotify(&strip, WM_PICKER_ACTIVATE, WM_PICKER_SELECT, WM_PICKER_SCROLL);
    QWheelEvent wheel(QPointF(50, 100), QPointF(50, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&Strip(), &wheel);
    DeliverPosted();
    EXPECT_EQ(Strip().GetOffset(), 0);
    EXPECT_EQ(strip.Count(WM_PICKER_SCROLL), 1);
}

TEST_F(PickerTest, WheelAndSliderKeepInStep)
{
    Fill(30);
    EXPECT_TRUE(manager.IsSliderShown());
    // The visible fraction is view length / item length / count, and the slider thumb ratio must
    // equal it.
    const double fraction = Strip().GetVisibleFraction();
    EXPECT_NEAR(manager.GetSlider()->GetThumbRatio(), fraction, 1e-9);
    EXPECT_NEAR(fraction,
                static_cast<double>(Strip().GetViewLength()) / Strip().GetItemLength() / 30, 1e-9);

    const int step = Strip().GetItemLength() + Strip().GetGap();
    for (int turn = 0; turn < 10; ++turn) {
        QWheelEvent wheel(QPointF(50, 100), QPointF(50, 100), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Strip(), &wheel);
    }
    // Checked before DeliverPosted: the wheel moves the offset at once, by kWheelStep per notch,
    // while the slider follows by a posted message.
    EXPECT_EQ(Strip().GetOffset(), 10 * CWndPicker::kWheelStep);
    DeliverPosted();
    const int o = Strip().GetOffset();
    const int length = Strip().GetItemLength();
    // The slider position is the number of items scrolled past plus one, plus one more for a
    // partial item. For example, an item length of 100 and an offset of 250 give 2 + 1 + 1 = 4.
    EXPECT_EQ(manager.GetSlider()->GetPos(), o / length + 1 + (o % length ? 1 : 0));

    // The slider at its end shows the last item.
    PostWndMessage(&manager, WM_SLIDER_DRAG, CWndPickerManager::kSliderId,
                   manager.GetSlider()->GetRangeMax());
    DeliverPosted();
    // Dragging to the slider's maximum gives the largest offset, which puts the last item at the
    // end of the view.
    EXPECT_EQ(Strip().GetOffset(), Strip().GetStripLength() - Strip().GetViewLength());
    // Each item takes its length plus a gap, and no gap follows the last item.
    EXPECT_EQ(Strip().GetStripLength(), 30 * step - Strip().GetGap());
}

TEST_F(PickerTest, ClearWithTheSelectionAtTheNewCount)
{
    Fill(20);
    const struct {
        int selected, newCount;
        int expected;
    } cases[] = {{10, 10, 0}, {12, 10, 0}, {10, 11, 10}, {0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.newCount);
        // Refilled for every case because the previous Clear emptied the strip.
        Fill(20);
        manager.Select(c.selected);
        manager.Clear(c.newCount);
        EXPECT_EQ(Strip().GetSelection(), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(Strip().GetOffset(), 0);
            EXPECT_EQ(Strip().GetHover(), 0);
        }
        EXPECT_EQ(Strip().GetCount(), 0);
        EXPECT_FALSE(Strip().IsReady());
    }
}
} // namespace
