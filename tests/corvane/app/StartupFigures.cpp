/*
 * Gives the start-up benchmarks their figures. MonotonicMs reads CLOCK_MONOTONIC, the clock the
 * "startup step" traces use, so a caller can take a process's start on it and pass that as
 * startMs. ReadStartupSteps and ReadStartupStepsFile then shift each traced step onto that time
 * line. ProcessCpuMs reads CPU time from /proc. MedianSteps groups the steps of several rounds by
 * name and takes each name's median through FiguresOf, and PrintMedianSteps prints the result.
 */
#include "StartupFigures.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined in milliseconds: 5 s and 250000000 ns give 5250.0.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ProcessCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // A missing or unreadable stat file, such as that of a process that has ended, gives -1.
    if (!std::getline(in, text))
        return -1;
    // The command name may hold spaces and parentheses: fields count from
    // the last ')'. utime and stime are fields 14 and 15.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // The text after the last ')' starts at field 3 (the state), so the counter below starts at 3
    // and not at 1.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The loop stops after field 15 or when the fields run out; a short line leaves utime and
    // stime at 0.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            utime = std::stoull(field);
        else if (n == 15)
            stime = std::stoull(field);
    }
    // utime and stime count clock ticks: 150 ticks at 100 ticks a second give 1500 ms.
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<double>(utime + stime) * 1e3 / static_cast<double>(ticks) : -1;
}

// The values are taken by value, so the sort below leaves the caller's vector as it was.
Figures FiguresOf(std::vector<double> values)
{
    Figures f;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value, and an even count averages the two middle ones: {1, 3,
    // 5, 7} gives (3 + 5) / 2 = 4.
    f.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    f.min = values.front();
    f.max = values.back();
    return f;
}

std::vector<StartupStep> ReadStartupSteps(const QString &traces, double startMs)
{
    std::vector<StartupStep> steps;
    // The regex is built once. MultilineOption makes ^ and $ match at every line of the trace
    // text.
    static const QRegularExpression line(QStringLiteral("^startup step at ([0-9.]+) ms: (.*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(traces); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A trace at 1200.5 ms with startMs 1000 gives a step at 200.5.
        steps.push_back({m.captured(1).toDouble() - startMs, m.captured(2).toStdString()});
    }
    // The sort is stable, so steps with equal times keep their trace order.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const StartupStep &a, const StartupStep &b) { return a.ms < b.ms; });
    return steps;
}

std::vector<StartupStep> ReadStartupStepsFile(const QString &file, double startMs)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return ReadStartupSteps(QString::fromUtf8(in.readAll()), startMs);
}

std::vector<StartupStep> MedianSteps(const std::vector<std::vector<StartupStep>> &rounds)
{
    // The map merges a step's times across rounds by name. A step missing from some rounds gets
    // its median over the rounds that have it.
    std::map<std::string, std::vector<double>> byName;
    for (const std::vector<StartupStep> &round : rounds)
        for (const StartupStep &step : round)
            byName[step.name].push_back(step.ms);
    std::vector<StartupStep> medians;
    for (const auto &[name, values] : byName)
        medians.push_back({FiguresOf(values).median, name});
    // Steps with equal medians may end up in any order.
    std::sort(medians.begin(), medians.end(),
              [](const StartupStep &a, const StartupStep &b) { return a.ms < b.ms; });
    return medians;
}

void PrintMedianSteps(const std::string &heading,
                      const std::vector<std::vector<StartupStep>> &rounds)
{
    std::printf("%s (median ms from the start of the process):\n", heading.c_str());
    for (const StartupStep &step : MedianSteps(rounds))
        std::printf("  %8.1f  %s\n", step.ms, step.name.c_str());
}
