// Recordings of the three formats for the export tests, written once per
// test program, and the runs of one export through the C interface.
#pragma once

#include "recwriter/RecWriter.h"
#include "recwriter/SyntheticDrive.h"
#include "trackout_api.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct TrackoutRecording {
    const char *label;
    const char *plugin; // the plug-in's file name
    recwriter::RecordingPlan plan;
    recwriter::PathList paths;
    bool hasGSensor;
};

// Written on first use, removed at exit.
const std::vector<TrackoutRecording> &TrackoutRecordings();
std::filesystem::path TrackoutScratch();

struct Sample {
    int channel;
    std::vector<uint8_t> record;
    uint64_t stamp;
};

// What the callbacks of one export saw.
struct ExportObserver {
    std::mutex lock;
    std::vector<Sample> samples; // lock
    std::atomic<int> ends{0};
    std::atomic<int> endCode{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0}; // callbacks that came after Trackout_Stop returned

    static void OnSample(int channel, const GpsStatusRecord *data, int length, uint32_t low,
                         uint32_t high, void *user);
    static void OnEnd(int code, void *user);
};

// Opens the channels of the recording, creates the kind's file at proposed
// and registers the observer; null on failure (reported to GoogleTest).
TrackoutExport *OpenExport(const TrackoutRecording &recording, const std::vector<int> &channels,
                           int kind, const std::string &proposed, ExportObserver &observer);
