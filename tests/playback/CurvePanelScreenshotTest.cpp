// The playback view over the curve panel playing a written ".grec" recording
// under Xvfb: the recording's status records reach the speed curve through
// the status samples. (A ".grec" G-sensor record shares the stamp of the GPS
// record before it, and the engine hands on only records later than the last
// one, so no G-sensor sample of a ".grec" file reaches the curves.)
#include "EngineRecording.h"
#include "PlaybackTestEnv.h"
#include "ScreenshotFile.h"
#include "corvane/mainwnd/StatusSamples.h"
#include "corvane/playback/DlgCurve.h"
#include "corvane/playback/DlgVideo.h"
#include "corvane/playback/PlaybackHost.h"
#include "corvane/playback/PlaybackLibrary.h"
#include "corvane/playback/WndSensor.h"
#include "corvane/playback/WndSpeedCurve.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// The parts of the main window the view and the samples need.
class SampleHost : public QObject, public IPlaybackHost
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
    void OnFileOpened(const FileInfo &info) override { curves->OnFileOpened(info); }
    void OnPlayStopped() override {}
    BFrameCallBack GetStatusCallback() const override { return &CStatusSamples::StatusRecordProc; }
    void *GetStatusUser() override { return static_cast<QObject *>(this); }
    void SelectPickerItem(int) override {}
    void SetSensorDay(const FileInfo &info) override { curves->GetSensor()->SetDay(info.stStart); }
    void ClearSensor() override { curves->GetSensor()->Clear(); }
    void RemoveCurvesAfter(int) override {}
    void DeleteMapTrack() override {}
};

} // namespace

TEST(CurvePanelScreenshot, PlayingRecordingFillsTheSpeedCurve)
{
    if (!HaveTestDisplay())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_EQ(InitPlaybackLibrary(), 0);
    const TestRecording recording = WriteTestRecording("curves", 1, 60, 8, 30, 100);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *view = new CDlgVideo(&window);
    auto *curves = new CDlgCurve(&window);
    layout->addWidget(view, 7);
    layout->addWidget(curves, 3);
    SampleHost host;
    host.curves = curves;
    host.samples.SetCurves(curves);
    host.samples.SetView(view);
    view->SetHost(&host);
    view->OnInitDialog();
    window.resize(1000, 700);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    view->SetFileList({recording.record});
    view->SetPluginName(recording.plugin);
    ASSERT_EQ(view->PlayIndex(0), 1);
    // Ten status records a second: wait for fifteen seconds of them, however
    // slowly the machine plays.
    CWndSpeedCurve *speed = curves->GetSpeedCurve();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return speed->GetCurve().GetPoints().size() >= 150; }, 90000));
    EXPECT_DOUBLE_EQ(speed->GetTimeScale().GetStart(), 8 * 3600 + 30 * 60)
        << "the curves show the recording's time";
    const CurvePoint first = speed->GetCurve().GetPoints().front();
    EXPECT_GE(first.x, 8 * 3600 + 30 * 60);
    EXPECT_LE(first.x, 8 * 3600 + 31 * 60);

    QTest::qWait(300);
    const QImage withSpeed = GrabScreenArea(QRect(0, 0, 1000, 700));
    view->Stop();
    EXPECT_TRUE(SaveScreenshot(withSpeed, "curve_panel"));

    // Red speed line pixels in the speed curve's plot.
    const QRect plot = curves->geometry().adjusted(204, 30, -44, -22);
    int red = 0;
    for (int y = plot.top(); y < plot.bottom(); ++y)
        for (int x = plot.left(); x < plot.right(); ++x) {
            const QColor c = withSpeed.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20) << "no speed line drawn";
}
