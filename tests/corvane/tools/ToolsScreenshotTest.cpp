// Screenshots of the tool windows on a private Xvfb server (skipped when Xvfb
// is not installed), each after real work on a written recording: the
// conversion window after a per-channel clip, the batch window with clips in
// each state, the GPS export window after a KML export. Saved in the build
// folder's "screenshots" for a look by eye.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "ScreenshotFile.h"
#include "TestProgramMain.h"
#include "TrackoutRecordings.h"
#include "WaitFor.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/tools/GPSExport.h"
#include "uiskin/PathManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// Builds a file group from the first written recording: one path per file, channels numbered on
// from firstChannel, and the planned start and duration. The third and last time fields are left
// at 0.
FileGroupEx Record()
{
    const TrackoutRecording &r = TrackoutRecordings()[0];
    FileGroupEx record{};
    FileGroup &group = record.group;
    for (size_t i = 0; i < r.paths.size(); ++i) {
        // Each path is cut to REELFMT_PATH_LEN by snprintf.
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN, "%s", r.paths[i].c_str());
        group.nChannel[i] = r.plan.firstChannel + int(i);
    }
    group.nCount = int(r.paths.size());
    const auto &s = r.plan.start;
    group.stStart = {WORD(s.year),   WORD(s.month),  0, WORD(s.day), WORD(s.hour),
                     WORD(s.minute), WORD(s.second), 0};
    group.nDuration = r.plan.durationMs;
    return record;
}

class ToolsScreenshot : public testing::Test
{
protected:
    // The conversion library is initialised once for the whole suite.
    static void SetUpTestSuite() { CLIPTURN_Initialize(); }
    static void TearDownTestSuite() { CLIPTURN_UnInitialize(); }

    void SetUp() override
    {
        // Without the test program display, the test goes no further.
        REQUIRE_TEST_PROGRAM_DISPLAY();
        const QString program = m_folders.ProgramFolder();
        QDir().mkpath(program);
        // ProgramFolder ends with a separator, so the link is created inside it.
        QFile::link(QStringLiteral(CORVANE_BIN_DIR "/Theme"), program + "Theme");
        CPathManager::ReplaceInstance(
            std::make_unique<CPathManager>(std::string(CORVANE_BIN_DIR) + "/"));
        InitSettingsInProgramFolder(program);
        // Clip and GPS output go into the test's temporary folder, each ending with a separator.
        CSetting::GetInstance()->SetOutputFolder(m_out.path() + "/clips/");
        CSetting::GetInstance()->SetGpsFolder(m_out.path() + "/gps/");
    }

    // Pumps events until busy turns false; it returns false when 120 seconds pass first.
    static bool Run(const std::function<bool()> &busy)
    {
        return WaitFor(
            [&] {
                QApplication::processEvents();
                return !busy();
            },
            std::chrono::seconds(120));
    }

    // Shows the window, grabs it from the screen and saves <name>.png.
    static void Shoot(QWidget &window, const char *name)
    {
        window.show();
        window.move(40, 40);
        // Events are processed after exposure so that the window has painted before its frame
        // area, title bar included, is saved.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenArea(window.frameGeometry(), name));
        window.hide();
    }

    // What a range window shows is whole: every path of its list and both
    // folder edits, and two pickers of the same width.
    static void ExpectShownWhole(const CDlgRangeTask &window, int fileColumn)
    {
        // Each path in fileColumn must fit its section with 8 pixels to spare.
        const QTreeWidget *list = window.GetChannelList();
        const QFontMetrics metrics = list->fontMetrics();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString path = list->topLevelItem(i)->text(fileColumn);
            EXPECT_GE(list->header()->sectionSize(fileColumn), metrics.horizontalAdvance(path) + 8)
                << path.toStdString();
        }
        // Both folder edits must hold text that fits their width with 8 pixels to spare.
        for (const QLineEdit *edit : {window.GetFolderEdit(), window.GetTargetEdit()}) {
            EXPECT_FALSE(edit->text().isEmpty());
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8)
                << edit->text().toStdString();
        }
        // The end picker must be as wide as the start picker and no narrower than its own size
        // hint.
        EXPECT_EQ(window.GetEndPicker()->width(), window.GetStartPicker()->width());
        EXPECT_GE(window.GetEndPicker()->width(), window.GetEndPicker()->sizeHint().width());
    }

    ScopedUserFolders m_folders;
    QTemporaryDir m_out;
    std::vector<int> m_messages;
    // Records every message id and answers IDOK, so no message box waits for a user.
    CDlgRangeTask::MessageFn m_sink = [this](int id, int) {
        m_messages.push_back(id);
        return IDOK;
    };
    // Built once per test, before any test body runs.
    const FileGroupEx m_record = Record();
};

TEST_F(ToolsScreenshot, ConversionAfterAClip)
{
    CDlgConvert window;
    // The sink is set before Create, so no message reaches a box.
    window.SetMessageSink(m_sink);
    window.Create();
    window.SetPluginName(TrackoutRecordings()[0].plugin);
    window.LoadFileGroup(&m_record.group, nullptr);
    window.SetTimeRange(2, 4);
    window.GetStartButton()->click();
    // The conversion runs until IsConverting turns false; exactly one message, 11082, must come
    // during it.
    ASSERT_TRUE(Run([&] { return window.IsConverting(); }));
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    // Column 1 of the second channel row shows the picture size once the clip is made.
    EXPECT_FALSE(window.GetChannelList()->topLevelItem(1)->text(1).isEmpty()) << "picture size";
    Shoot(window, "tools-convert");
    // The checks run after Shoot, using the widths the window had while shown.
    ExpectShownWhole(window, 2);
}

TEST_F(ToolsScreenshot, BatchWithClipsInEachState)
{
    CDlgConvertBatch window;
    window.SetMessageSink(m_sink);
    window.Create();
    window.SetPluginName(TrackoutRecordings()[0].plugin);
    // A 50-ms poll keeps the run short.
    window.SetPollInterval(50);
    for (int start : {0, 4, 8, 12})
        window.AddClip(&m_record, start, start + 2);
    window.GetModel()->SetChecked(2, false);
    window.GetModel()->SetChecked(3, false);
    window.GetStartButton()->click();
    ASSERT_TRUE(Run([&] { return window.IsRunning(); }));
    // After the run, rows 3 and 2 are set by hand to "not converted" and "failed" with a reason,
    // so the shot shows every state.
    window.GetModel()->SetState(3, CBatchClipModel::kStateNotConverted);
    window.GetModel()->SetChecked(3, true);
    window.GetModel()->SetState(2, CBatchClipModel::kStateFailed, "The task could not be opened.");
    Shoot(window, "tools-batch");
    const QTableView *list = window.GetList();
    const QString path = window.RowText(0, CBatchClipModel::kColFile);
    EXPECT_GE(list->horizontalHeader()->sectionSize(CBatchClipModel::kColFile),
              list->fontMetrics().horizontalAdvance(path) + 8);
    // The longest state text, that of row 3, must fit its column with 8 pixels to spare.
    EXPECT_GE(list->columnWidth(CBatchClipModel::kColState),
              list->fontMetrics().horizontalAdvance(window.RowText(3, CBatchClipModel::kColState)) +
                  8);
    // The window must fit the available screen width.
    EXPECT_LE(window.width(), window.screen()->availableGeometry().width());
}

TEST_F(ToolsScreenshot, GpsExportAfterAKmlFile)
{
    CGPSExport window;
    window.SetMessageSink(m_sink);
    window.Create();
    window.SetPluginName(TrackoutRecordings()[0].plugin);
    window.LoadFileGroup(&m_record.group);
    // The KML kind makes the export write a KML file.
    window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindKml);
    window.GetStartButton()->click();
    // The export runs until IsBusy turns false; exactly one message, 11082, must come during it.
    ASSERT_TRUE(Run([&] { return window.IsBusy(); }));
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    Shoot(window, "tools-gps-export");
    ExpectShownWhole(window, 1);
}

} // namespace

int main(int argc, char **argv)
{
    return RunTestsOnTestProgramDisplay(argc, argv, TestApplication::MadeByTheTests);
}
