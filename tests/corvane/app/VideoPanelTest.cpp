// The video panel on the offscreen platform: its layouts under the settings
// that show or hide map, curves and strip, the strip button, full screen and
// the strip's items.
#include "PlaybackTestEnv.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/foundation/Setting.h"
#include "corvane/preview/WndPickerManager.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/WndFrame.h"

#include <QCoreApplication>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The panel size every test starts from; the expected rectangles in LayoutFollowsTheSettings and
// the full-screen rectangle QRect(0, 0, kW, kH) are worked out for 1200 by 700.
constexpr int kW = 1200;
constexpr int kH = 700;

class VideoPanelTest : public ::testing::Test
{
protected:
    // Writes the four display settings and reloads them, so the arguments go in the order ShowMap,
    // ShowCurve, HidePicker, ShowPicker; a panel made afterwards lays itself out from them, which
    // is why each case calls this before MakePanel.
    void Configure(int showMap, int showCurve, int hidePicker, int showPicker)
    {
        WriteIni("VIDEO", "ShowMap", showMap);
        WriteIni("VIDEO", "ShowCurve", showCurve);
        WriteIni("Picker", "HidePicker", hidePicker);
        WriteIni("Picker", "ShowPicker", showPicker);
        ReloadSettings();
    }
    // Puts back map, curves and strip all shown, because the settings written by Configure outlive
    // the test and the strip button also writes ShowPicker.
    void TearDown() override { Configure(1, 1, 0, 1); }

    // Resizes before OnInitDialog so the first layout is made at kW by kH, then shows the panel so
    // isHidden reports what the layout chose.
    static std::unique_ptr<CDlgPanelVideo> MakePanel()
    {
        auto panel = std::make_unique<CDlgPanelVideo>();
        panel->resize(kW, kH);
        panel->OnInitDialog();
        panel->show();
        return panel;
    }
};

TEST_F(VideoPanelTest, LayoutFollowsTheSettings)
{
    // L = 5, R = 1195, T = 5, B = 695; curves d = 207.
    const struct {
        const char *name;
        int showMap, showCurve, hidePicker, showPicker;
        // An empty QRect marks a widget that is hidden and whose geometry is not checked. With the
        // map shown the video keeps 5..718; hiding the strip lets the map start at 731 instead of
        // 844, and without the map the video reaches 1074 beside the strip or the whole 1190
        // width.
        QRect video, map, strip;
        // Compared with the negation of isHidden, not with isVisible.
        bool mapShown, curveShown, stripShown;
    } cases[] = {
        {"all shown", 1, 1, 0, 1, QRect(5, 5, 714, 483), QRect(844, 5, 351, 483),
         QRect(739, 8, 92, 477), true, true, true},
        {"strip hidden by its button", 1, 1, 0, 0, QRect(5, 5, 714, 483), QRect(731, 5, 464, 483),
         QRect(739, 8, 92, 477), true, true, false},
        {"no map, strip shown", 0, 1, 0, 1, QRect(5, 5, 1070, 483), QRect(),
         QRect(1095, 8, 92, 477), false, true, true},
        {"no map, strip hidden: the whole width", 0, 1, 0, 0, QRect(5, 5, 1190, 483), QRect(),
         QRect(), false, true, false},
        {"no curves", 1, 0, 0, 1, QRect(5, 5, 714, 690), QRect(844, 5, 351, 690),
         QRect(739, 8, 92, 684), true, false, true},
        {"strip never shown", 1, 1, 1, 1, QRect(5, 5, 714, 483), QRect(731, 5, 464, 483), QRect(),
         true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.showMap, c.showCurve, c.hidePicker, c.showPicker);
        auto panel = MakePanel();
        EXPECT_EQ(panel->GetVideo()->geometry(), c.video);
        EXPECT_EQ(!panel->GetMapFrame()->isHidden(), c.mapShown);
        if (c.mapShown) {
            EXPECT_EQ(panel->GetMapFrame()->geometry(), c.map);
        }
        EXPECT_EQ(!panel->GetCurvePanel()->isHidden(), c.curveShown);
        if (c.curveShown) {
            // Wherever the curves show they take the full width below the pictures, 203 high from
            // 492 to 694, so the pictures' 483 plus 207 gives the 690 of the no-curves case.
            EXPECT_EQ(panel->GetCurvePanel()->geometry(), QRect(5, 492, 1190, 203));
        }
        EXPECT_EQ(!panel->GetPicker()->isHidden(), c.stripShown);
        if (c.stripShown) {
            EXPECT_EQ(panel->GetPicker()->geometry(), c.strip);
        }
    }
}

// On a small screen the pictures take what the control bar needs from the
// map: every button of the bar lies inside it.
TEST_F(VideoPanelTest, EveryControlBarButtonShowsOnSmallScreens)
{
    for (const int width : {1200, 1000, 800}) {
        SCOPED_TRACE(width);
        auto panel = MakePanel();
        // Resizing after show only queues the resize; processEvents lets it be handled so the
        // control bar has its new width before the buttons are measured.
        panel->resize(width, 460);
        QCoreApplication::processEvents();
        const CDlgCtrlBar *bar = panel->GetVideo()->GetCtrlBar();
        ASSERT_NE(bar, nullptr);
        int buttons = 0;
        // Only direct children that are buttons and would be visible with the bar count; a hidden
        // button need not fit.
        for (const QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(bar) || !child->inherits("QAbstractButton"))
                continue;
            ++buttons;
            EXPECT_TRUE(bar->rect().contains(child->geometry()))
                << child->objectName().toStdString() << " at " << child->geometry().x();
        }
        // A floor on the count keeps the loop from passing with no buttons found, and the map
        // keeps at least 80 px at every width.
        EXPECT_GE(buttons, 17);
        EXPECT_GE(panel->GetMapFrame()->width(), 80);
    }
}

TEST_F(VideoPanelTest, StripButtonMovesOnlyTheMapsLeftEdge)
{
    Configure(1, 1, 0, 1);
    auto panel = MakePanel();
    const QRect area = panel->GetStripArea();
    const QRect video = panel->GetVideo()->geometry();
    const QRect shown = panel->GetMapFrame()->geometry();
    // With the strip shown the map starts 5 px past the strip area's right edge; the all-shown
    // layout's map at 844 puts that edge at 838.
    EXPECT_EQ(shown.left(), area.right() + 1 + 5);

    // The button toggles the strip and writes the new ShowPicker value to the settings.
    panel->OnStripButton();
    EXPECT_FALSE(panel->IsStripShown());
    EXPECT_TRUE(panel->GetPicker()->isHidden());
    EXPECT_EQ(CSetting::GetInstance()->GetShowPicker(), 0);
    const QRect hidden = panel->GetMapFrame()->geometry();
    // With the strip hidden the map starts 12 px past the strip area's left edge; the layout
    // table's 731 puts that edge at 719, just right of the video's 718.
    EXPECT_EQ(hidden.left(), area.left() + 12);
    EXPECT_EQ(hidden.right(), shown.right());
    EXPECT_EQ(hidden.top(), shown.top());
    EXPECT_EQ(hidden.bottom(), shown.bottom());
    // Only the map's left edge moves; the video's rectangle stays as it was.
    EXPECT_EQ(panel->GetVideo()->geometry(), video);

    // A second press brings back the exact earlier rectangle and the setting 1.
    panel->OnStripButton();
    EXPECT_EQ(panel->GetMapFrame()->geometry(), shown);
    EXPECT_EQ(CSetting::GetInstance()->GetShowPicker(), 1);
}

TEST_F(VideoPanelTest, FullScreenGivesTheViewEverythingAndComesBack)
{
    Configure(1, 1, 0, 1);
    auto panel = MakePanel();
    const QRect video = panel->GetVideo()->geometry();
    // Full screen drops the 5 px margin: the video fills the panel from its origin.
    panel->SetFullScreen(true);
    EXPECT_EQ(panel->GetVideo()->geometry(), QRect(0, 0, kW, kH));
    EXPECT_TRUE(panel->GetMapFrame()->isHidden());
    EXPECT_TRUE(panel->GetCurvePanel()->isHidden());
    EXPECT_TRUE(panel->GetPicker()->isHidden());
    // Leaving full screen restores the saved video rectangle and shows map and strip again under
    // the all-shown settings.
    panel->SetFullScreen(false);
    EXPECT_EQ(panel->GetVideo()->geometry(), video);
    EXPECT_FALSE(panel->GetMapFrame()->isHidden());
    EXPECT_FALSE(panel->GetPicker()->isHidden());
}

TEST_F(VideoPanelTest, StripTakesAtMost200RecordsWithTheirStartTimes)
{
    auto panel = MakePanel();
    CWndPicker *strip = panel->GetPicker()->GetStrip();
    // Before any list is set the strip holds 30 placeholder items.
    EXPECT_EQ(strip->GetCount(), 30) << "placeholders at start";
    // 3 stays under the 200-item cap and 250 goes over it.
    for (size_t count : {size_t(3), size_t(250)}) {
        SCOPED_TRACE(count);
        std::vector<FileGroupEx> list(count);
        for (size_t i = 0; i < count; ++i) {
            SYSTEMTIME &t = list[i].group.stStart;
            // The hour cycles through i % 24, so item 2 starts at 02:07:05, the caption expected
            // below.
            t.wHour = static_cast<WORD>(i % 24);
            t.wMinute = 7;
            t.wSecond = 5;
            std::snprintf(list[i].szThumbPath, sizeof list[i].szThumbPath, "/tmp/p%zu.bmp", i);
        }
        // The panel keeps a pointer to this local vector; it is set back to nullptr at the end of
        // each pass, before the vector goes out of scope.
        panel->SetFileList(&list);
        const int renders = strip->GetRenderCount();
        panel->FillPicker();
        const int n = strip->GetCount();
        // min(count, 200): 3 items in the first pass, 200 in the second.
        ASSERT_EQ(n, static_cast<int>(std::min<size_t>(count, 200)));
        EXPECT_EQ(strip->GetItem(2).caption, "02:07:05");
        EXPECT_EQ(strip->GetItem(2).picture, "/tmp/p2.bmp");
        // data1 holds the item's index, 2 or 199 for the last item.
        EXPECT_EQ(strip->GetItem(n - 1).data1, n - 1);
        // The strip is rendered once the fill message comes round.
        EXPECT_EQ(strip->GetRenderCount(), renders);
        // Delivers the message FillPicker posted to the panel; exactly one render follows.
        QCoreApplication::sendPostedEvents(panel.get());
        EXPECT_EQ(strip->GetRenderCount(), renders + 1);
        panel->SetFileList(nullptr);
    }
}

} // namespace
