// A screenshot of each dialog on a private Xvfb server (skipped when Xvfb is
// not installed), saved in the build folder's "screenshots" under the
// dialog's class name for a look by eye.
#include "PeripheryTestUtil.h"
#include "ScreenshotFile.h"
#include "TestProgramMain.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/settings/AboutDlg.h"
#include "corvane/settings/ConfigDlg.h"
#include "corvane/settings/DlgFileRelation.h"
#include "corvane/settings/DlgRelation.h"
#include "corvane/settings/DlgStautsWndSetup.h"
#include "corvane/settings/DlgUserInfo.h"
#include "corvane/settings/DlgUserMgr.h"
#include "uiskin/PathManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Points the settings and user folders into a temporary folder, so the dialogs show this run's
// data and the user's own files are not touched.
class DialogScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_PROGRAM_DISPLAY();
        QDir().mkpath(m_dir.path() + "/config");
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        const QString program = m_dir.path() + "/program/";
        QDir().mkpath(program);
        // The theme is linked into the private program folder, and the path manager is rooted at
        // the build's binary folder, so the dialogs find their skin.
        QFile::link(QStringLiteral(CORVANE_BIN_DIR "/Theme"), program + "Theme");
        CPathManager::ReplaceInstance(
            std::make_unique<CPathManager>(std::string(CORVANE_BIN_DIR) + "/"));
        InitSettingsInProgramFolder(program);
        // The user manager is rebuilt on first use, under the new XDG folders.
        CUserMgr::DestroyInstance();
    }
    // The user, settings and language instances are dropped, so none of them outlives the
    // temporary folder.
    void TearDown() override
    {
        CUserMgr::DestroyInstance();
        CSetting::DestroyInstance();
        CLanguage::DestroyInstance();
    }

    // Shows the dialog, grabs it from the screen and saves <name>.png.
    static void Shoot(QWidget &dialog, const char *name)
    {
        dialog.show();
        dialog.move(40, 40);
        // The 300 ms wait gives the window manager time to map and paint the dialog before the
        // grab. frameGeometry includes the window frame.
        QTest::qWait(300);
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaveScreenArea(dialog.frameGeometry(), name));
        // Hiding it keeps it out of the next dialog's picture.
        dialog.hide();
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(DialogScreenshot, SettingsAboutAndStatusSetup)
{
    CConfigDlg config;
    Shoot(config, "CConfigDlg");
    CAboutDlg about;
    Shoot(about, "CAboutDlg");
    CDlgStautsWndSetup status;
    Shoot(status, "CDlgStautsWndSetup");
}

TEST_F(DialogScreenshot, FileAssociations)
{
    CDlgRelation prompt;
    Shoot(prompt, "CDlgRelation");
    FileGroupEx record;
    // The record is zeroed first, because strcpy fills only the first path.
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.group.szPath[0], "/media/card/20260301/ch1.h264");
    CDlgFileRelation list;
    list.SetRecordList({record});
    Shoot(list, "CDlgFileRelation");
}

TEST_F(DialogScreenshot, UserList)
{
    // Two users give the list dialog rows to draw.
    CUserMgr::GetInstance()->SetUser("operator", "pw");
    CUserMgr::GetInstance()->SetUser("supervisor", "pw");
    CDlgUserMgr users;
    Shoot(users, "CDlgUserMgr");
    CDlgUserInfo info;
    Shoot(info, "CDlgUserInfo");
}

int main(int argc, char **argv)
{
    return RunTestsOnTestProgramDisplay(argc, argv, TestApplication::MadeHere);
}
