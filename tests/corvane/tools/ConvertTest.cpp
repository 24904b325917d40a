// The conversion window on the offscreen platform with the real engine:
// the files it writes (checked with ffprobe), their names, the audio choice,
// and the events it must not take for the running job's.
#include "CommandOutput.h"
#include "FoundationTestEnv.h"
#include "FullFolder.h"
#include "PeripheryTestUtil.h"
#include "ReadFault.h"
#include "ToolsTestUtil.h"
#include "WaitFor.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgConvert.h"
#include "recwriter/RecWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// One recording shared by every test: its temporary folder, the plan and the written channel
// files. The tests treat it as 8 s of four channels starting at 09:30:00, with G.711 mu-law audio.
struct ConvertRecording {
    QTemporaryDir dir;
    recwriter::RecordingPlan plan;
    recwriter::PathList paths;

    ConvertRecording()
    {
        plan = recwriter::MakePlan(dir.path().toStdString(), {2026, 5, 14, 9, 30, 0}, 8, 4);
        plan.audio = recwriter::AudioKind::G711Mu;
        paths = recwriter::WriteGrecRecording(plan);
    }
};

// Built on first use and kept until the program exits, so the files are written once for the whole
// suite. The test that empties a channel file puts it back afterwards.
const ConvertRecording &Recording()
{
    static const ConvertRecording recording;
    return recording;
}

// A FileGroup over the shared files, with slot i holding channel i. stStart gives the plan's
// 09:30:00 start, which output names are rewritten against.
FileGroup MakeGroup()
{
    const ConvertRecording &r = Recording();
    FileGroup group{};
    for (size_t i = 0; i < r.paths.size(); ++i) {
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN, "%s", r.paths[i].c_str());
        group.nChannel[i] = int(i);
    }
    group.nCount = int(r.paths.size());
    group.stStart = {2026, 5, 0, 14, 9, 30, 0, 0};
    group.nDuration = r.plan.durationMs;
    return group;
}

// Runs ffprobe on the first video stream and returns the number after key= in its output, so
// "duration=4.000000" gives 4.0. Stderr is merged into the output, so a failed run yields no key
// and -1.
double ProbeValue(const QString &file, const char *entry, const char *key)
{
    const std::string out =
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries " + std::string(entry) +
                      " -of default=nw=1 " + ShellQuote(file.toStdString()) + " 2>&1");
    const size_t at = out.find(std::string(key) + "=");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + std::strlen(key) + 1);
}

// The codec name of the first video stream, with trailing newlines and commas of the csv output
// dropped. An empty result is taken as "no ffprobe" by the tests, which then skip.
std::string ProbeCodec(const QString &file)
{
    std::string out = CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
        ShellQuote(file.toStdString()) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ','))
        out.pop_back();
    return out;
}

// Each test gets private folders, a fresh output folder, and a window loaded with the shared
// recording. The message sink records each id and answers with m_answer, so a test can choose OK
// or Cancel.
class ConvertWindow : public testing::Test
{
protected:
    static void SetUpTestSuite() { CLIPTURN_Initialize(); }
    static void TearDownTestSuite() { CLIPTURN_UnInitialize(); }

    // The settings and output folder come first. The window is then created and given its plugin
    // before the shared group is loaded.
    void SetUp() override
    {
        InitSettingsInProgramFolder(m_folders.ProgramFolder());
        CSetting::GetInstance()->SetOutputFolder(m_out.path() + '/');
        m_window.SetMessageSink([this](int id, int) {
            m_messages.push_back(id);
            return m_answer;
        });
        m_window.Create();
        m_window.SetPluginName("libreelfmt_kzw.so");
        m_window.LoadFileGroup(&m_group, &m_terminal);
    }

    // Unchecks every channel row, then checks the listed rows; the numbers are row indexes in the
    // channel list.
    void Check(std::initializer_list<int> rows)
    {
        QTreeWidget *list = m_window.GetChannelList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        for (int row : rows)
            list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    // Starts a run and pumps events until it ends, for 120 s at most. A timeout is a failed
    // expectation, not an abort, so the test goes on.
    void RunToEnd()
    {
        m_window.GetStartButton()->click();
        EXPECT_TRUE(WaitFor(
            [&] {
                QApplication::processEvents();
                return !m_window.IsConverting();
            },
            std::chrono::seconds(120)));
    }

    QStringList Clips() const
    {
        return QDir(m_out.path()).entryList({"*.avi"}, QDir::Files, QDir::Time | QDir::Reversed);
    }

    ScopedUserFolders m_folders;
    QTemporaryDir m_out;
    FileGroup m_group = MakeGroup();
    TerminalInfo m_terminal{};
    CDlgConvert m_window;
    std::vector<int> m_messages;
    // The answer given to every box: IDOK unless a test sets it.
    int m_answer = IDOK;
};

// Channels 0, 2 and 3 over 2..6 s give one AVI per channel, in row order, and a single message,
// 11082. Each name is the channel file's stem with the record time moved by the range start, so
// 093000 becomes 093002.
TEST_F(ConvertWindow, ChannelsOneByOneInRowOrderThenOneMessage)
{
    Check({0, 2, 3});
    m_window.SetTimeRange(2, 6);
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Done);
    // The range starts 2 s in: the name's record time says so.
    const QString base = QString::fromStdString(Recording().paths[0].stem().string());
    QStringList expected;
    for (int row : {0, 2, 3}) {
        QString name = QString::fromStdString(Recording().paths[size_t(row)].stem().string());
        expected << name.replace("093000", "093002") + ".avi";
    }
    QStringList clips = QDir(m_out.path()).entryList({"*.avi"}, QDir::Files, QDir::Name);
    ASSERT_EQ(clips, expected);
    // Without ffprobe, the name checks above still count and only the stream checks are skipped.
    if (ProbeCodec(m_out.path() + '/' + clips[0]).empty())
        GTEST_SKIP() << "no ffprobe";
    for (const QString &clip : clips) {
        SCOPED_TRACE(clip.toStdString());
        const QString path = m_out.path() + '/' + clip;
        EXPECT_EQ(ProbeCodec(path), "h264");
        // The 2..6 s range lasts 4 s, checked to within one second.
        EXPECT_NEAR(ProbeValue(path, "format=duration", "duration"), 4.0, 1.0);
    }
    KeepToolsArtifact(m_out.path() + '/' + clips[0], "clip-per-channel.avi");
    // Column 1 of a channel row shows the frame size, 352 by 288 here.
    EXPECT_EQ(m_window.GetChannelList()->topLevelItem(0)->text(1), "352 X 288");
}

// The window is loaded with copies of the files, and the copies' folder is removed before the run,
// so reading fails. The run ends with 10505, Failed, and no clip is written.
TEST_F(ConvertWindow, ARecordingWhoseCardIsGoneIsNamedAsGone)
{
    // The recording's files, taken away after the window got them.
    QTemporaryDir card;
    FileGroup group = m_group;
    for (int i = 0; i < group.nCount; ++i) {
        const QString copy =
            card.path() + '/' + QFileInfo(QString::fromUtf8(group.szPath[i])).fileName();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(group.szPath[i]), copy));
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN, "%s", copy.toUtf8().constData());
    }
    m_window.LoadFileGroup(&group, &m_terminal);
    ASSERT_TRUE(card.remove());
    m_window.GetTiledCheck()->setChecked(true);
    m_window.SetTimeRange(0, 3);
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{10505});
    EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Failed);
    EXPECT_TRUE(Clips().isEmpty());
}

// Tiled output is one MPEG-4 AVI. Its width is two channel widths, 2 × 352 = 704.
TEST_F(ConvertWindow, TiledClipIsOneMpeg4AviOfTheChannels)
{
    m_window.GetTiledCheck()->setChecked(true);
    m_window.SetTimeRange(0, 3);
    RunToEnd();
    EXPECT_EQ(m_messages, std::vector<int>{11082});
    const QStringList clips = Clips();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_TRUE(clips[0].endsWith(".avi"));
    const QString path = m_out.path() + '/' + clips[0];
    if (ProbeCodec(path).empty())
        GTEST_SKIP() << "no ffprobe";
    EXPECT_EQ(ProbeCodec(path), "mpeg4");
    EXPECT_EQ(ProbeValue(path, "stream=width", "width"), 2 * 352);
    KeepToolsArtifact(path, "clip-tiled.avi");
}

// Two runs of the same channel and range: the second does not overwrite the first but gets _1
// before the extension.
TEST_F(ConvertWindow, RepeatedConversionGetsTheNextSuffix)
{
    Check({1});
    m_window.SetTimeRange(0, 1);
    RunToEnd();
    RunToEnd();
    const QString stem = QString::fromStdString(Recording().paths[1].stem().string());
    EXPECT_EQ(QDir(m_out.path()).entryList({"*.avi"}, QDir::Files, QDir::Name),
              (QStringList{stem + ".avi", stem + "_1.avi"}));
}

// Name mode 1 starts names with the plate from the terminal's third text, then the year; with no
// plate, the year comes alone. A plate with '/' is rewritten so it stays one path component, so
// ../../x becomes _.._x. For channel index 2, names end with _03.
TEST_F(ConvertWindow, PlateNamesStartWithTheYearOrStayOneComponent)
{
    m_window.GetNameModeCombo()->setCurrentIndex(1);
    const QString year = QString::number(QDate::currentDate().year());
    struct Case {
        const char *plate;
        QString prefix;
    } cases[] = {{"", year}, {"ZH 123", "ZH 123_" + year}, {"../../x", "_.._x_" + year}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plate);
        TerminalInfo info{};
        std::snprintf(info.szText[2], sizeof(info.szText[2]), "%s", c.plate);
        m_window.LoadFileGroup(&m_group, &info);
        const QString name = m_window.MakeOutputName(m_group.szPath[2], 2);
        EXPECT_TRUE(name.startsWith(c.prefix)) << name.toStdString();
        EXPECT_TRUE(name.endsWith("_03")) << name.toStdString();
        EXPECT_FALSE(name.contains('/'));
    }
    // A real run then shows the rewritten plate reaching the file on disk.
    Check({2});
    m_window.SetTimeRange(0, 1);
    RunToEnd();
    ASSERT_EQ(Clips().size(), 1);
    EXPECT_TRUE(Clips()[0].startsWith("_.._x_" + year));
    KeepToolsArtifact(m_out.path() + '/' + Clips()[0], "clip-plate-name.avi");
}

// Only the file name changes. The folder named 093000 is left alone, a start of 0 keeps the time,
// a name without the time stays as it is, and the extension is dropped.
TEST_F(ConvertWindow, RecordTimeIsRewrittenInTheFileNameOnly)
{
    struct Case {
        const char *path;
        int start;
        const char *name;
    } cases[] = {
        {"/media/093000/ch2_20260514093000.grec", 2, "ch2_20260514093002"},
        {"/media/093000/ch2_20260514093000.grec", 0, "ch2_20260514093000"},
        {"/media/093000/ch2.grec", 2, "ch2"},
        {"/media/.093000", 2, ".093002"}, // a leading full stop is no extension
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        m_window.SetTimeRange(c.start, 6);
        EXPECT_EQ(m_window.MakeOutputName(c.path, 1), c.name);
    }
}

TEST_F(ConvertWindow, TargetPathOverTheLimitStartsNothing)
{
    // The name with ".avi" comes to 260 bytes, one over the limit.
    const std::string name = Recording().paths[1].stem().string();
    const QString base = m_out.path() + '/';
    // Chosen so that base + depth + '/' + name + ".avi" comes to exactly 260 bytes.
    const int depth = 260 - int(base.toUtf8().size()) - 1 - int(name.size()) - 4;
    ASSERT_GT(depth, 0);
    const QString deep = base + QString(depth, 'd') + '/';
    ASSERT_TRUE(QDir().mkpath(deep));
    CSetting::GetInstance()->SetOutputFolder(deep);
    Check({1});
    m_window.SetTimeRange(0, 1);
    m_window.GetStartButton()->click();
    // Start refuses with 11094: no job begins and the target field stays empty.
    EXPECT_EQ(m_messages, std::vector<int>{11094});
    EXPECT_FALSE(m_window.IsConverting());
    EXPECT_TRUE(m_window.GetTargetEdit()->text().isEmpty());
    EXPECT_TRUE(QDir(deep).isEmpty()) << "nothing written under a shortened name";
}

// During a run, a new group is ignored, so the list keeps four channels. Each close asks 11084:
// Cancel keeps the job and the window, and OK stops the job and hides the window.
TEST_F(ConvertWindow, DuringAConversionNothingLoadsAndClosingAsksFirst)
{
    m_window.SetTimeRange(0, 8);
    m_window.show();
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsConverting());
    FileGroup other = m_group;
    other.nCount = 1;
    m_window.LoadFileGroup(&other, &m_terminal);
    EXPECT_EQ(m_window.GetChannelList()->topLevelItemCount(), 4) << "no load while converting";
    m_answer = IDCANCEL;
    m_window.close();
    EXPECT_TRUE(m_window.IsConverting()) << "cancel keeps the job";
    EXPECT_TRUE(m_window.isVisible());
    m_answer = IDOK;
    m_window.close();
    EXPECT_FALSE(m_window.IsConverting());
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_messages, (std::vector<int>{11084, 11084}));
}

// Return and Enter, pressed on the start button, the end picker, the channel list or the window
// itself, neither stop the run nor close the window. The final click on Start stops the run.
TEST_F(ConvertWindow, EnterStopsNothingWhereverItIsPressed)
{
    m_window.SetTimeRange(0, 8);
    m_window.show();
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsConverting());
    QWidget *const targets[] = {m_window.GetStartButton(), m_window.GetEndPicker(),
                                m_window.GetChannelList(), &m_window};
    for (QWidget *target : targets) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(target->metaObject()->className());
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_TRUE(m_window.IsConverting());
            EXPECT_TRUE(m_window.isVisible());
        }
    }
    m_window.GetStartButton()->click();
    EXPECT_FALSE(m_window.IsConverting());
}

// With long file paths, a long output folder and no terminal info, the path column and the folder
// field fit their texts with 8 pixels to spare. The window stays within the screen, and the end
// picker is as wide as the start picker and at least its own size hint.
TEST_F(ConvertWindow, PathsShowWholeAndBothPickersAreAlike)
{
    CSetting::GetInstance()->SetOutputFolder(m_out.path() + "/clips-of-the-driving-school/");
    CDlgConvert window;
    window.Create();
    FileGroup group = m_group;
    for (int i = 0; i < group.nCount; ++i)
        std::snprintf(group.szPath[i], REELFMT_PATH_LEN,
                      "/media/driver/CARD-0417/2026-05-14/2026-05-14-09-30-00_CH%02d_ZH.grec",
                      i + 1);
    window.LoadFileGroup(&group, nullptr);
    window.show();
    QApplication::processEvents();
    const QTreeWidget *list = window.GetChannelList();
    for (int i = 0; i < group.nCount; ++i) {
        const QString path = list->topLevelItem(i)->text(2);
        EXPECT_GE(list->header()->sectionSize(2), list->fontMetrics().horizontalAdvance(path) + 8)
            << path.toStdString();
    }
    const QLineEdit *folder = window.GetFolderEdit();
    EXPECT_GE(folder->width(), folder->fontMetrics().horizontalAdvance(folder->text()) + 8);
    EXPECT_LE(window.width(), window.screen()->availableGeometry().width());
    const QDateTimeEdit *start = window.GetStartPicker();
    const QDateTimeEdit *end = window.GetEndPicker();
    EXPECT_EQ(end->width(), start->width());
    EXPECT_GE(end->width(), end->sizeHint().width());
}

// The audio list holds one entry per checked channel, with the channel index as its data.
// Unchecking the chosen index 2 moves the choice to the first remaining channel (data 0). Choosing
// index 3 and then unchecking channel 0 keeps 3, because it is still checked.
TEST_F(ConvertWindow, AudioChoiceMovesWhenItsChannelIsUnchecked)
{
    QComboBox *audio = m_window.GetAudioCombo();
    ASSERT_EQ(audio->count(), 4);
    audio->setCurrentIndex(2);
    Check({0, 1, 3});
    EXPECT_EQ(audio->count(), 3);
    EXPECT_EQ(audio->currentData().toInt(), 0) << "the first remaining channel";
    audio->setCurrentIndex(2); // channel 4
    m_window.GetChannelList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(audio->count(), 2);
    EXPECT_EQ(audio->currentData().toInt(), 3) << "still checked: kept";
}

TEST_F(ConvertWindow, ARecordingThatCannotBeReadEndsTheRunWithItsReason)
{
    Check({0, 1});
    m_window.SetTimeRange(0, 6);
    const std::string source = Recording().paths[0].string();
    // A bad stretch inside the range, away from the header, the index and
    // the last chunk, which the open reads.
    const auto size = static_cast<long long>(std::filesystem::file_size(source));
    // The fault's stretch starts halfway through the file, inside the range being converted.
    ScopedReadFault fault(source.c_str(), size / 2, size / 8);
    RunToEnd();
    // A count above zero shows the engine really hit the bad stretch.
    EXPECT_GT(ReadFault_Count(), 0);
    EXPECT_EQ(m_messages, std::vector<int>{11079}) << "never 11082 (finished)";
    EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Failed);
}

// Channel files 0 and 2 are each swapped in turn for an empty file, and every case is run. Per
// channel, the other channels convert and 11206 names the empty file; alone, the empty channel
// gives nothing. Tiled with the others, the clip is made with that tile empty and ends Done. Rows
// {-1} stand for the empty channel itself.
TEST_F(ConvertWindow, AnEmptyChannelFileIsNamedAndTheOtherChannelsAreConverted)
{
    // A recorder leaves an empty file for a camera that is unplugged.
    struct Case {
        const char *name;
        bool tiled;
        std::initializer_list<int> rows;
        int clips;
        int message;
    } cases[] = {
        {"each channel on its own", false, {0, 1, 2, 3}, 3, 11206},
        {"the empty channel alone", false, {-1}, 0, 11206},
        {"tiled, its tile left empty", true, {0, 1, 2, 3}, 1, 11082},
        {"tiled, the empty channel alone", true, {-1}, 0, 11206},
    };
    for (int empty : {0, 2}) {
        const std::filesystem::path file = Recording().paths[size_t(empty)];
        const std::filesystem::path kept = file.string() + ".kept";
        std::filesystem::rename(file, kept);
        std::ofstream(file).close();
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", channel file " << empty << " empty");
            // Clips of the previous case are removed, so each count belongs to its own case.
            for (const QString &clip : Clips())
                QFile::remove(m_out.path() + '/' + clip);
            m_messages.clear();
            m_window.GetTiledCheck()->setChecked(c.tiled);
            std::vector<int> rows(c.rows);
            if (rows == std::vector<int>{-1})
                rows = {empty};
            QTreeWidget *list = m_window.GetChannelList();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(
                    0, std::count(rows.begin(), rows.end(), i) ? Qt::Checked : Qt::Unchecked);
            m_window.SetTimeRange(0, 2);
            RunToEnd();
            EXPECT_EQ(Clips().size(), c.clips);
            EXPECT_EQ(m_messages, std::vector<int>{c.message});
            if (c.message == 11082) {
                EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Done);
                continue;
            }
            EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Failed);
            EXPECT_EQ(m_window.GetFailureText(), 11206);
            EXPECT_TRUE(m_window.GetFailureDetail().contains(QString::fromStdString(file.string())))
                << m_window.GetFailureDetail().toStdString();
        }
        // The real file is put back, so the next empty channel and later tests see the shared
        // recording whole.
        m_window.GetTiledCheck()->setChecked(false);
        std::filesystem::remove(file);
        std::filesystem::rename(kept, file);
    }
}

// An end event carrying the previous job number is ignored. The failed event with the current
// number ends the run with 11075, and the engine's queued events of that job change nothing
// afterwards. The partly written clip is removed.
TEST_F(ConvertWindow, EarlierJobsEventsAreDroppedAndAWriteFailureEndsTheRun)
{
    Check({0, 1});
    m_window.SetTimeRange(0, 6);
    m_window.GetStartButton()->click();
    ASSERT_TRUE(m_window.IsConverting());
    const int job = m_window.GetJobNumber();
    // Delivered at once, ahead of what the engine has queued meanwhile.
    CTaskProgressEvent earlier(CLIPTURN_CONVERT_DONE, 0, job - 1);
    QCoreApplication::sendEvent(&m_window, &earlier);
    EXPECT_TRUE(m_window.IsConverting()) << "an earlier job's end";
    CTaskProgressEvent failed(CLIPTURN_CONVERT_FAILED, 0, job);
    QCoreApplication::sendEvent(&m_window, &failed);
    EXPECT_FALSE(m_window.IsConverting());
    EXPECT_EQ(m_messages, std::vector<int>{11075});
    EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Failed);
    QApplication::processEvents(); // the engine's own events of that job change nothing
    EXPECT_FALSE(m_window.IsConverting());
    EXPECT_TRUE(Clips().isEmpty()) << "the first clip, ended part way, is gone; no second began";
}

// For both modes, ScopedFullFolder makes writes to the output folder be refused, and Refused()
// counts them. The run ends with 11075, the failure detail is text 11203, and no clip or target
// name is left.
TEST_F(ConvertWindow, AFullDiskEndsTheRunAndLeavesNoClipThatLooksWhole)
{
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "per channel");
        m_window.GetTiledCheck()->setChecked(tiled);
        Check({0, 1});
        m_window.SetTimeRange(0, 6);
        m_messages.clear();
        {
            ScopedFullFolder full(m_out.path(), 48 * 1024);
            RunToEnd();
            EXPECT_GT(full.Refused(), 0);
        }
        EXPECT_EQ(m_messages, std::vector<int>{11075});
        EXPECT_EQ(m_window.GetRunOutcome(), CDlgConvert::RunOutcome::Failed);
        EXPECT_EQ(m_window.GetFailureDetail(), LangText(11203));
        EXPECT_TRUE(Clips().isEmpty());
        EXPECT_TRUE(m_window.GetTargetEdit()->text().isEmpty());
    }
}

} // namespace
