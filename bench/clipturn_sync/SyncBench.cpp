// Plays synthetic .grec recordings of 4 and 9 channels through the engine
// (null output) and reports how closely the channels follow the clock.
//
//   clipturn_sync_bench [seconds per run, default 60] [work folder]
//
// Per run (channels x rate): for every decoded picture its stamp minus the
// clock when it was decoded; every 100 ms the spread of the channels' last
// shown stamps; the CPU time of each channel thread per decoded picture.
// Then ffmpeg -threads 1 decodes channel 0's stream for comparison, and the
// peak resident memory of the process is printed.
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "recwriter/RecWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

struct ChannelStats {
    std::mutex mutex;
    std::vector<double> offsetsMs; // stamp - clock at decode time
    uint64_t lastStamp = 0;
    double threadCpuMs = 0;       // CPU time of the channel thread, at its last picture
    double threadCpuStartMs = -1; // at its first picture
    int pictures = 0;
};

struct Run {
    CMulPlay *player = nullptr;
    ChannelStats channels[CMulPlay::kMaxChannels];
};

double ThreadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int OnPicture(int channel, const uint8_t *, int, const uint8_t *, const uint8_t *, int, int, int,
              uint32_t lo, uint32_t hi, int, void *user)
{
    auto run = static_cast<Run *>(user);
    const uint64_t stamp = (uint64_t(hi) << 32) | lo;
    const double offset = (double(int64_t(stamp - run->player->GetClock()))) / 1000.0;
    ChannelStats &c = run->channels[channel];
    const double cpu = ThreadCpuMs();
    std::lock_guard<std::mutex> guard(c.mutex);
    c.offsetsMs.push_back(offset);
    c.lastStamp = stamp;
    if (c.threadCpuStartMs < 0)
        c.threadCpuStartMs = cpu;
    c.threadCpuMs = cpu;
    ++c.pictures;
    return 0;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

// Plays the files at rate for seconds; answers the CPU per picture of the
// channel threads (0 when the files do not open).
double PlayOnce(const recwriter::PathList &files, int rate, int seconds)
{
    std::vector<std::array<char, MAX_PATH>> paths(files.size());
    std::vector<int> numbers(files.size());
    std::vector<HWND> windows(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        snprintf(paths[i].data(), MAX_PATH, "%s", files[i].c_str());
        numbers[i] = int(i);
    }
    CMulPlay player;
    if (player.Open("libreelfmt_kzw.so", reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                    numbers.data(), windows.data(), int(files.size()), nullptr, 0, 0) != 0) {
        fprintf(stderr, "open failed\n");
        return 0;
    }
    Run run;
    run.player = &player;
    for (int c = 0; c < player.GetChannelCount(); ++c)
        player.GetChannel(c)->SetDecCallBack(&run, OnPicture);
    player.Play();
    player.SetPlayRate(rate);
    std::vector<double> spreadsMs;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        uint64_t lo = UINT64_MAX, hi = 0;
        bool all = true;
        for (int c = 0; c < player.GetChannelCount(); ++c) {
            std::lock_guard<std::mutex> guard(run.channels[c].mutex);
            if (run.channels[c].lastStamp == 0)
                all = false;
            lo = std::min(lo, run.channels[c].lastStamp);
            hi = std::max(hi, run.channels[c].lastStamp);
        }
        if (all)
            spreadsMs.push_back(double(hi - lo) / 1000.0);
    }
    player.Stop();

    std::vector<double> offsets;
    double cpuMs = 0;
    int pictures = 0;
    for (int c = 0; c < player.GetChannelCount(); ++c) {
        ChannelStats &s = run.channels[c];
        offsets.insert(offsets.end(), s.offsetsMs.begin(), s.offsetsMs.end());
        cpuMs += s.threadCpuMs - std::max(0.0, s.threadCpuStartMs);
        pictures += std::max(0, s.pictures - 1);
    }
    std::vector<double> absOffsets;
    for (double o : offsets)
        absOffsets.push_back(std::abs(o));
    printf("%2zu ch  rate %2d  pictures/ch %6.0f  stamp-clock ms: median %7.1f  p95 |.| %7.1f  "
           "max |.| %7.1f   channel spread ms: p95 %7.1f  max %7.1f   CPU/picture %.3f ms\n",
           files.size(), rate, double(offsets.size()) / files.size(), Percentile(offsets, 0.5),
           Percentile(absOffsets, 0.95), Percentile(absOffsets, 1.0), Percentile(spreadsMs, 0.95),
           Percentile(spreadsMs, 1.0), pictures ? cpuMs / pictures : 0.0);
    fflush(stdout);
    return pictures ? cpuMs / pictures : 0.0;
}

// Channel 0's video as a raw H.264 stream, and ffmpeg's single-thread decode
// CPU per picture on it (0 when it cannot be measured).
double FfmpegCpuPerPicture(const fs::path &grec, const fs::path &work)
{
    int result = 1;
    auto file = CReelfmtMgr::GetInstance()->OpenFile("libreelfmt_kzw.so", grec.c_str(), 0, nullptr,
                                                     0, 0, &result);
    if (!file)
        return 0;
    const fs::path raw = work / "channel0.h264";
    std::ofstream out(raw, std::ios::binary);
    int pictures = 0;
    FileFrame a, b;
    while (file->ReadFrame(&a, &b) == 0) {
        for (const FileFrame *f : {&a, &b})
            if ((f->dwType == 0 || f->dwType == 1) && f->dwLength > 0 && f->pData) {
                out.write(reinterpret_cast<const char *>(f->pData), f->dwLength);
                ++pictures;
            }
    }
    out.close();
    file->Close();
    rusage before, after;
    getrusage(RUSAGE_CHILDREN, &before);
    const std::string cmd =
        "ffmpeg -v error -threads 1 -i '" + raw.string() + "' -f null - > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || pictures == 0)
        return 0;
    getrusage(RUSAGE_CHILDREN, &after);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    const double cpu =
        ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
    printf("ffmpeg -threads 1: %d pictures, CPU/picture %.3f ms (includes its start-up)\n",
           pictures, cpu / pictures);
    return cpu / pictures;
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const fs::path work =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "clipturn_sync_bench";
    fs::create_directories(work);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    // Recordings long enough for the fastest run (rate 2 plays three times as fast).
    const int length = seconds * 3 + 5;
    // The recordings are written by a child process, so that the peak memory
    // below is the playback's alone.
    std::vector<recwriter::RecordingPlan> plans;
    for (int channels : {4, 9}) {
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            work / ("ch" + std::to_string(channels)), {2026, 3, 7, 9, 0, 0}, length, channels);
        plan.audio = recwriter::AudioKind::G711Mu;
        plans.push_back(plan);
    }
    const pid_t child = fork();
    if (child == 0) {
        for (const auto &plan : plans)
            recwriter::WriteGrecRecording(plan);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        fprintf(stderr, "writing the recordings failed\n");
        return 1;
    }
    std::vector<recwriter::PathList> sets;
    for (const auto &plan : plans) {
        recwriter::PathList files;
        for (int c = 0; c < plan.channelCount; ++c)
            files.push_back(
                recwriter::ChannelFilePath(recwriter::Format::Grec, plan.root, plan, c));
        sets.push_back(files);
    }
    printf("352x288, 25 fps, key frame every 25; %d s per run, null output\n", seconds);
    struct Played {
        size_t channels;
        int rate;
        double cpuPerPicture;
    };
    std::vector<Played> runs;
    for (const auto &files : sets)
        for (int rate : {0, 1, 2, -1})
            runs.push_back({files.size(), rate, PlayOnce(files, rate, seconds)});
    if (const double ffmpeg = FfmpegCpuPerPicture(sets[0][0], work); ffmpeg > 0)
        for (const Played &run : runs)
            printf("%2zu ch  rate %2d  CPU/picture against ffmpeg -threads 1: ratio %.2f\n",
                   run.channels, run.rate, run.cpuPerPicture / ffmpeg);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak resident memory of the playback process: %.1f MB\n", usage.ru_maxrss / 1024.0);
    fs::remove_all(work);
    return 0;
}
