// Start-up of the program against mpv, on a private Xvfb.
//
//   corvane_startup_bench [rounds, default 5] [program ...]
//
// Without a program, the build's Corvane is measured; naming several (the
// programs of two program folders, before and after a change) measures each
// in every round.
//
// Writes a 4-channel 704x576 recording (textured picture, 2 Mbit/s) and
// stores channel 0's H.264 stream in Matroska for mpv. Each round starts
// Corvane with channel 0's file on its command line, then mpv on the
// Matroska file (`--no-config --vo=x11`), one after the other, so that the
// machine's load hits both alike. A poller grabs the root window through
// MIT-SHM every 20 ms and reads the recording writer's block rows in every
// viewable window; the time from the start of the process until every
// channel's block row is on the screen counts (four for Corvane, one for
// mpv). Prints the rounds, the medians and their ratio, and where the
// program's time went: the start-up steps of its traces on the same time
// line.
#include "CorvaneProcess.h"
#include "ReelfmtMgr.h"
#include "XvfbServer.h"
#include "recwriter/BlockRow.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

constexpr int kChannels = 4;
constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr auto kPollPeriod = 20ms;
constexpr auto kGiveUp = 60s;

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The root window's pixels through MIT-SHM, and the block rows readable in
// the viewable windows.
class ScreenPoller
{
public:
    // Windows are read as pictures of this size, scaled back to it.
    ScreenPoller(const std::string &display, int pictureWidth, int pictureHeight)
        : m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight)
    {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display || !XShmQueryExtension(m_display))
            return;
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        m_width = DisplayWidth(m_display, screen);
        m_height = DisplayHeight(m_display, screen);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_shm,
                                  m_width, m_height);
        if (!m_image)
            return;
        m_shm.shmid =
            shmget(IPC_PRIVATE, m_image->bytes_per_line * m_image->height, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char *>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        m_ready = XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
    }
    ~ScreenPoller()
    {
        if (m_ready)
            XShmDetach(m_display, &m_shm);
        if (m_image) {
            shmdt(m_shm.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }
    ScreenPoller(const ScreenPoller &) = delete;
    ScreenPoller &operator=(const ScreenPoller &) = delete;

    bool Ready() const { return m_ready; }

    // The last grab, for a look at what the screen showed.
    bool Save(const QString &file) const
    {
        QImage image(reinterpret_cast<const uchar *>(m_image->data), m_width, m_height,
                     m_image->bytes_per_line, QImage::Format_RGB32);
        return image.save(file);
    }

    // The channels whose block rows the screen shows now.
    std::set<int> Channels()
    {
        std::set<int> channels;
        if (!XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes))
            return channels;
        std::vector<Rect> windows;
        CollectViewable(m_root, 0, 0, windows);
        for (const Rect &r : windows) {
            int64_t stamp = 0;
            int channel = -1;
            if (ReadBlockRow(r, &stamp, &channel))
                channels.insert(channel);
        }
        return channels;
    }

private:
    struct Rect {
        int x, y, w, h;
    };

    void CollectViewable(Window window, int x, int y, std::vector<Rect> &out)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                continue;
            const int cx = x + a.x + a.border_width, cy = y + a.y + a.border_width;
            if (a.width >= 128 && a.height >= 72)
                out.push_back({cx, cy, a.width, a.height});
            CollectViewable(children[i], cx, cy, out);
        }
        if (children)
            XFree(children);
    }

    bool ReadBlockRow(Rect r, int64_t *stamp, int *channel)
    {
        r.w = std::min(r.w, m_width - r.x);
        r.h = std::min(r.h, m_height - r.y);
        if (r.x < 0 || r.y < 0 || r.w < 128 || r.h < 72)
            return false;
        // The window's luma, scaled (nearest pixel) to the recorded picture's
        // size: the block rows have their recorded height again.
        const int w = m_pictureWidth, h = m_pictureHeight;
        m_luma.resize(static_cast<size_t>(w) * h);
        for (int row = 0; row < h; ++row) {
            const int y = r.y + row * r.h / h;
            const auto *line = reinterpret_cast<const uint32_t *>(
                m_image->data + static_cast<ptrdiff_t>(y) * m_image->bytes_per_line);
            uint8_t *out = m_luma.data() + static_cast<size_t>(row) * w;
            for (int col = 0; col < w; ++col) {
                const uint32_t p = line[r.x + col * r.w / w];
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                out[col] =
                    static_cast<uint8_t>((66 * red + 129 * green + 25 * blue + 128) / 256 + 16);
            }
        }
        return recwriter::DecodeBlockRow(m_luma.data(), w, w, h, stamp, channel);
    }

    int m_pictureWidth, m_pictureHeight;
    Display *m_display = nullptr;
    Window m_root = 0;
    int m_width = 0, m_height = 0;
    XImage *m_image = nullptr;
    XShmSegmentInfo m_shm{};
    bool m_ready = false;
    std::vector<uint8_t> m_luma;
};

struct Step {
    double ms; // from the start of the process
    std::string name;
};

struct Round {
    double ms = -1; // until every channel shows; -1 when it never did
    std::vector<Step> steps;
};

// The start-up steps a trace file holds, placed on the caller's time line.
std::vector<Step> ReadSteps(const QString &file, double startMs)
{
    std::vector<Step> steps;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return steps;
    static const QRegularExpression line(QStringLiteral("^startup step at ([0-9.]+) ms: (.*)$"),
                                         QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(in.readAll());
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        steps.push_back({m.captured(1).toDouble() - startMs, m.captured(2).toStdString()});
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step &a, const Step &b) { return a.ms < b.ms; });
    return steps;
}

// Starts a program and waits until the screen shows the block rows of the
// given number of channels.
Round Measure(ScreenPoller &poller, const QString &program, const QStringList &arguments,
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
    while (MonotonicMs() - start < std::chrono::duration<double, std::milli>(kGiveUp).count()) {
        const double now = MonotonicMs();
        if (static_cast<int>(poller.Channels().size()) >= channels) {
            round.ms = now - start;
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        const double next = now + std::chrono::duration<double, std::milli>(kPollPeriod).count();
        const double wait = next - MonotonicMs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    }
    if (round.ms < 0) {
        const QString shot =
            QStringLiteral("/tmp/corvane_startup_bench-%1.png").arg(QFileInfo(program).baseName());
        if (poller.Save(shot))
            std::fprintf(stderr, "the screen at the end: %s\n", qPrintable(shot));
    }
    process.kill();
    process.waitForFinished(30000);
    if (!traceFile.isEmpty())
        round.steps = ReadSteps(traceFile, start);
    return round;
}

// The channel's H.264 stream as it is stored in the recording.
bool ExtractStream(const fs::path &grec, const fs::path &raw)
{
    int result = 1;
    auto file = CReelfmtMgr::GetInstance()->OpenFile("libreelfmt_kzw.so", grec.c_str(), 0, nullptr,
                                                     0, 0, &result);
    if (!file)
        return false;
    std::ofstream out(raw, std::ios::binary);
    FileFrame a{}, b{};
    while (file->ReadFrame(&a, &b) == 0)
        if ((a.dwType == 0 || a.dwType == 1) && a.dwLength > 0 && a.pData)
            out.write(reinterpret_cast<const char *>(a.pData), a.dwLength);
    file->Close();
    return out.good();
}

bool RunQuiet(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void PrintSteps(const std::vector<Round> &rounds)
{
    // Each step's median over the rounds, in the order of those medians.
    std::map<std::string, std::vector<double>> byName;
    for (const Round &round : rounds)
        for (const Step &step : round.steps)
            byName[step.name].push_back(step.ms);
    std::vector<Step> medians;
    for (const auto &[name, values] : byName)
        medians.push_back({Median(values), name});
    std::sort(medians.begin(), medians.end(),
              [](const Step &a, const Step &b) { return a.ms < b.ms; });
    std::printf("Corvane's start-up steps (median ms from the start of the process):\n");
    for (const Step &step : medians)
        std::printf("  %8.1f  %s\n", step.ms, step.name.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QStringList programs;
    for (int i = 2; i < argc; ++i)
        programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty())
        programs << CorvaneProgram();
    const XvfbServer &server = SharedXvfb();
    if (server.GetState() != XvfbServer::State::Running) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Reason().c_str());
        return 1;
    }
    ScreenPoller poller(server.Display(), kWidth, kHeight);
    if (!poller.Ready()) {
        std::fprintf(stderr, "no MIT-SHM grab of the root window\n");
        return 1;
    }

    CorvaneHome home(0);
    const fs::path work = home.Folder().Root();
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(work / "records", {2026, 5, 4, 8, 0, 0}, 20, kChannels);
    plan.width = kWidth;
    plan.height = kHeight;
    plan.picture = recwriter::PictureKind::Textured;
    plan.videoKbps = 2000;
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    if (paths.size() != kChannels) {
        std::fprintf(stderr, "the recording was not written\n");
        return 1;
    }
    CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    const fs::path raw = work / "channel0.h264";
    const fs::path mkv = work / "channel0.mkv";
    if (!ExtractStream(paths[0], raw) ||
        !RunQuiet("ffmpeg", {"-v", "error", "-y", "-f", "h264", "-framerate", "25", "-i",
                             QString::fromStdString(raw.string()), "-c", "copy",
                             QString::fromStdString(mkv.string())})) {
        std::fprintf(stderr, "channel 0 could not be stored in Matroska (ffmpeg)\n");
        return 1;
    }

    const QProcessEnvironment corvaneEnv = home.Environment();
    QProcessEnvironment mpvEnv = corvaneEnv;
    mpvEnv.remove("CORVANE_TRACE");
    const QString traces = QString::fromStdString(home.Folder().Path()) + "traces.txt";
    const QStringList corvaneArgs{QString::fromStdString(paths[0].string())};
    const QStringList mpvArgs{"--no-config",     "--vo=x11",
                              "--geometry=0:0",  "--really-quiet",
                              "--loop-file=inf", QString::fromStdString(mkv.string())};

    // A first round of each warms the disk cache and the fonts; it does not count.
    for (const QString &program : programs)
        Measure(poller, program, corvaneArgs, corvaneEnv, traces, kChannels);
    Measure(poller, "mpv", mpvArgs, mpvEnv, QString(), 1);

    std::vector<std::vector<Round>> corvane(static_cast<size_t>(programs.size()));
    std::vector<double> mpvMs;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d:", i + 1);
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const Round c =
                Measure(poller, programs[p], corvaneArgs, corvaneEnv, traces, kChannels);
            std::printf(" Corvane%s %7.1f ms,",
                        programs.size() > 1 ? QByteArray::number(p + 1).constData() : "", c.ms);
            if (c.ms < 0) {
                std::fprintf(stderr, "\n%s never showed its pictures\n", qPrintable(programs[p]));
                return 1;
            }
            corvane[static_cast<size_t>(p)].push_back(c);
        }
        const Round m = Measure(poller, "mpv", mpvArgs, mpvEnv, QString(), 1);
        std::printf(" mpv %7.1f ms\n", m.ms);
        std::fflush(stdout);
        if (m.ms < 0) {
            std::fprintf(stderr, "mpv never showed its picture\n");
            return 1;
        }
        mpvMs.push_back(m.ms);
    }
    const double m = Median(mpvMs);
    std::printf("first picture in every cell, medians of %d interleaved rounds:\n", rounds);
    std::printf("  mpv (1 channel)          %7.1f ms\n", m);
    for (qsizetype p = 0; p < programs.size(); ++p) {
        std::vector<double> ms;
        for (const Round &r : corvane[static_cast<size_t>(p)])
            ms.push_back(r.ms);
        const double c = Median(ms);
        std::printf("  Corvane%s (4 channels)    %7.1f ms, ratio %.2f (goal <= 1.5)  %s\n",
                    programs.size() > 1 ? QByteArray::number(p + 1).constData() : "", c,
                    m > 0 ? c / m : 0.0, qPrintable(programs[p]));
    }
    for (qsizetype p = 0; p < programs.size(); ++p) {
        if (programs.size() > 1)
            std::printf("Corvane%d:\n", static_cast<int>(p + 1));
        PrintSteps(corvane[static_cast<size_t>(p)]);
    }
    return 0;
}
