// Screenshots of a popup dialog and of the message box on a private Xvfb
// server (skipped when Xvfb is not installed), saved as PNG in the build
// folder's "screenshots" for a look by eye, and checked at a few pixels.
#include "SkinTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/widgets/DlgMsgTip.h"
#include "corvane/foundation/widgets/DlgPassword.h"
#include "uiskin/PathManager.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Pid of the started Xvfb, or -1 while none runs; inside the forked child it is 0.
pid_t g_xvfb = -1;

// Returns the first of two fixed paths that is executable, or an empty string when neither is.
std::string FindXvfb()
{
    for (const char *candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return std::string();
}

// Starts Xvfb on a free display it picks itself; returns the display name.
std::string StartXvfb()
{
    const std::string xvfb = FindXvfb();
    if (xvfb.empty())
        return std::string();
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    g_xvfb = fork();
    if (g_xvfb == 0) {
        // The server goes with the test, even when the test dies, and never
        // holds the test runner's output open.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The child keeps only the write end of the pipe, which it hands to Xvfb.
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // With -displayfd, Xvfb picks a free display and writes its number and a newline to that
        // descriptor.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", static_cast<char *>(nullptr));
        // Reached only when exec fails. The child's write end closes with it, so the parent reads
        // end of file and returns an empty name.
        _exit(127);
    }
    // The parent must close its own write end; otherwise read would never see end of file if Xvfb
    // died without writing.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // A failed fork (-1) or no number read, for example because Xvfb exited early, means there is
    // no display.
    if (g_xvfb < 0 || number.empty())
        return std::string();
    // A number such as 1 becomes the display name ":1".
    return ":" + number;
}

void StopXvfb()
{
    // The guard skips the -1 of a failed fork; waitpid reaps the child so it does not linger.
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = -1;
    }
}

bool g_haveDisplay = false;

QImage GrabOnScreen(QWidget *window)
{
    // The wait gives the window time to be mapped and painted before the grab.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();
    // Grabbing window 0, the whole screen, over the frame geometry takes in the window's frame;
    // RGB32 makes the pixels comparable.
    return window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString ShotPath(const char *name)
{
    const QString folder = QString(CORVANE_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display these tests are skipped, not failed.
        if (!g_haveDisplay)
            GTEST_SKIP() << "Xvfb is not available";
        // The generated theme when the build made it, else the defaults.
        CPathManager::ReplaceInstance(
            std::make_unique<CPathManager>(std::string(CORVANE_BIN_DIR) + "/"));
        CLanguage::GetInstance()->Load(QString(CORVANE_SOURCE_DIR) +
                                       "/src/corvane/res/language/english");
    }
};

} // namespace

TEST_F(ScreenshotTest, PopupDialog)
{
    CDlgPassword prompt;
    prompt.move(60, 60);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    const QImage shot = GrabOnScreen(&prompt);
    ASSERT_TRUE(shot.save(ShotPath("popup_password.png")));
    const CPathManager &theme = CPathManager::Instance();
    // Row 0 is the popup frame and row 1 the top of the title, both at the middle column x = 160;
    // (10, 150) lies on the background.
    EXPECT_EQ(shot.size(), QSize(320, 190));
    EXPECT_COLOR(shot, 160, 0, RefColor(theme.GetColor(CPathManager::PopupFrame)));
    EXPECT_COLOR(shot, 160, 1, RefColor(theme.GetColor(CPathManager::TitleTop)));
    EXPECT_COLOR(shot, 10, 150, RefColor(theme.GetColor(CPathManager::PopupBackground)));
}

TEST_F(ScreenshotTest, MessageBox)
{
    CDlgMsgTip box(MB_OKCANCEL);
    box.SetText("The recording could not be opened.\nDo you want to choose another folder?",
                "Corvane");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shot = GrabOnScreen(&box);
    ASSERT_TRUE(shot.save(ShotPath("message_box.png")));
    EXPECT_EQ(shot.size(), CDlgMsgTip::BoxSize(box.GetColumns(), box.GetLines()));
    const CPathManager &theme = CPathManager::Instance();
    EXPECT_COLOR(shot, 100, 0, RefColor(theme.GetColor(CPathManager::PopupFrame)));
    // Some dark text ink right of the icon.
    const QColor ink = DarkestPixel(shot, QRect(100, 75, shot.width() - 120, shot.height() - 135));
    // Red below 120 counts as dark ink.
    EXPECT_LT(ink.red(), 120);
}

int main(int argc, char **argv)
{
    // Temporary XDG folders keep the tests away from the user's real configuration; home lives
    // until main returns.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Test listing needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    std::string display;
    if (!listing)
        display = StartXvfb();
    g_haveDisplay = !display.empty();
    if (g_haveDisplay) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    StopXvfb();
    return result;
}
