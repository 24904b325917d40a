// Times conversions of a synthetic 4-channel 704x576 recording against ffmpeg doing the same job
// on the same frames, and compares the re-encodes' PSNR. Two rows: textured pictures at about
// 2 Mbit/s, as recorders write them, and the light picture, where fixed costs per frame weigh
// far more.
//
//   clipturn_convert_bench [minutes=2] [work folder]
#include "AVConvert.h"
#include "Reelfmt.h"
#include "ReelfmtMgr.h"
#include "recwriter/RecWriter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

struct Cost {
    double wall = 0, cpu = 0;
};

double CpuSeconds(int who)
{
    rusage r{};
    getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

template <typename Fn> Cost Measure(int who, Fn fn)
{
    const double cpu0 = CpuSeconds(who);
    const auto t0 = Clock::now();
    fn();
    return {std::chrono::duration<double>(Clock::now() - t0).count(), CpuSeconds(who) - cpu0};
}

std::string Run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof(buf), p))
            out += buf;
        pclose(p);
    }
    return out;
}

// The channel's coded frames as an H.264 elementary stream, for ffmpeg.
void ExtractStream(const char *plugin, const fs::path &file, const fs::path &out)
{
    int result = 1;
    auto reader =
        CReelfmtMgr::GetInstance()->OpenFile(plugin, file.c_str(), 0, nullptr, 0, 1, &result);
    std::ofstream stream(out, std::ios::binary);
    FileFrame f[2] = {};
    while (reader && reader->ReadFrame(&f[0], &f[1]) == 0)
        for (int i = 1; i >= 0; --i)
            if (f[i].dwLength && f[i].dwType <= 1)
                stream.write(reinterpret_cast<const char *>(f[i].pData), f[i].dwLength);
    if (reader)
        reader->Close();
}

Cost Convert(const char *plugin, const recwriter::PathList &paths, int count, int type, int endMs,
             const fs::path &out)
{
    return Measure(RUSAGE_SELF, [&] {
        CAVConvert convert;
        char names[4][260] = {};
        int channels[4] = {0, 1, 2, 3};
        for (int i = 0; i < count; ++i)
            std::snprintf(names[i], 260, "%s", paths[size_t(i)].c_str());
        int w[4], h[4];
        if (convert.Open(plugin, names, channels, count, type, 0, nullptr, 0, w, h) != 0) {
            std::fprintf(stderr, "open failed\n");
            return;
        }
        std::atomic<bool> done{false};
        convert.SetConvertCallBack(&done, [](int code, int, void *user) {
            if (code != CLIPTURN_CONVERT_PROGRESS) {
                auto &finished = *static_cast<std::atomic<bool> *>(user);
                finished = true;
                finished.notify_one();
            }
        });
        convert.Start(0, endMs, out.c_str(), 0);
        // Woken by the end callback itself: a polling wait would add up to a
        // poll period of wall time to every row.
        done.wait(false);
        convert.Stop();
    });
}

void Report(const char *what, const Cost &ours, const Cost &theirs)
{
    std::printf("%-40s ours %7.2f s wall %7.2f s cpu | ffmpeg %7.2f s wall %7.2f s cpu | "
                "cpu ratio %.2f\n",
                what, ours.wall, ours.cpu, theirs.wall, theirs.cpu,
                theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0.0);
}

struct Row {
    const char *name;
    recwriter::PictureKind picture;
    int kbps;
};

// The conversion loop rests 5 ms after every 200 steps (one step per picture).
constexpr double kYieldSeconds = 0.005;
constexpr int kStepsPerYield = 200;

void RunRow(const Row &row, int minutes, const fs::path &work)
{
    auto plan = recwriter::MakePlan(work / "rec", {2026, 6, 1, 9, 0, 0}, minutes * 60, 4);
    plan.audio = recwriter::AudioKind::G711Mu;
    plan.width = 704;
    plan.height = 576;
    plan.picture = row.picture;
    plan.videoKbps = row.kbps;
    std::printf("\n== %s: writing a %d-minute 4-channel 704x576 recording...\n", row.name, minutes);
    const auto paths = recwriter::WriteGrecRecording(plan);

    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    if (CReelfmtMgr::GetInstance()->CheckFileName(paths[0].c_str(), plugin) != 0) {
        std::fprintf(stderr, "no plug-in for %s\n", paths[0].c_str());
        return;
    }
    std::string streams[4];
    for (int i = 0; i < 4; ++i) {
        streams[i] = (work / ("ch" + std::to_string(i) + ".h264")).string();
        ExtractStream(plugin, paths[size_t(i)], streams[i]);
    }
    const double seconds = minutes * 60.0;
    std::printf("video: %.0f kbit/s per channel\n",
                double(fs::file_size(streams[0])) * 8 / seconds / 1000);
    const int endMs = minutes * 60 * 1000;

    // H.264 kept, one channel: the best of three runs, as it takes well under a second.
    Cost kept = Convert(plugin, paths, 1, 0, endMs, work / "kept.avi");
    for (int run = 1; run < 3; ++run) {
        const Cost again = Convert(plugin, paths, 1, 0, endMs, work / "kept.avi");
        if (again.wall < kept.wall)
            kept = again;
    }
    const Cost copy = Measure(RUSAGE_CHILDREN, [&] {
        Run("ffmpeg -v error -y -r 25 -f h264 -i '" + streams[0] + "' -c copy -f avi '" +
            (work / "copy.avi").string() + "'");
    });
    Report("H.264 kept (1 channel)", kept, copy);
    const double steps = double(recwriter::VideoFrameCount(plan));
    const int yieldCount = int(std::ceil(steps / kStepsPerYield));
    const double yields = yieldCount * kYieldSeconds;
    // The same sleeps as this machine delivers them: a 5 ms sleep wakes
    // late by the scheduler's wake-up latency, which no conversion can avoid.
    const Cost slept = Measure(RUSAGE_SELF, [&] {
        for (int i = 0; i < yieldCount; ++i)
            std::this_thread::sleep_for(std::chrono::duration<double>(kYieldSeconds));
    });
    std::printf("%-40s wall - cpu %.3f s, designed yields %.3f s (ratio %.2f), "
                "the same sleeps timed %.3f s (ratio %.2f)\n",
                "H.264 kept: time off the processor", kept.wall - kept.cpu, yields,
                yields > 0 ? (kept.wall - kept.cpu) / yields : 0.0, slept.wall,
                slept.wall > 0 ? (kept.wall - kept.cpu) / slept.wall : 0.0);

    // Tiled re-encode of the four channels, one thread, with the encoder settings of ours:
    // quantizer 3, a key frame at least every 250 pictures, four motion vectors per block.
    const Cost tiled = Convert(plugin, paths, 4, 1, endMs, work / "tiled.avi");
    std::string inputs;
    for (const auto &s : streams)
        inputs += " -r 25 -f h264 -i '" + s + "'";
    const std::string stack = "[0:v][1:v][2:v][3:v]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0";
    const Cost xvid = Measure(RUSAGE_CHILDREN, [&] {
        Run("ffmpeg -v error -y -threads 1 -filter_threads 1" + inputs + " -filter_complex '" +
            stack + "' -c:v libxvid -qscale:v 3 -g 250 -bf 0 -flags +mv4 -threads 1 -an -f avi '" +
            (work / "xvid.avi").string() + "'");
    });
    Report("tiled re-encode (4 channels)", tiled, xvid);

    // PSNR and size of both re-encodes against the tiled source pictures.
    for (const char *name : {"tiled.avi", "xvid.avi"}) {
        const std::string psnr =
            Run("ffmpeg -v info -nostats -i '" + (work / name).string() + "'" + inputs +
                " -filter_complex '[1:v][2:v][3:v][4:v]xstack=inputs=4:layout=0_0|w0_0|0_h0|"
                "w0_h0[ref];[0:v][ref]psnr' -f null - 2>&1 | grep -o 'average:[0-9.inf]*'");
        std::printf("PSNR %-10s %.1f MB %s", name, double(fs::file_size(work / name)) / 1e6,
                    psnr.empty() ? "n/a\n" : psnr.c_str());
    }
    std::printf("kept %.1fx real time, tiled %.1fx real time\n", seconds / kept.wall,
                seconds / tiled.wall);
    fs::remove_all(work / "rec");
}

} // namespace

int main(int argc, char **argv)
{
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 2;
    const fs::path work =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "corvane-convert-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");

    const Row rows[] = {
        {"textured, 2 Mbit/s", recwriter::PictureKind::Textured, 2000},
        {"light picture", recwriter::PictureKind::Light, 0},
    };
    for (const Row &row : rows)
        RunRow(row, minutes, work);
    return 0;
}
