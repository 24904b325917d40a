// Figures of the program's start-up as the benchmarks and process tests
// read them: the monotonic clock of its traces, the start-up steps those
// traces hold, the CPU time a process has used, and median, min and max.
#pragma once

#include <QString>
#include <string>
#include <sys/types.h>
#include <vector>

// Milliseconds on CLOCK_MONOTONIC, the clock of the "startup step" traces.
double MonotonicMs();

// The user and system CPU time a running process (all its threads) has used,
// in milliseconds; -1 when it cannot be read.
double ProcessCpuMs(pid_t pid);

struct Figures {
    double median = 0;
    double min = 0;
    double max = 0;
};
Figures FiguresOf(std::vector<double> values);

struct StartupStep {
    double ms; // from the start of the process
    std::string name;
};

// The start-up steps that the traces hold, placed on the caller's time line
// (startMs: the process's start on MonotonicMs()), in their order.
std::vector<StartupStep> ReadStartupSteps(const QString &traces, double startMs);
// The same, read from a trace file.
std::vector<StartupStep> ReadStartupStepsFile(const QString &file, double startMs);

// Each step's median over the rounds, in the order of those medians.
std::vector<StartupStep> MedianSteps(const std::vector<std::vector<StartupStep>> &rounds);
// Prints the heading, then those medians, a step a line.
void PrintMedianSteps(const std::string &heading,
                      const std::vector<std::vector<StartupStep>> &rounds);
