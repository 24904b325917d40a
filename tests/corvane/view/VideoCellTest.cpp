/*
 * Drives a video cell against the fake owner and reads back what the cell did. The tests cover
 * where the picture window lands for each film mode and edge trim, zoom clamping, selecting and
 * panning with the mouse, the cell menu's entries and commands, and the picture window's painting
 * attributes. The fixture gives the cell index 2, so every recorded owner call names channel 2.
 * Film mode and the trim keys are process-wide settings, so the fixture resets them before each
 * test and sets film mode 1 again afterwards.
 */
#include "FakeCellOwner.h"
#include "PlaybackTestEnv.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/WindowShape.h"
#include "corvane/view/WndVideo.h"
#include "corvane/view/WndView.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{

class VideoCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The owner must be set before anything that calls out to it, because every recorded call
        // depends on it.
        cell.SetOwner(&owner);
        cell.SetIndex(2);
        CSetting::GetInstance()->SetFilmMode(1);
        // Zero trims keep one test's WNDOFFEST values from moving another test's picture.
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
    cell.resize(404, 204); // inside the frame: (2,2)-(402,202), 400 x 200
    const struct {
        int mode;
        QRect expected;
    } cases[] = {
        {1, QRect(2, 2, 400, 200)},
        {0, QRect(80, 2, 244, 200)}, // 352 x 288 kept: 244 wide, centred
        {2, KeepAspectRect(2, 2, 402, 202, 2)},
        {3, KeepAspectRect(2, 2, 402, 202, 3)},
    };
    // Each mode is written to the global setting before the refit, because FitView reads the
    // current mode. Modes 2 and 3 are checked against KeepAspectRect over the same inner
    // rectangle.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        CSetting::GetInstance()->SetFilmMode(c.mode);
        cell.FitView();
        EXPECT_EQ(Picture(), c.expected);
    }
    // A tall picture in proportion mode takes the full width.
    CSetting::GetInstance()->SetFilmMode(0);
    // A 100 x 400 picture in 400 x 200 is bound by height: width 200*100/400 = 50, centred at x =
    // 2 + (400 - 50)/2 = 177.
    cell.SetPictureSize(100, 400);
    cell.FitView();
    EXPECT_EQ(Picture(), QRect(177, 2, 50, 200));
}

// The frame is drawn 1 px in from the cell's edge; in every picture mode the
// picture window must leave it uncovered, or a selected cell looks like any
// other.
// The window system keeps nothing of what the engine draws: a view window
// uncovered while it plays asks for its picture again; an idle one paints
// itself.
TEST_F(VideoCellTest, AnUncoveredPlayingViewAsksForItsPictureAgain)
{
    cell.resize(404, 204);
    cell.show();
    CWndView *view = cell.GetView();
    // Shows and first paints are run before the calls are cleared, so only the repaints below are
    // counted.
    QApplication::processEvents();
    owner.calls.clear();
    // While idle the view paints itself and asks the owner for nothing.
    view->repaint();
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "redraw"), 0);
    view->SetPlaying(true);
    // While playing, one repaint makes exactly one redraw request.
    view->repaint();
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "redraw"), 1);
    view->SetPlaying(false);
}

TEST_F(VideoCellTest, PictureLeavesTheFrameVisible)
{
    for (const QSize size : {QSize(404, 204), QSize(301, 517), QSize(40, 30)}) {
        cell.resize(size);
        cell.SetSelected(true);
        const QImage drawn = cell.grab().toImage();
        // The selected frame's colour, checked on row 1 before any mode is tried, so a failure
        // here is about the frame and not the picture.
        const QColor red(255, 0, 50);
        ASSERT_EQ(drawn.pixelColor(size.width() / 2, 1), red) << "the frame's top edge";
        // The frame runs along column and row 1 and along width-2 and height-2; the picture must
        // stay inside the area between them, from 2 to size-3.
        const QRect inside(2, 2, size.width() - 4, size.height() - 4);
        for (const int mode : {1, 0, 2, 3}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " mode " << mode);
            CSetting::GetInstance()->SetFilmMode(mode);
            cell.FitView();
            EXPECT_TRUE(inside.contains(Picture()))
                << Picture().x() << "," << Picture().y() << " " << Picture().width() << "x"
                << Picture().height();
        }
    }
}

TEST_F(VideoCellTest, EdgeTrimsPushThePictureOutwards)
{
    cell.resize(404, 204);
    WriteIni("WNDOFFEST", "LEFT", 8);
    WriteIni("WNDOFFEST", "RIGHT", 8);
    WriteIni("WNDOFFEST", "TOP", 6);
    WriteIni("WNDOFFEST", "BOTTOM", 0);
    cell.FitView();
    // Trims are applied only when GetChannelVideoSize succeeds, and with videoWidth 0 it fails.
    EXPECT_EQ(Picture(), QRect(2, 2, 400, 200)) << "no trims while the engine reports no size";

    owner.open = true;
    owner.videoWidth = 352;
    owner.videoHeight = 288;
    // QRect built from two points includes both corners, so the exclusive right and bottom edges
    // 411 and 202 appear as 410 and 201.
    cell.FitView();
    // left = 2 - 8*400/352 = -7; right = 402 + 8*409/352 = 411; top = 2 - 6*200/288 = -2.
    EXPECT_EQ(Picture(), QRect(QPoint(-7, -2), QPoint(410, 201)));
}

TEST_F(VideoCellTest, ZoomClampsAndCallsOnlyWhileOpen)
{
    // Level 0 is the floor, so stepping below it changes nothing and calls nothing.
    cell.SetZoomLevel(-1);
    EXPECT_TRUE(owner.calls.empty()) << "a step down at level 0 calls nothing";
    // The level is stored even while closed; only the engine call waits for an open owner.
    cell.SetZoomLevel(3);
    EXPECT_EQ(cell.GetZoomLevel(), 3);
    EXPECT_TRUE(owner.calls.empty()) << "closed: no engine call";

    owner.open = true;
    // 12 is above the limit and is clamped to 8.
    cell.SetZoomLevel(12);
    EXPECT_EQ(cell.GetZoomLevel(), 8);
    cell.SetZoomLevel(9);
    // Across the two requests above the limit, exactly one zoom call reaches the owner.
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], "zoom 2 500 500 400");
    EXPECT_EQ(CWndVideo::ZoomPercent(3), 170);
}

TEST_F(VideoCellTest, ClickSelectsAndPansOnlyWhenZoomed)
{
    cell.resize(200, 100);
    // At zoom level 0 a press only selects and starts no pan.
    cell.OnLButtonDown(QPoint(50, 25));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"select 2"});
    EXPECT_FALSE(cell.IsPanning());

    owner.open = true;
    cell.SetZoomLevel(1);
    // Drops the zoom call so that only the press and its pan are compared.
    owner.calls.clear();
    cell.OnLButtonDown(QPoint(50, 25));
    cell.OnMouseMove(QPoint(100, 50), Qt::LeftButton);
    cell.EndPan();
    // The second EndPan records nothing, so ending a pan that has already ended is harmless.
    cell.EndPan();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"select 2", "start 2 1 250 250",
                                                     "end 2 500 500", "start 2 0 0 0"}));
}

// A pan lasts from the left press to the release, wherever the release lands
// and whatever took the pointer meanwhile; the picture never follows the
// pointer after it.
TEST_F(VideoCellTest, EveryWayOfLettingGoEndsThePan)
{
    cell.resize(400, 200);
    cell.show();
    // In a 400 x 200 cell the 352 x 288 picture starts near x 80, so (20, 100) lands on the cell
    // and not on the picture.
    CSetting::GetInstance()->SetFilmMode(0); // a letterbox left and right of the picture
    cell.SetPictureSize(352, 288);
    cell.FitView();
    QWidget *picture = cell.GetView();
    const QPoint letterbox(20, 100);
    const QPoint inPicture = picture->rect().center();
    owner.open = true;
    cell.SetZoomLevel(2);

    const struct {
        const char *name;
        std::function<void()> letGo;
    } cases[] = {
        {"release on the letterbox",
         [&] { QTest::mouseRelease(&cell, Qt::LeftButton, {}, letterbox); }},
        {"release on the picture",
         [&] { QTest::mouseRelease(picture, Qt::LeftButton, {}, inPicture); }},
        {"release of another button",
         [&] { QTest::mouseRelease(&cell, Qt::RightButton, {}, letterbox); }},
        {"release never seen: a move without the button",
         [&] {
             // A move that reports no button held must also end the pan, because the release may
             // have gone elsewhere.
             QMouseEvent move(QEvent::MouseMove, QPointF(inPicture),
                              picture->mapToGlobal(QPointF(inPicture)), Qt::NoButton, Qt::NoButton,
                              {});
             QCoreApplication::sendEvent(picture, &move);
         }},
    };
    for (const auto &c : cases) {
        // Each way of letting go is tried after a press on the letterbox (the cell) and after a
        // press on the picture.
        for (QWidget *pressed : {static_cast<QWidget *>(&cell), picture}) {
            SCOPED_TRACE(testing::Message() << c.name << ", pressed on the "
                                            << (pressed == picture ? "picture" : "letterbox"));
            QTest::mousePress(pressed, Qt::LeftButton, {},
                              pressed == picture ? inPicture : letterbox);
            ASSERT_TRUE(cell.IsPanning());
            c.letGo();
            EXPECT_FALSE(cell.IsPanning());
            // Whatever ends the pan, its last owner call clears the offset start.
            EXPECT_EQ(owner.calls.back(), "start 2 0 0 0");
            owner.calls.clear();
            QTest::mouseMove(picture, inPicture + QPoint(5, 5));
            EXPECT_TRUE(owner.calls.empty()) << "the picture no longer follows the pointer";
        }
    }
    // Restored here as well, because the mode was changed in the middle of the test.
    CSetting::GetInstance()->SetFilmMode(1);
}

// The cell menu takes the pointer: a right press on a zoomed cell selects it
// and leaves no pan behind once the menu has gone.
TEST_F(VideoCellTest, CellMenuLeavesNoPanBehind)
{
    cell.resize(400, 200);
    cell.show();
    owner.open = true;
    cell.SetZoomLevel(2);
    owner.calls.clear();
    // If the right press opens the menu in its own event loop, this zero-delay timer runs inside
    // that loop and closes the popup, so the press returns.
    QTimer::singleShot(0, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    QTest::mousePress(&cell, Qt::RightButton, {}, QPoint(100, 50));
    EXPECT_FALSE(cell.IsPanning());
    ASSERT_FALSE(owner.calls.empty());
    EXPECT_EQ(owner.calls.front(), "select 2");
    owner.calls.clear();
    QTest::mouseMove(cell.GetView(), QPoint(30, 30));
    EXPECT_TRUE(owner.calls.empty()) << "the picture does not follow the pointer";
}

// Command ids of the menu in order; separators as 0, checked entries negative.
std::vector<int> MenuShape(const CWndVideo &cell)
{
    // Builds into a local menu and encodes each action: a separator as 0, otherwise its data id,
    // negated when checked, so -32778 means 32778 is checked.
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
    // 32818 is the map entry that OnMenuCommand toggles, shown checked here because ShowMap is 1.
    EXPECT_EQ(MenuShape(cell), (std::vector<int>{32771, 32772, 32773, 0, -32778, 32779, 32784,
                                                 32785, 0, 32774, 32783, 0, -32818, 32820}));

    WriteIni("VIDEO", "IsShowMenuParamSetting", 0);
    WriteIni("VIDEO", "ShowBar", 1);
    CSetting::GetInstance()->SetFilmMode(3);
    owner.fullScreen = true;
    owner.open = true;
    owner.mirrored = 2;
    // The different settings and owner state change both which entries appear and which are
    // checked.
    EXPECT_EQ(MenuShape(cell), (std::vector<int>{32771, 32772, 32773, 0, 32778, 32779, 32784,
                                                 -32785, 0, -32780, 32781, 0, 32783, 0, -32822}));
    QMenu menu;
    cell.BuildMenu(menu);
    // Index 12 is entry 32783, whose text in this state is language string 10645.
    EXPECT_EQ(menu.actions()[12]->text(), LangText(10645));
    // Written back because the ini value outlives the test.
    WriteIni("VIDEO", "IsShowMenuParamSetting", 1);
}

TEST_F(VideoCellTest, ChannelFileEntries)
{
    owner.open = true;
    owner.hasRecord = true;
    FileGroup &group = owner.record.group;
    group.nCount = 9;
    for (int i = 0; i < 9; ++i) {
        // Cell index 2 uses szPath[2] and nChannel[2] = 6; the entry shows 7, then only the file
        // name after the last slash.
        std::snprintf(group.szPath[i], sizeof(group.szPath[i]), "/rec/2026-05-04/ch%d.grec", i);
        group.nChannel[i] = i + 4;
    }
    QMenu menu;
    cell.BuildMenu(menu);
    const QList<QAction *> actions = menu.actions();
    ASSERT_GE(actions.size(), 4);
    const QString channel = LangText(10004) + "7:ch2.grec";
    // The third action from the end deletes and the last one copies; the commands reach the owner
    // as delete and copy with these ids.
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
            // 32789 to 32808 is taken as the range of channel-file command ids.
            if (id >= 32789 && id <= 32808)
                return true;
        }
        return false;
    };
    CWndVideo ninth;
    ninth.SetOwner(&owner);
    ninth.SetIndex(8);
    // A cell with index 8 gets no file entries even though the record has nine channels.
    EXPECT_FALSE(hasFileEntries(ninth)) << "the ninth cell has no handler for them";
    std::strcpy(group.szPath[2], "bare-name.grec");
    // With no slash in the path, the file entries are left out.
    EXPECT_FALSE(hasFileEntries(cell)) << "a path without a folder";
    group.nCount = 2;
    // With two channels, index 2 falls outside the record.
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
    // 32779 sets film mode 0 and 32818 flips the map flag. The list ends with layout9, so 32797
    // added no call after it.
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
    // With a null paint engine and WA_PaintOnScreen set, Qt does not paint the widget, so its
    // surface is left to the engine.
    EXPECT_EQ(view->paintEngine(), nullptr);
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    view->SetPlaying(false);
    // Idle again, the attribute is cleared so the view can paint itself black.
    EXPECT_FALSE(view->testAttribute(Qt::WA_PaintOnScreen));
}

} // namespace
