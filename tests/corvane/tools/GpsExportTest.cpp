// The GPS export window on the offscreen platform with the real libTrackout.
#include "corvane/tools/GPSExport.h"

#include "FoundationTestEnv.h"
#include "FullFolder.h"
#include "PeripheryTestUtil.h"
#include "ReadFault.h"
#include "ToolsTestUtil.h"
#include "TrackoutRecordings.h"
#include "WaitFor.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "reelfmt_status.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// Each test gets fresh user folders, an empty output folder set as the GPS folder, and a window
// loaded with the first recording. Messages are recorded by id and answered IDOK rather than
// shown.
class GpsExportWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(m_folders.ProgramFolder());
        // The trailing '/' matters: the tests expect targets of the form folder + '/' + name.
        CSetting::GetInstance()->SetGpsFolder(m_out.path() + '/');
        m_window.SetMessageSink([this](int id, int) {
            m_messages.push_back(id);
            return IDOK;
        });
        m_window.Create();
        m_window.SetPluginName(Recording().plugin);
        m_window.LoadFileGroup(&m_group);
    }

    static const TrackoutRecording &Recording() { return TrackoutRecordings()[0]; }

    // Builds a group from the recording's paths, numbering the channels on from firstChannel. The
    // third time field and the last one are left at 0, between month and day and after seconds.
    static FileGroup MakeGroup()
    {
        const TrackoutRecording &r = Recording();
        FileGroup group{};
        for (size_t i = 0; i < r.paths.size(); ++i) {
            std::snprintf(group.szPath[i], REELFMT_PATH_LEN, "%s", r.paths[i].c_str());
            group.nChannel[i] = r.plan.firstChannel + int(i);
        }
        group.nCount = int(r.paths.size());
        group.stStart = {WORD(r.plan.start.year),
                         WORD(r.plan.start.month),
                         0,
                         WORD(r.plan.start.day),
                         WORD(r.plan.start.hour),
                         WORD(r.plan.start.minute),
                         WORD(r.plan.start.second),
                         0};
        group.nDuration = r.plan.durationMs;
        return group;
    }

    // Starts and waits until the window is idle again.
    void RunToEnd()
    {
        m_window.GetStartButton()->click();
        WaitIdle();
    }
    // The export's progress and end reach the window as events, so events are pumped while
    // waiting. A timeout is an EXPECT failure, so the test still goes on to check the messages.
    void WaitIdle()
    {
        EXPECT_TRUE(WaitFor(
            [&] {
                QApplication::processEvents();
                return !m_window.IsBusy();
            },
            std::chrono::seconds(60)));
    }

    ScopedUserFolders m_folders;
    QTemporaryDir m_out;
    // Declared before m_window, so it is destroyed after it; the window keeps a pointer to it from
    // LoadFileGroup.
    FileGroup m_group = MakeGroup();
    CGPSExport m_window;
    std::vector<int> m_messages;
};

TEST_F(GpsExportWindow, SpreadsheetHasARowPerRecordOfTheRange)
{
    m_window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindSpreadsheet);
    // The range runs from 5 s to 9 s of the recording.
    m_window.SetRange(5, 9);
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    EXPECT_EQ(m_window.GetProgress()->value(), 100);
    const QString name = QString::fromStdString(Recording().paths[0].filename().string());
    const QString first = m_out.path() + '/' + name + ".xlsx";
    EXPECT_EQ(m_window.GetTargetEdit()->text(), first);
    const QStringList rows = SpreadsheetRows(first);
    // SpreadsheetRows gives each row as its cells joined by '|', or nothing when python with
    // openpyxl is missing.
    if (rows.isEmpty())
        GTEST_SKIP() << "no python with openpyxl";
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0], "GPS");
    EXPECT_EQ(rows[1], "TIME|VALID|LON|LAT|ANGLE|SPEED|SPEEDUNIT|X|Y|Z|UNIT");
    // One status record a second, GPS and G-sensor each in a record of its own; the G-sensor
    // record follows a picture later, so the range's end at 9 s leaves out the one of 9.04 s.
    int gpsOnly = 0, sensorOnly = 0;
    // A row with a time but no X is GPS only, and one with X but no time is G-sensor only. Here 5
    // GPS rows (5 s to 9 s) and 4 sensor rows give 9 rows, plus 2 header rows makes 11.
    for (const QString &row : rows.mid(2)) {
        const QStringList cells = row.split('|');
        ASSERT_EQ(cells.size(), 11) << row.toStdString();
        gpsOnly += !cells[0].isEmpty() && cells[7].isEmpty();
        sensorOnly += cells[0].isEmpty() && !cells[7].isEmpty();
    }
    EXPECT_EQ(gpsOnly, 5);
    EXPECT_EQ(sensorOnly, 4);
    EXPECT_EQ(rows.size(), 2 + 9);

    m_messages.clear();
    // A second run does not overwrite the first workbook; the target gets a "_1" suffix.
    RunToEnd();
    EXPECT_EQ(m_window.GetTargetEdit()->text(), m_out.path() + '/' + name + "_1.xlsx");
    EXPECT_EQ(m_messages, std::vector<int>{11082});
}

TEST_F(GpsExportWindow, OneExportPerChannelThenOneMessage)
{
    m_window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindKml);
    m_window.GetOneFileCheck()->setChecked(false);
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    // Sorted by name, so the i-th file is checked against the i-th path, with one file per channel
    // because the one-file box is off.
    const QStringList files = QDir(m_out.path()).entryList({"*.kml"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(files[int(i)].toStdString(), Recording().paths[i].filename().string() + ".kml");
}

TEST_F(GpsExportWindow, InputChecksStopTheStart)
{
    for (int i = 0; i < m_window.GetChannelList()->topLevelItemCount(); ++i)
        m_window.GetChannelList()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // With no channel checked, the first click only gives the first message. The second click has
    // a channel again but an end before the start, which gives the second message. Neither click
    // starts a job.
    m_window.GetStartButton()->click();
    m_window.GetChannelList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    m_window.SetRange(9, 5);
    m_window.GetStartButton()->click();
    EXPECT_EQ(m_messages, (std::vector<int>{11088, 11092}));
    EXPECT_FALSE(m_window.IsBusy());
}

TEST_F(GpsExportWindow, EndOfAStoppedOrEarlierJobIsDropped)
{
    m_window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindNmea);
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsBusy());
    // Stopping clears busy at once, without waiting for the job's end to arrive.
    m_window.GetStartButton()->click(); // stop
    ASSERT_FALSE(m_window.IsBusy());
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsBusy());
    // The first job's end, delivered ahead of anything the second has queued.
    CTaskProgressEvent late(1, TROUT_END_DONE, 1);
    QCoreApplication::sendEvent(&m_window, &late);
    EXPECT_TRUE(m_window.IsBusy()) << "only the second job's own end finishes it";
    EXPECT_TRUE(m_messages.empty());
    WaitIdle();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
}

TEST_F(GpsExportWindow, EnterStopsNothingWhereverItIsPressed)
{
    m_window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindNmea);
    m_window.show();
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsBusy());
    // The export's end waits for the event loop; the keys arrive before it.
    QWidget *const targets[] = {m_window.GetStartButton(), m_window.GetStartPicker(),
                                m_window.GetKindCombo(), &m_window};
    // Each widget gets both Return and Enter with focus on it, the window itself included. No key
    // may stop the job or close the window.
    for (QWidget *target : targets) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(target->metaObject()->className());
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_TRUE(m_window.IsBusy());
            EXPECT_TRUE(m_window.isVisible());
        }
    }
    WaitIdle();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
}

TEST_F(GpsExportWindow, SpreadsheetThatCannotBeWrittenAtTheEndShowsTheFailure)
{
    const QString folder = m_out.path() + "/gone/";
    CSetting::GetInstance()->SetGpsFolder(folder);
    m_window.GetKindCombo()->setCurrentIndex(CGPSExport::kKindSpreadsheet);
    m_window.GetStartButton()->click();
    // The folder was made when the export started.
    ASSERT_TRUE(m_window.IsBusy());
    // The workbook is written when the export ends, on this thread: its
    // folder is gone by then.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WaitIdle();
    EXPECT_EQ(m_messages, std::vector<int>{11202});
}

TEST_F(GpsExportWindow, AFullDiskEndsWithTheWriteFailureAndLeavesNoFile)
{
    // All four kinds of export run on the same window; the messages are cleared before each run.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        m_window.GetKindCombo()->setCurrentIndex(kind);
        m_messages.clear();
        {
            // A budget of 0 makes the first write to any file under the output folder fail with
            // ENOSPC. The scope ends before the checks, so cleanup of the folder writes normally.
            ScopedFullFolder full(m_out.path(), 0);
            RunToEnd();
            // A refusal proves that the failure came from the full disk.
            EXPECT_GT(full.Refused(), 0);
        }
        EXPECT_EQ(m_messages, std::vector<int>{11202});
        // Whatever was partly written has been removed again.
        EXPECT_TRUE(QDir(m_out.path()).isEmpty()) << "no file that looks like an export";
        EXPECT_TRUE(m_window.GetTargetEdit()->text().isEmpty());
        EXPECT_EQ(m_window.GetProgress()->value(), 0) << "a failed export shows no progress";
    }
}

TEST_F(GpsExportWindow, AReadFaultEndsWithTheReasonAndLeavesNoFile)
{
    // A bad sector halfway through the channel the export reads.
    const std::string path = Recording().paths[0].string();
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        m_window.GetKindCombo()->setCurrentIndex(kind);
        m_messages.clear();
        {
            ScopedReadFault fault(path.c_str(), size / 2, 4096);
            RunToEnd();
            // A count above zero shows that the read really hit the fault, so the failure comes
            // from it.
            EXPECT_GT(ReadFault_Count(), 0);
        }
        EXPECT_EQ(m_messages, std::vector<int>{11207});
        EXPECT_TRUE(QDir(m_out.path()).isEmpty()) << "no half file that looks like an export";
        EXPECT_TRUE(m_window.GetTargetEdit()->text().isEmpty());
        EXPECT_EQ(m_window.GetProgress()->value(), 0) << "a failed export shows no progress";
    }
}

TEST_F(GpsExportWindow, ARecordingWhoseCardIsGoneIsNamedAsGone)
{
    // The recording's files, taken away after the window got them.
    QTemporaryDir card;
    // The window keeps only paths, so once the copies are deleted it finds no files when the
    // export starts.
    FileGroup group = m_group;
    for (int i = 0; i < group.nCount; ++i) {
        const QString copy = card.path() + QString("/%1.grec").arg(i);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(group.szPath[i]), copy));
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN, "%s", copy.toUtf8().constData());
    }
    m_window.LoadFileGroup(&group);
    ASSERT_TRUE(card.remove());
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{10505});
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());
}

TEST_F(GpsExportWindow, AChosenFolderThatCannotBeMadeIsNamedWithTheReason)
{
    // "blocker" is a file, so making blocker/gps fails with ENOTDIR.
    WriteTextFile(m_out.path() + "/blocker", "x");
    const QString folder = m_out.path() + "/blocker/gps/";
    CSetting::GetInstance()->SetGpsFolder(folder);
    m_window.GetStartButton()->click();
    EXPECT_EQ(m_messages, std::vector<int>{11094});
    EXPECT_FALSE(m_window.IsBusy());
    // The detail names the folder and the system's text for the error.
    EXPECT_EQ(m_window.GetFailureDetail(),
              LangText(11204).arg(folder, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
    EXPECT_FALSE(QFileInfo::exists(m_folders.ProgramFolder() + "GPSDATA"))
        << "no other folder takes its place";
}

TEST_F(GpsExportWindow, FileThatCannotBeCreatedStopsTheStart)
{
    // A folder no file can be created in, even by root; and one so deep that
    // the name with any extension passes 259 bytes.
    const std::string name = Recording().paths[0].filename().string();
    const QString base = m_out.path() + '/';
    // The deep path plus the name comes to exactly 256 bytes. For example, a 20-byte base and a
    // 30-byte name give depth 205, and 20 + 205 + 1 + 30 = 256; a dot and a three-letter extension
    // bring it to 260.
    const int depth = 256 - int(base.toUtf8().size()) - 1 - int(name.size());
    ASSERT_GT(depth, 0);
    const QString deep = base + QString(depth, 'd') + '/';
    ASSERT_TRUE(QDir().mkpath(deep));
    // No file can be created under /proc/self, not even by root.
    for (const QString &folder : {QString("/proc/self/"), deep}) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(folder.toStdString() + " kind " + std::to_string(kind));
            CSetting::GetInstance()->SetGpsFolder(folder);
            m_window.GetKindCombo()->setCurrentIndex(kind);
            m_messages.clear();
            m_window.GetStartButton()->click();
            EXPECT_EQ(m_messages, std::vector<int>{11094});
            EXPECT_FALSE(m_window.IsBusy());
            EXPECT_TRUE(m_window.GetTargetEdit()->text().isEmpty());
        }
    }
    // The deep folder must stay empty, so no export was written under a cut-down name.
    EXPECT_TRUE(QDir(deep).isEmpty()) << "nothing written under a shortened name";
}

} // namespace
