// The main window's video panel playing written recordings under Xvfb: the
// recordings' status records reach the speed and G-sensor curves through the
// status samples, and pictures of the panel go to build/screenshots.
#include "EngineRecording.h"
#include "PlaybackTestEnv.h"
#include "ScreenshotFile.h"
#include "corvane/app/DlgTop.h"
#include "corvane/app/StatusSamples.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/view/DlgPanelVideo.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/view/PanelVideoOwner.h"
#include "corvane/view/PlaybackHost.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// The parts of the main window the panel, the view and the samples need.
class PanelHost : public QObject, public IPlaybackHost, public IPanelVideoOwner
{
public:
    CStatusSamples samples;
    CDlgCurve *curves = nullptr;

    bool event(QEvent *e) override { return samples.HandleSample(e) || QObject::event(e); }

    QObject *GetMainWindow() override { return this; }
    void ToggleFullScreen() override {}
    bool IsMaximized() const override { return true; }
    QImage GetVideoBackground() const override { return QImage(); }
    bool ShowSystemSettings() override { return false; }
    void CenterMapOnFirstGps(CDlgVideo *) override {}
    void ShowVideoPanel() override {}
    void OnFileOpened(const FileInfo &info) override { curves->OnFileOpened(info); }
    void OnPlayStopped() override {}
    BFrameCallBack GetStatusCallback() const override { return &CStatusSamples::StatusRecordProc; }
    void *GetStatusUser() override { return static_cast<QObject *>(this); }
    void SelectPickerItem(int) override {}
    void SetSensorDay(const FileInfo &info) override { curves->GetSensor()->SetDay(info.stStart); }
    void ClearSensor() override { curves->GetSensor()->Clear(); }
    void RemoveCurvesAfter(int) override {}
    void DeleteMapTrack() override {}

    bool OnEscape() override { return false; }
    QObject *GetKeyReceiver() override { return this; }
    bool GetTabRects(QRect *, QRect *) const override { return false; }
    CGMap *GetMap() override { return nullptr; }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

constexpr int kSensorItem = 2003; // the tree's G-sensor row

bool WaitUntil(const std::function<bool()> &done, int ms = 90000)
{
    return QTest::qWaitFor(done, ms);
}

int SecondOfDay(const recwriter::RecordingPlan &plan, int offset)
{
    return plan.start.hour * 3600 + plan.start.minute * 60 + plan.start.second + offset;
}

// Pixels of a colour (within a small tolerance) inside a rectangle.
int CountColour(const QImage &image, const QRect &area, QColor want)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                 std::abs(c.blue() - want.blue()) < 40;
        }
    return n;
}

class CurvePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TestDisplayFailure(), "");
        if (!HaveTestDisplay())
            GTEST_SKIP() << "no Xvfb";
        ASSERT_EQ(InitPlaybackLibrary(), 0);
        m_panel = std::make_unique<CDlgPanelVideo>();
        m_panel->SetOwner(&m_host);
        m_panel->OnInitDialog();
        m_panel->GetVideo()->SetHost(&m_host);
        m_host.curves = m_panel->GetCurvePanel();
        m_host.samples.SetCurves(m_host.curves);
        m_host.samples.SetView(m_panel->GetVideo());
        PaintCounter panelPaints(m_panel.get());
        PaintCounter curvePaints(Speed());
        // Where the main window puts the panel on this screen: below the top
        // bar, inside the window's one-pixel border.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_panel->setGeometry(1, CDlgTop::kHeight, screen.width() - 2, screen.height() - 61);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        ASSERT_TRUE(WaitUntil([&] { return panelPaints.count > 0 && curvePaints.count > 0; }))
            << "the panel never painted";
    }
    void TearDown() override
    {
        if (m_panel)
            m_panel->GetVideo()->Stop();
    }

    void Play(const TestRecording &recording)
    {
        CDlgVideo *view = m_panel->GetVideo();
        view->SetFileList({recording.record});
        view->SetPluginName(recording.plugin);
        ASSERT_EQ(view->PlayIndex(0), 1);
    }
    static recwriter::RecordingPlan Plan(const std::string &name, int hour, int seconds,
                                         int channels)
    {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan((TestHome() + "/recordings/").toStdString() + name,
                                {2026, 5, 4, hour, 30, 0}, seconds, channels);
        plan.fps = 10;
        plan.keyInterval = 10;
        plan.statusLayout = recwriter::GrecStatusLayout::Typed;
        return plan;
    }

    CWndSpeedCurve *Speed() const { return m_host.curves->GetSpeedCurve(); }
    CWndSensor *Sensor() const { return m_host.curves->GetSensor(); }
    int LastSpeedSecond() const
    {
        const auto &points = Speed()->GetCurve().GetPoints();
        return points.empty() ? -1 : points.back().x;
    }
    // The curves' pixels as the screen shows them, once they have painted
    // what they hold.
    QImage GrabAfterPaint(QWidget *curve)
    {
        PaintCounter paints(curve);
        curve->update();
        EXPECT_TRUE(WaitUntil([&] { return paints.count > 0; }));
        QCoreApplication::processEvents();
        return GrabScreenArea(QRect(m_panel->mapToGlobal(QPoint(0, 0)), m_panel->size()));
    }
    // A curve window's plot in panel coordinates.
    QRect PlotArea(CWndCurveBase *curve) const
    {
        const RECT &plot = curve->GetAreas().plot;
        return QRect(QPoint(plot.left, plot.top), QPoint(plot.right - 1, plot.bottom - 1))
            .translated(curve->mapTo(m_panel.get(), QPoint(0, 0)));
    }

    PanelHost m_host;
    std::unique_ptr<CDlgPanelVideo> m_panel;
};

} // namespace

// One status record a second; ".grec" (typed records) carries a G-sensor
// sample with each. ".h264" stores its samples without a unit (scale 0), so
// like ".svr", which has none, it leaves the G-sensor curve empty.
TEST_F(CurvePanelTest, WrittenRecordingOfEachFormatFillsTheCurves)
{
    struct Case {
        const char *name;
        recwriter::Format format;
        bool hasSensor;
    } cases[] = {
        {"grec", recwriter::Format::Grec, true},
        {"h264", recwriter::Format::H264, false},
        {"svr", recwriter::Format::Svr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const recwriter::RecordingPlan plan = Plan(std::string("fill-") + c.name, 9, 4, 1);
        const TestRecording recording = WriteTestRecording(plan, c.format);
        ASSERT_NE(recording.plugin[0], '\0');
        Play(recording);
        const int last = SecondOfDay(plan, 3);
        ASSERT_TRUE(WaitUntil([&] {
            return LastSpeedSecond() >= last &&
                   (!c.hasSensor || Sensor()->GetNewest(2).second >= last);
        })) << "speed up to "
            << LastSpeedSecond() << ", G-sensor up to " << Sensor()->GetNewest(2).second;

        // The drive runs at 10 to 80 km/h; the G-sensor shows about 1 g on Z
        // and at most a quarter g on X and Y (1/1024 g).
        for (const CurvePoint &p : Speed()->GetCurve().GetPoints()) {
            EXPECT_GE(p.x, SecondOfDay(plan, 0));
            EXPECT_GE(p.y, 10);
            EXPECT_LE(p.y, 80);
        }
        if (!c.hasSensor) {
            EXPECT_TRUE(Sensor()->GetGroups().empty());
            continue;
        }
        ASSERT_EQ(Sensor()->GetGroups().size(), 1u);
        const SensorDayGroup &day = Sensor()->GetGroups().front();
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_FALSE(day.axes[axis].empty());
            for (const CurvePoint &p : day.axes[axis]) {
                EXPECT_GE(p.x, SecondOfDay(plan, 0));
                if (axis == 2)
                    EXPECT_NEAR(p.y, 1024, 60);
                else
                    EXPECT_LE(std::abs(p.y), 260);
            }
        }
    }
}

TEST_F(CurvePanelTest, PlayingGrecRecordingScreenshots)
{
    const recwriter::RecordingPlan plan = Plan("curves", 8, 60, 4);
    Play(WriteTestRecording(plan, recwriter::Format::Grec));
    // Fifteen seconds of samples, however slowly the machine plays.
    const int until = SecondOfDay(plan, 15);
    ASSERT_TRUE(WaitUntil(
        [&] { return LastSpeedSecond() >= until && Sensor()->GetNewest(0).second >= until; }));
    EXPECT_DOUBLE_EQ(Speed()->GetTimeScale().GetStart(), SecondOfDay(plan, 0))
        << "the curves show the recording's time";

    const QImage speedShot = GrabAfterPaint(Speed());
    EXPECT_GT(CountColour(speedShot, PlotArea(Speed()), QColor(255, 0, 0)), 20)
        << "no speed line drawn";

    // Pick the G-sensor in the tree as the user does.
    CWndTree *tree = m_host.curves->GetTree();
    tree->LayoutRows();
    QPoint sensorRow(-1, -1);
    for (const auto &group : tree->GetGroups())
        for (const TreeItem &item : group)
            if (item.id == kSensorItem)
                sensorRow = QPoint((item.rect.left + item.rect.right) / 2,
                                   (item.rect.top + item.rect.bottom) / 2);
    QTest::mouseClick(tree, Qt::LeftButton, Qt::NoModifier, sensorRow);
    ASSERT_EQ(m_host.curves->GetShownWindow(), CDlgCurve::kSensorWindow);
    const QImage sensorShot = GrabAfterPaint(Sensor());
    for (QColor axis : {QColor(20, 20, 230), QColor(235, 26, 32), QColor(28, 124, 50)})
        EXPECT_GT(CountColour(sensorShot, PlotArea(Sensor()), axis), 20)
            << "no G-sensor line in " << axis.name().toStdString();

    // One picture: the panel with the speed curve, and under it the curve
    // panel a moment later, showing the G-sensor curves.
    const QRect curvePanel(m_host.curves->mapTo(m_panel.get(), QPoint(0, 0)),
                           m_host.curves->size());
    QImage both(speedShot.width(), speedShot.height() + curvePanel.height(), speedShot.format());
    both.fill(QColor(230, 230, 230)); // the panel's grey
    QPainter painter(&both);
    painter.drawImage(0, 0, speedShot);
    painter.drawImage(curvePanel.left(), speedShot.height(), sensorShot.copy(curvePanel));
    painter.end();
    EXPECT_TRUE(SaveScreenshot(both, "curve_panel"));
}
