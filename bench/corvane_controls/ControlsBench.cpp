// What a user meets at the controls while a 4-channel recording with sound
// plays, on a private Xvfb of a desktop's size, for program folders given on
// the command line (say the builds before and after a change), interleaved
// round by round:
//
//   corvane_controls_bench [--look] [rounds, default 3] program-folder ...
//
// A. Rate keys: 60 s of 704x576 pictures (key frame every second, G.711
//    sound) playing at 1x, then Right x3, Left x5, Right x2, twice, one key
//    every 400 ms (1x up to 8x, down to 1/4x and back). The recording writer's
//    block rows in the four cells are read every 10 ms: for each key, the time
//    until every cell moves on to a new picture, and the time until every cell
//    goes on at the new rate (the shown stamps' pace from a picture to the
//    last one before the next key within a factor 1.5 of it); also the longest
//    time any cell stood still, and the longest wait for the main window's
//    answer to _NET_WM_PING sent every 20 ms (its event loop's longest stall).
// B. Seek-bar drags: 60 s with a key frame every 4 s, in each of the three
//    record-file formats (.h264 and .svr with voice frames, .grec with G.711);
//    the bar is dragged from its left end to 95 % of its length in 200 pointer
//    steps (the right end would end the recording and its playing), six times while playing and six
//    times paused (Space); the longest ping wait of each drag counts.
//
// --look starts the first program on the .grec recording, saves a screenshot
// and prints where the main window and the seek bar are, then ends.
#include "CorvaneProcess.h"
#include "ScreenBlockRows.h"
#include "SessionBus.h"
#include "SoundServer.h"
#include "StartupFigures.h"
#include "WindowProbe.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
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
constexpr int kSeconds = 60;
constexpr const char *kScreen = "1600x1000x24"; // a desktop's screen
constexpr double kReadPeriodMs = 10;
constexpr double kKeyPeriodMs = 400;
constexpr double kTailMs = 1500; // after the last key
constexpr double kPaceTolerance = 1.5;
constexpr auto kKeyPingPeriod = 20ms;
constexpr auto kDragPingPeriod = 15ms;
constexpr int kDrags = 6;
constexpr int kDragSteps = 200;
constexpr auto kDragStepPause = 8ms;
// Short of the right end: a drag there would end the recording, and the
// drags after it would not be made while playing.
constexpr int kDragEndPercent = 95;

void SleepMs(double ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Channel -> stamp (microseconds) of the picture each cell shows.
std::map<int, int64_t> ShownStamps(ScreenBlockRows &screen)
{
    std::map<int, int64_t> stamps;
    for (const ShownBlockRow &row : screen.Read())
        stamps[row.channel] = row.stamp;
    return stamps;
}

// The video panel: the smallest window around the four cells; its control
// bar fills its bottom, the seek bar 18 pixels into that, 7 high, from 10
// pixels in to 114 before the bar's right end.
struct Panel {
    ShownBlockRow area;
    bool found = false;
};

Panel FindVideoPanel(ScreenBlockRows &screen)
{
    const std::vector<ShownBlockRow> all = screen.ReadAll();
    int left = INT32_MAX, top = INT32_MAX, right = 0, bottom = 0, cells = 0;
    for (const ShownBlockRow &r : all) {
        if (!r.readable)
            continue;
        ++cells;
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    Panel panel;
    if (cells < kChannels)
        return panel;
    for (const ShownBlockRow &r : all) {
        if (r.readable || r.x > left || r.y > top || r.x + r.width < right ||
            r.y + r.height < bottom)
            continue;
        if (!panel.found || r.width * r.height < panel.area.width * panel.area.height)
            panel = {r, true};
    }
    return panel;
}

struct SeekBar {
    int left = 0;
    int right = 0;
    int y = 0;
};

constexpr int kCtrlBarRoom = 74; // the panel's bottom rows that hold the control bar

SeekBar SeekBarOf(const ShownBlockRow &panel)
{
    const int barLeft = panel.x + 4;
    const int barWidth = panel.width - 8;
    const int barTop = panel.y + panel.height - kCtrlBarRoom;
    return {barLeft + 10, barLeft + 10 + std::max(barWidth - 124, 1) - 1, barTop + 18 + 3};
}

// A place on the control bar's text line, away from the buttons: keys go to
// the window under the pointer (there is no window manager).
void PointAtTextLine(WindowProbe &probe, const ShownBlockRow &panel)
{
    probe.WarpPointer(panel.x + panel.width / 2, panel.y + panel.height - kCtrlBarRoom + 8);
}

// One Corvane process on a recording, its four cells showing.
class Session
{
public:
    Session(const QString &program, const QProcessEnvironment &env, const fs::path &file,
            ScreenBlockRows &screen, WindowProbe &probe)
    {
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        StartProcess(m_process, program, {QString::fromStdString(file.string())});
        if (!m_process.waitForStarted(30000))
            return;
        const double start = MonotonicMs();
        while (MonotonicMs() - start < 60000 && m_process.state() != QProcess::NotRunning) {
            if (static_cast<int>(ShownStamps(screen).size()) >= kChannels) {
                SleepMs(1000); // the folder's search and its loading box
                m_window = probe.MainWindow(static_cast<pid_t>(m_process.processId()));
                m_panel = FindVideoPanel(screen);
                break;
            }
            SleepMs(50);
        }
    }
    ~Session()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool Ready() const { return m_window.id != 0 && m_panel.found; }
    const TopWindow &Window() const { return m_window; }
    const ShownBlockRow &VideoPanel() const { return m_panel.area; }

private:
    QProcess m_process;
    TopWindow m_window;
    Panel m_panel;
};

bool SaveScreenshot(const QString &display, const QString &name)
{
    QDir().mkpath(CORVANE_SCREENSHOT_DIR);
    const QString path = QStringLiteral(CORVANE_SCREENSHOT_DIR "/") + name;
    const bool saved = GrabScreen(display).save(path);
    std::printf("screenshot %s: %s\n", saved ? "saved" : "NOT saved", qPrintable(path));
    return saved;
}

// Whether any cell moves on to another picture within the time.
bool PicturesMove(ScreenBlockRows &screen, double ms)
{
    const std::map<int, int64_t> before = ShownStamps(screen);
    const double start = MonotonicMs();
    while (MonotonicMs() - start < ms) {
        SleepMs(20);
        for (const auto &[channel, stamp] : ShownStamps(screen)) {
            const auto it = before.find(channel);
            if (it != before.end() && it->second != stamp)
                return true;
        }
    }
    return false;
}

// ---- A: rate keys ----

struct Reading {
    double t;
    std::map<int, int64_t> stamps;
};

struct Change {
    double t;
    int64_t stamp;
};

struct Press {
    double t;
    int rate; // after the key: 2^rate times the recording's pace
};

struct KeyRun {
    std::vector<double> movedMs; // per key: until every cell showed another picture
    std::vector<double> pacedMs; // per key that got there before the next key
    int unpaced = 0; // keys before whose next key not every cell went on at the new pace
    double stallMs = 0;
    double pingMs = -1;
    bool ok = false;
};

const char *const kKeys[] = {"Right", "Right", "Right", "Left",  "Left",
                             "Left",  "Left",  "Left",  "Right", "Right"};
constexpr int kKeyCycles = 2;

std::map<int, std::vector<Change>> ChangesOf(const std::vector<Reading> &readings)
{
    std::map<int, std::vector<Change>> changes;
    std::map<int, int64_t> last;
    for (const Reading &r : readings) {
        for (const auto &[channel, stamp] : r.stamps) {
            const auto it = last.find(channel);
            if (it != last.end() && it->second != stamp)
                changes[channel].push_back({r.t, stamp});
            last[channel] = stamp;
        }
    }
    for (const auto &[channel, stamp] : last)
        changes[channel]; // a cell that never changed is there too
    return changes;
}

// From the first picture after the press from which the cell goes on at the
// rate to the last one before the next key; -1 when none does.
double PacedAt(const std::vector<Change> &changes, double from, double to, double rate)
{
    const double pictureMs = 40 / rate;
    const double minSpan = std::max(100.0, pictureMs);
    std::vector<Change> in;
    for (const Change &c : changes)
        if (c.t > from && c.t <= to)
            in.push_back(c);
    if (in.size() < 2)
        return -1;
    const Change &last = in.back();
    for (size_t k = 0; k + 1 < in.size(); ++k) {
        const double span = last.t - in[k].t;
        if (span < minSpan)
            break;
        const double pace = double(last.stamp - in[k].stamp) / 1000.0 / span;
        if (pace >= rate / kPaceTolerance && pace <= rate * kPaceTolerance)
            return in[k].t;
    }
    return -1;
}

KeyRun AnalyseKeys(const std::vector<Reading> &readings, const std::vector<Press> &presses,
                   double end)
{
    KeyRun run;
    const auto changes = ChangesOf(readings);
    if (static_cast<int>(changes.size()) < kChannels || presses.empty())
        return run;
    for (size_t i = 0; i < presses.size(); ++i) {
        const Press &p = presses[i];
        const double next = i + 1 < presses.size() ? presses[i + 1].t : end;
        double moved = 0, paced = 0;
        bool allPaced = true;
        for (const auto &[channel, list] : changes) {
            const auto it =
                std::find_if(list.begin(), list.end(), [&](const Change &c) { return c.t > p.t; });
            moved = std::max(moved, (it == list.end() ? end : it->t) - p.t);
            const double at = PacedAt(list, p.t, next, std::pow(2.0, p.rate));
            if (at < 0)
                allPaced = false;
            else
                paced = std::max(paced, at - p.t);
        }
        run.movedMs.push_back(moved);
        if (allPaced)
            run.pacedMs.push_back(paced);
        else
            ++run.unpaced;
    }
    const double first = presses.front().t;
    for (const auto &[channel, list] : changes) {
        double previous = first;
        for (const Change &c : list) {
            if (c.t <= first)
                continue;
            run.stallMs = std::max(run.stallMs, c.t - previous);
            previous = c.t;
        }
        run.stallMs = std::max(run.stallMs, end - previous);
    }
    run.ok = true;
    return run;
}

KeyRun RunKeys(const QString &program, const QProcessEnvironment &env, const fs::path &file,
               ScreenBlockRows &screen, WindowProbe &probe, const QString &display)
{
    Session session(program, env, file, screen, probe);
    if (!session.Ready()) {
        std::fprintf(stderr, "%s did not show its four cells\n", qPrintable(program));
        SaveScreenshot(display, "corvane_controls-no-cells.png");
        return {};
    }
    const TopWindow &w = session.Window();
    PointAtTextLine(probe, session.VideoPanel());
    SleepMs(1500); // playing, with sound, for a while first

    std::vector<Press> presses;
    std::atomic<bool> keysDone{false};
    const double start = MonotonicMs() + 200;
    probe.StartPinging(w.id, kKeyPingPeriod);
    std::thread keys([&] {
        int rate = 0;
        int n = 0;
        for (int cycle = 0; cycle < kKeyCycles; ++cycle) {
            for (const char *key : kKeys) {
                SleepMs(start + n++ * kKeyPeriodMs - MonotonicMs());
                rate += key[0] == 'R' ? 1 : -1;
                const double t = MonotonicMs();
                Xdotool({"key", key}, nullptr, display);
                presses.push_back({t, rate});
            }
        }
        SleepMs(kTailMs);
        keysDone = true;
    });
    std::vector<Reading> readings;
    while (!keysDone) {
        const double t = MonotonicMs();
        readings.push_back({t, ShownStamps(screen)});
        SleepMs(t + kReadPeriodMs - MonotonicMs());
    }
    keys.join();
    const double end = MonotonicMs();
    const PingFigures ping = probe.StopPinging();
    KeyRun run = AnalyseKeys(readings, presses, end);
    run.pingMs = ping.longestMs;

    return run;
}

// ---- B: seek-bar drags ----

struct DragRun {
    std::vector<double> playingMs; // longest ping wait of each drag
    std::vector<double> pausedMs;
    std::vector<double> shownAtS; // after each drag: seconds into the recording cell 1 shows
    int stoodStill = 0;           // playing drags after which the pictures did not move
    bool ok = false;
};

double Drag(WindowProbe &probe, const TopWindow &w, const SeekBar &bar, const QString &display)
{
    probe.WarpPointer(bar.left, bar.y);
    SleepMs(100);
    probe.StartPinging(w.id, kDragPingPeriod);
    SleepMs(50);
    Xdotool({"mousedown", "1"}, nullptr, display);
    for (int i = 1; i <= kDragSteps; ++i) {
        probe.WarpPointer(
            bar.left + (bar.right - bar.left) * i * kDragEndPercent / 100 / kDragSteps, bar.y);
        std::this_thread::sleep_for(kDragStepPause);
    }
    Xdotool({"mouseup", "1"}, nullptr, display);
    SleepMs(250); // the release's seek
    return probe.StopPinging().longestMs;
}

// Seconds into the recording that the first cell shows, -1 when unread.
double ShownAt(ScreenBlockRows &screen, int64_t startStamp)
{
    const std::map<int, int64_t> stamps = ShownStamps(screen);
    return stamps.empty() ? -1 : double(stamps.begin()->second - startStamp) / 1e6;
}

DragRun RunDrags(const QString &program, const QProcessEnvironment &env, const fs::path &file,
                 int64_t startStamp, ScreenBlockRows &screen, WindowProbe &probe,
                 const QString &display)
{
    DragRun run;
    Session session(program, env, file, screen, probe);
    if (!session.Ready()) {
        std::fprintf(stderr, "%s did not show its four cells\n", qPrintable(program));
        SaveScreenshot(display, "corvane_controls-no-cells.png");
        return run;
    }
    const TopWindow &w = session.Window();
    const SeekBar bar = SeekBarOf(session.VideoPanel());
    SleepMs(1000);
    for (int i = 0; i < kDrags; ++i) {
        run.playingMs.push_back(Drag(probe, w, bar, display));
        run.shownAtS.push_back(ShownAt(screen, startStamp));
        if (!PicturesMove(screen, 600))
            ++run.stoodStill;
        SleepMs(500);
    }
    // Space pauses; the pictures must then stand still.
    PointAtTextLine(probe, session.VideoPanel());
    Xdotool({"key", "space"}, nullptr, display);
    SleepMs(500);
    if (PicturesMove(screen, 800)) {
        std::fprintf(stderr, "%s: Space did not pause the pictures\n", qPrintable(program));
        return run;
    }
    for (int i = 0; i < kDrags; ++i) {
        run.pausedMs.push_back(Drag(probe, w, bar, display));
        run.shownAtS.push_back(ShownAt(screen, startStamp));
        SleepMs(1000);
    }
    run.ok = true;
    return run;
}

// ---- output ----

void PrintFigures(const char *what, const std::vector<double> &values, double peerMedian = 0,
                  const char *extra = "")
{
    if (values.empty()) {
        std::printf("    %-40s none%s\n", what, extra);
        return;
    }
    const Figures f = FiguresOf(values);
    std::printf("    %-40s median %7.1f ms, min %7.1f, max %7.1f (n=%zu)", what, f.median, f.min,
                f.max, values.size());
    if (peerMedian > 0)
        std::printf(", ratio to build 1 %.2f", f.median / peerMedian);
    std::printf("%s\n", extra);
}

double MedianOf(const std::vector<double> &values)
{
    return values.empty() ? 0 : FiguresOf(values).median;
}

struct Recordings {
    fs::path keys;                                       // channel 0, .grec, key frame every second
    std::vector<std::pair<std::string, fs::path>> drags; // format name, channel 0
    int64_t dragStart = 0;                               // their first picture's stamp
};

Recordings WriteRecordings(const fs::path &root)
{
    Recordings written;
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(root / "keys", {2026, 5, 4, 8, 0, 0}, kSeconds, kChannels);
    plan.width = kWidth;
    plan.height = kHeight;
    plan.picture = recwriter::PictureKind::Textured;
    plan.videoKbps = 2000;
    plan.audio = recwriter::AudioKind::G711Mu;
    const recwriter::PathList keys = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    if (keys.size() == kChannels)
        written.keys = keys[0];

    plan.keyInterval = 4 * plan.fps;
    plan.start = {2026, 5, 4, 9, 0, 0};
    written.dragStart = recwriter::ToStamp(plan.start);
    plan.voice = recwriter::ChipVoiceEncoder();
    const std::vector<recwriter::RecordingTarget> targets = {
        {recwriter::Format::Grec, root / "drag-grec", std::nullopt},
        {recwriter::Format::H264, root / "drag-h264", recwriter::AudioKind::Voice},
        {recwriter::Format::Svr, root / "drag-svr", recwriter::AudioKind::Voice}};
    const std::vector<recwriter::PathList> sets = recwriter::WriteRecordingSet(plan, targets);
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].size() == kChannels)
            written.drags.emplace_back(recwriter::FormatExtension(targets[i].format), sets[i][0]);
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool look = false;
    int rounds = 3;
    QStringList programs;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool number = false;
        const int n = arg.toInt(&number);
        if (arg == "--look")
            look = true;
        else if (number)
            rounds = std::max(1, n);
        else
            programs << QDir(arg).absoluteFilePath("Corvane");
    }
    if (programs.isEmpty())
        programs << CorvaneProgram();
    if (!HaveXdotool()) {
        std::fprintf(stderr, "xdotool is not installed\n");
        return 1;
    }
    XvfbOptions screenOptions;
    screenOptions.screen = kScreen;
    const XvfbServer &server = SharedXvfb(screenOptions);
    if (server.GetState() != XvfbServer::State::Running) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Reason().c_str());
        return 1;
    }
    const QString display = QString::fromStdString(server.Display());
    ScreenBlockRows::Options options;
    options.pictureWidth = kWidth;
    options.pictureHeight = kHeight;
    options.walkEvery = 20;
    ScreenBlockRows screen(server.Display(), options);
    WindowProbe probe(server.Display());
    if (!screen.Ready() || !probe.Ready()) {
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
    std::printf("writing the recordings...\n");
    std::fflush(stdout);
    const Recordings recordings = WriteRecordings(work / "records");
    if (recordings.keys.empty() || recordings.drags.size() != 3) {
        std::fprintf(stderr, "the recordings were not written\n");
        return 1;
    }
    QProcessEnvironment env = home.Environment();
    env.remove("CORVANE_TRACE"); // as a user runs it
    bus.Apply(env);
    sound.Apply(env);

    if (look) {
        Session session(programs[0], env, recordings.drags[0].second, screen, probe);
        if (!session.Ready())
            return 1;
        SleepMs(1500);
        const TopWindow &w = session.Window();
        const ShownBlockRow &panel = session.VideoPanel();
        const SeekBar bar = SeekBarOf(panel);
        std::printf("main window %dx%d at %d,%d; video panel %dx%d at %d,%d; seek bar from x %d "
                    "to %d at y %d\n",
                    w.width, w.height, w.x, w.y, panel.width, panel.height, panel.x, panel.y,
                    bar.left, bar.right, bar.y);
        probe.WarpPointer(bar.left + (bar.right - bar.left) / 2, bar.y);
        SleepMs(500);
        return SaveScreenshot(display, "corvane_controls.png") ? 0 : 1;
    }

    std::printf("screen %s; 4-channel %dx%d recordings of %d s, 2 Mbit/s, with sound through %s; "
                "%s\n",
                kScreen, kWidth, kHeight, kSeconds, qPrintable(sound.Description()),
                qPrintable(bus.Description()));
    for (qsizetype p = 0; p < programs.size(); ++p)
        std::printf("build %lld: %s\n", static_cast<long long>(p + 1), qPrintable(programs[p]));

    const size_t builds = static_cast<size_t>(programs.size());
    std::vector<std::vector<KeyRun>> keyRuns(builds);
    // [format][build]
    std::vector<std::vector<DragRun>> dragRuns(recordings.drags.size(),
                                               std::vector<DragRun>(builds));
    for (int round = 1; round <= rounds; ++round) {
        for (size_t b = 0; b < builds; ++b) {
            const KeyRun k = RunKeys(programs[b], env, recordings.keys, screen, probe, display);
            if (!k.ok) {
                std::printf("round %d build %zu keys: left out (see above)\n", round, b + 1);
                continue;
            }
            std::printf("round %d build %zu keys: moved on median %.0f ms max %.0f; new pace "
                        "median %.0f ms max %.0f (%d keys without); stall %.0f ms; ping %.0f ms\n",
                        round, b + 1, MedianOf(k.movedMs),
                        *std::max_element(k.movedMs.begin(), k.movedMs.end()), MedianOf(k.pacedMs),
                        k.pacedMs.empty() ? 0
                                          : *std::max_element(k.pacedMs.begin(), k.pacedMs.end()),
                        k.unpaced, k.stallMs, k.pingMs);
            std::fflush(stdout);
            keyRuns[b].push_back(k);
        }
        for (size_t f = 0; f < recordings.drags.size(); ++f) {
            for (size_t b = 0; b < builds; ++b) {
                const DragRun d = RunDrags(programs[b], env, recordings.drags[f].second,
                                           recordings.dragStart, screen, probe, display);
                if (!d.ok) {
                    std::printf("round %d build %zu %s drags: left out (see above)\n", round, b + 1,
                                recordings.drags[f].first.c_str());
                    continue;
                }
                std::printf("round %d build %zu %s drags: longest ping wait playing median %.0f "
                            "ms, paused median %.0f ms\n",
                            round, b + 1, recordings.drags[f].first.c_str(), MedianOf(d.playingMs),
                            MedianOf(d.pausedMs));
                if (d.stoodStill)
                    std::printf("  %d playing drags after which the pictures stood still\n",
                                d.stoodStill);
                std::printf("  shown after each drag, seconds into the recording:");
                for (double at : d.shownAtS)
                    std::printf(" %.1f", at);
                std::printf("\n");
                std::fflush(stdout);
                DragRun &all = dragRuns[f][b];
                all.playingMs.insert(all.playingMs.end(), d.playingMs.begin(), d.playingMs.end());
                all.pausedMs.insert(all.pausedMs.end(), d.pausedMs.begin(), d.pausedMs.end());
            }
        }
    }

    std::printf("\nA. rate keys, %d rounds of %zu keys each (Right x3, Left x5, Right x2, twice; "
                "400 ms apart):\n",
                rounds, std::size(kKeys) * kKeyCycles);
    std::vector<double> peer(4, 0);
    for (size_t b = 0; b < builds; ++b) {
        std::vector<double> moved, paced, stall, ping;
        int unpaced = 0, keys = 0;
        for (const KeyRun &k : keyRuns[b]) {
            moved.insert(moved.end(), k.movedMs.begin(), k.movedMs.end());
            paced.insert(paced.end(), k.pacedMs.begin(), k.pacedMs.end());
            unpaced += k.unpaced;
            keys += static_cast<int>(k.movedMs.size());
            stall.push_back(k.stallMs);
            ping.push_back(k.pingMs);
        }
        const std::vector<std::vector<double>> all = {moved, paced, stall, ping};
        std::printf("  build %zu %s\n", b + 1, qPrintable(programs[b]));
        const char extraFormat[] = " (%d of %d keys: not every cell at the new pace before the "
                                   "next key)";
        char extra[128];
        std::snprintf(extra, sizeof extra, extraFormat, unpaced, keys);
        PrintFigures("key to a new picture in every cell", moved, b ? peer[0] : 0);
        PrintFigures("key to every cell at the new pace", paced, b ? peer[1] : 0, extra);
        PrintFigures("longest picture stall, per round", stall, b ? peer[2] : 0);
        PrintFigures("longest ping wait (20 ms pings), per round", ping, b ? peer[3] : 0);
        if (b == 0)
            for (size_t i = 0; i < all.size(); ++i)
                peer[i] = MedianOf(all[i]);
    }
    std::printf("\nB. seek-bar drags, left end to %d %% of the bar in %d steps, %d playing and %d "
                "paused per round; the longest ping wait (15 ms pings) of each drag:\n",
                kDragEndPercent, kDragSteps, kDrags, kDrags);
    for (size_t f = 0; f < recordings.drags.size(); ++f) {
        std::printf("  %s recording (key frame every 4 s)\n", recordings.drags[f].first.c_str());
        for (size_t b = 0; b < builds; ++b) {
            const DragRun &d = dragRuns[f][b];
            std::printf("   build %zu\n", b + 1);
            PrintFigures("playing", d.playingMs, b ? MedianOf(dragRuns[f][0].playingMs) : 0);
            PrintFigures("paused", d.pausedMs, b ? MedianOf(dragRuns[f][0].pausedMs) : 0);
        }
    }
    return 0;
}
