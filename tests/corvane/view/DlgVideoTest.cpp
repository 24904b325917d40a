// The playback view on the real engine under Xvfb: the engine draws into the
// cells' X11 windows while the view follows the clock and the messages.
#include "corvane/view/DlgVideo.h"

#include "EngineRecording.h"
#include "PeripheryTestUtil.h"
#include "PlaybackTestEnv.h"
#include "ScreenshotFile.h"
#include "corvane/engine/EngineMessageRegistry.h"
#include "corvane/engine/GMap.h"
#include "corvane/engine/GMapFunctions.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/view/PlaybackHost.h"
#include "corvane/view/WndVideo.h"
#include "corvane/view/WndView.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/StaticProgress.h"
#include "kartu_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class FakeHost : public IPlaybackHost
{
public:
    QObject mainWindow;
    int opened = 0;
    int panelShows = 0;
    int panelShowsBeforeOpened = 0;
    int stopped = 0;
    int trackDeletes = 0;
    std::vector<int> pickerItems;

    QObject *GetMainWindow() override { return &mainWindow; }
    void ToggleFullScreen() override {}
    bool IsMaximized() const override { return true; }
    QImage GetVideoBackground() const override { return QImage(); }
    bool ShowSystemSettings() override { return false; }
    void CenterMapOnFirstGps(CDlgVideo *) override {}
    void ShowVideoPanel() override
    {
        // Before the engine plays, so before the open is reported.
        panelShowsBeforeOpened += opened == panelShows ? 1 : 0;
        ++panelShows;
    }
    void OnFileOpened(const FileInfo &) override { ++opened; }
    void OnPlayStopped() override { ++stopped; }
    BFrameCallBack GetStatusCallback() const override { return nullptr; }
    void *GetStatusUser() override { return nullptr; }
    void SelectPickerItem(int n) override { pickerItems.push_back(n); }
    void SetSensorDay(const FileInfo &) override {}
    void ClearSensor() override {}
    void RemoveCurvesAfter(int) override {}
    void DeleteMapTrack() override { ++trackDeletes; }
};

TestRecording g_twelve, g_first, g_second;

class DlgVideoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(InitPlaybackLibrary(), 0);
        g_twelve = WriteTestRecording("twelve", 12, 2, 9, 0);
        g_first = WriteTestRecording("first", 4, 2, 8, 30);
        g_second = WriteTestRecording("second", 4, 2, 8, 40);
    }
    void SetUp() override
    {
        ASSERT_EQ(TestDisplayFailure(), "");
        if (!HaveTestDisplay())
            GTEST_SKIP() << "no Xvfb";
        WriteIni("VIDEO", "WNDNUM", 2);
        WriteIni("VIDEO", "LOOP", 1);
        ReloadSettings();
        view = std::make_unique<CDlgVideo>();
        view->SetHost(&host);
        view->resize(800, 600);
        view->OnInitDialog();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { view.reset(); }
    void UseList(std::initializer_list<const TestRecording *> records)
    {
        std::vector<FileGroupEx> list;
        for (const TestRecording *r : records)
            list.push_back(r->record);
        view->SetFileList(list);
        static const PluginName none = {};
        view->SetPluginName(records.size() ? (*records.begin())->plugin : none);
    }
    void PostEnd(WPARAM generation)
    {
        PostToEngineReceiver(view->GetReceiverId(), WM_END_OF_FILE, generation, 0);
        QCoreApplication::processEvents();
    }
    void SeekBarMessage(UINT message, LPARAM position)
    {
        SendWndMessage(view.get(), message, CDlgCtrlBar::kSeekBarId, position);
    }

    FakeHost host;
    std::unique_ptr<CDlgVideo> view;
};

TEST_F(DlgVideoTest, TwelveChannelsOpenNineInThreeByThree)
{
    UseList({&g_twelve});
    ASSERT_EQ(view->PlayIndex(0), 1);
    EXPECT_TRUE(view->IsOpen());
    EXPECT_EQ(view->GetOpenedChannels(), 9);
    EXPECT_EQ(view->GetArrange().GetMode(), 30);
    int w = 0, h = 0;
    EXPECT_EQ(view->GetPlayer()->GetVideoSize(8, &w, &h), 0);
    EXPECT_EQ(view->GetVideoCell(9), nullptr);
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(host.panelShowsBeforeOpened, 1) << "the Video tab comes up before the play";
    EXPECT_EQ(host.pickerItems, std::vector<int>{0});
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(view->GetVideoCell(i)->isVisible()) << i;
}

// An unplugged camera's empty file leaves its cell empty without a word; a
// channel file with data that does not open says so in its cell.
TEST_F(DlgVideoTest, AnUnreadableChannelFileIsNamedInItsCell)
{
    TestRecording damaged = WriteTestRecording("damaged", 4, 2, 10, 30);
    const QString path = QString::fromUtf8(damaged.record.group.szPath[1]);
    const QString kept = path + ".kept";
    ASSERT_TRUE(QFile::rename(path, kept));
    struct Case {
        QByteArray content;
        bool named;
    } cases[] = {{QByteArray(), false}, {QByteArray(4096, '\x5a'), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.size());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        UseList({&damaged});
        ASSERT_EQ(view->PlayIndex(0), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view->GetVideoCell(i)->GetView()->GetNote().isEmpty(), i != 1 || !c.named)
                << i;
        view->Stop();
        EXPECT_TRUE(view->GetVideoCell(1)->GetView()->GetNote().isEmpty());
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(kept, path));
}

TEST_F(DlgVideoTest, AnEmptyChannelFileLeavesItsCellEmpty)
{
    // A recorder leaves an empty file for a camera that is unplugged.
    TestRecording gap = WriteTestRecording("gap", 4, 2, 10, 0);
    CSetting::GetInstance()->SetLoop(0);
    for (int empty : {0, 2}) {
        SCOPED_TRACE(empty);
        const QString path = QString::fromUtf8(gap.record.group.szPath[empty]);
        const QString kept = path + ".kept";
        ASSERT_TRUE(QFile::rename(path, kept));
        QFile(path).open(QIODevice::WriteOnly);
        UseList({&gap});
        ASSERT_EQ(view->PlayIndex(0), 1);
        EXPECT_TRUE(view->IsOpen());
        view->GetPlayer()->Pause(1);
        EXPECT_EQ(view->GetSoundChannel(), empty == 0 ? 1 : 0)
            << "the selected first cell's sound, or the first channel's that plays";
        EXPECT_EQ(view->GetPlayer()->GetSoundChannel(), view->GetSoundChannel());
        // The other cells show their pictures; the empty one stays black.
        auto brightness = [&](int cell) {
            const QPoint middle = view->mapToGlobal(view->GetVideoCell(cell)->geometry().center());
            const QColor colour(GrabScreenArea(QRect(middle, QSize(1, 1))).pixel(0, 0));
            return colour.red() + colour.green() + colour.blue();
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 4; ++i)
                    if (i != empty && brightness(i) <= 60)
                        return false;
                return true;
            },
            15000));
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(view->GetVideoCell(i)->isVisible()) << i;
            // Nothing draws into the empty cell: Qt paints it as an empty one.
            EXPECT_EQ(view->GetVideoCell(i)->GetView()->IsPlaying(), i != empty) << i;
        }
        EXPECT_LE(brightness(empty), 60);
        view->GetPlayer()->Pause(0);
        // The recording plays to its end with the other channels.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->IsOpen(); }, 15000));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(kept, path));
    }
    CSetting::GetInstance()->SetLoop(1);
}

TEST_F(DlgVideoTest, EndOfListLoopsOrStops)
{
    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(1), 1);
    PostEnd(view->GetGeneration());
    EXPECT_TRUE(view->IsOpen());
    EXPECT_EQ(view->GetCurrentIndex(), 0) << "LOOP 1 starts the list again";

    CSetting::GetInstance()->SetLoop(0);
    ASSERT_EQ(view->PlayIndex(1), 1);
    // The engine's own end of the two-second recording.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->IsOpen(); }, 15000));
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_GE(host.stopped, 1);
    CSetting::GetInstance()->SetLoop(1);
}

TEST_F(DlgVideoTest, PositionReadsTheWholeLengthAtTheEnd)
{
    CSetting::GetInstance()->SetLoop(0);
    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(1), 1);
    view->GetPlayer()->Pause(1);
    // The engine's end comes before the second's tick reached the length.
    PostEnd(view->GetGeneration());
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(view->GetCtrlBar()->GetPositionText(), "00:02/00:02");
    const CStaticProgress *seek = view->GetCtrlBar()->GetSeekBar();
    int low = 0, high = 0;
    seek->GetRange(&low, &high);
    EXPECT_EQ(seek->GetPos(), high);
    CSetting::GetInstance()->SetLoop(1);
}

// A day folder of short recordings played on by itself: each engine end
// opens the next and plays it with its sound, through the list and round
// again. Every hand-over opens the next recording, and none is left standing
// with the clock at its start.
TEST_F(DlgVideoTest, PlayRunsOnThroughAListOfShortRecordings)
{
    std::vector<TestRecording> day;
    for (int i = 0; i < 4; ++i) {
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            (TestHome() + "/recordings/short").toStdString() + std::to_string(i),
            {2026, 5, 4, 11, i, 0}, 1, 4);
        plan.audio = recwriter::AudioKind::G711Mu;
        plan.fps = 10;
        plan.keyInterval = 10;
        plan.durationMs = 400;
        day.push_back(WriteTestRecording(plan, recwriter::Format::Grec));
    }
    std::vector<FileGroupEx> list;
    for (int round = 0; round < 10; ++round)
        for (const TestRecording &r : day)
            list.push_back(r.record);
    view->SetFileList(list);
    view->SetPluginName(day[0].plugin);
    ASSERT_EQ(view->PlayIndex(0), 1);
    for (int i = 1; i < int(list.size()); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetCurrentIndex() == i; }, 15000))
            << "standing at " << view->GetCurrentIndex() << ", open " << view->IsOpen()
            << ", position " << view->GetCtrlBar()->GetPositionText().toStdString();
        EXPECT_TRUE(view->IsOpen());
    }
}

TEST_F(DlgVideoTest, StaleEndMessageIsIgnored)
{
    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(0), 1);
    const unsigned earlier = view->GetGeneration();
    ASSERT_EQ(view->PlayIndex(1), 1);
    PostEnd(earlier);
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_TRUE(view->IsOpen());
    PostToEngineReceiver(view->GetReceiverId() + 1000, WM_END_OF_FILE, view->GetGeneration(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetCurrentIndex(), 1) << "an unknown receiver gets nothing";
}

TEST_F(DlgVideoTest, AFailedOpenLeavesNoTimesOnTheControlBar)
{
    // The bar starts with a range of its own; a recording that then fails
    // to open, first or after another, must not leave one behind.
    FileGroupEx gone = g_first.record;
    for (int i = 0; i < gone.group.nCount; ++i)
        std::snprintf(gone.group.szPath[i], REELFMT_PATH_LEN, "/nonexistent/%d.grec", i);
    for (bool playedBefore : {false, true}) {
        SCOPED_TRACE(playedBefore ? "after another recording" : "first");
        if (playedBefore) {
            UseList({&g_first});
            ASSERT_EQ(view->PlayIndex(0), 1);
        }
        QString message;
        AnswerNextMessage(&message);
        EXPECT_EQ(view->Play(gone), 0);
        EXPECT_EQ(message, LangText(10501));
        const CDlgCtrlBar *bar = view->GetCtrlBar();
        EXPECT_EQ(bar->GetPeriodText(), QString());
        EXPECT_EQ(bar->GetDateTimeText(), QString());
        EXPECT_EQ(bar->GetPositionText(), "00:00/00:00");
    }
}

// Counts the paints of a cell's own empty picture (Qt paints a view only
// while the engine does not draw into it).
class EmptyPaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !static_cast<CWndView *>(watched)->IsPlaying())
            ++paints;
        return false;
    }
};

TEST_F(DlgVideoTest, CellsKeepTheirPicturesFromOneRecordingToTheNext)
{
    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(0), 1);
    EmptyPaintCounter counter;
    for (int i = 0; i < 4; ++i)
        view->GetVideoCell(i)->GetView()->installEventFilter(&counter);
    // The hand-over at the end, and a recording chosen while one plays.
    PostEnd(view->GetGeneration());
    ASSERT_EQ(view->GetCurrentIndex(), 1);
    ASSERT_EQ(view->PlayIndex(0), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "the cells were emptied between two recordings";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(view->GetVideoCell(i)->GetView()->IsPlaying()) << i;

    // A next recording that does not open leaves nothing of the last one.
    FileGroupEx gone = g_second.record;
    for (int i = 0; i < gone.group.nCount; ++i)
        std::snprintf(gone.group.szPath[i], REELFMT_PATH_LEN, "/nonexistent/%d.grec", i);
    QString message;
    AnswerNextMessage(&message);
    EXPECT_EQ(view->Play(gone), 0);
    EXPECT_GE(counter.paints, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(view->GetVideoCell(i)->GetView()->IsPlaying()) << i;
}

TEST_F(DlgVideoTest, AnIdleBarIsClearedAndAPlayingOneKept)
{
    // A start file that no reader opens never reaches the engine: the bar
    // must still lose the range it was made with.
    ASSERT_FALSE(view->GetCtrlBar()->GetPeriodText().isEmpty());
    view->ClearIdleControlBar();
    EXPECT_EQ(view->GetCtrlBar()->GetPeriodText(), QString());
    UseList({&g_first});
    ASSERT_EQ(view->PlayIndex(0), 1);
    const QString playing = view->GetCtrlBar()->GetPeriodText();
    ASSERT_FALSE(playing.isEmpty());
    view->ClearIdleControlBar();
    EXPECT_EQ(view->GetCtrlBar()->GetPeriodText(), playing);
}

TEST_F(DlgVideoTest, PlayWhileClosed)
{
    UseList({});
    view->OnPlayCommand(1115);
    EXPECT_FALSE(view->IsOpen()) << "an empty list plays nothing";

    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(1), 1);
    view->OnPlayCommand(1116);
    EXPECT_FALSE(view->IsOpen());
    view->OnPlayCommand(1115);
    EXPECT_TRUE(view->IsOpen());
    EXPECT_EQ(view->GetCurrentIndex(), 1) << "the current record plays again";
    view->OnPlayCommand(1115);
    EXPECT_TRUE(view->GetPlayer()->IsPaused());
}

// The record menu removes the recording that plays, then the filter hands
// the view the list without it: nothing is open, the bar shows no recording
// and play starts none until one is chosen.
TEST_F(DlgVideoTest, RemovingThePlayingRecordingLeavesNothingToPlay)
{
    UseList({&g_first, &g_second});
    ASSERT_EQ(view->PlayIndex(1), 1);
    view->SetClipMarks(1000, 2000, true);
    view->CloseRemovedRecording();
    view->EditFileList().erase(view->EditFileList().begin() + 1);
    UseList({&g_first});

    const CDlgCtrlBar *bar = view->GetCtrlBar();
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(bar->GetPeriodText(), QString());
    EXPECT_EQ(bar->GetDateTimeText(), QString());
    EXPECT_EQ(bar->GetPositionText(), "00:00/00:00");
    int a = 0, b = 0;
    view->GetClipMarks(&a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(view->GetCurrentRecord(), nullptr);
    view->OnPlayCommand(1115);
    EXPECT_FALSE(view->IsOpen()) << "play starts no other recording";
    view->OnPlayCommand(1149);
    EXPECT_FALSE(view->IsOpen());

    // A recording chosen again is current as before.
    ASSERT_EQ(view->PlayIndex(0), 1);
    EXPECT_FALSE(bar->GetPeriodText().isEmpty());
    view->OnPlayCommand(1116);
    view->OnPlayCommand(1115);
    EXPECT_TRUE(view->IsOpen());
    EXPECT_EQ(view->GetCurrentIndex(), 0);
}

TEST_F(DlgVideoTest, SeekDragKeepsThePauseState)
{
    UseList({&g_first});
    ASSERT_EQ(view->PlayIndex(0), 1);
    CStaticProgress *seek = view->GetCtrlBar()->GetSeekBar();

    view->OnPlayCommand(1115); // pause
    ASSERT_TRUE(view->GetPlayer()->IsPaused());
    SeekBarMessage(WM_PROGRESS_DOWN, 0);
    // Drag messages come faster than seeks are made: those that came before
    // the queued seek ran give one seek, to where the bar is then.
    for (int pos : {200, 500, 1000}) {
        seek->SetPos(pos);
        SeekBarMessage(WM_PROGRESS_DRAG, pos);
    }
    EXPECT_EQ(host.trackDeletes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.trackDeletes, 1);
    EXPECT_NEAR(view->GetPlayTime(), 1000, 400);
    // The release seeks at once and overtakes a drag's seek still queued.
    seek->SetPos(1500);
    SeekBarMessage(WM_PROGRESS_DRAG, 1500);
    SeekBarMessage(WM_PROGRESS_UP, 1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.trackDeletes, 2);
    EXPECT_TRUE(view->GetPlayer()->IsPaused()) << "a paused recording stays paused";
    EXPECT_NEAR(view->GetPlayTime(), 1500, 400);

    view->OnPlayCommand(1115); // play
    SeekBarMessage(WM_PROGRESS_DOWN, 0);
    EXPECT_TRUE(view->GetPlayer()->IsPaused()) << "held while dragging";
    SeekBarMessage(WM_PROGRESS_UP, 500);
    EXPECT_FALSE(view->GetPlayer()->IsPaused()) << "a playing one resumes";
}

TEST_F(DlgVideoTest, PlayAtATime)
{
    UseList({&g_first});
    const INT64 start = SystemTimeToTime64(g_first.record.group.stStart, true);
    // The record plays on at once, so one played from its beginning is as far
    // in as the call took (on a busy machine that can be long).
    QElapsedTimer call;
    call.start();
    SendWndMessage(view.get(), WM_PLAY_AT_TIME, 1034, static_cast<LPARAM>(start - 200));
    ASSERT_TRUE(view->IsOpen()) << "200 s before the start plays the record";
    EXPECT_LT(view->GetPlayTime(), 900 + call.elapsed()) << "from its beginning";

    view->Stop();
    call.restart();
    view->PlayAtTime(start + 2 + 100); // after its end: a candidate, from the start
    ASSERT_TRUE(view->IsOpen());
    EXPECT_LT(view->GetPlayTime(), 900 + call.elapsed());

    view->Stop();
    view->PlayAtTime(start + 1);
    ASSERT_TRUE(view->IsOpen());
    EXPECT_GE(view->GetPlayTime(), 900);

    view->Stop();
    EXPECT_EQ(view->PlayAtTime(start + 3600), 0);
    EXPECT_FALSE(view->IsOpen());
    SendWndMessage(view.get(), WM_PLAY_AT_TIME, 1035, static_cast<LPARAM>(start));
    EXPECT_FALSE(view->IsOpen()) << "other wParam values do nothing";
}

TEST_F(DlgVideoTest, SoundFollowsASelectionWithAChannel)
{
    UseList({&g_first});
    ASSERT_EQ(view->PlayIndex(0), 1);
    view->SelectCell(2);
    EXPECT_EQ(view->GetPlayer()->GetSoundChannel(), 2);
    view->SetLayout9();
    view->SelectCell(6); // no channel here: the sound stays on channel 0
    EXPECT_EQ(view->GetSoundChannel(), 0);
    EXPECT_EQ(view->GetPlayer()->GetSoundChannel(), 0);
    EXPECT_FALSE(view->GetPlayer()->IsSoundOff());
}

TEST_F(DlgVideoTest, OnePictureLayoutKeepsTheSelectedCellOnResize)
{
    view->SelectCell(3);
    view->SetLayout1();
    EXPECT_TRUE(view->GetVideoCell(3)->isVisible());
    view->resize(900, 650);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->GetVideoCell(3)->isVisible());
    EXPECT_FALSE(view->GetVideoCell(0)->isVisible());
    EXPECT_EQ(view->GetVideoCell(3)->geometry().width(), 900 - 4 - 2);
    view->SetLayout4();
}

// The first double click after a layout button toggles, whatever the double
// clicks before it left behind.
TEST_F(DlgVideoTest, DoubleClickAfterALayoutButtonToggles)
{
    const auto shown = [&] {
        std::vector<int> cells;
        for (int i = 0; i < CDlgVideo::kCells; ++i)
            if (view->GetVideoCell(i)->isVisible())
                cells.push_back(i);
        return cells;
    };
    view->OnPlayCommand(1124); // nine pictures
    view->OnCellDblClk(2);
    ASSERT_EQ(shown(), std::vector<int>{2});

    view->OnPlayCommand(1122); // one picture
    view->OnPlayCommand(1124); // nine pictures
    ASSERT_EQ(shown().size(), 9u);
    view->OnCellDblClk(5);
    EXPECT_EQ(shown(), std::vector<int>{5});
    EXPECT_EQ(view->GetSelectedCell(), 5);

    view->OnPlayCommand(1122);
    view->OnCellDblClk(view->GetSelectedCell());
    EXPECT_EQ(shown().size(), 9u) << "from one picture a double click brings the grid back";
    view->OnPlayCommand(1123);
}

TEST_F(DlgVideoTest, ScreenshotBesideTheMap)
{
    ASSERT_EQ(MAP_Initialize(), 0);
    qputenv("CORVANE_MAPTYPE_INI", (TestHome() + "/no-tiles.ini").toUtf8());
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(&window);
    auto *mapHost = new QWidget(&window);
    mapHost->setMinimumWidth(360);
    layout->addWidget(view.get(), 3);
    layout->addWidget(mapHost, 2);
    window.resize(1200, 620);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    CGMap map;
    const double lon = 8.5417, lat = 47.3769;
    ASSERT_TRUE(map.InitMap(0, static_cast<uintptr_t>(mapHost->winId()), 16,
                            QString::number(lon, 'f', 7), QString::number(lat, 'f', 7),
                            GetMapTypeList()));
    map.InsertTrack();
    GpsInfo gps{};
    gps.nValid = 1;
    gps.nSpeedUnit = 1;
    for (int i = 0; i <= 20; ++i) {
        gps.dLongitude = lon - 0.002 + i * 0.0002;
        gps.dLatitude = lat - 0.001 + (i % 7) * 0.0002;
        gps.wSpeed = static_cast<WORD>(4000 + i * 10);
        gps.wCourse = 80;
        map.UpdateVehicle(1, "CV0001", QString::number(gps.dLongitude, 'f', 7),
                          QString::number(gps.dLatitude, 'f', 7), "40.0 km/h", 2, &gps, nullptr,
                          SYSTEMTIME{2026, 5, 1, 4, 8, 30, static_cast<WORD>(i), 0}, "Ann");
    }
    map.SetCenter(QString::number(lon, 'f', 7), QString::number(lat, 'f', 7));

    UseList({&g_first});
    ASSERT_EQ(view->PlayIndex(0), 1);
    QTest::qWait(1500);
    const QImage shot = GrabScreenArea(QRect(0, 0, 1200, 620));
    EXPECT_TRUE(SaveScreenshot(shot, "playback_view_with_map"));

    // The engine's picture covers the middle of cell 0 (not the black of an
    // empty cell), and the map's side is drawn.
    const QRect cell = view->GetVideoCell(0)->geometry();
    const QPoint middle = view->mapTo(&window, cell.center());
    const QColor picture(shot.pixel(middle));
    EXPECT_GT(picture.red() + picture.green() + picture.blue(), 60) << "no picture in cell 0";
    const QPoint mapPoint = mapHost->mapTo(&window, QPoint(20, mapHost->height() - 60));
    EXPECT_NE(QColor(shot.pixel(mapPoint)), QColor(Qt::black));
    view->Stop();
    map.FreeMap();
    view->setParent(nullptr);
}

} // namespace
