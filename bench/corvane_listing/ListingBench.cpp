// Listing of a large day folder against a folder of one recording, on a
// private Xvfb.
//
//   corvane_listing_bench [rounds, default 7] [large size ...]
//
// With CORVANE_LISTING_OTHER set to another build's program folder, each
// round also starts that build's Corvane on every folder, right after this
// build's, and its figures are printed beside (before and after a change on
// the same folders and the same load).
// Runs on a screen of a desktop's size (1600x1000), as a user starts the
// program. Writes small 4-channel ".grec" recordings (176x144, 5 fps, 2 s, one
// every 8 s of one day, closer for more than 10,800) and makes day folders of 1 and 1,000 of them,
// and of each larger size named (10000, say); the smaller folders hold hard links to the largest
// one's files. Each round starts the build's Corvane on every folder in turn, so that the machine's
// load hits them alike, and takes the time from the start of the process until the File tab shows
// the count: the later of its "records counted" trace (the count set) and its "file tab shown"
// trace (a start folder's search may end before the tab is up). Prints the rounds, the medians with
// min/max, each size's ratio to the folder of one, where the time went (the start-up steps of the
// traces on the same time line), and the plug-in's search of each folder on
// its own (REELFMT_SearchFile through dlopen), to show how the cost grows.
#include "CorvaneProcess.h"
#include "StartupFigures.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"
#include "reelfmt_api.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

constexpr int kChannels = 4;
constexpr int kSecondsApart = 8;                // 10,800 recordings fit a day
constexpr int kMostSecondsApart = 2;            // as long as a recording: 43,200 fit
constexpr const char *kScreen = "1600x1000x24"; // a desktop's screen
constexpr auto kPollPeriod = 10ms;
constexpr auto kGiveUp = 120s;
constexpr char kCounted[] = "records counted";
constexpr char kFileTabShown[] = "file tab shown";

struct Round {
    double ms = -1; // until the count showed; -1 when it never did
    std::vector<StartupStep> steps;
};

struct Folder {
    int size = 0;
    fs::path root; // given to Corvane
    fs::path day;  // the day folder, for the plug-in's search
    std::vector<Round> rounds;
    std::vector<Round> otherRounds; // of the other build's program
    std::vector<double> searchMs;
};

// Starts the program on a folder and waits for its count to show on the File
// tab; the time is the traces', the polling only notices them.
Round Measure(const QString &program, const QString &folder, const QProcessEnvironment &env,
              const QString &traceFile)
{
    Round round;
    QFile::remove(traceFile);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(traceFile);
    const double start = MonotonicMs();
    process.start(program, {folder});
    if (!process.waitForStarted(30000))
        return round;
    // The traces name every listed file: read only what was added, a line at a time.
    const QByteArray counted = QByteArray(": ") + kCounted;
    const QByteArray tabShown = QByteArray(": ") + kFileTabShown;
    QFile trace(traceFile);
    QByteArray line;
    bool countSeen = false;
    bool tabSeen = false;
    while (!(countSeen && tabSeen) &&
           MonotonicMs() - start < std::chrono::duration<double, std::milli>(kGiveUp).count() &&
           process.state() != QProcess::NotRunning) {
        if (!trace.isOpen() && !trace.open(QIODevice::ReadOnly)) {
            std::this_thread::sleep_for(kPollPeriod);
            continue;
        }
        const QByteArray added = trace.readAll();
        if (added.isEmpty()) {
            std::this_thread::sleep_for(kPollPeriod);
            continue;
        }
        for (const char c : added) {
            if (c != '\n') {
                line += c;
                continue;
            }
            countSeen = countSeen || line.endsWith(counted);
            tabSeen = tabSeen || line.endsWith(tabShown);
            line.clear();
        }
    }
    process.kill();
    process.waitForFinished(30000);
    round.steps = ReadStartupStepsFile(traceFile, start);
    double countMs = -1;
    double tabMs = -1;
    for (const StartupStep &step : round.steps) {
        if (step.name == kCounted)
            countMs = step.ms;
        if (step.name == kFileTabShown)
            tabMs = step.ms;
    }
    if (countMs >= 0 && tabMs >= 0)
        round.ms = std::max(countMs, tabMs);
    return round;
}

// The recordings of the largest folder, written side by side; the paths of
// each recording's channel files in start order.
bool WriteRecordings(const fs::path &root, int count, std::vector<recwriter::PathList> *paths)
{
    paths->assign(static_cast<size_t>(count), {});
    const int64_t first = recwriter::ToStamp({2026, 5, 4, 0, 0, 0});
    const int apart = std::min(kSecondsApart, 86400 / count);
    const auto write = [&](int i) {
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            root, recwriter::FromStamp(first + int64_t{i} * apart * 1000000), 2, kChannels);
        plan.width = 176;
        plan.height = 144;
        plan.fps = 5;
        plan.keyInterval = 5;
        plan.serial = i + 1;
        (*paths)[static_cast<size_t>(i)] = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    };
    std::atomic<int> next{1};
    std::atomic<bool> failed{false};
    try {
        write(0); // the writer sets up its logging once, before the threads run
    } catch (const std::exception &e) {
        std::fprintf(stderr, "writing a recording failed: %s\n", e.what());
        return false;
    }
    const auto worker = [&] {
        for (int i = next++; i < count && !failed; i = next++) {
            try {
                write(i);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "writing a recording failed: %s\n", e.what());
                failed = true;
            }
        }
    };
    // Each recording's channels are written side by side already.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / kChannels);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread &t : pool)
        t.join();
    return !failed;
}

// A folder of the first recordings, as hard links.
bool LinkFolder(const std::vector<recwriter::PathList> &paths, int count, const fs::path &root,
                const std::string &dayName)
{
    std::error_code error;
    fs::create_directories(root / dayName, error);
    for (int i = 0; i < count && !error; ++i)
        for (const fs::path &file : paths[static_cast<size_t>(i)])
            fs::create_hard_link(file, root / dayName / file.filename(), error);
    if (error)
        std::fprintf(stderr, "linking into %s: %s\n", root.c_str(), error.message().c_str());
    return !error;
}

// The plug-in's own search of a day folder.
class PluginSearch
{
public:
    PluginSearch()
    {
        const char *path = CORVANE_BIN_DIR "/plugin/reelfmt_kzw/libreelfmt_kzw.so";
        m_module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!m_module) {
            std::fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
            return;
        }
        const auto init =
            reinterpret_cast<PFN_REELFMT_Initialize>(dlsym(m_module, "REELFMT_Initialize"));
        m_search = reinterpret_cast<PFN_REELFMT_SearchFile>(dlsym(m_module, "REELFMT_SearchFile"));
        if (init)
            init();
    }
    PluginSearch(const PluginSearch &) = delete;
    PluginSearch &operator=(const PluginSearch &) = delete;
    // The module stays loaded until the process ends.

    bool Ready() const { return m_search != nullptr; }

    // Milliseconds, -1 when the count is not the expected one.
    double Time(const fs::path &day, int expected)
    {
        int found = 0;
        const std::string folder = day.string() + "/";
        const double start = MonotonicMs();
        m_search(folder.c_str(), &found,
                 [](const FileGroup *, void *user) { ++*static_cast<int *>(user); });
        const double ms = MonotonicMs() - start;
        if (found != expected)
            std::fprintf(stderr, "the plug-in found %d of %d recordings\n", found, expected);
        return found == expected ? ms : -1;
    }

private:
    void *m_module = nullptr;
    PFN_REELFMT_SearchFile m_search = nullptr;
};

void PrintFigures(const char *what, const std::vector<double> &values)
{
    const Figures f = FiguresOf(values);
    std::printf("%s median %8.1f ms, min %8.1f, max %8.1f", what, f.median, f.min, f.max);
}

void PrintSteps(const Folder &folder, const std::vector<Round> &rounds, const std::string &whose)
{
    std::vector<std::vector<StartupStep>> steps;
    for (const Round &round : rounds)
        steps.push_back(round.steps);
    PrintMedianSteps("start-up steps of " + std::to_string(folder.size) + " recordings" + whose,
                     steps);
}

std::vector<double> Times(const std::vector<Round> &rounds)
{
    std::vector<double> ms;
    for (const Round &r : rounds)
        ms.push_back(r.ms);
    return ms;
}

// The medians with min/max of each folder and each size's ratio to the
// folder of one.
void PrintListing(const std::vector<Folder> &folders, std::vector<Round> Folder::*rounds)
{
    const double one = FiguresOf(Times(folders.front().*rounds)).median;
    for (const Folder &folder : folders) {
        const std::vector<double> ms = Times(folder.*rounds);
        PrintFigures(("  " + std::to_string(folder.size) + " recordings").c_str(), ms);
        if (&folder != &folders.front())
            std::printf(", ratio to 1: %.2f (goal <= %.2f)", FiguresOf(ms).median / one,
                        folder.size <= 1000 ? 1.15 : 1.5);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<int> sizes{1, 1000};
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 86400 / kMostSecondsApart) {
            std::fprintf(stderr, "a folder holds 1 to %d recordings\n", 86400 / kMostSecondsApart);
            return 1;
        }
        sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    XvfbOptions screen;
    screen.screen = kScreen;
    const XvfbServer &server = SharedXvfb(screen);
    if (server.GetState() != XvfbServer::State::Running) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Reason().c_str());
        return 1;
    }
    CorvaneHome home(0);
    const fs::path work = home.Folder().Root();
    const int largest = sizes.back();
    std::vector<Folder> folders;
    for (int size : sizes) {
        const fs::path root = work / ("records-" + std::to_string(size));
        const std::string day = recwriter::DateFolderName({2026, 5, 4, 0, 0, 0});
        folders.push_back({size, root, root / day, {}, {}, {}});
    }
    const double writeStart = MonotonicMs();
    std::vector<recwriter::PathList> paths;
    if (!WriteRecordings(folders.back().root, largest, &paths))
        return 1;
    for (size_t i = 0; i + 1 < folders.size(); ++i)
        if (!LinkFolder(paths, folders[i].size, folders[i].root, folders[i].day.filename()))
            return 1;
    std::printf("%d recordings of %d channels written in %.1f s\n", largest, kChannels,
                (MonotonicMs() - writeStart) / 1e3);

    QProcessEnvironment env = home.Environment();
    const QString traces = QString::fromStdString(home.Folder().Path()) + "traces.txt";
    const QString program = CorvaneProgram();
    const QString otherFolder = env.value("CORVANE_LISTING_OTHER");
    env.remove("CORVANE_LISTING_OTHER");
    const QString other = otherFolder.isEmpty() ? QString() : otherFolder + "/Corvane";
    if (!other.isEmpty())
        std::printf("each round also times %s (\"other\")\n", other.toUtf8().constData());
    // A first round warms the disk cache and the fonts; it does not count.
    for (const Folder &folder : folders) {
        Measure(program, QString::fromStdString(folder.root.string()), env, traces);
        if (!other.isEmpty())
            Measure(other, QString::fromStdString(folder.root.string()), env, traces);
    }
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d:", i + 1);
        for (Folder &folder : folders) {
            const QString root = QString::fromStdString(folder.root.string());
            const Round r = Measure(program, root, env, traces);
            std::printf("  %5d: %7.1f ms", folder.size, r.ms);
            Round o;
            if (!other.isEmpty()) {
                o = Measure(other, root, env, traces);
                std::printf(" (other %7.1f)", o.ms);
            }
            if (r.ms < 0 || (!other.isEmpty() && o.ms < 0)) {
                std::fprintf(stderr, "\nthe count of %d never showed\n", folder.size);
                return 1;
            }
            folder.rounds.push_back(r);
            if (!other.isEmpty())
                folder.otherRounds.push_back(o);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    PluginSearch search;
    if (!search.Ready())
        return 1;
    for (const Folder &folder : folders)
        search.Time(folder.day, folder.size); // warm-up
    for (int i = 0; i < rounds; ++i)
        for (Folder &folder : folders) {
            const double ms = search.Time(folder.day, folder.size);
            if (ms < 0)
                return 1;
            folder.searchMs.push_back(ms);
        }

    std::printf("start to the count on the File tab (the later of \"%s\" and \"%s\"), %d "
                "interleaved rounds:\n",
                kCounted, kFileTabShown, rounds);
    PrintListing(folders, &Folder::rounds);
    if (!other.isEmpty()) {
        std::printf("the same of the other build:\n");
        PrintListing(folders, &Folder::otherRounds);
    }
    std::printf("the plug-in's search of the day folder alone:\n");
    for (const Folder &folder : folders) {
        PrintFigures(("  " + std::to_string(folder.size) + " recordings").c_str(), folder.searchMs);
        std::printf(", %.3f ms a recording\n", FiguresOf(folder.searchMs).median / folder.size);
    }
    for (const Folder &folder : folders) {
        PrintSteps(folder, folder.rounds, "");
        if (!other.isEmpty())
            PrintSteps(folder, folder.otherRounds, " (other)");
    }
    return 0;
}
