/*
 * Tests CDlgCtrlBar against a FakeOwner, covering its button layout, its rate, period and position
 * texts, where marks fall on the seek bar, clip mark pairs, posted play commands and the hover
 * tooltip. MakeBar writes the ShowAlarmType setting before the bar is built, then attaches the
 * owner, sizes the bar and initialises it. The bar reads the owner's rate, clip marks, open state
 * and maximized state when UpdateRateText, UpdateMarks, DisplayedDateTime or ShowHoverTime runs.
 * Each test changes the owner's fields and then calls the matching method.
 */
#include "MessageRecorder.h"
#include "PlaybackTestEnv.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Setting.h"
#include "corvane/view/CtrlBarOwner.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class FakeOwner : public ICtrlBarOwner
{
public:
    int rate = 0;
    // -1 means no mark: UpdateMarks then leaves an empty mark rect.
    int a = -1;
    int b = -1;
    bool open = true;
    bool maximized = true;
    int GetRate() const override { return rate; }
    void GetClipMarks(int *pa, int *pb) const override
    {
        *pa = a;
        *pb = b;
    }
    bool IsOpen() const override { return open; }
    bool IsMainMaximized() const override { return maximized; }
};

std::unique_ptr<CDlgCtrlBar> MakeBar(FakeOwner &owner, int showAlarmType, int width = 800)
{
    // Written before the bar is constructed, so the bar built here sees this value; the stored
    // setting outlives the bar.
    WriteIni("VIDEO", "ShowAlarmType", showAlarmType);
    auto bar = std::make_unique<CDlgCtrlBar>();
    bar->SetOwner(&owner);
    // Sized before OnInitDialog, so the first layout already uses this width.
    bar->resize(width, CDlgCtrlBar::kHeight);
    bar->OnInitDialog();
    bar->show();
    return bar;
}

TEST(CtrlBar, ButtonRowWithAlarmTypes)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1);
    const struct {
        int id;
        int x;
    } cases[] = {{1115, 6},   {1116, 38},  {1145, 70},  {1144, 102}, {1149, 134}, {1148, 166},
                 {1119, 203}, {1118, 235}, {1126, 267}, {1120, 304}, {1122, 336}, {1123, 368},
                 {1124, 400}, {1117, 432}, {1192, 464}, {1193, 496}, {1194, 528}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Buttons are 30x30 at y 33 and 32 apart, with a 5-pixel step where a separator sits. For
        // example, 166 + 32 = 198 for the separator, and the next button starts at 203.
        EXPECT_EQ(bar->GetButton(c.id)->geometry(), QRect(c.x, 70 - 37, 30, 30));
    }
    EXPECT_FALSE(bar->GetButton(1120)->isHidden());
    EXPECT_EQ(bar->GetSeparatorRect(0), QRect(QPoint(198, 33), QPoint(200, 62)));
    EXPECT_EQ(bar->GetSeparatorRect(1), QRect(QPoint(299, 33), QPoint(301, 62)));
    // The seek bar starts at x 10 and is 124 pixels narrower than the bar, so a width of 524 gives
    // a seek bar 400 wide.
    EXPECT_EQ(bar->GetSeekBar()->geometry(), QRect(10, 18, 800 - 124, 7));
    EXPECT_EQ(bar->GetVolumeBar()->geometry(), QRect(800 - 77, 17, 61, 9));
    EXPECT_EQ(bar->GetButton(1125)->geometry(), QRect(800 - 98, 15, 15, 14));
}

TEST(CtrlBar, ButtonRowWithoutAlarmTypes)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 0);
    EXPECT_TRUE(bar->GetButton(1120)->isHidden());
    EXPECT_EQ(bar->GetSeparatorRect(1), QRect(QPoint(267, 33), QPoint(269, 62)))
        << "separator 2 follows the conversion button";
    // With 1120 hidden, the separator moves to 267 and the buttons after it shift: 1122 moves from
    // 336 to 304.
    EXPECT_EQ(bar->GetButton(1126)->geometry().x(), 272);
    EXPECT_EQ(bar->GetButton(1122)->geometry().x(), 304);
    EXPECT_EQ(bar->GetButton(1194)->geometry().x(), 496);
    // Puts the setting back for whatever reads it after this test.
    WriteIni("VIDEO", "ShowAlarmType", 1);
}

TEST(CtrlBar, RateTexts)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1);
    EXPECT_EQ(bar->GetRateText().toStdString(), "1X");
    const struct {
        int rate;
        const char *text;
    } cases[] = {{0, "1X"}, {1, "2X"}, {3, "8X"}, {6, "64X"}, {-2, "-4X"}, {-6, "-64X"}};
    for (const auto &c : cases) {
        owner.rate = c.rate;
        bar->UpdateRateText();
        EXPECT_EQ(bar->GetRateText().toStdString(), c.text);
    }
}

TEST(CtrlBar, PeriodAndPositionTexts)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1);
    FileInfo info{};
    info.stStart = SYSTEMTIME{2026, 5, 1, 4, 23, 59, 30, 0};
    bar->SetFileInfo(info, 90);
    // The 90 s recording starts at 23:59:30, so its end falls at 00:01:00 the next day.
    EXPECT_EQ(bar->GetPeriodText().toStdString(), "2026-05-04 23:59:30--00:01:00");
    bar->SetPlayTime(75);
    EXPECT_EQ(bar->GetPositionText().toStdString(), "01:15/01:30");
    // 23:59:30 + 75 s = 00:00:45 on the next day.
    EXPECT_EQ(bar->GetDateTimeText().toStdString(), "2026-05-05 00:00:45");
    EXPECT_EQ(bar->DisplayedDateTime().toStdString(), "2026-05-05 00:00:45");
    owner.maximized = false;
    // When not maximized, the date part gives way to spaces.
    EXPECT_EQ(bar->DisplayedDateTime().toStdString(), "        00:00:45");

    bar->SetFileInfo(info, 7200);
    // 7200 s is 02:00:00, and the new file resets the position to zero.
    EXPECT_EQ(bar->GetPositionText().toStdString(), "00:00/02:00:00")
        << "a new recording shows its start and length at once, not the old position";
    bar->SetPlayTime(3725);
    // 3725 s = 1 h 2 min 5 s.
    EXPECT_EQ(bar->GetPositionText().toStdString(), "01:02:05/02:00:00");
}

// The centred date-time must never be drawn over the period text on the left
// or the position text on the right, however narrow the bar.
TEST(CtrlBar, DateTimeKeepsClearOfPeriodAndPosition)
{
    FakeOwner owner;
    FileInfo info{};
    info.stStart = SYSTEMTIME{2026, 5, 1, 4, 8, 0, 0, 0};
    const QFontMetrics metrics(CreateUiFont(14, 400));
    for (const bool maximized : {true, false}) {
        owner.maximized = maximized;
        // Wide, the width of a 1024-pixel screen's view, and too narrow for it.
        for (const int width : {1600, 600, 400}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " maximized " << maximized);
            auto bar = MakeBar(owner, 1, width);
            bar->SetFileInfo(info, 30);
            bar->SetPlayTime(3);
            const CDlgCtrlBar::PlacedText placed = bar->PlaceDateTime();
            if (width == 1600) { // room enough: centred over the whole bar, whole text
                EXPECT_EQ(placed.text, bar->DisplayedDateTime());
            } else if (width == 600) {
                EXPECT_TRUE(placed.text.contains(QStringLiteral("08:00:03")));
            }
            // At the narrowest width there may be no room left, and then nothing is drawn.
            if (placed.text.isEmpty())
                continue;
            const int textWidth = metrics.horizontalAdvance(placed.text);
            // The text is drawn centred in placed.rect, so its left edge is found by halving the
            // spare width.
            const int left = placed.rect.left() + (placed.rect.width() - textWidth) / 2;
            EXPECT_GE(left, 40 + metrics.horizontalAdvance(bar->GetPeriodText()));
            EXPECT_LE(left + textWidth,
                      width - 124 - metrics.horizontalAdvance(bar->GetPositionText()));
        }
    }
}

TEST(CtrlBar, MarksSitOnTheSeekBar)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1, 524); // seek bar B = 400
    CStaticProgress *seek = bar->GetSeekBar();
    seek->SetRange(0, 100000); // 100 s
    owner.a = 0;
    owner.b = 100;
    bar->UpdateMarks();
    // The mark for second 0 on the 400-pixel seek bar lies at x 10, and its rect runs 3 pixels
    // either side: 7 to 13.
    EXPECT_EQ(bar->GetMarkRect(0), QRect(QPoint(7, 25), QPoint(13, 31)));
    EXPECT_EQ(bar->GetMarkRect(1), QRect(QPoint(407, 25), QPoint(413, 31)));
    owner.b = 25;
    bar->UpdateMarks();
    // 25 s of 100 s is 100 pixels, so 10 + 100 - 3 = 107.
    EXPECT_EQ(bar->GetMarkRect(1).left(), 107) << "marks fall between the ends";

    seek->SetRange(0, 1500); // 1.5 s: not cut to whole seconds
    owner.b = 1;
    bar->UpdateMarks();
    // 1000 ms of 1500 ms times 400 is 266.67; it lands at 266, so 266 + 10 - 3 = 273.
    EXPECT_EQ(bar->GetMarkRect(1).left(), 273);

    seek->SetRange(0, 400); // under a second counts as one
    owner.b = 0;
    bar->UpdateMarks();
    EXPECT_EQ(bar->GetMarkRect(1).left(), 7);
    owner.b = 1; // a clip's end second rounded up past such a recording
    bar->UpdateMarks();
    // A mark past the range is held at the end of the range.
    EXPECT_EQ(bar->GetMarkRect(1).left(), 407) << "at the bar's end, not far beyond it";

    owner.a = -1;
    bar->UpdateMarks();
    EXPECT_TRUE(bar->GetMarkRect(0).isEmpty());
}

TEST(CtrlBar, ClipMarkPairs)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1, 524);
    bar->GetSeekBar()->SetRange(0, 100000);
    bar->AddClipMark(10, 20);
    bar->AddClipMark(50, 60);
    ASSERT_EQ(bar->GetClipMarks().size(), 2u);
    // Second 50 of 100 on a 400-pixel seek bar: 200 + 10 - 3 = 207.
    EXPECT_EQ(bar->GetClipMarks()[1].startRect.left(), 207);
    bar->RemoveClipMark(5);
    // Indices outside the list are ignored; the count stays 2.
    bar->RemoveClipMark(-1);
    EXPECT_EQ(bar->GetClipMarks().size(), 2u);
    bar->RemoveClipMark(0);
    ASSERT_EQ(bar->GetClipMarks().size(), 1u);
    EXPECT_EQ(bar->GetClipMarks()[0].start, 50);
    bar->resize(324, CDlgCtrlBar::kHeight); // B = 200: pairs follow
    // Resizing places the pairs again: 50 s of 100 s on 200 pixels gives 100 + 7 = 107.
    EXPECT_EQ(bar->GetClipMarks()[0].startRect.left(), 107);
    bar->ClearClipMarks();
    EXPECT_TRUE(bar->GetClipMarks().empty());
}

TEST(CtrlBar, ButtonsPostPlayCommands)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1);
    CMessageRecorder target;
    bar->SetOwnerWindow(&target);
    bar->GetButton(1144)->click();
    bar->GetButton(1125)->click();
    // The clicks are posted, not sent, so nothing arrives until the event loop runs; they then
    // arrive in click order.
    EXPECT_TRUE(target.messages.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(target.messages.size(), 2u);
    EXPECT_EQ(target.messages[0].message, WM_PLAY_COMMAND);
    EXPECT_EQ(target.messages[0].wParam, 1144u);
    EXPECT_EQ(target.messages[1].wParam, 1125u);
}

TEST(CtrlBar, HoverTime)
{
    FakeOwner owner;
    auto bar = MakeBar(owner, 1, 524);
    FileInfo info{};
    info.stStart = SYSTEMTIME{2026, 5, 1, 4, 8, 0, 0, 0};
    bar->SetFileInfo(info, 100);
    bar->GetSeekBar()->SetRange(0, 100000);
    bar->ShowHoverTime(200);
    // Pixel 200 of the 400-pixel seek bar is half of the 100 s recording: 08:00:00 + 50 s.
    EXPECT_EQ(bar->GetSeekBar()->toolTip().toStdString(), "2026-05-04 08:00:50");
    owner.open = false;
    bar->ShowHoverTime(200);
    // With no open recording, the tooltip is cleared.
    EXPECT_TRUE(bar->GetSeekBar()->toolTip().isEmpty());
}

} // namespace
