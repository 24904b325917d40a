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
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

// Three one-channel recordings of a day at five pictures a second: a first
// picture drawn into the hidden Video tab is overdrawn before the tab shows,
// one drawn where it shows stays for a fifth of a second.
struct FirstPictureFolder {
    QString folder;
    std::vector<QString> files;
    std::vector<int64_t> firstStamps;
    static constexpr int kSeconds = 20;
    static constexpr int kFps = 5;
};

FirstPictureFolder WriteOnePictureASecondFolder(const TempFolder &home)
{
    FirstPictureFolder out;
    const std::string root = home.Sub("records/grec");
    for (int hour : {8, 9, 10}) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root, {2026, 5, 4, hour, 0, 0}, FirstPictureFolder::kSeconds, 1);
        plan.fps = FirstPictureFolder::kFps;
        plan.keyInterval = FirstPictureFolder::kFps;
        const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
        out.files.push_back(paths.empty() ? QString() : QString::fromStdString(paths.front()));
        out.firstStamps.push_back(recwriter::VideoStamp(plan, 0));
    }
    out.folder = QString::fromStdString(root);
    return out;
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
        // The video cells; thumbnails are smaller. Between walks of the
        // window tree only the cells found last are read: a read must take
        // little of the time a picture stays on the screen.
        ScreenBlockRows::Options options;
        options.pictureWidth = 352;
        options.pictureHeight = 288;
        options.minWidth = 320;
        options.minHeight = 240;
        options.skipScreenWide = true;
        options.walkEvery = 8;
        ScreenBlockRows screen(SharedXvfb().Display(), options);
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

class FirstPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SharedXvfb().GetState() != XvfbServer::State::Running)
            GTEST_SKIP() << "no Xvfb: " << SharedXvfb().Reason();
        if (!HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
        m_records = WriteOnePictureASecondFolder(m_home.Folder());
        ASSERT_EQ(m_records.files.size(), 3u);
    }

    // The picture's number in its recording.
    static int64_t Number(int64_t stamp, int64_t first)
    {
        return (stamp - first) * FirstPictureFolder::kFps / 1000000;
    }

    CorvaneHome m_home{0};
    FirstPictureFolder m_records;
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

} // namespace
