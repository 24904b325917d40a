/*
 * Writes one set of test recordings per test program, two channels in each of three formats, into
 * a scratch folder that lasts for the whole program, and pairs each set with the plug-in that
 * reads it. OpenExport opens chosen channels of a recording through the export layer, names the
 * export file and installs ExportObserver's callbacks. The observer keeps each sample and the end
 * code, and counts callbacks that arrive after its stopped flag is set.
 */
#include "TrackoutRecordings.h"

#include "TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// The recordings and exports of the whole test program.
const TempFolder &ScratchFolder()
{
    // A function-local static is built on first use and removed at program exit, after every test
    // has run.
    static const TempFolder scratch;
    return scratch;
}

std::vector<TrackoutRecording> Write()
{
    auto plan = recwriter::MakePlan({}, {2026, 5, 14, 9, 30, 0}, 20, 2);
    plan.firstChannel = 1; // channel numbers 1 and 2: the samples name the file's channel
    // ".grec" then stores GPS and G-sensor in records of their own; ".svr" has no G-sensor.
    plan.statusLayout = recwriter::GrecStatusLayout::Typed;
    // No fix for the first 6 s: the start of an export's range has GPS blocks without one.
    plan.gpsFixAfterMs = 6000;
    const fs::path root = ScratchFolder().Root();
    const auto sets =
        recwriter::WriteRecordingSet(plan, {{recwriter::Format::Grec, root / "grec", {}},
                                            {recwriter::Format::H264, root / "h264", {}},
                                            {recwriter::Format::Svr, root / "svr", {}}});
    return {{"grec", "libreelfmt_kzw.so", plan, sets[0], true},
            {"h264", "libreelfmt_vrel.so", plan, sets[1], true},
            {"svr", "libreelfmt_zosk.so", plan, sets[2], false}};
}

} // namespace

const std::vector<TrackoutRecording> &TrackoutRecordings()
{
    // Built once, on the first call, so only test programs that ask for recordings pay for writing
    // them.
    static const std::vector<TrackoutRecording> recordings = Write();
    return recordings;
}

fs::path TrackoutScratch()
{
    return ScratchFolder().Root();
}

void ExportObserver::OnSample(int channel, const GpsStatusRecord *data, int length, uint32_t low,
                              uint32_t high, void *user)
{
    auto *self = static_cast<ExportObserver *>(user);
    if (self->stopped)
        ++self->afterStop;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    std::lock_guard<std::mutex> guard(self->lock);
    // The two 32-bit halves join into one 64-bit value: low 0x10 and high 0x1 give 0x100000010.
    self->samples.push_back({channel, std::vector<uint8_t>(bytes, bytes + length),
                             uint64_t(low) | uint64_t(high) << 32});
}

void ExportObserver::OnEnd(int code, void *user)
{
    auto *self = static_cast<ExportObserver *>(user);
    if (self->stopped)
        ++self->afterStop;
    self->endCode = code;
    ++self->ends;
}

TrackoutExport *OpenExport(const TrackoutRecording &recording, const std::vector<int> &channels,
                           int kind, const std::string &proposed, ExportObserver &observer)
{
    std::vector<std::array<char, TROUT_PATH_BYTES>> paths(channels.size());
    std::vector<int> numbers;
    for (size_t i = 0; i < channels.size(); ++i) {
        // channels holds indexes into the recording's paths from 0; the number given to the
        // plug-in adds firstChannel, so index 0 is channel 1 here.
        std::snprintf(paths[i].data(), TROUT_PATH_BYTES, "%s",
                      recording.paths[size_t(channels[i])].c_str());
        numbers.push_back(recording.plan.firstChannel + channels[i]);
    }
    TrackoutExport *handle = nullptr;
    const int opened = Trackout_OpenFile(
        recording.plugin, reinterpret_cast<const char(*)[TROUT_PATH_BYTES]>(paths.data()),
        numbers.data(), int(numbers.size()), &handle);
    EXPECT_EQ(opened, 0);
    // A failed open has already failed the test through EXPECT_EQ; the null return lets the caller
    // stop.
    if (!handle)
        return nullptr;
    char path[TROUT_PATH_BYTES] = {};
    std::snprintf(path, sizeof(path), "%s", proposed.c_str());
    EXPECT_EQ(Trackout_ExportFile(handle, kind, path), 0);
    EXPECT_EQ(Trackout_SetBFrameCallBack(handle, &observer, &ExportObserver::OnSample), 0);
    EXPECT_EQ(Trackout_SetEndCallBack(handle, &observer, &ExportObserver::OnEnd), 0);
    return handle;
}
