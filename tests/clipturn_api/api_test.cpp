/*
 * Loads the engine library from a private copy of the program folder and tests its exported C API
 * end to end on recordings written by recwriter in every format. SetUpTestSuite copies two
 * libraries, the plug-in folder and one extra plug-in into a temporary bin folder. It then dlopens
 * the engine, resolves each export named in ENGINE_FUNCTIONS into g_engine, initializes it, and
 * writes one recording set per format. The tests share that state: g_formats pairs each format
 * with its folder, and g_plan lets ChannelFilePath name each channel's file. Callbacks record into
 * structs guarded by a mutex or atomics, which WaitFor polls.
 */
#include "CommandOutput.h"
#include "ReadFault.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "clipturn_api.h"
#include "recwriter/RecWriter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

// The exports, resolved from a copy of the program folder.
struct Engine {
    // dlopen handle; null until SetUpTestSuite loads the library.
    void *library = nullptr;
// X-macro listing every export the tests call. DECLARE turns each entry into a null pointer of the
// export's own type and RESOLVE fills it from dlsym, so a new export needs only a line here.
#define ENGINE_FUNCTIONS(X)                                                                        \
    X(CLIPTURN_Initialize)                                                                         \
    X(CLIPTURN_SearchEvent)                                                                        \
    X(CLIPTURN_UnInitialize)                                                                       \
    X(CLIPTURN_CheckFileName)                                                                      \
    X(CLIPTURN_CheckFolder)                                                                        \
    X(CLIPTURN_SearchDay)                                                                          \
    X(CLIPTURN_SearchFile)                                                                         \
    X(CLIPTURN_SearchAlarmFile)                                                                    \
    X(CLIPTURN_SetMessagePoster)                                                                   \
    X(CLIPTURN_SetMsgInitDraw)                                                                     \
    X(CLIPTURN_OpenFile)                                                                           \
    X(CLIPTURN_CloseFile)                                                                          \
    X(CLIPTURN_GetFileInfo)                                                                        \
    X(CLIPTURN_GetFileInfoEx)                                                                      \
    X(CLIPTURN_GetVideoSize)                                                                       \
    X(CLIPTURN_ReadFirstGPSInfo)                                                                   \
    X(CLIPTURN_Play)                                                                               \
    X(CLIPTURN_Stop)                                                                               \
    X(CLIPTURN_Pause)                                                                              \
    X(CLIPTURN_IsPause)                                                                            \
    X(CLIPTURN_PlayOneByOne)                                                                       \
    X(CLIPTURN_SetPlayRate)                                                                        \
    X(CLIPTURN_GetPlayTime)                                                                        \
    X(CLIPTURN_SetPlayTime)                                                                        \
    X(CLIPTURN_PlayFirstFrame)                                                                     \
    X(CLIPTURN_SetMinPlayRate)                                                                     \
    X(CLIPTURN_PlayOneFrame)                                                                       \
    X(CLIPTURN_PlaySound)                                                                          \
    X(CLIPTURN_CheckSound)                                                                         \
    X(CLIPTURN_ShowOSDText)                                                                        \
    X(CLIPTURN_SetMirrorMode)                                                                      \
    X(CLIPTURN_SetZoom)                                                                            \
    X(CLIPTURN_CaptureBMP)                                                                         \
    X(CLIPTURN_CaptureJPEG)                                                                        \
    X(CLIPTURN_WritePictureBMP)                                                                    \
    X(CLIPTURN_SetChannelDecCallBack)                                                              \
    X(CLIPTURN_SetBFrameCallBack)                                                                  \
    X(CLIPTURN_SetEndCallBack)                                                                     \
    X(CLIPTURN_OpenConvertEx)                                                                      \
    X(CLIPTURN_SetConvertCallBack)                                                                 \
    X(CLIPTURN_StartConvert)                                                                       \
    X(CLIPTURN_StopConvert)                                                                        \
    X(CLIPTURN_CloseConvert)                                                                       \
    X(CLIPTURN_OpenGPSDataSeparation)                                                              \
    X(CLIPTURN_SetGPSDataMsgCallBack)                                                              \
    X(CLIPTURN_SetGPSDataFrameCallBack)                                                            \
    X(CLIPTURN_StartSeparation)                                                                    \
    X(CLIPTURN_CloseSeparation)
#define DECLARE(name) decltype(&::name) name = nullptr;
    ENGINE_FUNCTIONS(DECLARE)
#undef DECLARE
};

// Suite-wide state, set once in SetUpTestSuite and read by every test.
Engine g_engine;
// Optional, so the folder is created in SetUpTestSuite and removed in TearDownTestSuite rather
// than at static start and exit.
std::optional<TempFolder> g_folder;
fs::path g_root;
recwriter::RecordingPlan g_plan;
// Each format paired with the root its recording was written under; the tests use index 0 as the
// ".grec" set and index 1 as the ".h264" set.
std::vector<std::pair<recwriter::Format, fs::path>> g_formats;

class EngineApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_folder.emplace();
        g_root = g_folder->Root();
        const fs::path bin = g_root / "bin";
        fs::create_directories(bin);
        // Both libraries go into bin beside the plug-in folder, so the loaded copy has the same
        // layout as the build's bin folder.
        for (const char *lib : {"libclipturn.so", "libglasspan.so"})
            fs::copy_file(fs::path(CORVANE_BIN_DIR) / lib, bin / lib);
        fs::copy(fs::path(CORVANE_BIN_DIR) / "plugin", bin / "plugin", fs::copy_options::recursive);
        fs::create_directories(bin / "plugin/reelfmt_aguard");
        fs::copy_file(GUARD_PLUGIN, bin / "plugin/reelfmt_aguard/libreelfmt_aguard.so");

        // RTLD_NOW resolves every symbol at load, so a missing one fails here and not at its first
        // call; RTLD_LOCAL keeps the symbols out of the global scope.
        g_engine.library = dlopen((bin / "libclipturn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(g_engine.library, nullptr) << dlerror();
// A missing export fails set-up with its name and returns early, leaving later pointers null.
#define RESOLVE(name)                                                                              \
    g_engine.name = reinterpret_cast<decltype(&::name)>(dlsym(g_engine.library, #name));           \
    ASSERT_NE(g_engine.name, nullptr) << #name;
        ENGINE_FUNCTIONS(RESOLVE)
#undef RESOLVE
        ASSERT_EQ(g_engine.CLIPTURN_Initialize(), 0);

        // The tests rely on this plan giving four channels of about six seconds each.
        g_plan = recwriter::MakePlan({}, {2026, 5, 4, 8, 30, 0}, 6, 4);
        // Mu-law G.711 audio, so the recordings carry a sound stream to play.
        g_plan.audio = recwriter::AudioKind::G711Mu;
        for (const recwriter::Format format : recwriter::kAllFormats)
            g_formats.emplace_back(format, g_root / recwriter::FormatExtension(format));
        std::vector<recwriter::RecordingTarget> targets;
        for (const auto &[format, root] : g_formats)
            targets.push_back({format, root, std::nullopt});
        // Writes one recording per format, each under its own root.
        recwriter::WriteRecordingSet(g_plan, targets);
    }
    // Channels 1 and 2 of the first format's recording, without windows.
    static void OpenFirstTwoChannels(ClipturnPlayer **player)
    {
        const Engine &e = g_engine;
        const auto &[format, root] = g_formats[0];
        // CheckFolder writes the chosen plug-in's name here, and OpenFile takes it back.
        char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
        ASSERT_EQ(e.CLIPTURN_CheckFolder(root.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr), 0);
        char paths[2][REELFMT_PATH_LEN] = {};
        int channels[2] = {0, 1};
        HWND windows[2] = {};
        for (int i = 0; i < 2; ++i)
            std::snprintf(paths[i], sizeof(paths[i]), "%s",
                          recwriter::ChannelFilePath(format, root, g_plan, i).c_str());
        ASSERT_EQ(e.CLIPTURN_OpenFile(plugin, paths, channels, windows, 2, nullptr, 0, 0, player),
                  0);
    }
    static void TearDownTestSuite()
    {
        // The pointer is null when set-up stopped before resolving, so only a loaded engine is
        // uninitialized.
        if (g_engine.CLIPTURN_UnInitialize)
            g_engine.CLIPTURN_UnInitialize();
        // Destroying the TempFolder removes the copied libraries and the recordings.
        g_folder.reset();
    }
};

// A channel whose file the card fails to read: the open answers the read
// error, whichever plug-in answers last and whatever other channels fail.
TEST_F(EngineApiTest, AChannelThatCannotBeReadOpensWithTheReadError)
{
    const Engine &e = g_engine;
    const auto &[format, root] = g_formats[0];
    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    ASSERT_EQ(e.CLIPTURN_CheckFolder(root.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr), 0);
    // Channel 1's real file, made unreadable by the scoped read error below.
    const fs::path unreadable = recwriter::ChannelFilePath(format, root, g_plan, 1);
    char paths[2][REELFMT_PATH_LEN] = {};
    // Channel 0 points at a path that does not exist.
    std::snprintf(paths[0], sizeof(paths[0]), "%s", (g_root / "gone.grec").c_str());
    std::snprintf(paths[1], sizeof(paths[1]), "%s", unreadable.c_str());
    int channels[2] = {0, 1};
    HWND windows[2] = {};
    // The header: a file whose end alone fails opens with its readable part.
    ScopedReadFault fault(unreadable.c_str(), 0);
    // Each case picks a plug-in name and a channel range: paths + first and channels + first start
    // at channel 0 or 1, and count takes one or both channels.
    struct Case {
        const char *what;
        const char *plugin;
        int first;
        int count;
    };
    // A null plug-in name lets every plug-in try, and the third case puts the missing file ahead
    // of the unreadable one.
    const Case cases[] = {{"its plug-in named", plugin, 1, 1},
                          {"every plug-in tried", nullptr, 1, 1},
                          {"behind a channel that does not exist", plugin, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClipturnPlayer *player = nullptr;
        EXPECT_EQ(e.CLIPTURN_OpenFile(c.plugin, paths + c.first, channels + c.first, windows,
                                      c.count, nullptr, 0, 0, &player),
                  REELFMT_READ_ERROR);
        // A refused open leaves the player pointer null.
        EXPECT_EQ(player, nullptr);
    }
    // Confirms the injected read error was actually hit, so the answer came from it.
    EXPECT_GT(ReadFault_Count(), 0);
}

// Copies each day and group handed to the callbacks, so the results outlive the pointers passed
// in.
struct Found {
    std::vector<DayEntry> days;
    std::vector<FileGroup> groups;
    static void Day(const DayEntry *d, void *user)
    {
        static_cast<Found *>(user)->days.push_back(*d);
    }
    static void Group(const FileGroup *g, void *user)
    {
        static_cast<Found *>(user)->groups.push_back(*g);
    }
};

// Counts GPS status records and end notices. The lock orders the callback writes against the
// test's reads in WaitFor and at the end.
struct Status {
    std::mutex lock;
    int records = 0;
    int ends = 0;
    static void Record(int, const GpsStatusRecord *, int, uint32_t, uint32_t, void *user)
    {
        auto *s = static_cast<Status *>(user);
        std::lock_guard<std::mutex> g(s->lock);
        ++s->records;
    }
    static void End(int, void *user)
    {
        auto *s = static_cast<Status *>(user);
        std::lock_guard<std::mutex> g(s->lock);
        ++s->ends;
    }
};

// Init-draw messages the engine hands to the front end.
std::atomic<int> g_initDrawMessages{0};
// Stands in for the front end's message posting. It counts only posts to the window and message
// given to SetMsgInitDraw whose wParam is below 4, matching the four channels opened.
void PostMessageStub(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (window == 77 && message == 0x1401 && wParam < 4)
        ++g_initDrawMessages;
}

} // namespace

TEST_F(EngineApiTest, FindsSearchesOpensAndPlaysEveryFormat)
{
    const Engine &e = g_engine;
    // Runs the whole find, search, open, play and capture path once per recorded format.
    for (const auto &[format, root] : g_formats) {
        SCOPED_TRACE(recwriter::FormatExtension(format));
        char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
        TerminalInfo terminal{};
        IOName io{};
        // 0 means a plug-in took the folder, and its name comes back in plugin.
        ASSERT_EQ(e.CLIPTURN_CheckFolder(root.c_str(), nullptr, 0, 0, plugin, &terminal, &io), 0);
        Found found;
        ASSERT_EQ(e.CLIPTURN_SearchDay(root.c_str(), plugin, &found, &Found::Day), 0);
        ASSERT_EQ(found.days.size(), 1u);
        EXPECT_EQ(found.days[0].nYear, 2026);
        // The one day's path leads to a single group holding all four channel files.
        ASSERT_EQ(e.CLIPTURN_SearchFile(found.days[0].szPath, plugin, &found, &Found::Group), 0);
        ASSERT_EQ(found.groups.size(), 1u);
        const FileGroup &group = found.groups[0];
        ASSERT_EQ(group.nCount, 4);
        // The filter is dropped where a plug-in has no alarm search.
        Found alarms;
        // Alarm type 0 still returns the one group.
        EXPECT_EQ(
            e.CLIPTURN_SearchAlarmFile(0, found.days[0].szPath, plugin, &alarms, &Found::Group), 0);
        EXPECT_EQ(alarms.groups.size(), 1u);
        // No alarms were recorded: the event search finds nothing (or is not offered).
        EXPECT_LE(e.CLIPTURN_SearchEvent(found.days[0].szPath, plugin, nullptr,
                                         [](const EventEntry *, void *) { ADD_FAILURE(); }),
                  1);

        char byName[CLIPTURN_PLUGIN_NAME_BYTES] = {};
        // Asking by file name must choose the same plug-in as asking by folder.
        ASSERT_EQ(e.CLIPTURN_CheckFileName(group.szPath[0], byName), 0);
        EXPECT_STREQ(byName, plugin);

        HWND windows[4] = {};
        ClipturnPlayer *player = nullptr;
        // The group's paths and channel numbers are passed straight through, with null windows.
        ASSERT_EQ(e.CLIPTURN_OpenFile(plugin, group.szPath, group.nChannel, windows, 4, nullptr, 0,
                                      0, &player),
                  0);
        ASSERT_NE(player, nullptr);
        FileInfo info{};
        ASSERT_EQ(e.CLIPTURN_GetFileInfo(player, &info), 0);
        // The duration in milliseconds, with 100 ms of slack around six seconds.
        EXPECT_NEAR(info.nDuration, 6000, 100);
        char text[256] = {};
        ASSERT_EQ(e.CLIPTURN_GetFileInfoEx(player, text), 0);
        // rfind with position 0 tests for a prefix, not a match anywhere in the text.
        EXPECT_EQ(std::string(text).rfind("202654830", 0), 0u) << text;
        GpsInfo gps{};
        // The first GPS record read must be valid.
        EXPECT_EQ(e.CLIPTURN_ReadFirstGPSInfo(player, 0, 200, &gps), 0);
        EXPECT_NE(gps.nValid, 0);

        Status status;
        e.CLIPTURN_SetBFrameCallBack(player, &status, &Status::Record);
        e.CLIPTURN_SetEndCallBack(player, &status, &Status::End);
        // Reset before PlayFirstFrame so only this format's init-draw posts are counted.
        g_initDrawMessages = 0;
        // The poster is set on the library, before the player's message, so the posts reach the
        // stub.
        ASSERT_EQ(e.CLIPTURN_SetMessagePoster(&PostMessageStub), 0);
        ASSERT_EQ(e.CLIPTURN_SetMsgInitDraw(player, 77, 0x1401), 0);
        EXPECT_EQ(e.CLIPTURN_PlayFirstFrame(player), 0);
        EXPECT_EQ(g_initDrawMessages, 4); // each channel's first key frame
        int width = -1, height = -1;
        // Slot 3 is an opened channel and reports 352x288. Slot 7 is in range but empty, so it
        // answers 0 and leaves the outputs alone. Slot 10 is out of range and answers 1.
        EXPECT_EQ(e.CLIPTURN_GetVideoSize(player, 3, &width, &height), 0);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        width = -1;
        EXPECT_EQ(e.CLIPTURN_GetVideoSize(player, 7, &width, &height), 0); // empty slot
        EXPECT_EQ(width, -1);
        EXPECT_EQ(e.CLIPTURN_GetVideoSize(player, 10, &width, &height), 1);

        ASSERT_EQ(e.CLIPTURN_Play(player), 0);
        EXPECT_EQ(e.CLIPTURN_SetPlayRate(player, 3), 0);
        EXPECT_EQ(e.CLIPTURN_PlaySound(player, 0), 0);
        // Waits until at least one GPS status record has reached the callback during playback.
        EXPECT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> g(status.lock);
            return status.records > 0;
        }));
        // A seek to 2000 ms, then a pause and one frame step; the play time must land between 1500
        // and 3000 ms.
        EXPECT_EQ(e.CLIPTURN_SetPlayTime(player, 2000), 0);
        EXPECT_EQ(e.CLIPTURN_Pause(player, 1), 0);
        EXPECT_EQ(e.CLIPTURN_IsPause(player), 1);
        EXPECT_EQ(e.CLIPTURN_PlayOneFrame(player, 0, 2), 1); // 1 even when it stepped
        int ms = -1;
        EXPECT_EQ(e.CLIPTURN_GetPlayTime(player, &ms), 0);
        EXPECT_GE(ms, 1500);
        EXPECT_LE(ms, 3000);

        const fs::path bmp = root / "capture.bmp", jpg = root / "capture.jpg";
        // Captures of channel 1 are probed for a width of 352 in both formats; slot 9 is empty and
        // refused.
        EXPECT_EQ(e.CLIPTURN_CaptureBMP(player, 1, bmp.c_str()), 0);
        EXPECT_EQ(e.CLIPTURN_CaptureJPEG(player, 1, jpg.c_str()), 0);
        EXPECT_EQ(e.CLIPTURN_CaptureJPEG(player, 9, jpg.c_str()), 1); // empty slot
        for (const auto &picture : {bmp, jpg}) {
            const std::string p = ProbeStreams(picture.string());
            EXPECT_NE(p.find("width=352"), std::string::npos) << picture << p;
        }
        // Channel -1 is accepted, while 12 is refused.
        EXPECT_EQ(e.CLIPTURN_ShowOSDText(player, -1, 0, "osd", 0, 0, 0, 0xFFFFFF), 0);
        EXPECT_EQ(e.CLIPTURN_ShowOSDText(player, 12, 0, "osd", 0, 0, 0, 0xFFFFFF), 1);
        EXPECT_EQ(e.CLIPTURN_Pause(player, 0), 0);
        EXPECT_EQ(e.CLIPTURN_Stop(player), 0);
        EXPECT_EQ(e.CLIPTURN_CloseFile(player), 0);
        // Locked so the final read cannot race a late callback.
        std::lock_guard<std::mutex> g(status.lock);
        EXPECT_GT(status.records, 0);
    }
}

// A picture callback on one channel: the others hand over nothing, and the
// planes it is handed make the BMP file a capture of that channel writes.
TEST_F(EngineApiTest, OneChannelsPicturesMakeItsCapture)
{
    const Engine &e = g_engine;
    ClipturnPlayer *player = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFirstTwoChannels(&player));

    // Callback target that records each channel it is called for and writes the handed planes
    // through the engine's own WritePictureBMP, keeping that result.
    struct Handed {
        const Engine *engine = nullptr;
        std::string bmp;
        std::vector<int> channels;
        int written = -1;
        static int Picture(int channel, const uint8_t *y, int yStride, const uint8_t *u,
                           const uint8_t *v, int uvStride, int width, int height, uint32_t,
                           uint32_t, int, void *user)
        {
            auto *self = static_cast<Handed *>(user);
            self->channels.push_back(channel);
            self->written = self->engine->CLIPTURN_WritePictureBMP(self->bmp.c_str(), y, yStride, u,
                                                                   v, uvStride, width, height);
            return 0;
        }
    } handed;
    handed.engine = &e;
    const fs::path &root = g_formats[0].second;
    handed.bmp = (root / "handed.bmp").string();
    // Channels 9 and 10 and a null player answer 1; channel 1 of this two-channel player is
    // accepted.
    EXPECT_EQ(e.CLIPTURN_SetChannelDecCallBack(player, 9, &handed, &Handed::Picture), 1);
    EXPECT_EQ(e.CLIPTURN_SetChannelDecCallBack(player, 10, &handed, &Handed::Picture), 1);
    EXPECT_EQ(e.CLIPTURN_SetChannelDecCallBack(nullptr, 0, &handed, &Handed::Picture), 1);
    ASSERT_EQ(e.CLIPTURN_SetChannelDecCallBack(player, 1, &handed, &Handed::Picture), 0);
    EXPECT_EQ(e.CLIPTURN_PlayFirstFrame(player), 0);
    // Null callback and user clear the registration, which also answers 0.
    EXPECT_EQ(e.CLIPTURN_SetChannelDecCallBack(player, 1, nullptr, nullptr), 0);
    const fs::path captured = root / "captured.bmp";
    EXPECT_EQ(e.CLIPTURN_CaptureBMP(player, 1, captured.c_str()), 0);
    EXPECT_EQ(e.CLIPTURN_CloseFile(player), 0);

    // Only channel 1 handed over a picture, and its BMP write answered 0.
    EXPECT_EQ(handed.channels, std::vector<int>{1});
    EXPECT_EQ(handed.written, 0);
    const auto bytes = [](const fs::path &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(bytes(captured).empty());
    // The BMP written from the handed planes must match the engine's capture of that channel byte
    // for byte.
    EXPECT_TRUE(bytes(handed.bmp) == bytes(captured));

    // Refused: no path, no planes, no size, strides shorter than a row, a
    // folder that is not there.
    const std::vector<uint8_t> plane(64 * 32, 128);
    const uint8_t *p = plane.data();
    const std::string missing = (root / "none" / "x.bmp").string();
    // Each refused call breaks one rule of a valid 64x32 picture with luma stride 64 and chroma
    // stride 32.
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(nullptr, p, 64, p, p, 32, 64, 32), 1);
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP("", p, 64, p, p, 32, 64, 32), 1);
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(handed.bmp.c_str(), nullptr, 64, p, p, 32, 64, 32), 1);
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(handed.bmp.c_str(), p, 64, p, p, 32, 0, 32), 1);
    // 63 is one byte short of the 64-pixel row, and 31 in the next call is one short of the
    // 32-byte chroma row.
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(handed.bmp.c_str(), p, 63, p, p, 32, 64, 32), 1);
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(handed.bmp.c_str(), p, 64, p, p, 31, 64, 32), 1);
    // A path inside a missing folder is refused and creates no file.
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(missing.c_str(), p, 64, p, p, 32, 64, 32), 1);
    EXPECT_FALSE(fs::exists(missing));
    // Height 16 writes the 54-byte header plus 16 rows of 64 * 3 = 192 bytes, 3126 bytes in all;
    // 192 is a multiple of 4, so no padding is added.
    EXPECT_EQ(e.CLIPTURN_WritePictureBMP(handed.bmp.c_str(), p, 64, p, p, 32, 64, 16), 0);
    EXPECT_EQ(fs::file_size(handed.bmp), 54u + 64 * 3 * 16);
}

TEST_F(EngineApiTest, HandOnPasswordsAndRefusals)
{
    const Engine &e = g_engine;
    // The first plug-in that reacts wins, and it hands this folder on.
    const fs::path handOn = g_root / "handon";
    fs::create_directories(handOn);
    std::ofstream(handOn / "handon.flag") << "x";
    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    // CheckFolder passes on the reacting plug-in's answer, 3, and still names that plug-in.
    EXPECT_EQ(e.CLIPTURN_CheckFolder(handOn.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr), 3);
    EXPECT_STREQ(plugin, "libreelfmt_aguard.so");

    const fs::path locked = g_root / "clip.locked";
    std::ofstream(locked) << "x";
    // Some plug-in claims the .locked file by name, and that plug-in then handles the opens below.
    ASSERT_EQ(e.CLIPTURN_CheckFileName(locked.c_str(), plugin), 0);
    char paths[1][260] = {};
    std::snprintf(paths[0], sizeof(paths[0]), "%s", locked.c_str());
    int channels[1] = {0};
    HWND windows[1] = {0};
    ClipturnPlayer *player = nullptr;
    // Without a password the open answers 2, with one it answers 1, and the player stays null
    // either way.
    EXPECT_EQ(e.CLIPTURN_OpenFile(plugin, paths, channels, windows, 1, nullptr, 0, 0, &player), 2);
    FilePassword password{};
    std::strcpy(password.szPassword, "opensesame");
    EXPECT_EQ(e.CLIPTURN_OpenFile(plugin, paths, channels, windows, 1, &password, 1, 0, &player),
              1);
    EXPECT_EQ(player, nullptr);
    // No plug-in claims the .avi path.
    EXPECT_EQ(e.CLIPTURN_CheckFileName((g_root / "x.avi").c_str(), plugin), 1);

    // NULL handles.
    EXPECT_EQ(e.CLIPTURN_Play(nullptr), 1);
    EXPECT_EQ(e.CLIPTURN_Stop(nullptr), 1);
    EXPECT_EQ(e.CLIPTURN_CloseFile(nullptr), 1);
    EXPECT_EQ(e.CLIPTURN_IsPause(nullptr), 0);
    EXPECT_EQ(e.CLIPTURN_SetZoom(nullptr, 0, 0, 0, 2), 1);
    EXPECT_EQ(e.CLIPTURN_StartConvert(nullptr, 0, 1000, "x.avi", 0), 1);
    EXPECT_EQ(e.CLIPTURN_CloseSeparation(nullptr), 1);
    // PlayOneByOne takes a plain int: 0 answers 1 and 5 answers 0.
    EXPECT_EQ(e.CLIPTURN_PlayOneByOne(0), 1);
    EXPECT_EQ(e.CLIPTURN_PlayOneByOne(5), 0);
}

TEST_F(EngineApiTest, SoundCheckGivesTheReasonNoDeviceOpens)
{
    // Starts as "stale" to show that a successful check clears the text.
    char text[260] = "stale";
    EXPECT_EQ(g_engine.CLIPTURN_CheckSound(text, sizeof(text)), 0); // SDL's dummy driver
    EXPECT_STREQ(text, "");
    const char *was = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = was ? was : "";
    // An unknown driver name stops any device from opening, and the reason text then names the
    // driver.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_EQ(g_engine.CLIPTURN_CheckSound(text, sizeof(text)), 1);
    // A null buffer still reports the refusal with 1.
    EXPECT_EQ(g_engine.CLIPTURN_CheckSound(nullptr, 0), 1);
    // Restored before the last check, so a failed expectation there still leaves the old value for
    // later tests.
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_NE(std::string(text).find("no_such_driver"), std::string::npos) << text;
}

TEST_F(EngineApiTest, PlayersOutliveUnInitialize)
{
    const Engine &e = g_engine;
    ClipturnPlayer *player = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFirstTwoChannels(&player));

    // The front end may end the library before it closes its last player.
    ASSERT_EQ(e.CLIPTURN_UnInitialize(), 0);
    // Playback, seeking and closing keep working on a player opened before UnInitialize.
    EXPECT_EQ(e.CLIPTURN_Play(player), 0);
    int ms = -1;
    EXPECT_TRUE(WaitFor([&] { return e.CLIPTURN_GetPlayTime(player, &ms) == 0 && ms > 0; }));
    EXPECT_EQ(e.CLIPTURN_SetPlayTime(player, 3000), 0);
    // Polls until the play time reaches the 3000 ms seek point.
    EXPECT_TRUE(WaitFor([&] { return e.CLIPTURN_GetPlayTime(player, &ms) == 0 && ms >= 3000; }))
        << ms;
    EXPECT_EQ(e.CLIPTURN_Stop(player), 0);
    EXPECT_EQ(e.CLIPTURN_CloseFile(player), 0);

    // Nothing is left to ask until the library starts again.
    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    // After UnInitialize the folder check answers 1; Initialize afterwards restores the state
    // later tests expect.
    EXPECT_EQ(e.CLIPTURN_CheckFolder(g_formats[0].second.c_str(), nullptr, 0, 0, plugin, nullptr,
                                     nullptr),
              1);
    ASSERT_EQ(e.CLIPTURN_Initialize(), 0);
}

TEST_F(EngineApiTest, ConvertsAndSeparatesThroughTheExports)
{
    const Engine &e = g_engine;
    const auto &[format, root] = g_formats[1]; // ".h264"
    char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    ASSERT_EQ(e.CLIPTURN_CheckFolder(root.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr), 0);
    const auto file0 = recwriter::ChannelFilePath(format, root, g_plan, 0);
    const auto file1 = recwriter::ChannelFilePath(format, root, g_plan, 1);
    // The plug-in list and the paths are ";"-separated strings, with this plug-in's name first in
    // the list.
    const std::string list1 = std::string(plugin) + ";ignored";
    const std::string paths = file0.string() + ";" + file1.string();
    int widths[2] = {}, heights[2] = {};
    ClipturnConvert *convert = nullptr;
    // Two files on channels 0 and 1; the engine fills in each one's width and height.
    ASSERT_EQ(e.CLIPTURN_OpenConvertEx(list1.c_str(), paths.c_str(), "0;1", 2, 1, 0, "", 0, widths,
                                       heights, &convert),
              0);
    EXPECT_EQ(widths[1], 352);
    struct Done {
        std::atomic<int> code{-1};
        // Progress codes are skipped and the first other code is stored; -1 means none has come
        // yet.
        static void Callback(int code, int, void *user)
        {
            if (code != CLIPTURN_CONVERT_PROGRESS)
                static_cast<Done *>(user)->code = code;
        }
    } done;
    e.CLIPTURN_SetConvertCallBack(convert, &done, &Done::Callback);
    const fs::path avi = root / "two.avi";
    // Converts the span from 1000 to 3000 into the AVI, and the wait allows up to 60 seconds for a
    // final code.
    ASSERT_EQ(e.CLIPTURN_StartConvert(convert, 1000, 3000, avi.c_str(), 0), 0);
    EXPECT_TRUE(WaitFor([&] { return done.code >= 0; }, 60s));
    EXPECT_EQ(done.code, CLIPTURN_CONVERT_DONE);
    EXPECT_EQ(e.CLIPTURN_CloseConvert(convert), 0);
    const std::string p = ProbeStreams(avi.string());
    // The AVI's video stream is probed for its codec and width.
    EXPECT_NE(p.find("codec_name=mpeg4"), std::string::npos) << p;
    EXPECT_NE(p.find("width=704"), std::string::npos) << p; // two channels side by side

    ClipturnSeparation *separation = nullptr;
    ASSERT_EQ(e.CLIPTURN_OpenGPSDataSeparation(plugin, file0.c_str(), 0, nullptr, &separation), 0);
    struct Texts {
        std::atomic<int> records{0}, ends{0};
        // Counts only type-3 frames of 432 bytes; other frames are ignored.
        static void Frame(int type, const void *, int length, uint32_t, uint32_t, void *user)
        {
            if (type == 3 && length == 432)
                ++static_cast<Texts *>(user)->records;
        }
        // Counts only end notices with code 1.
        static void End(int code, int, void *user)
        {
            if (code == 1)
                ++static_cast<Texts *>(user)->ends;
        }
    } texts;
    e.CLIPTURN_SetGPSDataFrameCallBack(separation, &texts, &Texts::Frame);
    e.CLIPTURN_SetGPSDataMsgCallBack(separation, &texts, &Texts::End);
    ASSERT_EQ(e.CLIPTURN_StartSeparation(separation), 0);
    EXPECT_TRUE(WaitFor([&] { return texts.ends > 0; }, 60s));
    EXPECT_EQ(e.CLIPTURN_CloseSeparation(separation), 0);
    EXPECT_EQ(texts.ends, 1);
    // Exactly one end notice and at least five matching records from the whole file.
    EXPECT_GE(texts.records, 5);

    // A bad sector halfway through a ".grec" (which opens from its index):
    // the separation ends with the read error.
    const auto &[grecFormat, grecRoot] = g_formats[0];
    ASSERT_EQ(e.CLIPTURN_CheckFolder(grecRoot.c_str(), nullptr, 0, 0, plugin, nullptr, nullptr), 0);
    const auto grec = recwriter::ChannelFilePath(grecFormat, grecRoot, g_plan, 0);
    // The read error covers 4096 bytes starting halfway into the file.
    ScopedReadFault fault(grec.c_str(), static_cast<long long>(fs::file_size(grec)) / 2, 4096);
    ASSERT_EQ(e.CLIPTURN_OpenGPSDataSeparation(plugin, grec.c_str(), 0, nullptr, &separation), 0);
    std::atomic<int> end{0};
    // Stores the end code, which stays 0 until the separation ends.
    e.CLIPTURN_SetGPSDataMsgCallBack(separation, &end, [](int code, int, void *user) {
        static_cast<std::atomic<int> *>(user)->store(code);
    });
    ASSERT_EQ(e.CLIPTURN_StartSeparation(separation), 0);
    EXPECT_TRUE(WaitFor([&] { return end != 0; }, 60s));
    EXPECT_EQ(e.CLIPTURN_CloseSeparation(separation), 0);
    // The end code reports the read error rather than code 1.
    EXPECT_EQ(end, CLIPTURN_SEPARATION_READ_ERROR);
    EXPECT_GT(ReadFault_Count(), 0);
}
