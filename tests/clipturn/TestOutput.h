// An output library stand-in for the engine tests: records what the engine
// asks of it and converts pictures for captures. Nothing is shown or heard.
#pragma once

#include "OutputApi.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct TestOutputLog {
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> initDraw{0};
    std::atomic<int> freeDraw{0};
    std::atomic<int> draws{0};
    std::atomic<int> failNextDraws{0};
    std::atomic<int> lastWidth{0};
    std::atomic<int> lastHeight{0};
    std::atomic<int> wavePlays{0};
    std::atomic<int> waveStops{0};
    std::atomic<int> wavesRunning{0}; // streams started and not stopped since
    std::atomic<long> pulledBytes{0};
    // Runs at each start of a sound stream, before it plays (a device that
    // takes a while to open). Set while no stream starts.
    std::function<void()> onWavePlay;
    // Runs as a playing stream stops (a device that takes a while to close).
    // Set while no stream stops.
    std::function<void()> onWaveStop;
    std::mutex mutex;
    std::map<const DrawHandle *, std::string> line5; // guarded by mutex
    std::map<const DrawHandle *, COLORREF> line5Colour;

    void Reset();
};

TestOutputLog &TestOutput();
// Installs the stand-in as the engine's output (and resets its log).
void UseTestOutput();
