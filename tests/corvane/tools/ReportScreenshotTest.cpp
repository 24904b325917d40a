// The report and its notes window on the tool screenshots' private Xvfb
// server (skipped without one), grabbed from the screen into the build folder's
// "screenshots" for a look by eye.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "ReportTestUtil.h"
#include "ScreenshotFile.h"
#include "WaitFor.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/DlgPrintNotes.h"
#include "corvane/widgets/WndImg.h"
#include "kartu_api.h"
#include "uiskin/PathManager.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

TEST(ReportScreenshot, ReportBesideItsNotes)
{
    // The program's main runs Qt on the private server when it has one.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Xvfb is not available";
    ScopedUserFolders folders;
    QFile::link(QStringLiteral(CORVANE_BIN_DIR "/Theme"), folders.ProgramFolder() + "Theme");
    CPathManager::ReplaceInstance(
        std::make_unique<CPathManager>(std::string(CORVANE_BIN_DIR) + "/"));
    InitSettingsInProgramFolder(folders.ProgramFolder());
    qputenv("CORVANE_MAPTYPE_INI", (folders.Root() + "/no-tiles.ini").toUtf8());
    ASSERT_EQ(MAP_Initialize(), 0);

    QTemporaryDir pictures;
    TerminalInfo terminal{};
    std::snprintf(terminal.szText[2], 20, "ZH 12");
    std::snprintf(terminal.szText[3], 20, "Meier");
    CDlgGetPicture report;
    report.AddPictureFiles(WriteReportPictures(
        pictures.path(), {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 70, 200)}));
    report.SetTerminalInfo(terminal);
    report.SetVehicle("8.5400000", "47.3700000", "52.0 km/h", 2);
    report.show();
    CDlgPrintNotes *notes = report.GetNotesWindow();
    notes->GetNotesEdit()->setPlainText("Lane change at the junction.");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notes));
    // The vehicle is placed once the map has loaded.
    EXPECT_TRUE(WaitFor(
        [&] {
            QApplication::processEvents();
            return report.GetMap().GetVehicleId() != -1;
        },
        std::chrono::seconds(20)));
    QTest::qWait(200);

    const QRect both = report.frameGeometry().united(notes->frameGeometry());
    const QImage shot = GrabScreenArea(both);
    ASSERT_FALSE(shot.isNull());
    // The first channel picture shows where its window is.
    const QRect first =
        report.GetPictureWindow(0)->geometry().translated(report.pos() - both.topLeft());
    EXPECT_EQ(QColor(shot.pixel(first.center())), QColor(200, 40, 40));
    EXPECT_TRUE(SaveScreenshot(shot, QStringLiteral("report")));
    report.close();
}

} // namespace
