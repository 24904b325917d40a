// The first picture of a recording, read off the screen: however a recording
// is opened (a thumbnail's double-click on the File tab, Page Down, a
// one-channel start file), the first picture shown in its cell is the
// recording's first, not one drawn while the Video tab was still hidden.
#include "CorvaneProcess.h"
#include "ScreenBlockRows.h"
#include "StartupFigures.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"

#include <QDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

// Three recordings of a day (08:00, 09:00, 10:00) shaped by shape: the
// folder, and the first channel's file and first picture's stamp of each.
struct DayFolder {
    QString folder;
    std::vector<QString> files;
    std::vector<int64_t> firstStamps;
};

DayFolder WriteDay(const TempFolder &home, const std::string &sub, int seconds, int channels,
                   const std::function<void(recwriter::RecordingPlan &)> &shape)
{
    DayFolder out;
    const std::string root = home.Sub(sub);
    for (int hour : {8, 9, 10}) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root, {2026, 5, 4, hour, 0, 0}, seconds, channels);
        shape(plan);
        const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
        out.files.push_back(paths.empty() ? QString() : QString::fromStdString(paths.front()));
        out.firstStamps.push_back(recwriter::VideoStamp(plan, 0));
    }
    out.folder = QString::fromStdString(root);
    return out;
}

// Three one-channel recordings of a day at five pictures a second: a first
// picture drawn into the hidden Video tab is overdrawn before the tab shows,
// one drawn where it shows stays for a fifth of a second.
struct FirstPictureFolder {
    static constexpr int kSeconds = 20;
    static constexpr int kFps = 5;
};

DayFolder WriteOnePictureASecondFolder(const TempFolder &home)
{
    return WriteDay(home, "records/grec", FirstPictureFolder::kSeconds, 1,
                    [](recwriter::RecordingPlan &plan) {
                        plan.fps = FirstPictureFolder::kFps;
                        plan.keyInterval = FirstPictureFolder::kFps;
                    });
}

// How the watches read the screen: windows at least min wide and high read
// as the recorded 352 x 288 picture; the main window is left out, and the
// window tree is walked on every walkEvery-th read only, so that a read
// takes little of the time a picture stays on the screen.
ScreenBlockRows::Options CellReading(int minWidth, int minHeight, unsigned walkEvery)
{
    ScreenBlockRows::Options options;
    options.pictureWidth = 352;
    options.pictureHeight = 288;
    options.minWidth = minWidth;
    options.minHeight = minHeight;
    options.skipScreenWide = true;
    options.walkEvery = walkEvery;
    return options;
}

// Grabs the screen over and over on a thread of its own from before the
// user's action on, and keeps the first stamp at or after `from` it reads.
class FirstStampWatch
{
public:
    explicit FirstStampWatch(int64_t from) : m_from(from), m_thread([this] { Run(); }) {}
    ~FirstStampWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    FirstStampWatch(const FirstStampWatch &) = delete;
    FirstStampWatch &operator=(const FirstStampWatch &) = delete;

    std::optional<int64_t> Wait()
    {
        WaitFor([&] { return m_found.load() >= 0 || m_stop.load(); }, std::chrono::seconds(60));
        const int64_t found = m_found.load();
        return found >= 0 ? std::optional<int64_t>(found) : std::nullopt;
    }

private:
    void Run()
    {
        // The one video cell; thumbnails are smaller.
        ScreenBlockRows screen(SharedXvfb().Display(), CellReading(320, 240, 8));
        if (!screen.Ready()) {
            m_stop = true;
            return;
        }
        while (!m_stop && m_found.load() < 0) {
            int64_t first = -1;
            for (const ShownBlockRow &row : screen.Read())
                if (row.stamp >= m_from && (first < 0 || row.stamp < first))
                    first = row.stamp;
            if (first >= 0) {
                m_foundAtMs = MonotonicMs();
                m_found = first;
            }
        }
    }

public:
    // When it was read, on the clock of the program's start-up steps.
    double FoundAtMs() const { return m_foundAtMs; }

private:
    const int64_t m_from;
    std::atomic<double> m_foundAtMs{0};
    std::atomic<int64_t> m_found{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: it reads the members above
};

// The program's start-up steps and the time the stamp was read, for a look
// at a failure.
std::string Steps(CorvaneProcess &program, const FirstStampWatch &watch)
{
    program.WaitForTrace("startup step", std::chrono::milliseconds(1));
    QStringList steps = program.Traces().split('\n').filter("startup step");
    steps << QString("stamp read at %1 ms").arg(watch.FoundAtMs(), 0, 'f', 3);
    return steps.join('\n').toStdString();
}

// The program yields to the test's screen reader on a busy machine: the
// reader must see a picture in the fifth of a second it stays.
void LetTheReaderGoFirst(CorvaneProcess &program)
{
    setpriority(PRIO_PROCESS, id_t(program.Process().processId()), 10);
}

// The program on the tests' X server, driven through xdotool.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SharedXvfb().GetState() != XvfbServer::State::Running)
            GTEST_SKIP() << "no Xvfb: " << SharedXvfb().Reason();
        if (!HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
    }
};

class FirstPictureTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        m_records = WriteOnePictureASecondFolder(m_home.Folder());
        ASSERT_EQ(m_records.files.size(), 3u);
    }

    // The picture's number in its recording.
    static int64_t Number(int64_t stamp, int64_t first)
    {
        return (stamp - first) * FirstPictureFolder::kFps / 1000000;
    }

    CorvaneHome m_home{0};
    DayFolder m_records;
};

TEST_F(FirstPictureTest, ThumbnailDoubleClickThenPageDownShowEachFirstPicture)
{
    CorvaneProcess program(m_home, {m_records.folder});
    LetTheReaderGoFirst(program);
    ASSERT_TRUE(program.WaitForTrace("thumbnails done")) << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    {
        FirstStampWatch watch(m_records.firstStamps[0]);
        // The first thumbnail of the File tab on the 1024 x 768 screen.
        ASSERT_TRUE(Xdotool({"mousemove", "296", "250", "click", "--repeat", "2", "1"}));
        const std::optional<int64_t> first = watch.Wait();
        ASSERT_TRUE(first.has_value()) << program.Traces().toStdString();
        EXPECT_EQ(Number(*first, m_records.firstStamps[0]), 0)
            << "the first picture on the screen after a double-click\n"
            << Steps(program, watch);
    }
    FirstStampWatch watch(m_records.firstStamps[1]);
    ASSERT_TRUE(Xdotool({"key", "Next"}));
    const std::optional<int64_t> next = watch.Wait();
    ASSERT_TRUE(next.has_value()) << program.Traces().toStdString();
    EXPECT_EQ(Number(*next, m_records.firstStamps[1]), 0)
        << "the first picture on the screen after Page Down\n"
        << Steps(program, watch);
}

TEST_F(FirstPictureTest, OneChannelStartFileShowsItsFirstPicture)
{
    FirstStampWatch watch(m_records.firstStamps[2]);
    CorvaneProcess program(m_home, {m_records.files[2]});
    LetTheReaderGoFirst(program);
    const std::optional<int64_t> first = watch.Wait();
    ASSERT_TRUE(first.has_value()) << program.Traces().toStdString();
    EXPECT_EQ(Number(*first, m_records.firstStamps[2]), 0) << Steps(program, watch);
}

// Four-channel recordings of a day at five pictures a second with a key frame
// every five seconds: a delta decoded against a picture it does not follow
// breaks the block rows until the next key frame, and a picture passed over
// is missed for a fifth of a second.
struct InOrderFolder {
    static constexpr int kSeconds = 12;
    static constexpr int kFps = 5;
    static constexpr int kChannels = 4;
};

DayFolder WriteInOrderFolder(const TempFolder &home, bool sound)
{
    return WriteDay(home, sound ? "records/sound" : "records/silent", InOrderFolder::kSeconds,
                    InOrderFolder::kChannels, [sound](recwriter::RecordingPlan &plan) {
                        plan.fps = InOrderFolder::kFps;
                        plan.keyInterval = 5 * InOrderFolder::kFps;
                        plan.audio =
                            sound ? recwriter::AudioKind::G711Mu : recwriter::AudioKind::None;
                    });
}

// Reads every video cell over and over on a thread of its own for a while,
// and keeps what each showed: the stamps in the order they came, and the
// reads whose block rows were broken.
class CellWatch
{
public:
    struct Cell {
        int channel = -1;
        std::vector<int64_t> stamps; // each new stamp as it came
        int broken = 0; // pictures unreadable for longer than a draw once the recording showed
        std::optional<std::chrono::steady_clock::time_point> brokenSince;
        bool brokenCounted = false;
        std::vector<std::string> faults;
        int64_t lastBeforeSettled = 0;
    };

    // settled: whether the program's window has its final layout already;
    // else a cell's picture is judged only from Settled() on.
    CellWatch(int64_t from, int64_t to, std::chrono::milliseconds length, bool settled = true)
        : m_from(from), m_to(to), m_length(length), m_settled(settled), m_thread([this] { Run(); })
    {
    }
    // The program started with the recording has made the rest of its
    // window (the map, the strip, the search of the recording's folder with
    // its loading box): on a loaded machine that comes well after its first
    // pictures, and the cells are uncovered and drawn again meanwhile.
    void Settled() { m_settled = true; }
    ~CellWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    CellWatch(const CellWatch &) = delete;
    CellWatch &operator=(const CellWatch &) = delete;

    // Waits until every cell has shown the watch's length of the recording
    // from its first picture on; the cells by channel.
    std::map<int, Cell> Wait()
    {
        WaitFor([&] { return m_done.load(); }, m_length + std::chrono::seconds(60));
        m_stop = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<int, Cell> byChannel;
        for (const auto &[place, cell] : m_cells)
            if (cell.channel >= 0)
                byChannel[cell.channel] = cell;
        return byChannel;
    }

private:
    void Run()
    {
        // Four cells of a 1024 x 768 screen; thumbnails are smaller.
        ScreenBlockRows screen(SharedXvfb().Display(), CellReading(200, 150, 16));
        if (!screen.Ready()) {
            m_done = true;
            return;
        }
        std::optional<std::chrono::steady_clock::time_point> started;
        while (!m_stop) {
            const std::vector<ShownBlockRow> rows = screen.ReadAll();
            const auto now = std::chrono::steady_clock::now();
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const ShownBlockRow &row : rows)
                Note(row, now);
            if (!started && m_anyShown)
                started = now;
            // Its length is the recording's time shown, not the time taken:
            // a starved program shows it later. A program that stops
            // showing it is given up on after a while.
            if (started && (ShownItsLength() || now - *started >= m_length + kGiveUpAfter))
                break;
        }
        m_done = true;
    }

    // The cells play in step: the newest picture shown tells (a window
    // that moved while the first pictures came leaves a cell behind).
    bool ShownItsLength() const
    {
        const int64_t length = std::chrono::microseconds(m_length).count();
        for (const auto &[place, cell] : m_cells)
            if (cell.channel >= 0 && cell.stamps.back() - m_from >= length)
                return true;
        return false;
    }

    // A read may catch a picture half drawn; a broken picture stays broken
    // for longer than a draw takes.
    static constexpr auto kBrokenFor = std::chrono::milliseconds(60);
    static constexpr int64_t kSettling = 600000; // microseconds of the recording
    static constexpr auto kGiveUpAfter = std::chrono::seconds(30);

    void Note(const ShownBlockRow &row, std::chrono::steady_clock::time_point now)
    {
        Cell &cell = m_cells[{row.x, row.y}];

        const bool ours = row.readable && row.stamp >= m_from && row.stamp <= m_to;
        if (!ours) {
            // Before the recording showed here the cell may hold anything,
            // and while the window settles around the first pictures (the
            // map and the preview start beside them) a picture may be
            // uncovered or resized before it is drawn again.
            if (!m_settled || cell.stamps.empty() ||
                cell.stamps.back() - cell.stamps.front() < kSettling ||
                cell.stamps.back() <= cell.lastBeforeSettled)
                return;
            if (!cell.brokenSince) {
                cell.brokenSince = now;
            }
            if (now - *cell.brokenSince >= kBrokenFor && !cell.brokenCounted) {
                cell.brokenCounted = true;
                ++cell.broken;

                if (cell.faults.size() < 8)
                    cell.faults.push_back(
                        (row.readable ? "a foreign stamp " + std::to_string(row.stamp)
                                      : std::string("a broken block row")) +
                        " after " + std::to_string(cell.stamps.back()) + " in the window " +
                        std::to_string(row.width) + "x" + std::to_string(row.height) + "+" +
                        std::to_string(row.x) + "+" + std::to_string(row.y));
            }
            return;
        }
        cell.brokenSince.reset();
        cell.brokenCounted = false;
        // A cell is judged from its first picture drawn once the window
        // settled.
        if (!m_settled)
            cell.lastBeforeSettled = row.stamp;
        m_anyShown = true;
        if (cell.channel < 0)
            cell.channel = row.channel;
        if (!cell.stamps.empty() && cell.stamps.back() == row.stamp)
            return;
        if (!cell.stamps.empty() && row.stamp < cell.stamps.back() && cell.faults.size() < 8)
            cell.faults.push_back("back from " + std::to_string(cell.stamps.back()) + " to " +
                                  std::to_string(row.stamp));
        cell.stamps.push_back(row.stamp);
    }

    const int64_t m_from, m_to;
    const std::chrono::milliseconds m_length;
    std::mutex m_mutex;
    std::map<std::pair<int, int>, Cell> m_cells; // m_mutex
    bool m_anyShown = false;                     // m_mutex
    std::atomic<bool> m_settled;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: it reads the members above
};

// Every cell showed the pictures of its channel in order from the
// recording's first on, with whole block rows. (A loaded machine may pass
// pictures over on purpose, to keep up with the clock; which ones is told
// with a failure.)
void ExpectEveryPictureInOrder(const std::map<int, CellWatch::Cell> &cells, int64_t first,
                               const std::string &how)
{
    constexpr int64_t kPeriod = 1000000 / InOrderFolder::kFps;
    EXPECT_EQ(cells.size(), size_t(InOrderFolder::kChannels)) << how;
    for (const auto &[channel, cell] : cells) {
        SCOPED_TRACE(how + ", channel " + std::to_string(channel));
        ASSERT_FALSE(cell.stamps.empty());
        EXPECT_EQ(cell.stamps.front(), first) << "the first picture shown";
        std::string missed;
        for (size_t i = 1; i < cell.stamps.size(); ++i)
            if (cell.stamps[i] - cell.stamps[i - 1] > kPeriod && missed.size() < 200)
                missed += " " + std::to_string((cell.stamps[i - 1] - first) / kPeriod + 1) + ".." +
                          std::to_string((cell.stamps[i] - first) / kPeriod - 1);
        SCOPED_TRACE("pictures passed over (numbers):" + missed);
        std::string faults;
        for (const std::string &fault : cell.faults)
            faults += fault + "\n";
        EXPECT_EQ(cell.broken, 0) << faults;
        EXPECT_GE(cell.stamps.back() - first, 5 * 1000000) << "watched for five seconds";
    }
}

class InOrderTest : public ScreenTest
{
protected:
    // Watches the cells from now until they have shown six seconds of the
    // recording that starts at first.
    static std::unique_ptr<CellWatch> Watch(int64_t first, bool settled = true)
    {
        return std::make_unique<CellWatch>(first,
                                           first + int64_t(InOrderFolder::kSeconds) * 1000000,
                                           std::chrono::seconds(6), settled);
    }

    CorvaneHome m_home{0};
};

TEST_F(InOrderTest, CommandLineStartShowsEveryPictureInOrder)
{
    for (bool sound : {true, false}) {
        const DayFolder records = WriteInOrderFolder(m_home.Folder(), sound);
        auto watch = Watch(records.firstStamps[1], false);
        CorvaneProcess program(m_home, {records.files[1]});
        LetTheReaderGoFirst(program);
        for (const char *step : {"map started", "thumbnails done", "HideLoading"})
            EXPECT_TRUE(program.WaitForTrace(step)) << step;
        watch->Settled();
        ExpectEveryPictureInOrder(watch->Wait(), records.firstStamps[1],
                                  sound ? "command line, sound" : "command line, no sound");
    }
}

TEST_F(InOrderTest, FileTabStripAndPageDownShowEveryPictureInOrder)
{
    const DayFolder records = WriteInOrderFolder(m_home.Folder(), true);
    CorvaneProcess program(m_home, {records.folder});
    LetTheReaderGoFirst(program);
    ASSERT_TRUE(program.WaitForTrace("thumbnails done")) << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    {
        auto watch = Watch(records.firstStamps[0]);
        // The first thumbnail of the File tab on the 1024 x 768 screen.
        ASSERT_TRUE(Xdotool({"mousemove", "296", "250", "click", "--repeat", "2", "1"}));
        ExpectEveryPictureInOrder(watch->Wait(), records.firstStamps[0], "File tab");
    }
    {
        auto watch = Watch(records.firstStamps[1]);
        ASSERT_TRUE(Xdotool({"key", "Next"}));
        ExpectEveryPictureInOrder(watch->Wait(), records.firstStamps[1], "Page Down");
    }
    // The strip beside the cells holds the day's recordings, the first at
    // the top; the third is two places below it.
    auto watch = Watch(records.firstStamps[2]);
    ASSERT_TRUE(
        Xdotool({"mousemove", "678", "120", "click", "1", "key", "Down", "Down", "Return"}));
    ExpectEveryPictureInOrder(watch->Wait(), records.firstStamps[2], "strip");
}
} // namespace
