// The engine as the program drives it, over one recording file that may be
// damaged: the File tab's folder check and listing, the open, first picture
// and GPS look-up, play on the player's clock stepped by hand (no real-time
// waits), seeks, steps, rate changes and backward play, optionally a short
// run of the real threads, a conversion to AVI and a GPS-data separation.
//
// Stops the run (abort) when
//  - the listed length of the recording differs from the length it opens with;
//  - a picture the engine hands out is stamped outside the span the
//    recording opened with, or a status record outside the moments of its
//    first and last pictures;
//  - a conversion that reports its end leaves no clip, or a failed one names
//    no reason or leaves a clip; a conversion or separation reports more than
//    one end, or never ends.
//
//   Input: byte 0 the format (modulo 3: .grec, .h264, .svr), byte 1 what to
//   run (bit 0 a conversion, bit 1 re-encoded, bit 2 a GPS-data separation,
//   bit 3 the real threads), bytes 2-7 the seek places and rates, bytes 8-9
//   the length of the file's head (little-endian), then the file: a ".grec"
//   whole; an ".h264" or ".svr" as its head, then the data that starts at
//   64 KiB (the zeros between are left out of the input).
#include "EngineTestPeer.h"
#include "GlasspanOutput.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "clipturn_api.h"
#include "recwriter/RecWriter.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The output library stays out of the run: the engine keeps its null output,
// so nothing needs a display or a sound device.
void BindGlasspanOutput()
{
}
extern "C" int GLASSPAN_Initialize(void)
{
    return 0;
}

namespace
{

constexpr size_t kControl = 10;
constexpr recwriter::Format kFormats[] = {recwriter::Format::Grec, recwriter::Format::H264,
                                          recwriter::Format::Svr};
// Every rate the interface takes.
constexpr int kRates[] = {0,  1,  2,  3,  4,  5,  6,  -1, -2, -3, -4,
                          -5, -6, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// A picture's stamp may lie a picture period (at most a second) past the
// last stamp the recording opens with; a ".grec" recording's last stamp is
// its last key frame's, with up to a key interval of pictures behind it (a
// minute at most). Status records belong to the moment of a picture: up to a
// second before the first one or behind the last one.
constexpr uint64_t kPictureSlack = 1000000;
constexpr uint64_t kKeyIntervalSlack = 60000000;
constexpr uint64_t kMomentUs = 1000000;

[[noreturn]] void Fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("clipturn engine: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// The span the stamps handed out must lie in, read by the engine's threads.
std::atomic<uint64_t> g_first{0};
std::atomic<uint64_t> g_last{0};
std::atomic<uint64_t> g_behind{0}; // how far behind the last stamp a picture may lie

// Stamps come from the file: compared wide, so that none wraps.
void CheckStamp(const char *what, uint32_t low, uint32_t high, uint64_t before, uint64_t after)
{
    const uint64_t stamp = uint64_t(high) << 32 | low;
    const uint64_t first = g_first.load(), last = g_last.load();
    if (__int128(stamp) < __int128(first) - before || __int128(stamp) > __int128(last) + after)
        Fail("%s stamped %llu, outside the recording's span %llu..%llu", what,
             static_cast<unsigned long long>(stamp), static_cast<unsigned long long>(first),
             static_cast<unsigned long long>(last));
}

int OnPicture(int, const uint8_t *, int, const uint8_t *, const uint8_t *, int, int, int,
              uint32_t low, uint32_t high, int, void *)
{
    CheckStamp("a picture", low, high, 0, g_behind.load());
    return 0;
}

void OnStatus(int, const GpsStatusRecord *, int, uint32_t low, uint32_t high, void *)
{
    CheckStamp("a status record", low, high, kMomentUs, g_behind.load() + kMomentUs);
}

// The input, taken apart.
struct Input {
    int kind = 0;
    uint8_t what = 0;
    uint8_t script[6] = {};
    std::vector<uint8_t> file;

    bool Convert() const { return (what & 1) != 0; }
    int ConvertType() const { return (what & 2) != 0 ? 1 : 0; }
    bool Separate() const { return (what & 4) != 0; }
    bool Threads() const { return (what & 8) != 0; }
    // A place in the recording: 0..255 over its length, a little past its end.
    int Place(int index, int durationMs) const
    {
        return int(int64_t(script[index]) * (int64_t(durationMs) + 1000) / 255);
    }
    int Rate(int index) const { return kRates[script[index] % std::size(kRates)]; }
};

Input Parse(const uint8_t *data, size_t size)
{
    Input in;
    in.kind = data[0] % 3;
    in.what = data[1];
    std::memcpy(in.script, data + 2, sizeof(in.script));
    const size_t headLength = size_t(data[8]) | size_t(data[9]) << 8;
    data += kControl;
    size -= kControl;
    if (in.kind == 0) {
        in.file.assign(data, data + size);
        return in;
    }
    constexpr size_t kDataStart = 0x10000;
    const size_t head = std::min({headLength, size, kDataStart});
    in.file.assign(data, data + head);
    in.file.resize(kDataStart);
    in.file.insert(in.file.end(), data + head, data + size);
    return in;
}

// The recording the seeds were written as: one channel, its name and day
// folder as the recorder makes them.
recwriter::RecordingPlan Plan()
{
    recwriter::RecordingPlan plan = recwriter::MakePlan({}, {2026, 1, 1, 8, 0, 0}, 3, 1);
    plan.fps = 5;
    return plan;
}

bool WriteFile(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

struct Listing {
    std::vector<DayEntry> days;
    std::vector<FileGroup> groups;
    static void Day(const DayEntry *day, void *user)
    {
        static_cast<Listing *>(user)->days.push_back(*day);
    }
    static void Group(const FileGroup *group, void *user)
    {
        static_cast<Listing *>(user)->groups.push_back(*group);
    }
};

// The File tab: the folder check, the days, each day's recordings.
Listing List(const fs::path &root, char *plugin)
{
    Listing listing;
    if (CLIPTURN_CheckFolder(root.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr) != 0)
        return listing;
    CLIPTURN_SearchDay(root.c_str(), plugin, &listing, &Listing::Day);
    for (const DayEntry &day : std::vector<DayEntry>(listing.days)) {
        CLIPTURN_SearchFile(day.szPath, plugin, &listing, &Listing::Group);
        Listing alarms;
        CLIPTURN_SearchAlarmFile(0, day.szPath, plugin, &alarms, &Listing::Group);
        CLIPTURN_SearchEvent(day.szPath, plugin, nullptr, [](const EventEntry *, void *) {});
    }
    return listing;
}

// Clock steps as the clock thread makes them, each followed by one pass of
// every channel.
void Run(ClipturnPlayer *handle, int passes, DWORD elapsedMs)
{
    CMulPlay &player = *reinterpret_cast<CMulPlay *>(handle);
    for (int i = 0; i < passes; ++i) {
        CMulPlayTestPeer::ClockPass(player, elapsedMs);
        for (int c = 0; c < player.GetChannelCount(); ++c)
            if (CPlayer *channel = player.GetChannel(c))
                CPlayerTestPeer::Step(*channel);
    }
}

void SeekAndWait(ClipturnPlayer *handle, int ms)
{
    CLIPTURN_SetPlayTime(handle, ms);
    reinterpret_cast<CMulPlay *>(handle)->WaitForSeeks();
}

// A short run of the real threads at the highest rate.
void PlayOnThreads(ClipturnPlayer *player, const Input &in, int durationMs)
{
    CLIPTURN_Play(player);
    CLIPTURN_SetPlayRate(player, 6);
    std::this_thread::sleep_for(10ms);
    CLIPTURN_SetPlayTime(player, in.Place(0, durationMs));
    std::this_thread::sleep_for(10ms);
    CLIPTURN_SetPlayRate(player, in.Rate(3));
    CLIPTURN_Pause(player, 1);
    CLIPTURN_PlayOneFrame(player, 0, 2);
    CLIPTURN_Pause(player, 0);
    std::this_thread::sleep_for(5ms);
    CLIPTURN_Stop(player);
}

// Play on the clock stepped by hand: from the start, from a few places, at
// the rates the input names, backward, and picture by picture.
void PlayByHand(ClipturnPlayer *player, const Input &in, int durationMs)
{
    SeekAndWait(player, 0);
    Run(player, 40, 100);
    for (int i = 0; i < 3; ++i) {
        SeekAndWait(player, in.Place(i, durationMs));
        CLIPTURN_SetPlayRate(player, in.Rate(3 + i));
        Run(player, 10, 100);
        CLIPTURN_PlayOneFrame(player, 0, 2);
        CLIPTURN_PlayOneFrame(player, 0, 2);
        CLIPTURN_PlayOneFrame(player, 0, 1);
        CLIPTURN_Pause(player, 0);
        Run(player, 5, 100);
    }
    CLIPTURN_SetPlayRate(player, 0);
    CLIPTURN_SetFrameMode(player, 1);
    Run(player, 15, 200);
    CLIPTURN_SetFrameMode(player, 0);
    Run(player, 5, 100);
    int ms = 0;
    CLIPTURN_GetPlayTime(player, &ms);
    CLIPTURN_Stop(player);
}

void Convert(const char *plugin, const FileGroup &group, const Input &in, int durationMs,
             const fs::path &avi)
{
    int widths[REELFMT_MAX_CHANNELS] = {}, heights[REELFMT_MAX_CHANNELS] = {};
    ClipturnConvert *convert = nullptr;
    if (CLIPTURN_OpenConvert(plugin, group.szPath, group.nChannel, group.nCount, in.ConvertType(),
                             0, nullptr, 0, widths, heights, &convert) != 0)
        return;
    struct Ends {
        std::atomic<int> count{0};
        std::atomic<int> code{-1};
        static void Callback(int code, int, void *user)
        {
            auto *self = static_cast<Ends *>(user);
            if (code == CLIPTURN_CONVERT_PROGRESS)
                return;
            self->code = code;
            ++self->count;
        }
    } ends;
    CLIPTURN_SetConvertCallBack(convert, &ends, &Ends::Callback);
    const int start = in.Place(4, durationMs);
    const int end = std::min(start + 1500, durationMs);
    if (CLIPTURN_StartConvert(convert, start, end, avi.c_str(), 0) == 0) {
        if (!WaitFor([&] { return ends.count > 0; }, 15s))
            Fail("a conversion of %d..%d ms never ended", start, end);
        const int failure = CLIPTURN_GetConvertFailure(convert);
        std::error_code error;
        const bool clip = fs::exists(avi, error);
        if (ends.code == CLIPTURN_CONVERT_FAILED && (failure <= 0 || clip))
            Fail("a failed conversion gives reason %d and %s clip", failure,
                 clip ? "leaves a" : "no");
        if (ends.code == CLIPTURN_CONVERT_DONE && failure != 0)
            Fail("a finished conversion gives failure %d", failure);
    }
    CLIPTURN_CloseConvert(convert);
    if (ends.count > 1)
        Fail("a conversion reported %d ends", ends.count.load());
}

void Separate(const char *plugin, const char *path)
{
    ClipturnSeparation *separation = nullptr;
    if (CLIPTURN_OpenGPSDataSeparation(plugin, path, 0, nullptr, &separation) != 0)
        return;
    std::atomic<int> ends{0};
    CLIPTURN_SetGPSDataMsgCallBack(separation, &ends, [](int code, int, void *user) {
        if (code != CLIPTURN_SEPARATION_DONE && code != CLIPTURN_SEPARATION_READ_ERROR)
            Fail("a separation ended with code %d", code);
        ++*static_cast<std::atomic<int> *>(user);
    });
    CLIPTURN_SetGPSDataFrameCallBack(
        separation, nullptr, [](int type, const void *, int, uint32_t low, uint32_t high, void *) {
            if (type == 3)
                CheckStamp("a GPS text record", low, high, kMomentUs, g_behind.load() + kMomentUs);
        });
    if (CLIPTURN_StartSeparation(separation) == 0 && !WaitFor([&] { return ends > 0; }, 15s))
        Fail("a separation never ended");
    CLIPTURN_CloseSeparation(separation);
    if (ends > 1)
        Fail("a separation reported %d ends", ends.load());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The plug-ins beside the program, once: they stay loaded for the
    // whole run. The decoder's notes on damaged pictures would fill the log.
    CLIPTURN_Initialize();
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size <= kControl)
        return 0;
    const Input in = Parse(data, size);
    static const TempFolder folder;
    const fs::path root = folder.Root() / "card";
    const fs::path avi = folder.Root() / "clip.avi";
    std::error_code error;
    fs::remove_all(root, error);
    fs::remove(avi, error);
    const recwriter::RecordingPlan plan = Plan();
    const recwriter::Format format = kFormats[in.kind];
    const fs::path path = recwriter::ChannelFilePath(format, root, plan, 0);
    if (!WriteFile(path, in.file))
        return 0;

    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    const Listing listing = List(root, plugin);
    const FileGroup *listed = nullptr;
    for (const FileGroup &group : listing.groups)
        if (group.nCount > 0 && path == group.szPath[0])
            listed = &group;
    // Not listed: opened by its name, as a file picked by hand.
    FileGroup group = {};
    if (listed) {
        group = *listed;
    } else {
        if (CLIPTURN_CheckFileName(path.c_str(), plugin) != 0)
            return 0;
        std::snprintf(group.szPath[0], sizeof(group.szPath[0]), "%s", path.c_str());
        group.nCount = 1;
    }

    HWND windows[REELFMT_MAX_CHANNELS] = {};
    ClipturnPlayer *player = nullptr;
    if (CLIPTURN_OpenFile(plugin, group.szPath, group.nChannel, windows, group.nCount, nullptr, 0,
                          0, &player) != 0)
        return 0;
    FileInfo info = {};
    CLIPTURN_GetFileInfo(player, &info);
    if (listed && listed->nDuration != info.nDuration)
        Fail("listed with %d ms, opens with %d ms", listed->nDuration, info.nDuration);
    const int durationMs = info.nDuration;
    g_first = uint64_t(info.llFirstStamp);
    g_last = uint64_t(info.llLastStamp);
    g_behind = format == recwriter::Format::Grec ? kKeyIntervalSlack : kPictureSlack;

    CLIPTURN_SetDecCallBack(player, nullptr, &OnPicture);
    CLIPTURN_SetBFrameCallBack(player, nullptr, &OnStatus);
    CLIPTURN_PlayFirstFrame(player);
    GpsInfo gps = {};
    CLIPTURN_ReadFirstGPSInfo(player, 0, 200, &gps);
    int width = 0, height = 0;
    CLIPTURN_GetVideoSize(player, 0, &width, &height);
    CLIPTURN_ReadInfoFrame(player);
    if (in.Threads())
        PlayOnThreads(player, in, durationMs);
    PlayByHand(player, in, durationMs);
    CLIPTURN_CloseFile(player);

    if (in.Convert())
        Convert(plugin, group, in, durationMs, avi);
    if (in.Separate())
        Separate(plugin, group.szPath[0]);
    return 0;
}
