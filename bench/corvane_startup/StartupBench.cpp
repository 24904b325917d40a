// Start-up of the program against mpv, as a user starts them: on a private
// Xvfb of a desktop's size, with a recording that has sound, through the
// sound path a desktop has.
//
//   corvane_startup_bench [rounds, default 7] [program ...]
//
// Without a program, the build's Corvane is measured; naming several (the
// programs of two program folders, before and after a change) measures each
// in every round.
//
// Writes a 4-channel 704x576 recording (textured picture, 2 Mbit/s, G.711
// sound) and stores channel 0's H.264 stream and sound in Matroska for mpv.
// Both players play sound through the user's sound server, or where the
// machine has none through a private PulseAudio server with a null sink, and
// get the user's session bus or a private one; the output names which. Each round starts Corvane
// with channel 0's file on its command line, then mpv on the Matroska file (`--no-config
// --vo=x11`), one after the other, so that the machine's load hits both alike. A poller reads the
// recording writer's block rows in every viewable window every 20 ms; the time from the start of
// the process until every channel's block row is on the screen counts (four for Corvane, one for
// mpv), and so does the CPU time the process has used by then. Warm-up rounds of each fill the disk
// and font caches first. After the interleaved rounds mpv runs alone once more; a ratio is quoted
// only where mpv's interleaved median lies within that independent run's range. Prints the rounds,
// the medians with min/max and their ratios, and where the program's time went: the start-up steps
// of its traces on the same time line.
#include "CorvaneProcess.h"
#include "ReelfmtMgr.h"
#include "ScreenBlockRows.h"
#include "SessionBus.h"
#include "SoundServer.h"
#include "StartupFigures.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

constexpr int kChannels = 4;
constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr const char *kScreen = "1600x1000x24"; // a desktop's screen
constexpr int kWarmUpRounds = 2;
constexpr auto kPollPeriod = 20ms;
constexpr auto kGiveUp = 60s;
constexpr double kGoal = 1.25;

double Ms(std::chrono::milliseconds d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Round {
    double ms = -1;    // until every channel shows; -1 when it never did
    double cpuMs = -1; // CPU time the process had used by then
    std::vector<StartupStep> steps;
};

// Starts a program and waits until the screen shows the block rows of the
// given number of channels.
Round Measure(ScreenBlockRows &screen, const QString &program, const QStringList &arguments,
              const QProcessEnvironment &env, const QString &traceFile, int channels)
{
    Round round;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(traceFile.isEmpty() ? QProcess::nullDevice() : traceFile);
    const double start = MonotonicMs();
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return round;
    const auto pid = static_cast<pid_t>(process.processId());
    while (MonotonicMs() - start < Ms(kGiveUp)) {
        const double now = MonotonicMs();
        std::set<int> shown;
        for (const ShownBlockRow &row : screen.Read())
            shown.insert(row.channel);
        if (static_cast<int>(shown.size()) >= channels) {
            round.ms = now - start;
            round.cpuMs = ProcessCpuMs(pid);
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        const double wait = now + Ms(kPollPeriod) - MonotonicMs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    }
    if (round.ms < 0) {
        const QString shot =
            QStringLiteral("/tmp/corvane_startup_bench-%1.png").arg(QFileInfo(program).baseName());
        if (GrabScreen(env.value("DISPLAY")).save(shot))
            std::fprintf(stderr, "the screen at the end: %s\n", qPrintable(shot));
    }
    process.kill();
    process.waitForFinished(30000);
    if (!traceFile.isEmpty())
        round.steps = ReadStartupStepsFile(traceFile, start);
    return round;
}

// The channel's H.264 stream and its G.711 sound as they are stored in the
// recording.
bool ExtractStreams(const fs::path &grec, const fs::path &video, const fs::path &sound)
{
    int result = 1;
    auto file = CReelfmtMgr::GetInstance()->OpenFile("libreelfmt_kzw.so", grec.c_str(), 0, nullptr,
                                                     0, 0, &result);
    if (!file)
        return false;
    std::ofstream videoOut(video, std::ios::binary);
    std::ofstream soundOut(sound, std::ios::binary);
    FileFrame a{}, b{};
    bool anySound = false;
    while (file->ReadFrame(&a, &b) == 0) {
        for (const FileFrame *frame : {&a, &b}) {
            if (frame->dwLength == 0 || !frame->pData)
                continue;
            const auto *data = reinterpret_cast<const char *>(frame->pData);
            if (frame->dwType == REELFMT_FRAME_VIDEO_KEY ||
                frame->dwType == REELFMT_FRAME_VIDEO_DELTA) {
                videoOut.write(data, frame->dwLength);
            } else if (frame->dwType == REELFMT_FRAME_AUDIO) {
                soundOut.write(data, frame->dwLength);
                anySound = true;
            }
        }
        a = {};
        b = {};
    }
    file->Close();
    return videoOut.good() && soundOut.good() && anySound;
}

bool RunQuiet(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Measured {
    Figures wall;
    Figures cpu;
};

Measured MeasuredOf(const std::vector<Round> &rounds)
{
    std::vector<double> wall, cpu;
    for (const Round &r : rounds) {
        wall.push_back(r.ms);
        cpu.push_back(r.cpuMs);
    }
    return {FiguresOf(wall), FiguresOf(cpu)};
}

void PrintLine(const char *what, const Figures &f, const Figures &peer)
{
    std::printf("  %-9s median %7.1f ms, min %7.1f, max %7.1f", what, f.median, f.min, f.max);
    if (peer.median > 0)
        std::printf(", ratio %.2f (goal <= %.2f)", f.median / peer.median, kGoal);
    std::printf("\n");
}

void PrintSteps(const std::vector<Round> &rounds)
{
    std::vector<std::vector<StartupStep>> steps;
    for (const Round &round : rounds)
        steps.push_back(round.steps);
    PrintMedianSteps("Corvane's start-up steps", steps);
}

// Whether the interleaved median lies within the independent run's range.
bool Agrees(const Figures &interleaved, const Figures &independent)
{
    return interleaved.median >= independent.min && interleaved.median <= independent.max;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QStringList programs;
    for (int i = 2; i < argc; ++i)
        programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty())
        programs << CorvaneProgram();
    XvfbOptions screenOptions;
    screenOptions.screen = kScreen;
    const XvfbServer &server = SharedXvfb(screenOptions);
    if (server.GetState() != XvfbServer::State::Running) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Reason().c_str());
        return 1;
    }
    ScreenBlockRows::Options options;
    options.pictureWidth = kWidth;
    options.pictureHeight = kHeight;
    ScreenBlockRows screen(server.Display(), options);
    if (!screen.Ready()) {
        std::fprintf(stderr, "the X server cannot be read\n");
        return 1;
    }

    CorvaneHome home(0);
    const fs::path work = home.Folder().Root();
    const SessionBus bus(work / "bus");
    if (!bus.Ready()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.Description()));
        return 1;
    }
    const SoundServer sound(work / "sound");
    if (!sound.Ready()) {
        std::fprintf(stderr, "no sound path: %s\n", qPrintable(sound.Description()));
        return 1;
    }
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(work / "records", {2026, 5, 4, 8, 0, 0}, 20, kChannels);
    plan.width = kWidth;
    plan.height = kHeight;
    plan.picture = recwriter::PictureKind::Textured;
    plan.videoKbps = 2000;
    plan.audio = recwriter::AudioKind::G711Mu;
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    if (paths.size() != kChannels) {
        std::fprintf(stderr, "the recording was not written\n");
        return 1;
    }
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    const fs::path raw = work / "channel0.h264";
    const fs::path ulaw = work / "channel0.ulaw";
    const fs::path mkv = work / "channel0.mkv";
    if (!ExtractStreams(paths[0], raw, ulaw) ||
        !RunQuiet("ffmpeg", {"-v",
                             "error",
                             "-y",
                             "-f",
                             "h264",
                             "-framerate",
                             "25",
                             "-i",
                             QString::fromStdString(raw.string()),
                             "-f",
                             "mulaw",
                             "-ar",
                             "8000",
                             "-ac",
                             "1",
                             "-i",
                             QString::fromStdString(ulaw.string()),
                             "-c",
                             "copy",
                             QString::fromStdString(mkv.string())})) {
        std::fprintf(stderr, "channel 0 could not be stored in Matroska (ffmpeg)\n");
        return 1;
    }

    QProcessEnvironment corvaneEnv = home.Environment();
    bus.Apply(corvaneEnv);
    sound.Apply(corvaneEnv);
    QProcessEnvironment mpvEnv = corvaneEnv;
    mpvEnv.remove("CORVANE_TRACE");
    const QString traces = QString::fromStdString(home.Folder().Path()) + "traces.txt";
    const QStringList corvaneArgs{QString::fromStdString(paths[0].string())};
    const QStringList mpvArgs{"--no-config",     "--vo=x11",
                              "--geometry=0:0",  "--really-quiet",
                              "--loop-file=inf", QString::fromStdString(mkv.string())};
    std::printf("screen %s; a %dx%d %d-channel recording, 2 Mbit/s, G.711 sound; sound through "
                "%s; %s\n",
                kScreen, kWidth, kHeight, kChannels, qPrintable(sound.Description()),
                qPrintable(bus.Description()));

    // Warm-up rounds of each fill the disk cache and the font caches (the
    // players share one private cache folder); they do not count.
    for (int i = 0; i < kWarmUpRounds; ++i) {
        for (const QString &program : programs)
            Measure(screen, program, corvaneArgs, corvaneEnv, traces, kChannels);
        Measure(screen, "mpv", mpvArgs, mpvEnv, QString(), 1);
    }

    std::vector<std::vector<Round>> corvane(static_cast<size_t>(programs.size()));
    std::vector<Round> mpv;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d:", i + 1);
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const Round c =
                Measure(screen, programs[p], corvaneArgs, corvaneEnv, traces, kChannels);
            std::printf(" Corvane%s %7.1f ms (CPU %6.1f ms),",
                        programs.size() > 1 ? QByteArray::number(p + 1).constData() : "", c.ms,
                        c.cpuMs);
            if (c.ms < 0) {
                std::fprintf(stderr, "\n%s never showed its pictures\n", qPrintable(programs[p]));
                return 1;
            }
            corvane[static_cast<size_t>(p)].push_back(c);
        }
        const Round m = Measure(screen, "mpv", mpvArgs, mpvEnv, QString(), 1);
        std::printf(" mpv %7.1f ms (CPU %6.1f ms)\n", m.ms, m.cpuMs);
        std::fflush(stdout);
        if (m.ms < 0) {
            std::fprintf(stderr, "mpv never showed its picture\n");
            return 1;
        }
        mpv.push_back(m);
    }
    // mpv on its own, not between the other's starts: the check of its figure.
    std::vector<Round> mpvAlone;
    for (int i = 0; i < rounds; ++i) {
        const Round m = Measure(screen, "mpv", mpvArgs, mpvEnv, QString(), 1);
        if (m.ms >= 0)
            mpvAlone.push_back(m);
    }
    const Measured peer = MeasuredOf(mpv);
    const Measured alone = MeasuredOf(mpvAlone);
    const bool wallAgrees = !mpvAlone.empty() && Agrees(peer.wall, alone.wall);
    const bool cpuAgrees = !mpvAlone.empty() && Agrees(peer.cpu, alone.cpu);
    std::printf("first picture in every cell, %d interleaved rounds (wall time from the start "
                "of the process; CPU time it used until then):\n",
                rounds);
    std::printf(" mpv (1 channel):\n");
    PrintLine("wall", peer.wall, {});
    PrintLine("CPU", peer.cpu, {});
    std::printf(" mpv alone, %zu rounds after them (the check of mpv's figure):\n",
                mpvAlone.size());
    PrintLine("wall", alone.wall, {});
    PrintLine("CPU", alone.cpu, {});
    for (qsizetype p = 0; p < programs.size(); ++p) {
        const Measured c = MeasuredOf(corvane[static_cast<size_t>(p)]);
        std::printf(" Corvane%s (4 channels) %s:\n",
                    programs.size() > 1 ? QByteArray::number(p + 1).constData() : "",
                    qPrintable(programs[p]));
        PrintLine("wall", c.wall, wallAgrees ? peer.wall : Figures{});
        PrintLine("CPU", c.cpu, cpuAgrees ? peer.cpu : Figures{});
    }
    if (!wallAgrees || !cpuAgrees)
        std::printf(" no ratio for %s%s%s: mpv's interleaved median lies outside its own run's "
                    "range\n",
                    wallAgrees ? "" : "wall time", !wallAgrees && !cpuAgrees ? " and " : "",
                    cpuAgrees ? "" : "CPU");
    for (qsizetype p = 0; p < programs.size(); ++p) {
        if (programs.size() > 1)
            std::printf("Corvane%d:\n", static_cast<int>(p + 1));
        PrintSteps(corvane[static_cast<size_t>(p)]);
    }
    return 0;
}
