// The program as a process on a private X server: the hand-off of a folder
// to a running instance, a start nobody answers, a start while the first
// instance closes, several instances with Multi 1, a bare start file name,
// Esc in the open menus, maximise, restore and dragging by the top bar, the
// end on a stop signal, a start path that does not exist, a picture of the
// main window started on a folder of recordings, and a recording whose first
// channel file is empty.
#include "CorvaneProcess.h"
#include "ScreenshotFile.h"
#include "StartupFigures.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "platform/profile.h"
#include "recwriter/RecWriter.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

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

// Screen places on the 1024 x 768 screen with the window maximised: the
// top bar's settings and maximise/restore buttons (the bar lies 1 pixel in),
// a free place of the bar between the tabs and the buttons, and the first
// thumbnail of the file panel.
constexpr int kScreenWidth = 1024;
const QPoint kSettingsButton(kScreenWidth - 1 - 75 + 7, 1 + 5 + 7);
const QPoint kMaxRestoreButton(kScreenWidth - 1 - 37 + 7, 1 + 5 + 7);
const QPoint kFreeBarPlace(600, 30);
const QPoint kFirstThumbnail(296, 250);
// Inside the first and second video cells of four with the window maximised.
const QPoint kEmptyCellPlace(150, 160);
const QPoint kSecondCellPlace(450, 160);
// The control bar's layout buttons: one cell, nine cells.
const QPoint kOneCellButton(361, 527);
const QPoint kNineCellsButton(425, 527);

// Whether the cell around place shows a synthetic recording's strongly
// coloured picture.
bool CellShowsVideo(const QImage &screen, QPoint place)
{
    int coloured = 0, all = 0;
    for (int y = place.y() - 40; y < place.y() + 40; y += 4)
        for (int x = place.x() - 80; x < place.x() + 80; x += 4, ++all) {
            const QColor c(screen.pixel(x, y));
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 40;
        }
    return coloured > all * 6 / 10;
}

QStringList At(QPoint p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

// The window's place and size on the screen, from xdotool.
QRect WindowGeometry(const QString &window)
{
    QString shell;
    if (!Xdotool({"getwindowgeometry", "--shell", window}, &shell))
        return {};
    QRect r;
    for (const QString &line : shell.split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            r.moveLeft(value.toInt());
        else if (line.startsWith("Y="))
            r.moveTop(value.toInt());
        else if (line.startsWith("WIDTH="))
            r.setWidth(value.toInt());
        else if (line.startsWith("HEIGHT="))
            r.setHeight(value.toInt());
    }
    return r;
}

// Presses the left button at from and lets it go at to.
bool Drag(QPoint from, QPoint to)
{
    return Xdotool(At(from) + QStringList{"mousedown", "1"} + At(from + QPoint(5, 5)) + At(to) +
                   QStringList{"mouseup", "1"});
}

// Waits until the screen shows the same picture twice with the top bar
// painted.
QImage SettledScreen()
{
    QImage shot, last;
    WaitFor(
        [&] {
            last = shot;
            shot = GrabScreen();
            return !shot.isNull() && shot == last && qGray(shot.pixel(100, 20)) > 150;
        },
        std::chrono::seconds(60));
    return shot;
}

// Waits until the first cell plays and two pictures agree on the curve tree
// and the strip, which do not change while the recording plays.
QImage PlayingScreen(CorvaneProcess &program)
{
    if (!program.WaitForTrace("CRoadlensDlg::OnFileOpened") ||
        !program.WaitForTrace("CDlgPanelVideo::OnPaint"))
        return {};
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
    return WaitFor(settled, std::chrono::seconds(60)) ? shot : QImage();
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
    // A start on a loaded machine took over 30 s; the limit is for a hang.
    ASSERT_TRUE(second.Process().waitForFinished(120000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    std::printf("second instance ended after %lld ms\n", static_cast<long long>(elapsed));

    EXPECT_TRUE(first.WaitForTrace("StartSearch(" + QDir(folder).absolutePath()))
        << first.Traces().toStdString();
    EXPECT_TRUE(first.IsRunning());
}

TEST_F(ProcessTest, AStartNobodyAnswersGoesOnAsTheFirstInstance)
{
    CorvaneHome home(0);
    // Something takes connections on the socket and never answers.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(home.SocketPath()));
    const QString folder = QString::fromStdString(home.Folder().Sub("unanswered"));
    CorvaneProcess second(home, {folder});
    EXPECT_TRUE(second.WaitForTrace("StartSearch(" + folder)) << second.Traces().toStdString();
    EXPECT_TRUE(second.IsRunning());
}

TEST_F(ProcessTest, AStartWhileTheFirstInstanceClosesRunsItsOwnFolder)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    CorvaneProcess first(home, {});
    WaitUntilListening(home, first);
    ASSERT_TRUE(
        WaitFor([&] { return first.ShownWindows().size() == 1; }, std::chrono::seconds(60)));
    SettledScreen();

    // The user closes it: Esc, and Enter on the question.
    ASSERT_TRUE(Xdotool(At({500, 400}) + QStringList{"key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return first.ShownWindows().size() == 2; }));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    // Once the window has gone the first instance is held where it is,
    // somewhere in its shut-down.
    ASSERT_TRUE(WaitFor([&] { return first.ShownWindows().isEmpty() || !first.IsRunning(); }));
    const qint64 pid = first.Process().processId();
    ::kill(static_cast<pid_t>(pid), SIGSTOP);

    const QString folder = QString::fromStdString(home.Folder().Sub("second"));
    CorvaneProcess second(home, {folder});
    EXPECT_TRUE(second.WaitForTrace("StartSearch(" + folder)) << second.Traces().toStdString();
    EXPECT_TRUE(second.IsRunning());

    ::kill(static_cast<pid_t>(pid), SIGCONT);
    EXPECT_TRUE(first.Process().waitForFinished(30000));
    EXPECT_TRUE(second.IsRunning());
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
    // The engine may draw the first pictures before the panel around them
    // has painted; the panel is hidden until the Video tab opens.
    const QImage shot = PlayingScreen(program);
    ASSERT_FALSE(shot.isNull()) << program.Traces().toStdString();
    EXPECT_TRUE(program.IsRunning());
    EXPECT_TRUE(SaveScreenshot(shot, "video_tab"));
}

// The start-up steps' times by name, from the program's traces.
std::map<std::string, double> StepTimes(const CorvaneProcess &program)
{
    std::map<std::string, double> at;
    for (const StartupStep &step : ReadStartupSteps(program.Traces(), 0))
        at.emplace(step.name, step.ms);
    return at;
}

// What the first pictures do not need waits for them: the map layer comes
// once all four cells drew, and the File tab is never laid out and painted
// before them.
TEST_F(ProcessTest, MapWaitsForTheStartFilesFirstPictures)
{
    CorvaneHome home(0);
    QString file;
    WriteRecordFolder(home.Folder(), 30, &file);
    CorvaneProcess program(home, {file});
    ASSERT_TRUE(program.WaitForTrace("map started")) << program.Traces().toStdString();
    const std::map<std::string, double> at = StepTimes(program);
    // Each cell's first picture; the thumbnails' decoders draw theirs later.
    std::map<int, double> firstDrawn;
    for (const auto &[name, ms] : at) {
        int channel = -1;
        if (std::sscanf(name.c_str(), "first picture drawn, channel %d", &channel) == 1 &&
            (!firstDrawn.count(channel) || ms < firstDrawn[channel]))
            firstDrawn[channel] = ms;
    }
    ASSERT_EQ(firstDrawn.size(), 4u) << program.Traces().toStdString();
    double lastPicture = 0;
    for (const auto &[channel, ms] : firstDrawn)
        lastPicture = std::max(lastPicture, ms);
    EXPECT_GT(at.at("map started"), lastPicture) << program.Traces().toStdString();
    EXPECT_TRUE(!at.count("file tab shown") || at.at("file tab shown") > lastPicture)
        << program.Traces().toStdString();
}

// Without a start file nothing holds the map back.
TEST_F(ProcessTest, WithoutAStartFileTheMapComesOnceTheWindowIsShown)
{
    CorvaneHome home(0);
    CorvaneProcess program(home, {WriteRecordFolder(home.Folder(), 4)});
    ASSERT_TRUE(program.WaitForTrace("map started")) << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("main window shown")) << program.Traces().toStdString();
    const std::map<std::string, double> at = StepTimes(program);
    EXPECT_GT(at.at("map started"), at.at("main window shown"));
}

TEST_F(ProcessTest, AnEmptyStartFileIsNamedInAMessageBox)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    QString file;
    WriteRecordFolder(home.Folder(), 4, &file);
    // A channel file's name, with nothing in it.
    const QString empty = QDir(QString::fromStdString(home.Folder().Sub("empty")))
                              .filePath(QFileInfo(file).fileName());
    {
        QFile out(empty);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    CorvaneProcess program(home, {empty});
    ASSERT_TRUE(program.WaitForTrace("CDlgMsgTip::DoModal(")) << program.Traces().toStdString();
    // The main window and the message box; no search ran.
    EXPECT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }));
    EXPECT_FALSE(program.Traces().contains("StartSearch(")) << program.Traces().toStdString();
    EXPECT_TRUE(program.IsRunning());
}

// A start path that does not exist (a card not inserted behind a file
// association, a typing error) brings the window up with a message naming
// the path; Enter closes the message and the window stays.
TEST_F(ProcessTest, AStartPathThatDoesNotExistIsNamedOverTheWindow)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    WriteRecordFolder(home.Folder(), 2);
    const QString records = QDir::cleanPath(QString::fromStdString(home.Folder().Sub("records")));
    struct Case {
        const char *what;
        QString argument;
        QString named; // the path the message names
    };
    const Case cases[] = {
        {"a file", records + "/no/such/file.grec", records + "/no/such/file.grec"},
        {"a folder", records + "/no/such/folder/", records + "/no/such/folder"},
        {"a mistyped folder beside the working folder", "gre", records + "/gre"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorvaneProcess program(home, {c.argument}, true, records);
        ASSERT_TRUE(program.WaitForTrace("CDlgMsgTip::DoModal(")) << program.Traces().toStdString();
        ASSERT_TRUE(program.WaitForTrace(c.named)) << program.Traces().toStdString();
        const QString shown =
            program.Traces().mid(program.Traces().indexOf("CDlgMsgTip::DoModal("));
        EXPECT_TRUE(shown.contains(c.named)) << shown.toStdString();
        EXPECT_TRUE(program.Traces().contains("main window shown"));
        // The main window and the message box over it.
        EXPECT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }))
            << program.ShownWindows().join(", ").toStdString();
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        EXPECT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 1; }));
        EXPECT_TRUE(program.IsRunning());
        EXPECT_FALSE(program.Traces().contains("StartSearch(")) << program.Traces().toStdString();
    }
}

TEST_F(ProcessTest, WithoutASoundDeviceTheFirstPlaySaysSoAndNoOtherDoes)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    home.SetVariable("SDL_AUDIODRIVER", "no_such_driver");
    QString file;
    WriteRecordFolder(home.Folder(), 2, &file);
    CorvaneProcess program(home, {file});
    // The box names the reason: the driver that is not there.
    ASSERT_TRUE(program.WaitForTrace("no_such_driver")) << program.Traces().toStdString();
    EXPECT_TRUE(program.Traces().contains("CDlgMsgTip::DoModal("));
    EXPECT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }));
    // The box stays open; the next recording of the day plays under it.
    EXPECT_TRUE(WaitFor(
        [&] {
            program.WaitForTrace("CRoadlensDlg::OnFileOpened", std::chrono::milliseconds(0));
            return program.Traces().count("CRoadlensDlg::OnFileOpened") >= 2;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(program.ShownWindows().size(), 2);
}

TEST_F(ProcessTest, BareStartFileNameInItsFolderPlaysAndTheWholeFolderIsRemembered)
{
    CorvaneHome home(0);
    QString file;
    WriteRecordFolder(home.Folder(), 30, &file);
    const QFileInfo info(file);
    CorvaneProcess program(home, {info.fileName()}, true, info.absolutePath());
    ASSERT_FALSE(PlayingScreen(program).isNull()) << program.Traces().toStdString();
    EXPECT_TRUE(program.IsRunning());
    const QString last = QString::fromStdString(
        ReadProfileString(home.IniPath().toStdString(), "CONFIG", "LAST_FOLDER"));
    EXPECT_TRUE(QFileInfo(last).isAbsolute()) << last.toStdString();
    EXPECT_EQ(QDir(last).canonicalPath(), QDir(info.absolutePath()).canonicalPath());
}

TEST_F(ProcessTest, EscInAnOpenMenuClosesTheMenuAndNothingElse)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    CorvaneProcess program(home, {WriteRecordFolder(home.Folder(), 4)});
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    SettledScreen();
    ASSERT_EQ(program.ShownWindows().size(), 1);

    const struct {
        const char *menu;
        QStringList open;
    } cases[] = {
        {"record menu of a thumbnail", At(kFirstThumbnail) + QStringList{"click", "3"}},
        {"settings menu", At(kSettingsButton) + QStringList{"click", "1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(Xdotool(c.open));
        ASSERT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }));
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 1; }));
        // No question comes up after it either.
        QThread::msleep(1000);
        EXPECT_EQ(program.ShownWindows().size(), 1);
        EXPECT_TRUE(program.IsRunning());
    }
}

TEST_F(ProcessTest, RestoreGivesTheNormalSizeAndOnlyTheRestoredWindowMoves)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    CorvaneProcess program(home, {});
    QStringList windows;
    ASSERT_TRUE(WaitFor([&] { return (windows = program.ShownWindows()).size() == 1; },
                        std::chrono::seconds(60)));
    const QString window = windows.first();
    SettledScreen();
    const QRect maximised = WindowGeometry(window);
    ASSERT_EQ(maximised.size(), QSize(kScreenWidth, 768));

    // A maximised window stays where it is.
    ASSERT_TRUE(Drag(kFreeBarPlace, kFreeBarPlace + QPoint(60, 60)));
    QThread::msleep(500);
    EXPECT_EQ(WindowGeometry(window), maximised);

    // Restored: 653 x 437 dialog units in the middle of the screen.
    ASSERT_TRUE(Xdotool(At(kMaxRestoreButton) + QStringList{"click", "1"}));
    QRect normal;
    WaitFor([&] { return (normal = WindowGeometry(window)).size() == QSize(980, 710); });
    EXPECT_EQ(normal.size(), QSize(980, 710));
    EXPECT_EQ(normal.center(), maximised.center());
    // It moves with its top bar.
    ASSERT_TRUE(
        Drag(normal.topLeft() + kFreeBarPlace, normal.topLeft() + kFreeBarPlace + QPoint(40, 30)));
    EXPECT_TRUE(WaitFor([&] { return WindowGeometry(window) == normal.translated(40, 30); }));

    // The window carries the program's icon.
    QString property;
    ASSERT_EQ(RunTool("xprop", {"-id", window, "_NET_WM_ICON"},
                      QString::fromStdString(SharedXvfb().Display()), &property,
                      std::chrono::seconds(30)),
              0);
    EXPECT_TRUE(property.startsWith("_NET_WM_ICON(CARDINAL) = "));
}

TEST_F(ProcessTest, StopSignalEndsCleanlyAndTakesTheTemporaryFolderAlong)
{
    CorvaneHome home(0);
    CorvaneProcess program(home, {WriteRecordFolder(home.Folder(), 4)});
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    // The thumbnails lie in the program's private temporary folder.
    const auto ownFiles = [&] {
        QStringList files;
        QDirIterator it(home.TempPath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    };
    ASSERT_TRUE(WaitFor([&] { return !ownFiles().filter(".bmp").isEmpty(); }))
        << ownFiles().join(' ').toStdString();

    program.Process().terminate();
    ASSERT_TRUE(program.Process().waitForFinished(30000));
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(ownFiles().isEmpty()) << ownFiles().join(' ').toStdString();
}

// A stop signal ends the program at once whatever window is open: the
// message box that an empty start file brings up before the main loop runs,
// or the question of a close in the main loop.
TEST_F(ProcessTest, StopSignalEndsTheProgramWhileAMessageBoxIsOpen)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    const struct {
        const char *name;
        bool startUpBox; // else the close question
        int signalNumber;
    } cases[] = {
        {"SIGTERM, start-up box", true, SIGTERM},
        {"SIGINT, start-up box", true, SIGINT},
        {"SIGTERM, close question", false, SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneHome home(0);
        QStringList arguments;
        if (c.startUpBox) {
            const QString empty = QString::fromStdString(home.Folder().Sub("empty")) +
                                  "2026-05-04-08-00-00_CH01.grec";
            QFile out(empty);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            arguments << empty;
        }
        // Killed on the way out whatever happens.
        CorvaneProcess program(home, arguments);
        if (c.startUpBox) {
            ASSERT_TRUE(program.WaitForTrace("CDlgMsgTip::DoModal("))
                << program.Traces().toStdString();
        } else {
            ASSERT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 1; },
                                std::chrono::seconds(60)));
            SettledScreen();
            ASSERT_TRUE(Xdotool(At({500, 400}) + QStringList{"key", "Escape"}));
        }
        ASSERT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }))
            << program.Traces().toStdString();

        ::kill(static_cast<pid_t>(program.Process().processId()), c.signalNumber);
        ASSERT_TRUE(program.Process().waitForFinished(10000)) << "still running after the signal";
        EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.Process().exitCode(), 128 + c.signalNumber);
    }
}

TEST_F(ProcessTest, AConversionWhoseRecordingFailsToReadSaysSoAndLeavesNoClip)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CorvaneHome home(0);
    const std::string output = home.Folder().Sub("output");
    WritePrivateProfileStringA("CONFIG", "PATH", output.c_str(),
                               home.IniPath().toUtf8().constData());
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(home.Folder().Sub("records/grec"), {2026, 5, 4, 8, 0, 0}, 300, 4);
    plan.width = 176;
    plan.height = 144;
    plan.fps = 5;
    plan.keyInterval = 5;
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    ASSERT_FALSE(paths.empty());
    const QString first = QString::fromStdString(paths.front());
    // A bad stretch in the middle of the recording, far past what the first
    // seconds of play read and away from the header, the index at the end
    // and the last chunk, which opening reads; the conversion, which runs
    // faster than play, gets there first.
    home.Preload(QStringLiteral(CORVANE_READ_FAULT_LIBRARY));
    home.SetVariable("CORVANE_READ_FAULT_PATH", first);
    const qint64 size = QFileInfo(first).size();
    home.SetVariable("CORVANE_READ_FAULT_AFTER", QString::number(size / 2));
    home.SetVariable("CORVANE_READ_FAULT_LENGTH", QString::number(size / 8));

    CorvaneProcess program(home, {first});
    ASSERT_TRUE(program.WaitForTrace("CRoadlensDlg::OnFileOpened"))
        << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("CDlgPanelVideo::OnPaint"));
    SettledScreen();
    // The control bar's conversion button of the maximised window.
    ASSERT_TRUE(Xdotool(At({260, 527}) + QStringList{"click", "1"}));
    QString conversion;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList shown = program.ShownWindows();
        if (shown.size() == 2)
            conversion = shown.back();
        return shown.size() == 2;
    })) << program.Traces().toStdString();
    // Start sits in the window's bottom right corner, inside its margin.
    QRect window;
    ASSERT_TRUE(WaitFor([&] {
        window = WindowGeometry(conversion);
        return window.width() > 400;
    }));
    ASSERT_TRUE(
        Xdotool(At(window.bottomRight() - QPoint(10 + 20, 10 + 10)) + QStringList{"click", "1"}));

    ASSERT_TRUE(program.WaitForTrace("CDlgMsgTip::DoModal(", std::chrono::seconds(120)))
        << program.Traces().toStdString();
    EXPECT_TRUE(program.Traces().contains(
        "CDlgMsgTip::DoModal(The conversion failed: the recording could not be read"))
        << program.Traces().toStdString();
    EXPECT_FALSE(program.Traces().contains("CDlgMsgTip::DoModal(Finished.)"));
    QStringList clips;
    QDirIterator it(QString::fromStdString(output), {"*.avi"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        clips << it.next();
    EXPECT_TRUE(clips.isEmpty()) << clips.join(' ').toStdString();
}

TEST_F(ProcessTest, AnEmptyFirstChannelFileGivesAThumbnailAndAnEmptyCellInEveryLayout)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    // A recorder leaves an empty file for a camera that is unplugged.
    CorvaneHome home(0);
    QString first;
    const QString folder = WriteRecordFolder(home.Folder(), 60, &first);
    {
        QFile out(first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    CorvaneProcess program(home, {folder});
    ASSERT_TRUE(program.WaitForTrace("thumbnails done")) << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    // The File tab's light grey lies where the first cell will be.
    const QImage files = SettledScreen();
    SaveScreenshot(files, "empty_first_channel_files");
    // Its thumbnail is the picture of the first channel that opens.
    EXPECT_TRUE(CellShowsVideo(files, kFirstThumbnail));
    ASSERT_GT(qGray(files.pixel(kEmptyCellPlace)), 150);
    ASSERT_TRUE(Xdotool(At(kFirstThumbnail) + QStringList{"click", "--repeat", "2", "1"}));
    ASSERT_TRUE(program.WaitForTrace("CRoadlensDlg::OnFileOpened"))
        << program.Traces().toStdString();
    // The second cell plays; the first shows the empty cell's picture, never
    // what the File tab left there.
    QImage shot, last;
    const QRect emptyCell(kEmptyCellPlace - QPoint(100, 50), QSize(200, 100));
    const auto settled = [&] {
        last = shot;
        shot = GrabScreen();
        return !last.isNull() && shot.copy(emptyCell) == last.copy(emptyCell) &&
               CellShowsVideo(shot, kSecondCellPlace);
    };
    ASSERT_TRUE(WaitFor(settled, std::chrono::seconds(60))) << program.Traces().toStdString();
    SaveScreenshot(shot, "empty_first_channel");
    // The empty cell's picture is dark grey; the File tab was light grey.
    const auto lightPixels = [](const QImage &screen, const QRect &area) {
        int light = 0;
        for (int y = area.top(); y <= area.bottom(); y += 4)
            for (int x = area.left(); x <= area.right(); x += 4)
                light += qGray(screen.pixel(x, y)) > 150;
        return light;
    };
    EXPECT_EQ(lightPixels(shot, emptyCell), 0);
    // So it stays in the other layouts: nine cells, then the selected (empty)
    // cell alone.
    const struct {
        QPoint button;
        QRect cell;
        const char *name;
    } layouts[] = {
        {kNineCellsButton, {40, 100, 140, 70}, "empty_first_channel_nine"},
        {kOneCellButton, {200, 200, 200, 100}, "empty_first_channel_alone"},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(Xdotool(At(layout.button) + QStringList{"click", "1"}));
        const QImage before = shot;
        ASSERT_TRUE(WaitFor(
            [&] {
                last = shot;
                shot = GrabScreen();
                return shot.copy(layout.cell) != before.copy(layout.cell) &&
                       shot.copy(layout.cell) == last.copy(layout.cell);
            },
            std::chrono::seconds(60)));
        SaveScreenshot(shot, layout.name);
        EXPECT_EQ(lightPixels(shot, layout.cell), 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
