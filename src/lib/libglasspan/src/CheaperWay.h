// Chooses between two ways of doing the same work by what each has cost
// lately. Writing the picture into the shared-memory image is cheapest with
// ordinary stores when the X server runs on the drawing thread's core, and
// with streaming stores when it runs on another one; which holds changes with
// the scheduler, so both are timed as the draws go.
#pragma once

#include <cstdint>

namespace glasspan
{

class CheaperWay
{
public:
    // The way for the next run: 0 or 1. Each is tried for a few runs at
    // first; then the one that has cost less runs, and the other one for a
    // few runs now and then to keep its cost current.
    int Pick();
    // What the run just made with way cost, in any unit. The first run after
    // a change of way is not counted: it pays for what the other way left in
    // the caches.
    void Took(int way, int64_t cost);

private:
    static constexpr uint32_t kBlock = 4;  // runs of a way in a row when trying it
    static constexpr uint32_t kCycle = 64; // runs per try of the other way
    static constexpr int kAveraged = 8;    // about the last eight costs of a way count
    uint32_t m_runs = 0;                   // wraps after years of draws: the first tries run again
    int m_lastWay = -1;
    double m_average[2] = {0, 0};
    int m_samples[2] = {0, 0}; // up to kAveraged
};

} // namespace glasspan
