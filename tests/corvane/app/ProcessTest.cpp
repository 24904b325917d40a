// The program as a process on a private X server: the hand-off of a folder
// to a running instance, several instances with Multi 1, and a picture of
// the main window started on a folder of recordings.
#include "CorvaneProcess.h"
#include "ScreenshotFile.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

// A day of two 4-channel ".grec" recordings; the first channel's file of
// the first one.
QString WriteRecordFolder(const TempFolder &home, int seconds, QString *firstFile = nullptr)
{
    const std::string root = home.Sub("records/grec");
    for (int hour : {8, 12}) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root, {2026, 5, 4, hour, 0, 0}, seconds, 4);
        plan.fps = 5;
        plan.keyInterval = 5;
        const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
        if (firstFile && firstFile->isEmpty() && !paths.empty())
            *firstFile = QString::fromStdString(paths.front());
    }
    return QString::fromStdString(root);
}

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const XvfbServer &server = SharedXvfb();
        if (server.GetState() == XvfbServer::State::Absent)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_EQ(server.GetState(), XvfbServer::State::Running) << server.Reason();
    }

    // Starts the first instance and waits until it takes hand-offs.
    static void WaitUntilListening(const CorvaneHome &home, CorvaneProcess &first)
    {
        ASSERT_TRUE(
            WaitFor([&] { return QFileInfo::exists(home.SocketPath()) || !first.IsRunning(); },
                    std::chrono::seconds(60)));
        ASSERT_TRUE(first.IsRunning()) << first.Traces().toStdString();
    }
};

TEST_F(ProcessTest, SecondStartHandsItsFolderOverAndEnds)
{
    CorvaneHome home(0);
    const QString folder = QString::fromStdString(home.Folder().Sub("handed"));
    CorvaneProcess first(home, {});
    WaitUntilListening(home, first);

    QElapsedTimer clock;
    clock.start();
    CorvaneProcess second(home, {folder});
    ASSERT_TRUE(second.Process().waitForFinished(30000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    std::printf("second instance ended after %lld ms\n", static_cast<long long>(elapsed));

    EXPECT_TRUE(first.WaitForTrace("StartSearch(" + QDir(folder).absolutePath()))
        << first.Traces().toStdString();
    EXPECT_TRUE(first.IsRunning());
}

TEST_F(ProcessTest, WithMultiOneBothRun)
{
    CorvaneHome home(1);
    const QString folder = QString::fromStdString(home.Folder().Sub("own"));
    CorvaneProcess first(home, {});
    WaitUntilListening(home, first);
    CorvaneProcess second(home, {folder});
    // The second one runs in full and searches the folder itself.
    EXPECT_TRUE(second.WaitForTrace("StartSearch(" + folder)) << second.Traces().toStdString();
    EXPECT_TRUE(second.IsRunning());
    EXPECT_TRUE(first.IsRunning());
    EXPECT_FALSE(first.Traces().contains(folder));
}

TEST_F(ProcessTest, MainWindowScreenshot)
{
    CorvaneHome home(0);
    const QString folder = WriteRecordFolder(home.Folder(), 4);
    CorvaneProcess program(home, {folder});
    // The search has ended when the busy popup goes.
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();

    // The screen settles once the window has repainted where the popup was.
    QImage shot, last;
    ASSERT_TRUE(WaitFor(
        [&] {
            last = shot;
            shot = GrabScreen();
            return !shot.isNull() && shot == last && qGray(shot.pixel(100, 20)) > 150;
        },
        std::chrono::seconds(60)));
    // The top bar's grey gradient above the panel's light grey.
    EXPECT_GT(qGray(shot.pixel(100, 5)), qGray(shot.pixel(100, 55)));
    EXPECT_TRUE(SaveScreenshot(shot, "main_window"));
}

TEST_F(ProcessTest, OpenedFilePlaysOnTheVideoTab)
{
    CorvaneHome home(0);
    QString file;
    WriteRecordFolder(home.Folder(), 30, &file);
    CorvaneProcess program(home, {file});
    ASSERT_TRUE(program.WaitForTrace("CRoadlensDlg::OnFileOpened"))
        << program.Traces().toStdString();
    // The engine may draw the first pictures before the panel around them
    // has painted; the panel is hidden until the Video tab opens.
    ASSERT_TRUE(program.WaitForTrace("CDlgPanelVideo::OnPaint")) << program.Traces().toStdString();

    // Settled: the first cell plays and two pictures agree on the curve
    // tree and the strip, which do not change while the recording plays.
    const QRect still[] = {{5, 560, 200, 200}, {615, 65, 120, 480}};
    QImage shot, last;
    const auto settled = [&] {
        last = shot;
        shot = GrabScreen();
        if (last.isNull() || !FirstCellShowsVideo(shot))
            return false;
        for (const QRect &r : still)
            if (shot.copy(r) != last.copy(r))
                return false;
        return true;
    };
    ASSERT_TRUE(WaitFor(settled, std::chrono::seconds(60)));
    EXPECT_TRUE(program.IsRunning());
    EXPECT_TRUE(SaveScreenshot(shot, "video_tab"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
