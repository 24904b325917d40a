// Screenshots of a popup dialog and of the message box on a private Xvfb
// server (skipped when Xvfb is not installed), saved as PNG in the build
// folder's "screenshots" for a look by eye, and checked at a few pixels.
#include "ScreenshotFile.h"
#include "SkinTestUtil.h"
#include "TestProgramMain.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/DlgPassword.h"
#include "uiskin/PathManager.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

QImage GrabOnScreen(QWidget *window)
{
    QTest::qWait(300);
    QCoreApplication::processEvents();
    return GrabScreenArea(window->frameGeometry());
}

class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_PROGRAM_DISPLAY();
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
    ASSERT_TRUE(SaveScreenshot(shot, "popup_password"));
    const CPathManager &theme = CPathManager::Instance();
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
    ASSERT_TRUE(SaveScreenshot(shot, "message_box"));
    EXPECT_EQ(shot.size(), box.size());
    EXPECT_EQ(box.size(), CDlgMsgTip::BoxSize(box.GetColumns(), box.GetLines()))
        << "two short lines keep the least box";
    const CPathManager &theme = CPathManager::Instance();
    EXPECT_COLOR(shot, 100, 0, RefColor(theme.GetColor(CPathManager::PopupFrame)));
    // Some dark text ink right of the icon.
    const QColor ink = DarkestPixel(shot, QRect(100, 75, shot.width() - 120, shot.height() - 135));
    EXPECT_LT(ink.red(), 120);
}

// A text taller than the screen: the box takes the screen's height and
// scrolls, here to its end.
TEST_F(ScreenshotTest, MessageBoxThatScrolls)
{
    QString text;
    for (int i = 1; i <= 90; ++i)
        text += QString("/media/driver/CARD-0417/2026-05-14/CH%1/2026-05-14-09-30-00_%1.grec %2\n")
                    .arg(i % 16 + 1, 2, 10, QChar('0'))
                    .arg(LangText(20601));
    CDlgMsgTip box(MB_OK);
    box.SetText(text, "Corvane");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_EQ(box.height(), screen.height());
    ASSERT_GT(box.GetScrollRange(), 0);
    QTest::keyClick(&box, Qt::Key_End);
    const QImage shot = GrabOnScreen(&box);
    ASSERT_TRUE(SaveScreenshot(shot, "message_box_scrolled"));
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    return RunTestsOnTestProgramDisplay(argc, argv, TestApplication::MadeHere);
}
