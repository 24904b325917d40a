// An in-process record-file reader for the engine tests: recordings are
// built in memory and registered under a path; the reader serves them
// through the REELFMT_ entry-point table.
#pragma once

#include "ReelfmtEntity.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FakeFrame {
    int type = 0;
    uint64_t stamp = 0;
    std::vector<uint8_t> data;
};

struct FakeRecording {
    std::vector<FakeFrame> frames;
    FileInfo info = {};
    TerminalInfo terminal = {};
    WAVEFORMATEX format = {};
    int frameBytes = 1280;
    int codec = -1;
    int parameter = 0;
    int openResult = 0;
    // A slow medium: going back to the start takes this long.
    int seekBeginMs = 0;
    // The first frame read after going back to the start takes this long
    // (a channel whose first picture comes late).
    int firstReadMs = 0;
    // Called with the type of every frame read, on the reading thread (e.g.
    // to move a test's clock on as a slow machine would).
    std::function<void(int type)> onRead;
    // Reads of this frame and the ones after it fail as on a pulled card.
    size_t readErrorAt = SIZE_MAX;
    // A damaged index: a step back hands out this frame (a key frame) every
    // time, wherever reading stands. Steps back are counted; past a thousand
    // they fail, so that a caller that never stops still returns.
    size_t previousKeyStaysAt = SIZE_MAX;
    std::atomic<int> previousKeySteps{0};
};

// A channel of seconds x 25 pictures (key frame every gop) starting at start,
// each picture followed by a 320-byte G.711 mu-law audio frame, and a status
// record after every fifth picture (GPS fix, speed = picture number).
std::shared_ptr<FakeRecording> MakeRecording(uint64_t start, int seconds, int width = 128,
                                             int height = 64, int gop = 25);

void RegisterRecording(const std::string &path, std::shared_ptr<FakeRecording> recording);
void ClearRecordings();
ReelfmtFunctions FakeReaderFunctions();

constexpr uint64_t kUsPerFrame = 40000;
