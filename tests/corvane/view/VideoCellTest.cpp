#include "FakeCellOwner.h"
#include "PlaybackTestEnv.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/WindowShape.h"
#include "corvane/view/WndVideo.h"
#include "corvane/view/WndView.h"

#include <QMenu>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

class VideoCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cell.SetOwner(&owner);
        cell.SetIndex(2);
        CSetting::GetInstance()->SetFilmMode(1);
        for (const char *edge : {"LEFT", "RIGHT", "TOP", "BOTTOM"})
            WriteIni("WNDOFFEST", edge, 0);
    }
    void TearDown() override { CSetting::GetInstance()->SetFilmMode(1); }
    QRect Picture() const { return cell.GetView()->geometry(); }

    CFakeCellOwner owner;
    CWndVideo cell;
};

TEST_F(VideoCellTest, FitPerFilmMode)
{
    cell.resize(402, 202); // box (1,1)-(401,201): 400 x 200
    const struct {
        int mode;
        QRect expected;
    } cases[] = {
        {1, QRect(1, 1, 400, 200)},
        {0, QRect(79, 1, 244, 200)}, // 352 x 288 kept: 244 wide, centred
        {2, KeepAspectRect(1, 1, 401, 201, 2)},
        {3, KeepAspectRect(1, 1, 401, 201, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        CSetting::GetInstance()->SetFilmMode(c.mode);
        cell.FitView();
        EXPECT_EQ(Picture(), c.expected);
    }
    // A tall picture in proportion mode takes the full width.
    CSetting::GetInstance()->SetFilmMode(0);
    cell.SetPictureSize(100, 400);
    cell.FitView();
    EXPECT_EQ(Picture(), QRect(176, 1, 50, 200));
}

TEST_F(VideoCellTest, EdgeTrimsPushThePictureOutwards)
{
    cell.resize(402, 202);
    WriteIni("WNDOFFEST", "LEFT", 8);
    WriteIni("WNDOFFEST", "RIGHT", 8);
    WriteIni("WNDOFFEST", "TOP", 6);
    WriteIni("WNDOFFEST", "BOTTOM", 0);
    cell.FitView();
    EXPECT_EQ(Picture(), QRect(1, 1, 400, 200)) << "no trims while the engine reports no size";

    owner.open = true;
    owner.videoWidth = 352;
    owner.videoHeight = 288;
    cell.FitView();
    // left = 1 - 8*400/352 = -8; right = 401 + 8*409/352 = 410; top = 1 - 6*200/288 = -3.
    EXPECT_EQ(Picture(), QRect(QPoint(-8, -3), QPoint(409, 200)));
}

TEST_F(VideoCellTest, ZoomClampsAndCallsOnlyWhileOpen)
{
    cell.SetZoomLevel(-1);
    EXPECT_TRUE(owner.calls.empty()) << "a step down at level 0 calls nothing";
    cell.SetZoomLevel(3);
    EXPECT_EQ(cell.GetZoomLevel(), 3);
    EXPECT_TRUE(owner.calls.empty()) << "closed: no engine call";

    owner.open = true;
    cell.SetZoomLevel(12);
    EXPECT_EQ(cell.GetZoomLevel(), 8);
    cell.SetZoomLevel(9);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], "zoom 2 500 500 400");
    EXPECT_EQ(CWndVideo::ZoomPercent(3), 170);
}

TEST_F(VideoCellTest, ClickSelectsAndPansOnlyWhenZoomed)
{
    cell.resize(200, 100);
    cell.OnLButtonDown(QPoint(50, 25));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"select 2"});
    EXPECT_FALSE(cell.IsPanning());

    owner.open = true;
    cell.SetZoomLevel(1);
    owner.calls.clear();
    cell.OnLButtonDown(QPoint(50, 25));
    cell.OnMouseMove(QPoint(100, 50));
    cell.EndPan();
    cell.EndPan();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"select 2", "start 2 1 250 250",
                                                     "end 2 500 500", "start 2 0 0 0"}));
}

// Command ids of the menu in order; separators as 0, checked entries negative.
std::vector<int> MenuShape(const CWndVideo &cell)
{
    QMenu menu;
    cell.BuildMenu(menu);
    std::vector<int> shape;
    for (QAction *a : menu.actions()) {
        const int id = a->isSeparator() ? 0 : a->data().toInt();
        shape.push_back(a->isChecked() ? -id : id);
    }
    return shape;
}

TEST_F(VideoCellTest, MenuEntriesFollowTheState)
{
    WriteIni("VIDEO", "IsShowMenuParamSetting", 1);
    WriteIni("VIDEO", "ShowMap", 1);
    WriteIni("VIDEO", "ShowCurve", 0);
    EXPECT_EQ(MenuShape(cell), (std::vector<int>{32771, 32772, 32773, 0, -32778, 32779, 32784,
                                                 32785, 0, 32774, 32783, 0, -32818, 32820}));

    WriteIni("VIDEO", "IsShowMenuParamSetting", 0);
    WriteIni("VIDEO", "ShowBar", 1);
    CSetting::GetInstance()->SetFilmMode(3);
    owner.fullScreen = true;
    owner.open = true;
    owner.mirrored = 2;
    EXPECT_EQ(MenuShape(cell), (std::vector<int>{32771, 32772, 32773, 0, 32778, 32779, 32784,
                                                 -32785, 0, -32780, 32781, 0, 32783, 0, -32822}));
    QMenu menu;
    cell.BuildMenu(menu);
    EXPECT_EQ(menu.actions()[12]->text(), LangText(10645));
    WriteIni("VIDEO", "IsShowMenuParamSetting", 1);
}

TEST_F(VideoCellTest, ChannelFileEntries)
{
    owner.open = true;
    owner.hasRecord = true;
    FileGroup &group = owner.record.group;
    group.nCount = 9;
    for (int i = 0; i < 9; ++i) {
        std::snprintf(group.szPath[i], sizeof(group.szPath[i]), "/rec/2026-05-04/ch%d.grec", i);
        group.nChannel[i] = i + 4;
    }
    QMenu menu;
    cell.BuildMenu(menu);
    const QList<QAction *> actions = menu.actions();
    ASSERT_GE(actions.size(), 4);
    const QString channel = LangText(10004) + "7:ch2.grec";
    EXPECT_EQ(actions[actions.size() - 3]->text(), LangText(10039) + " " + channel);
    EXPECT_EQ(actions[actions.size() - 3]->data().toInt(), 32791);
    EXPECT_EQ(actions.back()->text(), LangText(20604) + " " + channel);
    EXPECT_EQ(actions.back()->data().toInt(), 32802);

    cell.OnMenuCommand(32791);
    cell.OnMenuCommand(32802);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"delete 32791", "copy 32802"}));

    const auto hasFileEntries = [](const CWndVideo &c) {
        QMenu m;
        c.BuildMenu(m);
        for (QAction *a : m.actions()) {
            const int id = a->data().toInt();
            if (id >= 32789 && id <= 32808)
                return true;
        }
        return false;
    };
    CWndVideo ninth;
    ninth.SetOwner(&owner);
    ninth.SetIndex(8);
    EXPECT_FALSE(hasFileEntries(ninth)) << "the ninth cell has no handler for them";
    std::strcpy(group.szPath[2], "bare-name.grec");
    EXPECT_FALSE(hasFileEntries(cell)) << "a path without a folder";
    group.nCount = 2;
    EXPECT_FALSE(hasFileEntries(cell)) << "a cell beyond the record's channels";
}

TEST_F(VideoCellTest, MenuCommandsWriteSettings)
{
    cell.OnMenuCommand(32779);
    EXPECT_EQ(CSetting::GetInstance()->GetFilmMode(), 0);
    const int map = CSetting::GetInstance()->GetShowMap();
    cell.OnMenuCommand(32818);
    EXPECT_EQ(CSetting::GetInstance()->GetShowMap(), map ? 0 : 1);
    cell.OnMenuCommand(32773);
    cell.OnMenuCommand(32797); // the ninth cell's entry reaches nothing
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"refit", "layoutchanged", "layout9"}));
}

TEST_F(VideoCellTest, PictureWindowIsANativeChildThatStopsPaintingWhilePlaying)
{
    CWndView *view = cell.GetView();
    EXPECT_TRUE(view->testAttribute(Qt::WA_NativeWindow));
    EXPECT_TRUE(view->testAttribute(Qt::WA_DontCreateNativeAncestors));
    view->resize(40, 30);
    EXPECT_EQ(QColor(view->grab().toImage().pixel(20, 15)), QColor(Qt::black))
        << "an empty cell is black without its background picture";
    view->SetPlaying(true);
    EXPECT_EQ(view->paintEngine(), nullptr);
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    view->SetPlaying(false);
    EXPECT_FALSE(view->testAttribute(Qt::WA_PaintOnScreen));
}

} // namespace
