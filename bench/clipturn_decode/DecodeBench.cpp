// What a picture costs the engine against FFmpeg, at 704x576 with the light
// picture and with a textured picture at about 2 Mbit/s.
//
//   clipturn_decode_bench [cpu|capacity|all] [seconds, default 20] [work folder]
//   clipturn_decode_bench overload [channels, default 128] [seconds, default 10]
//                         [competing processes, default 0]
//
// cpu: one channel decodes its recording in clock order as fast as it can
// (null output, no picture callback); its thread's CPU time per picture
// against `ffmpeg -threads 1 -f null -` on the same frames, each measured
// in this run, and their ratio.
//
// capacity: how many channels play in real time on two cores (the process is
// bound to CPUs 0 and 1): channels are added in steps of eight until one
// falls more than two frames behind the clock or the two cores are saturated; FFmpeg's figure is
// the number of `ffmpeg -re -threads 1` processes per core that keep real time (each reports a
// speed of at least 0.99 at its end), times two.
//
// overload: more channels than two cores can decode in real time (the
// process bound to CPUs 0 and 1) play; the pictures each channel drew in the
// given time after the start-up, their spread, and the channels that drew
// none. Under overload every channel should slow alike and go on showing at
// least its key frames (one a second). Competing processes, each a busy loop
// bound to the same two CPUs, take their share of them meanwhile, as other
// programs on the machine would. Each channel thread's CPU time in the window
// is printed too.
#include "EngineTestPeer.h"
#include "MulPlay.h"
#include "OutputApi.h"
#include "ReelfmtMgr.h"
#include "recwriter/RecWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

struct Row {
    const char *name;
    recwriter::PictureKind picture;
    int kbps;
};

double ThreadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double ChildrenCpuMs()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::unique_ptr<CMulPlay> Open(const std::vector<fs::path> &files)
{
    std::vector<std::array<char, MAX_PATH>> paths(files.size());
    std::vector<int> numbers(files.size());
    std::vector<HWND> windows(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        snprintf(paths[i].data(), MAX_PATH, "%s", files[i].c_str());
        numbers[i] = int(i);
    }
    auto player = std::make_unique<CMulPlay>();
    if (player->Open("libreelfmt_kzw.so", reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                     numbers.data(), windows.data(), int(files.size()), nullptr, 0, 0) != 0)
        return nullptr;
    return player;
}

// The channel's video as a raw H.264 stream; the number of pictures.
int ExtractStream(const fs::path &grec, const fs::path &raw)
{
    int result = 1;
    auto file = CReelfmtMgr::GetInstance()->OpenFile("libreelfmt_kzw.so", grec.c_str(), 0, nullptr,
                                                     0, 0, &result);
    if (!file)
        return 0;
    std::ofstream out(raw, std::ios::binary);
    int pictures = 0;
    FileFrame a{}, b{};
    while (file->ReadFrame(&a, &b) == 0) {
        if ((a.dwType == 0 || a.dwType == 1) && a.dwLength > 0 && a.pData) {
            out.write(reinterpret_cast<const char *>(a.pData), a.dwLength);
            ++pictures;
        }
    }
    file->Close();
    return pictures;
}

constexpr int kCpuRounds = 5;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The engine: the channel's pictures in clock order, each decoded when due.
double EngineCpuPerPicture(const fs::path &grec, int *pictures)
{
    auto player = Open({grec});
    if (!player)
        return 0;
    CPlayer *channel = player->GetChannel(0);
    SeekAndWait(*player, 0);
    const double start = ThreadCpuMs();
    int passes = 0;
    while (!channel->IsAtEnd() || CPlayerTestPeer::VideoCount(*channel) > 0) {
        CMulPlayTestPeer::SetClock(*player, player->GetClock() + 40000);
        CPlayerTestPeer::Step(*channel);
        if (++passes > 1000000)
            break;
    }
    *pictures = passes;
    return (ThreadCpuMs() - start) / std::max(passes, 1);
}

// FFmpeg decoding the same stream flat out on one thread. Its start-up is
// taken off: the stream is decoded once and eleven times over (the raw
// stream repeated), and the difference counts.
double FfmpegCpuPerPicture(const fs::path &raw, int pictures)
{
    const fs::path repeated = fs::path(raw).replace_extension(".x11.h264");
    {
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(repeated, std::ios::binary);
        for (int i = 0; i < 11; ++i)
            out << bytes;
    }
    auto run = [&](const fs::path &input) {
        const double before = ChildrenCpuMs();
        const std::string cmd =
            "ffmpeg -v error -threads 1 -i '" + input.string() + "' -f null - >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return -1.0;
        return ChildrenCpuMs() - before;
    };
    const double once = run(raw);
    const double eleven = run(repeated);
    fs::remove(repeated);
    if (once < 0 || eleven < 0 || pictures <= 0)
        return 0;
    return (eleven - once) / (10.0 * pictures);
}

double ProcessCpuMs()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Largest channel count the engine plays in real time on the two bound cores:
// no channel more than two frames behind the clock, and the cores not
// saturated (a saturated engine keeps up only by passing over pictures).
int EngineCapacity(const std::vector<fs::path> &files, int seconds)
{
    int best = 0;
    for (size_t count = 8; count <= files.size(); count += 8) {
        std::vector<std::unique_ptr<CMulPlay>> owned;
        // Players of at most ten channels, as the front end opens them.
        for (size_t first = 0; first < count; first += CMulPlay::kMaxChannels) {
            const size_t n = std::min<size_t>(CMulPlay::kMaxChannels, count - first);
            auto p = Open({files.begin() + ptrdiff_t(first), files.begin() + ptrdiff_t(first + n)});
            if (!p)
                return best;
            owned.push_back(std::move(p));
        }
        for (auto &p : owned)
            p->Play();
        std::this_thread::sleep_for(1s); // start-up
        const double cpuBefore = ProcessCpuMs();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cores =
            (ProcessCpuMs() - cpuBefore) /
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore)
                .count();
        int behind = 0;
        for (auto &p : owned) {
            const uint64_t clock = p->GetClock();
            for (int c = 0; c < p->GetChannelCount(); ++c) {
                const uint64_t next = p->GetChannel(c)->PeekNextVideoTime();
                if (next != 0 && next + 80000 < clock)
                    ++behind;
            }
        }
        for (auto &p : owned)
            p->Stop();
        printf("  engine %3zu channels: %d behind, %.2f cores busy\n", count, behind, cores);
        fflush(stdout);
        if (behind > 0 || cores > 1.9)
            break;
        best = int(count);
    }
    return best;
}

// The speed ffmpeg reported last in a -progress file ("speed=0.999x"); 0
// when there is none.
double LastProgressSpeed(const fs::path &progress)
{
    std::ifstream in(progress);
    std::string line;
    double speed = 0;
    while (std::getline(in, line)) {
        if (line.rfind("speed=", 0) == 0)
            speed = atof(line.c_str() + 6);
    }
    return speed;
}

// Largest number of real-time `ffmpeg -re` processes on one core, times two.
// Each plays the stream repeated to about 20 s; a process kept real time
// when the speed it reports at its end (media time over the time since its
// decoding started, so its start-up does not count) is at least 0.99. The
// start-ups of many processes on one core would otherwise be taken for
// decoding that fell behind.
int FfmpegCapacity(const fs::path &raw, int streamSeconds)
{
    const int repeats = std::max(1, 20 / std::max(streamSeconds, 1));
    const double length = double(repeats * streamSeconds);
    const fs::path repeated = fs::path(raw).replace_extension(".long.h264");
    {
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(repeated, std::ios::binary);
        for (int i = 0; i < repeats; ++i)
            out << bytes;
    }
    // The slowest process's speed.
    auto playAll = [&](int processes) {
        std::vector<pid_t> children;
        std::vector<fs::path> progress;
        for (int i = 0; i < processes; ++i) {
            progress.push_back(fs::path(raw).replace_filename("progress" + std::to_string(i)));
            fs::remove(progress.back());
            const pid_t pid = fork();
            if (pid == 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(0, &set);
                sched_setaffinity(0, sizeof(set), &set);
                execlp("ffmpeg", "ffmpeg", "-v", "error", "-re", "-threads", "1", "-i",
                       repeated.c_str(), "-progress", progress.back().c_str(), "-f", "null", "-",
                       (char *)nullptr);
                _exit(127);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);
        double slowest = 100;
        for (const fs::path &p : progress) {
            slowest = std::min(slowest, LastProgressSpeed(p));
            fs::remove(p);
        }
        return slowest;
    };
    int best = 0;
    for (int perCore = 8; perCore <= 400; perCore += 8) {
        const double speed = playAll(perCore);
        printf("  ffmpeg %3d per core: slowest speed %.3fx over %.0f s\n", perCore, speed, length);
        fflush(stdout);
        if (speed < 0.99)
            break;
        best = perCore * 2;
    }
    fs::remove(repeated);
    return best;
}

// An output that draws nothing and counts the pictures handed to each draw
// handle. Each channel opens one as it is made, so the handles come in
// channel order; they live to the end of the process. A redraw of the
// picture on screen (stamp 0, or the same stamp again) is no new picture.
struct CountingDraw {
    std::atomic<int> pictures{0};
    uint64_t last = 0;            // stamp of the last picture; the channel's thread only
    std::atomic<pid_t> thread{0}; // the thread that drew last: the channel's
};
std::vector<std::unique_ptr<CountingDraw>> g_draws;

int CountingOpen(DrawHandle **out)
{
    g_draws.push_back(std::make_unique<CountingDraw>());
    *out = reinterpret_cast<DrawHandle *>(g_draws.back().get());
    return 0;
}
int CountingClose(DrawHandle *)
{
    return 0;
}
int CountingDrawPicture(DrawHandle *handle, const unsigned char *, int32_t, const unsigned char *,
                        const unsigned char *, int32_t, int32_t, uint32_t timeLow,
                        uint32_t timeHigh)
{
    auto *draw = reinterpret_cast<CountingDraw *>(handle);
    const uint64_t stamp = (uint64_t(timeHigh) << 32) | timeLow;
    if (stamp == 0 || stamp == draw->last)
        return 0;
    draw->last = stamp;
    ++draw->pictures;
    draw->thread = pid_t(syscall(SYS_gettid));
    return 0;
}

// The null output with counting draw handles.
void UseCountingOutput()
{
    static OutputApi api = Output();
    api.DWOpenDraw = CountingOpen;
    api.DWCloseDraw = CountingClose;
    api.DWDrawYUV420 = CountingDrawPicture;
    SetOutputApi(&api);
}

void BindToTwoCores();

// CPU time of one of this process's threads, in milliseconds; 0 for a
// thread not known (yet) or ended.
double TaskCpuMs(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
}

// Busy loops bound to the two cores, until StopCompeting.
std::vector<pid_t> StartCompeting(int processes)
{
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            BindToTwoCores();
            volatile unsigned long spins = 0;
            for (;;)
                spins = spins + 1;
        }
        if (pid > 0)
            children.push_back(pid);
    }
    return children;
}

void StopCompeting(const std::vector<pid_t> &children)
{
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
}

// Plays count channels for the given time on the two bound cores, beside
// the competing processes, and prints how many pictures each drew.
void Overload(const std::vector<fs::path> &files, int seconds, int competing, int keyFrames)
{
    BindToTwoCores();
    UseCountingOutput();
    std::vector<std::unique_ptr<CMulPlay>> owned;
    for (size_t first = 0; first < files.size(); first += CMulPlay::kMaxChannels) {
        const size_t n = std::min<size_t>(CMulPlay::kMaxChannels, files.size() - first);
        auto p = Open({files.begin() + ptrdiff_t(first), files.begin() + ptrdiff_t(first + n)});
        if (!p)
            return;
        owned.push_back(std::move(p));
    }
    const std::vector<pid_t> children = StartCompeting(competing);
    const auto playStart = std::chrono::steady_clock::now();
    for (auto &p : owned)
        p->Play();
    const double startSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - playStart).count();
    // Counted after the start-up, in which each player waits up to three
    // seconds for its channels' first pictures.
    std::this_thread::sleep_for(CMulPlay::kFirstPictureWait);
    std::vector<int> counts;
    std::vector<double> cpu;
    for (const auto &d : g_draws) {
        counts.push_back(-d->pictures.load());
        cpu.push_back(-TaskCpuMs(d->thread.load()));
    }
    const double processBefore = ProcessCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (size_t i = 0; i < counts.size(); ++i) {
        counts[i] += g_draws[i]->pictures.load();
        cpu[i] += TaskCpuMs(g_draws[i]->thread.load());
    }
    const double share =
        (ProcessCpuMs() - processBefore) /
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore)
            .count();
    StopCompeting(children);
    // A channel that read to its end counts too few pictures: the recording
    // was too short for the start-up.
    int atEnd = 0;
    for (auto &p : owned)
        for (int c = 0; c < p->GetChannelCount(); ++c)
            atEnd += p->GetChannel(c)->IsAtEnd() ? 1 : 0;
    for (auto &p : owned)
        p->Stop();
    std::vector<int> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    const int none = int(std::count(counts.begin(), counts.end(), 0));
    const int fewer =
        int(std::count_if(counts.begin(), counts.end(), [&](int n) { return n < keyFrames; }));
    const int median = sorted[sorted.size() / 2];
    printf("  %zu channels, %d s on 2 cores after the start-up (%.1f s to start the players), %d "
           "competing busy processes; the engine used %.0f %% of the 2 cores\n",
           counts.size(), seconds, startSeconds, competing, share * 100);
    if (atEnd > 0)
        printf("  %d channels read to the end of the recording: their counts are too low\n", atEnd);
    printf("  pictures per channel: min %d, median %d, max %d; min >= median/3: %s\n",
           sorted.front(), median, sorted.back(), 3 * sorted.front() >= median ? "yes" : "NO");
    printf("  channels that drew none: %d; fewer than their %d key frames: %d\n", none, keyFrames,
           fewer);
    std::vector<double> cpuSorted = cpu;
    std::sort(cpuSorted.begin(), cpuSorted.end());
    printf("  CPU per channel thread: min %.0f ms, median %.0f ms, max %.0f ms\n",
           cpuSorted.front(), Median(cpu), cpuSorted.back());
    printf("  per channel, in the order opened (pictures/CPU ms):");
    for (size_t i = 0; i < counts.size(); ++i)
        printf("%s%d/%.0f", i % 10 == 0 ? "\n   " : " ", counts[i], cpu[i]);
    printf("\n");
    fflush(stdout);
}

void BindToTwoCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

// Seconds of recording beyond the counted time: the start-up (the players
// are started one after another, each while the earlier ones already load the
// cores) and the wait for the first pictures.
constexpr int kStartMargin = 40;

// A textured 2 Mbit/s recording played on every channel.
int OverloadMain(int channels, int seconds, int competing)
{
    const fs::path work = fs::temp_directory_path() / "clipturn_overload_bench";
    fs::create_directories(work);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(work / "rec", {2026, 3, 7, 9, 0, 0}, seconds + kStartMargin, 1);
    plan.width = 704;
    plan.height = 576;
    plan.picture = recwriter::PictureKind::Textured;
    plan.videoKbps = 2000;
    plan.audio = recwriter::AudioKind::G711Mu;
    fs::remove_all(plan.root);
    const recwriter::PathList files = recwriter::WriteGrecRecording(plan);
    if (files.empty())
        return 1;
    printf("704x576, 25 fps, textured, 2 Mbit/s, %d channels\n", channels);
    Overload(std::vector<fs::path>(size_t(channels), files[0]), seconds, competing,
             seconds * plan.fps / plan.keyInterval);
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "cpu";
    if (mode == "overload")
        return OverloadMain(argc > 2 ? std::max(1, atoi(argv[2])) : 128,
                            argc > 3 ? std::max(2, atoi(argv[3])) : 10,
                            argc > 4 ? std::max(0, atoi(argv[4])) : 0);
    const int seconds = argc > 2 ? std::max(2, atoi(argv[2])) : 20;
    const fs::path work =
        argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "clipturn_decode_bench";
    fs::create_directories(work);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    const Row rows[] = {{"light picture", recwriter::PictureKind::Light, 0},
                        {"textured, 2 Mbit/s", recwriter::PictureKind::Textured, 2000}};
    const int capacityChannels = 400;
    for (const Row &row : rows) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(work / "rec", {2026, 3, 7, 9, 0, 0}, seconds, 1);
        plan.width = 704;
        plan.height = 576;
        plan.picture = row.picture;
        plan.videoKbps = row.kbps;
        plan.audio = recwriter::AudioKind::G711Mu;
        fs::remove_all(plan.root);
        const recwriter::PathList files = recwriter::WriteGrecRecording(plan);
        if (files.empty())
            return 1;
        const fs::path raw = work / "channel.h264";
        const int pictures = ExtractStream(files[0], raw);
        const double kbits = fs::file_size(raw) * 8.0 / 1000.0 / seconds;
        printf("704x576, 25 fps, %s: %d pictures, %.0f kbit/s\n", row.name, pictures, kbits);
        if (mode == "cpu" || mode == "all") {
            // Rounds of each alternate, so that machine load hits both alike;
            // the medians count.
            std::vector<double> engineMs, ffmpegMs;
            for (int round = 0; round < kCpuRounds; ++round) {
                int decoded = 0;
                engineMs.push_back(EngineCpuPerPicture(files[0], &decoded));
                ffmpegMs.push_back(FfmpegCpuPerPicture(raw, pictures));
            }
            const double engine = Median(engineMs), ffmpeg = Median(ffmpegMs);
            printf("  CPU per picture (medians of %d): engine %.3f ms, ffmpeg -threads 1 %.3f ms, "
                   "ratio %.2f\n",
                   kCpuRounds, engine, ffmpeg, ffmpeg > 0 ? engine / ffmpeg : 0.0);
        }
        if (mode == "capacity" || mode == "all") {
            // The same recording for every channel: the files are opened
            // independently, as separate channels would be.
            std::vector<fs::path> many(capacityChannels, files[0]);
            fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                BindToTwoCores();
                const int engine = EngineCapacity(many, std::min(seconds / 2, 10));
                printf("  engine real-time channels on 2 cores: %d\n", engine);
                fflush(stdout);
                // An exit status holds 8 bits: the count goes in steps of 8.
                _exit(engine / 8);
            }
            int status = 0;
            waitpid(child, &status, 0);
            const int engine = WIFEXITED(status) ? 8 * WEXITSTATUS(status) : 0;
            const int ffmpeg = FfmpegCapacity(raw, seconds);
            printf("  real-time channels on 2 cores: engine %d (in steps of 8), ffmpeg -re %d, "
                   "ratio %.2f\n",
                   engine, ffmpeg, ffmpeg > 0 ? double(engine) / ffmpeg : 0.0);
        }
        fflush(stdout);
    }
    fs::remove_all(work);
    return 0;
}
