// The record search on recording folders, through the real engine and
// plug-ins, with a fake main window.
#include "FakeSearchOwner.h"
#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "SearchRecordings.h"
#include "WaitFor.h"
#include "common/LogWriter.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace
{
constexpr auto kSearchTimeout = std::chrono::seconds(60);

// Start hours and minutes of a list, in order.
std::vector<int> Times(const std::vector<FileGroupEx> &list)
{
    std::vector<int> times;
    for (const FileGroupEx &r : list)
        times.push_back(r.group.stStart.wDay * 10000 + r.group.stStart.wHour * 100 +
                        r.group.stStart.wMinute);
    return times;
}

int Key(const CalendarDate &d)
{
    return d.nYear * 10000 + d.nMonth * 100 + d.nDay;
}

// Channel files of each format that no reader takes: empty, cut inside
// their header, and as long as the whole file but random; each under the
// name and folders of a good one.
QStringList DamagedFiles()
{
    static QTemporaryDir dir;
    static QStringList files;
    if (!files.isEmpty())
        return files;
    std::mt19937 random(34);
    for (const recwriter::Format format : recwriter::kAllFormats) {
        const QString good = dir.path() + "/good";
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(good.toStdString(), {2026, 7, 1, 10, 0, 0}, 1, 1);
        plan.fps = 5;
        plan.keyInterval = 5;
        plan.width = 176;
        plan.height = 144;
        const QString path =
            QString::fromStdString(recwriter::WriteRecording(format, plan).front().string());
        QFile source(path);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QByteArray noise(bytes.size(), '\0');
        for (char &c : noise)
            c = char(random());
        const QString relative = path.mid(good.size());
        for (const auto &[kind, content] :
             {std::pair{"empty", QByteArray()}, std::pair{"cut", bytes.left(100)},
              std::pair{"random", noise}}) {
            const QString damaged = dir.path() + '/' + kind + relative;
            QDir().mkpath(QFileInfo(damaged).path());
            QFile out(damaged);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
            files << damaged;
        }
    }
    return files;
}

// A folder under parent whose path is bytes long: Chinese names (three bytes
// each) and a few letters to make up the rest.
QString FolderOfLength(const QString &parent, int bytes)
{
    QString path = parent;
    while (path.toUtf8().size() + 1 + 3 * 30 + 3 < bytes)
        path += '/' + QString(30, QChar(0x8DEF));
    const int left = bytes - int(path.toUtf8().size()) - 1;
    return path + '/' + QString(left / 3, QChar(0x8F66)) + QString(left % 3, 'x');
}

class RecordSearchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GetSearchFolders();
        ASSERT_EQ(InitPlaybackLibrary(), 0);
    }
    static void TearDownTestSuite() { UnInitPlaybackLibrary(); }

    void SetUp() override { InitSettingsInProgramFolder(folders.ProgramFolder()); }
    void TearDown() override
    {
        owner.reset();
        CLanguage::DestroyInstance();
    }

    // Runs the event loop until the search and its thumbnails are done.
    bool WaitIdle(CFakeSearchOwner &o)
    {
        return WaitFor(
            [&o] {
                QCoreApplication::processEvents();
                return o.IsIdle();
            },
            kSearchTimeout);
    }
    // Delivers whatever is queued now.
    static void Drain()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    const SearchFolders &f = GetSearchFolders();
    ScopedUserFolders folders;
    std::unique_ptr<CFakeSearchOwner> owner = std::make_unique<CFakeSearchOwner>();
    CRecordSearch &search = owner->search;
};
} // namespace

// The lines the log writer wrote after the offset of the file it writes now.
QByteArray LogSince(const std::string &path, qint64 offset)
{
    QFile file(QString::fromStdString(CLogWriter::Instance()->CurrentFilePath()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.fileName().toStdString() == path)
        file.seek(offset);
    return file.readAll();
}

TEST_F(RecordSearchTest, RootListsItsDaysAndTheFirstDaysRecordings)
{
    // The log file this process writes and how much it holds before.
    CLogWriter::Instance()->Write(2, "RecordSearchTest: a root folder");
    const std::string logPath = CLogWriter::Instance()->CurrentFilePath();
    const qint64 logOffset = QFileInfo(QString::fromStdString(logPath)).size();
    ASSERT_TRUE(search.StartSearch(f.days, TRUE));
    EXPECT_FALSE(owner->searchEnabled);
    EXPECT_TRUE(owner->loadingVisible);
    ASSERT_TRUE(WaitIdle(*owner));

    EXPECT_EQ(owner->pluginName, "libreelfmt_kzw.so");
    std::vector<int> days;
    for (const CalendarDate &d : owner->calendar.GetDates())
        days.push_back(Key(d));
    EXPECT_EQ(days, (std::vector<int>{20260504, 20260505}));
    EXPECT_EQ(Key(owner->calendar.GetDate()), 20260504);
    // No recording lies right under the root: the first day is searched.
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{40830, 41000, 42359}));
    EXPECT_EQ(owner->recordBarLoads.load(), 1);
    EXPECT_GE(owner->pickerFills, 1);
    EXPECT_TRUE(owner->played.isEmpty());

    // Every step of the search is in the log, the retry in the first day's
    // folder too, each in its own words.
    const QByteArray log = LogSince(logPath, logOffset);
    QStringList steps = {"CRoadlensDlg::StartSearch---1", "CRoadlensDlg::StartSearch---2",
                         "CRoadlensDlg::DoOpenFolder()---1", "CRoadlensDlg::DoOpenFolder()---2"};
    for (int i = 1; i <= 10; ++i)
        steps << QStringLiteral("CRoadlensDlg::OpenFolder---%1\r\n").arg(i);
    for (const QString &step : steps)
        EXPECT_TRUE(log.contains(step.toUtf8())) << step.toStdString();
    EXPECT_FALSE(log.contains("CRecordSearch::")) << log.constData();
}

TEST_F(RecordSearchTest, AnEmptyDateFolderDoesNotHideTheLaterDaysRecordings)
{
    ASSERT_TRUE(search.StartSearch(f.gap, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    std::vector<int> days;
    for (const CalendarDate &d : owner->calendar.GetDates())
        days.push_back(Key(d));
    EXPECT_EQ(days, (std::vector<int>{20260503, 20260504}));
    EXPECT_EQ(Key(owner->calendar.GetDate()), 20260504);
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{40830}));
}

TEST_F(RecordSearchTest, OpeningAFileChoosesItsDayAndPlaysIt)
{
    search.OpenRecordFile(f.file0000);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Key(owner->calendar.GetDate()), 20260505);
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{50000, 51400}));
    EXPECT_EQ(owner->played, QStringList{f.file0000});
    // Its pictures come first: no thumbnail or record bar was begun before.
    EXPECT_EQ(owner->workBeforePlay, 0);
    EXPECT_EQ(owner->videoTabSelected, 1);
    EXPECT_EQ(owner->recordBarLoads.load(), 1);
    EXPECT_TRUE(search.GetPendingStartFile().isEmpty());
    EXPECT_EQ(CSetting::GetInstance()->GetLastFolder(), f.day5);

    // A file no plug-in knows: a message, and the lists stay.
    search.OpenRecordFile(f.older + "/older.flag");
    EXPECT_EQ(owner->messages, std::vector<int>{10501});
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{50000, 51400}));
}

TEST_F(RecordSearchTest, TheDayRangeKeepsTheLastSecondAndNotTheNextDay)
{
    // The 4th's folder holds 23:59:59; the 5th starts at 00:00:00.
    ASSERT_TRUE(search.StartSearch(f.days, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    ASSERT_EQ(Times(owner->playList), (std::vector<int>{40830, 41000, 42359}));

    // Picking the 5th searches its folder without a day list of its own.
    owner->calendar.SetGridDate({2026, 5, 5});
    search.OnCalendarDay(kCalendarDayPicked);
    EXPECT_EQ(search.GetSearchFolder(), f.day5);
    EXPECT_FALSE(search.IsByDay());
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{50000, 51400}));
    EXPECT_EQ(Key(owner->videoPanelDate), 20260505);
    EXPECT_EQ(owner->calendar.GetDates().size(), 2u); // the calendar keeps every day

    // The current folder's day again: the kept list is filtered, no search.
    const int searches = owner->searchesStarted;
    search.OnCalendarDay(kCalendarDayPicked);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->searchesStarted, searches);
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{50000, 51400}));
    search.OnCalendarDay(1025); // another command does nothing
    EXPECT_EQ(owner->searchesStarted, searches);
}

TEST_F(RecordSearchTest, ADayResultIsOneListUntilTheShownDayLosesARecord)
{
    // A day folder's records are all of its day: the list of all days is the
    // shown list itself, not a copy of thousands of records.
    ASSERT_TRUE(search.StartSearch(f.days, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    owner->calendar.SetGridDate({2026, 5, 5});
    search.OnCalendarDay(kCalendarDayPicked);
    ASSERT_TRUE(WaitIdle(*owner));
    int duration = 0;
    {
        CAutoLock lock(&search.ListLock());
        EXPECT_EQ(&search.GetAllRecords(), &search.GetShownRecords());
        ASSERT_EQ(Times(search.GetAllRecords()), (std::vector<int>{50000, 51400}));
        duration = search.GetShownRecords()[0].group.nDuration;
    }
    // A record command's change reaches the one list once.
    search.ChangeRecordLists(
        [](std::vector<FileGroupEx> &list) { list[0].group.nDuration += 12345; });
    {
        CAutoLock lock(&search.ListLock());
        EXPECT_EQ(search.GetShownRecords()[0].group.nDuration, duration + 12345);
    }

    // Removed from the shown day only: the day picked again shows it again.
    search.OnSearchRequest(kFilterAgain, 1);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{51400}));
    {
        CAutoLock lock(&search.ListLock());
        EXPECT_EQ(Times(search.GetAllRecords()), (std::vector<int>{50000, 51400}));
    }
    search.OnCalendarDay(kCalendarDayPicked);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{50000, 51400}));
    EXPECT_EQ(owner->playList[0].group.nDuration, duration + 12345);
}

TEST_F(RecordSearchTest, QueryFiltersByHoursAndAlarms)
{
    ASSERT_TRUE(search.StartSearch(f.days, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    ASSERT_EQ(owner->playList.size(), 3u);

    struct Case {
        const char *name;
        bool alarmOnly;
        int alarmMask;
        int hourMask;
        std::vector<int> times;
    };
    const Case cases[] = {
        {"hours 8-10", false, -1, 3 << 8, {40830}},
        {"hours 8-12", false, -1, 15 << 8, {40830, 41000}},
        {"normal only", false, 0, -1, {40830, 42359}},
        {"alarm item alone, every type", true, -1, -1, {41000}},
        {"alarm item alone, hours 22-24", true, -1, 3 << 22, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner->alarmOnly = c.alarmOnly;
        owner->alarmMask = c.alarmMask;
        owner->hourMask = c.hourMask;
        search.OnSearchRequest(kFilterAgain, 0);
        ASSERT_TRUE(WaitIdle(*owner));
        EXPECT_EQ(Times(owner->playList), c.times);
    }

    // Removing the record the record menu names (index + 1), then filtering.
    owner->alarmOnly = false;
    owner->alarmMask = -1;
    owner->hourMask = -1;
    search.OnSearchRequest(kFilterAgain, 0);
    ASSERT_TRUE(WaitIdle(*owner));
    search.OnSearchRequest(kFilterAgain, 2);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{40830, 42359}));
    search.OnSearchRequest(kFilterAgain, 99); // beyond the list: only filters
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->playList.size(), 2u);
}

TEST_F(RecordSearchTest, AlarmItemAloneSearchesWithTheAlarmFileSearch)
{
    owner->alarmOnly = true;
    owner->alarmMask = -1;
    ASSERT_TRUE(search.StartSearch(f.day4, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{41000}));
}

TEST_F(RecordSearchTest, PendingFileIsForgottenAfterAnEmptyResult)
{
    // The file's own search finds nothing that passes the alarm filter (the
    // plug-ins report plain alarms, no types).
    owner->alarmOnly = true;
    owner->alarmMask = 1 << 5;
    search.OpenRecordFile(f.file0830);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_TRUE(owner->playList.empty());
    EXPECT_TRUE(search.GetPendingStartFile().isEmpty());

    // The next folder search checks the folder, not the old file.
    owner->alarmOnly = false;
    owner->alarmMask = -1;
    ASSERT_TRUE(search.StartSearch(f.other, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{10900}));
    EXPECT_TRUE(owner->played.isEmpty());
}

TEST_F(RecordSearchTest, AnyOtherSearchForgetsTheOpenedFile)
{
    search.OpenRecordFile(f.file2359);
    // Once the file opened, its search runs.
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return search.GetPendingStartFile() == f.file2359;
        },
        kSearchTimeout));
    ASSERT_TRUE(search.StartSearch(f.other, TRUE)); // before the file's search ended
    EXPECT_TRUE(search.GetPendingStartFile().isEmpty());
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{10900}));
    EXPECT_TRUE(owner->played.isEmpty());
}

TEST_F(RecordSearchTest, ResultsOfAnOlderSearchAreIgnored)
{
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(search.StartSearch(i % 2 ? f.days : f.other, TRUE));
        const DWORD first = search.GetSearchThreadId();
        ASSERT_TRUE(search.StartSearch(i % 2 ? f.other : f.days, TRUE));
        ASSERT_NE(search.GetSearchThreadId(), first);
        ASSERT_TRUE(WaitIdle(*owner));
        const std::vector<int> expected =
            i % 2 ? std::vector<int>{10900} : std::vector<int>{40830, 41000, 42359};
        ASSERT_EQ(Times(owner->playList), expected);
        // A late message of the first search changes nothing.
        const int sets = owner->playListSets;
        for (UINT message : {WM_DAYS_READY, WM_EVENTS_READY, WM_FILES_READY})
            PostWndMessage(owner.get(), message, first, 0);
        Drain();
        ASSERT_EQ(owner->playListSets, sets);
        ASSERT_TRUE(owner->IsIdle());
    }
}

TEST_F(RecordSearchTest, StoppedThumbnailPassIsDoneForNothing)
{
    // The pass stays in the preview's pictures until it is stopped.
    std::atomic<bool> inPass{false};
    owner->thumbnails = [&inPass](const CManualResetEvent &stop) {
        inPass = true;
        stop.Wait(INFINITE);
    };
    search.OpenRecordFile(f.file0830);
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return inPass.load();
        },
        kSearchTimeout));
    // The opened file plays before its thumbnails, once.
    EXPECT_EQ(owner->played, QStringList{f.file0830});
    const unsigned generation = search.GetThumbnailGeneration();
    search.StopAll(); // as a new filter does: the stopped pass still says it is done
    owner->thumbnails = nullptr;
    Drain();
    EXPECT_FALSE(owner->searchEnabled);
    EXPECT_TRUE(owner->loadingVisible);
    PostWndMessage(owner.get(), WM_PREVIEW_DONE, generation, 0);
    Drain();
    EXPECT_FALSE(owner->searchEnabled);
    EXPECT_TRUE(owner->loadingVisible);

    // Nor does the preview's own end of a page while the search runs.
    search.OnPanelPreviewDone();
    Drain();
    EXPECT_FALSE(owner->searchEnabled);
    EXPECT_TRUE(owner->loadingVisible);

    // The next pass ends the search; the file is not played again.
    search.OnSearchRequest(kFilterAgain, 0);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->played, QStringList{f.file0830});
}

TEST_F(RecordSearchTest, OpenedFileIsDroppedWhenAFilterComesBeforeItPlays)
{
    // The file's play waits for the Video tab's message; a filter queued
    // before it (which stops everything) leaves it unplayed, as a new search
    // would.
    owner->onVideoTab = [this] {
        if (owner->videoTabSelected == 1)
            PostWndMessage(owner.get(), WM_SEARCH_REQUEST, kFilterAgain, 0);
    };
    search.OpenRecordFile(f.file0830);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->videoTabSelected, 1);
    EXPECT_TRUE(owner->played.isEmpty());
    EXPECT_EQ(owner->recordBarLoads.load(), 1);
}

TEST_F(RecordSearchTest, SecondInstanceRequests)
{
    search.OnSecondInstance(0, QString());
    EXPECT_EQ(owner->shownNoActivate, 1);
    EXPECT_EQ(owner->searchesStarted, 0);

    search.OnSecondInstance(2, f.other);
    EXPECT_EQ(owner->shownNoActivate, 2);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(Times(owner->playList), (std::vector<int>{10900}));

    search.OnSecondInstance(1, f.file0000);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->played, QStringList{f.file0000});
}

TEST_F(RecordSearchTest, FoldersOfTheOlderFamilyGoToTheSibling)
{
    const QString sibling = folders.ProgramFolder() + "oldplay/";
    const QString ran = folders.Root() + "/sibling-ran";
    QDir().mkpath(sibling);
    {
        QFile program(sibling + "Panoptra");
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(ran).toUtf8());
    }
    QFile::setPermissions(sibling + "Panoptra",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ASSERT_TRUE(search.StartSearch(f.older, TRUE));
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return owner->closedAfterHandOff > 0;
        },
        kSearchTimeout));
    EXPECT_TRUE(owner->messages.empty());
    EXPECT_FALSE(owner->loadingVisible);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(ran); }));
    QProcess python;
    python.start("python3", {"-c",
                             "import configparser,sys\n"
                             "c=configparser.ConfigParser()\n"
                             "c.read(sys.argv[1])\n"
                             "print(c['DIROPEN']['DIR'],end='')\n",
                             sibling + "TEMP_DIR.INI"});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), f.older);
}

TEST_F(RecordSearchTest, WithoutTheSiblingTheProgramStays)
{
    ASSERT_TRUE(search.StartSearch(f.older, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->closedAfterHandOff, 0);
    EXPECT_EQ(owner->messages, std::vector<int>{10501});
    EXPECT_TRUE(owner->playList.empty());
}

TEST_F(RecordSearchTest, AFolderAnotherPluginHandsOnIsSimplyEmpty)
{
    ASSERT_TRUE(search.StartSearch(f.handedOn, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->closedAfterHandOff, 0);
    EXPECT_TRUE(owner->messages.empty());
    EXPECT_TRUE(owner->playList.empty());
    EXPECT_TRUE(owner->calendar.IsEmpty());
}

TEST_F(RecordSearchTest, InputNamesOfEventsStopAtTheirField)
{
    // The first input's name fills its 20 bytes with no ending zero; the
    // second input's name follows it.
    ASSERT_TRUE(search.StartSearch(f.events, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(search.GetEventName(1001).toStdString(),
              (QString(20, 'A') + LangText(10160)).toStdString());
    EXPECT_EQ(search.GetEventName(1002).toStdString(), ("Door" + LangText(10160)).toStdString());
    EXPECT_EQ(Key(owner->calendar.GetDate()), 20260504) << "the first event's day";
}

TEST_F(RecordSearchTest, TheListedLengthIsWhatThePlayerPlays)
{
    // The first camera stopped after 2 s, the others recorded 6 s.
    for (const recwriter::Format format : recwriter::kAllFormats) {
        SCOPED_TRACE(recwriter::FormatExtension(format));
        QTemporaryDir dir;
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(dir.path().toStdString(), {2026, 7, 2, 10, 0, 0}, 6, 4);
        plan.fps = 5;
        plan.keyInterval = 5;
        plan.width = 176;
        plan.height = 144;
        const recwriter::PathList paths = recwriter::WriteRecording(format, plan);
        plan.durationMs = 2000;
        plan.channelCount = 1;
        ASSERT_EQ(recwriter::WriteRecording(format, plan).front(), paths.front());

        ASSERT_TRUE(search.StartSearch(dir.path(), TRUE));
        ASSERT_TRUE(WaitIdle(*owner));
        ASSERT_EQ(owner->playList.size(), 1u);

        char opened[4][REELFMT_PATH_LEN] = {};
        for (size_t i = 0; i < paths.size(); ++i)
            std::snprintf(opened[i], sizeof(opened[i]), "%s", paths[i].c_str());
        const int channels[4] = {0, 1, 2, 3};
        const HWND windows[4] = {};
        ClipturnPlayer *player = nullptr;
        ASSERT_EQ(CLIPTURN_OpenFile(nullptr, opened, channels, windows, 4, nullptr, 0, 0, &player),
                  0);
        FileInfo played{};
        CLIPTURN_GetFileInfo(player, &played);
        CLIPTURN_CloseFile(player);
        EXPECT_EQ(played.nDuration, 6000);
        EXPECT_EQ(owner->playList[0].group.nDuration, played.nDuration);
    }
}

TEST_F(RecordSearchTest, AHandedOverFileIsOpenedOffTheMainThread)
{
    // What this thread has read, as the kernel counts it.
    const auto threadBytesRead = [] {
        std::ifstream io("/proc/thread-self/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value;
        return -1LL;
    };
    const long long before = threadBytesRead();
    if (before < 0)
        GTEST_SKIP() << "the kernel keeps no read count";
    // Reading a large file or a slow card would hold the window up.
    search.OnSecondInstance(1, f.file0000);
    const long long read = threadBytesRead() - before;
    EXPECT_LT(read, QFileInfo(f.file0000).size() / 4) << "the file was opened on this thread";
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->played, QStringList{f.file0000});
    EXPECT_TRUE(owner->messages.empty());

    // A file handed over while another one's check runs takes its place.
    owner->played.clear();
    search.OnSecondInstance(1, DamagedFiles().front());
    search.OnSecondInstance(1, f.file0830);
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_EQ(owner->played, QStringList{f.file0830});
    EXPECT_TRUE(owner->messages.empty());
}

TEST_F(RecordSearchTest, APathThatDoesNotExistIsNamedAndStopsNothing)
{
    search.OpenRecordFile(f.file0000);
    ASSERT_TRUE(WaitIdle(*owner));
    const int stops = owner->playbackStops;
    const QString missing = f.day5 + "/gone.grec";
    // Opened from the command line or dropped, or handed over.
    for (const std::function<void()> &open : std::initializer_list<std::function<void()>>{
             [&] { search.OpenRecordFile(missing); },
             [&] { search.OnSecondInstance(1, missing); }}) {
        owner->messageTexts.clear();
        open();
        ASSERT_TRUE(WaitIdle(*owner));
        ASSERT_EQ(owner->messageTexts.size(), 1);
        EXPECT_EQ(owner->messageTexts[0], LangText(10505) + '\n' + missing);
        EXPECT_EQ(owner->playbackStops, stops);
        EXPECT_EQ(owner->played, QStringList{f.file0000});
    }
}

TEST_F(RecordSearchTest, AFileThatCannotBeReadIsNamedAndStopsNothing)
{
    search.OpenRecordFile(f.file0000);
    ASSERT_TRUE(WaitIdle(*owner));
    ASSERT_EQ(owner->played, QStringList{f.file0000});
    const int stops = owner->playbackStops;
    const int searches = owner->searchesStarted;
    const std::vector<int> listed = Times(owner->playList);

    // As a start file, a handed-over file or a dropped one: all come here.
    for (const QString &file : DamagedFiles()) {
        SCOPED_TRACE(file.toStdString());
        owner->messages.clear();
        const int clears = owner->idleBarClears;
        search.OnSecondInstance(1, file);
        ASSERT_TRUE(WaitIdle(*owner));
        EXPECT_EQ(owner->messages, std::vector<int>{10501});
        EXPECT_EQ(owner->idleBarClears, clears + 1) << "an idle bar keeps no range";
        EXPECT_EQ(owner->playbackStops, stops) << "what plays goes on";
        EXPECT_EQ(owner->searchesStarted, searches);
        EXPECT_TRUE(search.GetPendingStartFile().isEmpty());
        ASSERT_TRUE(WaitIdle(*owner));
        EXPECT_EQ(Times(owner->playList), listed);
        EXPECT_EQ(owner->played, QStringList{f.file0000});
    }
}

TEST_F(RecordSearchTest, DamagedFilesLeftOutOfTheListAreNamed)
{
    for (const recwriter::Format format : recwriter::kAllFormats) {
        SCOPED_TRACE(recwriter::FormatExtension(format));
        QTemporaryDir dir;
        const auto write = [&](int minute) {
            recwriter::RecordingPlan plan =
                recwriter::MakePlan(dir.path().toStdString(), {2026, 7, 2, 10, minute, 0}, 1, 1);
            plan.fps = 5;
            plan.keyInterval = 5;
            plan.width = 176;
            plan.height = 144;
            return QString::fromStdString(recwriter::WriteRecording(format, plan).front().string());
        };
        write(0);
        const QString unplugged = write(5);
        const QString damaged = write(10);
        const auto overwrite = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        // An unplugged camera's empty file is no damage.
        overwrite(unplugged, {});
        overwrite(damaged, QByteArray(4096, '\x5a'));
        struct Case {
            const char *what;
            std::vector<int> messages;
        };
        for (const Case &c : {Case{"a damaged file", {10507}}, Case{"an empty file only", {}}}) {
            SCOPED_TRACE(c.what);
            owner->messages.clear();
            ASSERT_TRUE(search.StartSearch(dir.path(), TRUE));
            ASSERT_TRUE(WaitIdle(*owner));
            Drain();
            EXPECT_EQ(owner->playList.size(), 1u);
            EXPECT_EQ(owner->messages, c.messages);
            QFile::remove(damaged);
        }
    }
}

TEST_F(RecordSearchTest, ASearchThatFindsNothingEmptiesTheViews)
{
    ASSERT_TRUE(search.StartSearch(f.other, TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    ASSERT_EQ(owner->previewListSize, 1u);
    const int sets = owner->previewListSets;
    QTemporaryDir empty;
    ASSERT_TRUE(search.StartSearch(empty.path(), TRUE));
    ASSERT_TRUE(WaitIdle(*owner));
    EXPECT_TRUE(owner->playList.empty());
    EXPECT_GT(owner->previewListSets, sets);
    EXPECT_EQ(owner->previewListSize, 0u) << "the page counter shows no recording";
}

TEST_F(RecordSearchTest, WhatIsLeftOutForItsPathsLengthIsNamed)
{
    // A recording whose files' paths pass the 259 bytes a record holds while
    // its date folder fits; one whose date folder does not fit either.
    QTemporaryDir dir;
    const auto write = [](const QString &root) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root.toStdString(), {2026, 5, 4, 8, 30, 0}, 1, 1);
        plan.fps = 5;
        plan.keyInterval = 5;
        plan.width = 176;
        plan.height = 144;
        return QString::fromStdString(
            recwriter::WriteRecording(recwriter::Format::Grec, plan).front().string());
    };
    const QString dayName = "/2026-05-04/";
    const QString filesRoot = FolderOfLength(dir.path() + "/files", 255 - int(dayName.size()));
    const QString file = write(filesRoot);
    ASSERT_GE(file.toUtf8().size(), REELFMT_PATH_LEN);
    const QString folderRoot = FolderOfLength(dir.path() + "/folder", 252);
    write(folderRoot);

    struct Case {
        const char *name;
        std::function<void()> start;
        QString named;
    };
    const Case cases[] = {
        {"files of a date folder", [&] { search.StartSearch(filesRoot, TRUE); }, file},
        {"files of the folder searched", [&] { search.StartSearch(filesRoot + dayName, TRUE); },
         file},
        {"a date folder", [&] { search.StartSearch(folderRoot, TRUE); }, folderRoot + dayName},
        {"an opened file", [&] { search.OpenRecordFile(file); }, file},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner->messageTexts.clear();
        c.start();
        ASSERT_TRUE(WaitIdle(*owner));
        Drain();
        ASSERT_EQ(owner->messageTexts.size(), 1);
        const QStringList lines = owner->messageTexts[0].split('\n');
        EXPECT_EQ(lines, (QStringList{LangText(11200), c.named}));
        EXPECT_TRUE(owner->playList.empty());
    }
}
