// The batch window with its private conversion window and the real engine.
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "WaitFor.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgConvertBatch.h"
#include "corvane/view/DlgCtrlBar.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "recwriter/RecWriter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Fixture: one grec recording shared by the whole suite, and for each test private folders, a
// fresh output folder, a control bar and a batch window. The window's message boxes are replaced
// by a sink that records each message id.
class BatchWindow : public testing::Test
{
protected:
    // Starts the engine once and writes the shared recording. The tests below use it as a 6-second
    // recording of 2 channels, starting at 10:00:00.
    static void SetUpTestSuite()
    {
        CLIPTURN_Initialize();
        s_recordings = new QTemporaryDir;
        auto plan =
            recwriter::MakePlan(s_recordings->path().toStdString(), {2026, 5, 14, 10, 0, 0}, 6, 2);
        const auto paths = recwriter::WriteGrecRecording(plan);
        // Resetting s_record leaves unused path slots zeroed. Each written channel file gets slot
        // i and channel number i, and nCount is the number of files written.
        s_record = FileGroupEx{};
        for (size_t i = 0; i < paths.size(); ++i) {
            std::snprintf(s_record.group.szPath[i], REELFMT_PATH_LEN, "%s", paths[i].c_str());
            s_record.group.nChannel[i] = int(i);
        }
        s_record.group.nCount = int(paths.size());
        // Carries the same 10:00:00 start as the plan; the row times and clip names below are
        // measured from it.
        s_record.group.stStart = {2026, 5, 0, 14, 10, 0, 0, 0};
        s_record.group.nDuration = plan.durationMs;
    }
    // Runs once, after every test of the suite: it ends the engine and removes the recording
    // folder.
    static void TearDownTestSuite()
    {
        CLIPTURN_UnInitialize();
        delete s_recordings;
    }

    // The settings are set up in the test's program folder first, since the output folder is set
    // on them. Then the bar is initialised, the window is created and tied to it, and the poll
    // interval is shortened.
    void SetUp() override
    {
        InitSettingsInProgramFolder(m_folders.ProgramFolder());
        CSetting::GetInstance()->SetOutputFolder(m_out.path() + '/');
        m_bar.OnInitDialog();
        m_batch.Create();
        m_batch.SetCtrlBar(&m_bar);
        m_batch.SetPluginName("libreelfmt_kzw.so");
        m_batch.SetPollInterval(50);
        // Stands in for message boxes: it records each box's text id and answers IDOK at once, so
        // no box holds a run.
        m_batch.SetMessageSink([this](int id, int) {
            m_messages.push_back(id);
            return IDOK;
        });
    }

    // Pumps events on each poll so the window's queued work gets handled, until the batch stops
    // running. Returns false after 120 s.
    bool WaitIdle()
    {
        return WaitFor(
            [&] {
                QApplication::processEvents();
                return !m_batch.IsRunning();
            },
            std::chrono::seconds(120));
    }
    // Each clip's nState in list order. The numbers match the model's state texts: 3 Done, 4 Not
    // converted, 5 Failed.
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (int i = 0; i < m_batch.GetClipCount(); ++i)
            states.push_back(m_batch.GetClip(i).nState);
        return states;
    }

    // Created in SetUpTestSuite and shared by all tests, which add clips that point at s_record.
    static inline QTemporaryDir *s_recordings = nullptr;
    static inline FileGroupEx s_record{};
    ScopedUserFolders m_folders;
    QTemporaryDir m_out;
    CDlgCtrlBar m_bar;
    CDlgConvertBatch m_batch;
    std::vector<int> m_messages;
};

// Three one-second ranges are converted in list order. The one message, 11082, ends the run, and
// every clip ends Done (3) and unchecked. Output names carry the range start: 0, 2 and 4 s past
// 10:00:00 give 100000, 100002 and 100004 in the first file of each pair, when sorted by name.
TEST_F(BatchWindow, ClipsInListOrderThenOneMessage)
{
    m_batch.AddClip(&s_record, 0, 1);
    m_batch.AddClip(&s_record, 2, 3);
    m_batch.AddClip(&s_record, 4, 5);
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    EXPECT_EQ(States(), (std::vector<int>{3, 3, 3}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_batch.GetModel()->IsChecked(i));
    // Two channels a clip, named by the range start in the record time.
    const QStringList clips = QDir(m_out.path()).entryList({"*.avi"}, QDir::Files, QDir::Name);
    ASSERT_EQ(clips.size(), 6);
    EXPECT_TRUE(clips[0].contains("100000")) << clips[0].toStdString();
    EXPECT_TRUE(clips[2].contains("100002")) << clips[2].toStdString();
    EXPECT_TRUE(clips[4].contains("100004")) << clips[4].toStdString();
    // Column 4 is the range end (4..5 s gives 10:00:05), and column 1 is the state text.
    EXPECT_EQ(m_batch.RowText(2, 4), "10:00:05");
    EXPECT_EQ(m_batch.RowText(2, 1), "Done");
}

// The first clip names a missing file and fails. Start is clicked again while the second clip
// converts, which ends the run after that clip. The third clip never starts and shows Not
// converted (4).
TEST_F(BatchWindow, EndingDuringTheSecondClipLeavesTheRestNotConverted)
{
    FileGroupEx missing = s_record;
    std::snprintf(missing.group.szPath[0], REELFMT_PATH_LEN, "%s/gone.grec",
                  m_out.path().toUtf8().constData());
    m_batch.AddClip(&missing, 0, 1);
    m_batch.AddClip(&s_record, 0, 5);
    m_batch.AddClip(&s_record, 1, 2);
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return m_batch.GetClip(1).nState == CBatchClipModel::kStateConverting;
    }));
    // A second click on Start during a run asks the run to end after the current clip, and leaves
    // the button disabled.
    m_batch.GetStartButton()->click(); // end after this clip
    EXPECT_FALSE(m_batch.GetStartButton()->isEnabled());
    ASSERT_TRUE(WaitIdle());
    // The clip whose channel file could not be opened is marked in the list,
    // with the reason as its tip, and counted at the end: no message of its
    // own.
    EXPECT_EQ(States(), (std::vector<int>{5, 3, 4}));
    EXPECT_EQ(m_batch.RowText(0, 1), "Failed");
    for (int column = 0; column < CBatchClipModel::kColCount; ++column) {
        const QModelIndex cell = m_batch.GetModel()->index(0, column);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(),
                  "These channels were not converted: their files are empty or damaged and "
                  "cannot be read.")
            << "the whole row tells why, column " << column;
    }
    EXPECT_EQ(m_batch.GetModel()->index(1, 0).data(Qt::ToolTipRole), QVariant());
    EXPECT_EQ(m_batch.RowText(2, 1), "Not converted");
    // Only one message arrives, 11077, and the end text counts the one failed clip out of three.
    EXPECT_EQ(m_messages, (std::vector<int>{11077}));
    EXPECT_EQ(m_batch.GetEndText(),
              "Finished. 1 of 3 clips could not be converted; the list shows why.");
}

// Two clips fail and one converts. With the sink cleared, real CDlgMsgTip boxes come up, and the
// timer records and closes each one. Only the summary box appears, counting 2 of 3 failures, so
// the failing clips raise no box during the run.
TEST_F(BatchWindow, FailingClipsLeaveTheRunGoingAndAreCountedAtTheEnd)
{
    FileGroupEx missing = s_record;
    std::snprintf(missing.group.szPath[0], REELFMT_PATH_LEN, "%s/gone.grec",
                  m_out.path().toUtf8().constData());
    m_batch.AddClip(&missing, 0, 1);
    m_batch.AddClip(&missing, 1, 2);
    m_batch.AddClip(&s_record, 0, 1);
    // The boxes shown for real, each answered as it comes up: a box of a
    // single clip would hold the run until answered.
    m_batch.SetMessageSink({});
    std::vector<QString> shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<CDlgMsgTip *>(QApplication::activeModalWidget())) {
            shown.push_back(box->GetText());
            box->done(IDOK);
        }
    });
    answer.start();
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(States(), (std::vector<int>{5, 5, 3}));
    EXPECT_EQ(shown, std::vector<QString>{
                         "Finished. 2 of 3 clips could not be converted; the list shows why."});
}

// A double-click on row 0 loads that clip into the batch window's own conversion window, and a job
// is started there. The batch Start is then refused with 11078; the user's job and its number go
// on unchanged, and both clips stay in state 0.
TEST_F(BatchWindow, StartIsRefusedWhileItsConversionWindowConverts)
{
    m_batch.AddClip(&s_record, 0, 5);
    m_batch.AddClip(&s_record, 1, 2);
    m_batch.show();
    QTableView *list = m_batch.GetList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_batch));
    const QPoint row = list->visualRect(m_batch.GetModel()->index(0, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    CDlgConvert *convert = m_batch.GetConvertWindow();
    ASSERT_TRUE(convert->isVisible()) << "the clip loaded in the conversion window";
    convert->GetStartButton()->click();
    ASSERT_TRUE(convert->IsConverting());
    const int job = convert->GetJobNumber();

    m_batch.GetStartButton()->click();
    EXPECT_EQ(m_messages, std::vector<int>{11078});
    EXPECT_FALSE(m_batch.IsRunning());
    EXPECT_TRUE(convert->IsConverting()) << "the user's job goes on";
    EXPECT_EQ(convert->GetJobNumber(), job);
    EXPECT_EQ(States(), (std::vector<int>{0, 0}));
    // Clicking Start during the conversion window's job stops it before the fixture is torn down.
    convert->GetStartButton()->click();
    convert->hide();
}

// Three 6-second clips. The first clip's job is ended as failed through an event carrying its job
// number, after which the run moves on to clip 1. Stopping clip 1 from the conversion window marks
// only that clip Not converted (4); clip 2 still converts, giving Failed, Not converted, Done.
TEST_F(BatchWindow, ClipsThatFailToWriteOrAreStoppedAreNotConverted)
{
    for (int i = 0; i < 3; ++i)
        m_batch.AddClip(&s_record, 0, 6);
    CDlgConvert *convert = m_batch.GetConvertWindow();
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(convert->IsConverting());
    // The engine's end with code 2: the file could not be written.
    CTaskProgressEvent failed(CLIPTURN_CONVERT_FAILED, 0, convert->GetJobNumber());
    // sendEvent delivers the event at once, ahead of any events the engine has queued for the job.
    QCoreApplication::sendEvent(convert, &failed);
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return m_batch.GetClip(1).nState == CBatchClipModel::kStateConverting;
    }));
    ASSERT_TRUE(convert->IsConverting());
    convert->GetStartButton()->click(); // the user stops it in the conversion window
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(States(), (std::vector<int>{5, 4, 3}));
    // Reason(0) holds the text explaining why the failed row was not converted.
    EXPECT_EQ(m_batch.GetModel()->Reason(0),
              "The conversion failed: the file could not be written.");
    EXPECT_EQ(m_messages, (std::vector<int>{11077}));
}

// For each shipped language, a new window is built after that language is loaded, so its column
// widths come from that language's texts. Each state text from Queued to Failed, plus the cell
// margins, must fit in the state column.
TEST_F(BatchWindow, StateTextsShowWholeInEitherLanguage)
{
    for (const char *language : {"english", "chinese"}) {
        SCOPED_TRACE(language);
        const QString file = m_folders.ProgramFolder() + "language/" + language;
        ASSERT_TRUE(QFileInfo::exists(file));
        CLanguage::GetInstance()->Load(file); // false when it is the one loaded
        CDlgConvertBatch batch;
        batch.Create();
        const QTableView *list = batch.GetList();
        // What a cell keeps free on each side of its text.
        const int margins =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int state = CBatchClipModel::kStateQueued; state <= CBatchClipModel::kStateFailed;
             ++state) {
            const QString text = CBatchClipModel::StateText(state);
            EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + margins,
                      list->columnWidth(CBatchClipModel::kColState))
                << text.toStdString();
        }
    }
}

// Four clips each put a mark on the bar. After rows 1 and 3 are unchecked, deleting the checked
// rows keeps those two. The bar keeps only their marks (starts 1 and 3), and the rows are numbered
// again, so the second row shows 2.
TEST_F(BatchWindow, DeletingCheckedRowsRemovesTheirMarks)
{
    for (int i = 0; i < 4; ++i)
        m_batch.AddClip(&s_record, i, i + 1);
    ASSERT_EQ(m_bar.GetClipMarks().size(), 4u);
    m_batch.GetModel()->SetChecked(1, false);
    m_batch.GetModel()->SetChecked(3, false);
    m_batch.OnCommand(CDlgConvertBatch::kCmdDeleteChecked);
    ASSERT_EQ(m_batch.GetClipCount(), 2);
    EXPECT_EQ(m_batch.GetClip(0).nStartSecond, 1);
    EXPECT_EQ(m_batch.GetClip(1).nStartSecond, 3);
    ASSERT_EQ(m_bar.GetClipMarks().size(), 2u);
    EXPECT_EQ(m_bar.GetClipMarks()[0].start, 1);
    EXPECT_EQ(m_bar.GetClipMarks()[1].start, 3);
    EXPECT_EQ(m_batch.RowText(1, 0), "2");
}

// Inverting checks {false,true,true,true} gives {true,false,false,false}, and check-all sets all
// four. Delete-selected then removes row 2 (start 2), and delete-unchecked removes start 1. Once a
// run starts, the delete commands change nothing, and the run is waited out before teardown.
TEST_F(BatchWindow, ListCommandsWorkOnChecksAndSelection)
{
    for (int i = 0; i < 4; ++i)
        m_batch.AddClip(&s_record, i, i + 1);
    CBatchClipModel *model = m_batch.GetModel();
    auto starts = [&] {
        std::vector<int> out;
        for (int i = 0; i < m_batch.GetClipCount(); ++i)
            out.push_back(m_batch.GetClip(i).nStartSecond);
        return out;
    };
    auto checks = [&] {
        std::vector<bool> out;
        for (int i = 0; i < model->Count(); ++i)
            out.push_back(model->IsChecked(i));
        return out;
    };
    model->SetChecked(0, false);
    m_batch.OnCommand(CDlgConvertBatch::kCmdInvertChecks);
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, false}));
    m_batch.OnCommand(CDlgConvertBatch::kCmdCheckAll);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, true, true}));
    m_batch.GetList()->selectRow(2);
    m_batch.OnCommand(CDlgConvertBatch::kCmdDeleteSelected);
    EXPECT_EQ(starts(), (std::vector<int>{0, 1, 3}));
    model->SetChecked(1, false);
    m_batch.OnCommand(CDlgConvertBatch::kCmdDeleteUnchecked);
    EXPECT_EQ(starts(), (std::vector<int>{0, 3}));
    EXPECT_EQ(m_bar.GetClipMarks().size(), 2u);

    m_batch.GetStartButton()->click();
    ASSERT_TRUE(m_batch.IsRunning());
    m_batch.OnCommand(CDlgConvertBatch::kCmdDeleteChecked);
    EXPECT_EQ(m_batch.GetClipCount(), 2) << "nothing changes during a run";
    ASSERT_TRUE(WaitIdle());
}

// Closing the window during the run asks 11084. The sink waits out the run inside that question,
// and the run's own 11082 is recorded during the wait. The later OK then only closes the window
// and starts no new run.
TEST_F(BatchWindow, AnAnswerAfterTheRunEndedOnlyClosesTheWindow)
{
    m_batch.AddClip(&s_record, 0, 1);
    m_batch.show();
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(m_batch.IsRunning());
    // Esc asks whether to stop the run; the question stays up until the run
    // has ended, then the user answers OK.
    m_batch.SetMessageSink([this](int id, int) {
        m_messages.push_back(id);
        if (id == 11084)
            WaitIdle();
        return IDOK;
    });
    m_batch.close();
    EXPECT_FALSE(m_batch.IsRunning()) << "no new run";
    EXPECT_FALSE(m_batch.isVisible());
    EXPECT_EQ(m_messages, (std::vector<int>{11084, 11082}));
    EXPECT_EQ(States(), std::vector<int>{CBatchClipModel::kStateDone});
}

// Clearing during a run ends the run, stops the conversion window's job, and empties both the list
// and the bar's marks.
TEST_F(BatchWindow, ClearingDuringARunEndsItFirst)
{
    m_batch.AddClip(&s_record, 0, 5);
    m_batch.AddClip(&s_record, 0, 5);
    m_batch.GetStartButton()->click();
    ASSERT_TRUE(m_batch.IsRunning());
    m_batch.ClearClips();
    EXPECT_FALSE(m_batch.IsRunning());
    EXPECT_FALSE(m_batch.GetConvertWindow()->IsConverting());
    EXPECT_EQ(m_batch.GetClipCount(), 0);
    EXPECT_TRUE(m_bar.GetClipMarks().empty());
    // Handles events queued while clearing before the fixture is destroyed.
    QApplication::processEvents();
}

} // namespace
