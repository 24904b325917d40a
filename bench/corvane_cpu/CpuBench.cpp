// CPU of the program playing a 4-channel recording for 30 s, against a bare
// program playing the same recording through the engine's C interface into
// four plain X11 windows of the cells' size, in the same run on a private
// Xvfb. Prints both and their ratio (the program should stay within 1.15).
#include "CorvaneProcess.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "recwriter/RecWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kSeconds = 30;

// User and system time of a process in seconds, from /proc.
double ProcessCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QString line = QString::fromLatin1(stat.readAll());
    // Fields after the command name in parentheses; utime and stime are the
    // 14th and 15th of the whole line.
    const QStringList rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (rest.at(11).toDouble() + rest.at(12).toDouble()) / ticks;
}

// The largest size that at least four windows share: the video cells of the
// 2 x 2 layout (the preview's cells are smaller, the panels fewer).
QSize CellSize()
{
    QProcess info;
    info.start("xwininfo", {"-root", "-tree"});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    std::map<std::pair<int, int>, int> counts;
    static const QRegularExpression size(QStringLiteral("\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+"));
    for (const QString &line : text.split('\n')) {
        const QRegularExpressionMatch m = size.match(line);
        if (m.hasMatch())
            ++counts[{m.captured(1).toInt(), m.captured(2).toInt()}];
    }
    std::pair<int, int> best{0, 0};
    for (const auto &[s, n] : counts)
        if (n >= 4 && s.first * s.second > best.first * best.second)
            best = s;
    return QSize(best.first, best.second);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const XvfbServer &server = SharedXvfb();
    if (server.GetState() != XvfbServer::State::Running) {
        std::fprintf(stderr, "no Xvfb: %s\n", server.Reason().c_str());
        return 1;
    }
    CorvaneHome home(0);
    recwriter::RecordingPlan plan =
        recwriter::MakePlan(home.Folder().Sub("records"), {2026, 5, 4, 8, 0, 0}, kSeconds + 20, 4);
    const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
    if (paths.size() != 4) {
        std::fprintf(stderr, "the recording was not written\n");
        return 1;
    }

    double program = 0;
    QSize cell;
    {
        CorvaneProcess corvane(home, {QString::fromStdString(paths[0].string())}, false);
        // Playing once the first cell shows the recording's picture.
        if (!WaitFor([] { return FirstCellShowsVideo(GrabScreen()); }, std::chrono::seconds(120))) {
            std::fprintf(stderr, "the program did not play\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cell = CellSize();
        const qint64 pid = corvane.Process().processId();
        const double start = ProcessCpu(pid);
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        program = ProcessCpu(pid) - start;
    }

    QProcess bare;
    QProcessEnvironment env = home.Environment();
    env.remove("CORVANE_TRACE"); // as the program ran
    bare.setProcessEnvironment(env);
    QStringList arguments{QString::number(kSeconds), QString::number(cell.width()),
                          QString::number(cell.height())};
    for (const auto &path : paths)
        arguments << QString::fromStdString(path.string());
    bare.start(QStringLiteral(CORVANE_BENCH_DIR "/corvane_bare_player"), arguments);
    if (!bare.waitForFinished((kSeconds + 60) * 1000) || bare.exitCode() != 0) {
        std::fprintf(stderr, "the bare player failed: %s\n",
                     bare.readAllStandardError().constData());
        return 1;
    }
    const double peer = bare.readAllStandardOutput().trimmed().toDouble();
    std::printf("cells %d x %d, %d s of 4 channels\n", cell.width(), cell.height(), kSeconds);
    std::printf("Corvane      %.2f s CPU\n", program);
    std::printf("bare player  %.2f s CPU\n", peer);
    std::printf("ratio        %.3f (target <= 1.15)\n", peer > 0 ? program / peer : 0.0);
    return 0;
}
