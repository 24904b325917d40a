/*
 * Runs the clip converter and the GPS separation class from start to finish against synthetic
 * recordings. The suite fixture writes three recordings once into a temporary folder and loads the
 * format plug-ins. It also stores the name of the plug-in that reads them, and every test passes
 * that name to Open. Each test gets its own output folder named after itself. A conversion is
 * driven in a fixed order: open a CAVConvert on the source paths, register a callback, call Start,
 * wait for a code other than progress, then Stop. The written AVI is then checked by walking its
 * movi chunks and, when ffprobe is installed, by probing and decoding it with ffprobe and ffmpeg.
 */
#include "AVConvert.h"
#include "CommandOutput.h"
#include "GpsDataSeparation.h"
#include "GpsTextRecord.h"
#include "ReadFault.h"
#include "Reelfmt.h"
#include "ReelfmtMgr.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "recwriter/RecWriter.h"
#include "riff_walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The recordings and the plug-in name are static, so they are made once per suite and shared by
// every test; only `out` is per test.
class ConversionTest : public ::testing::Test
{
protected:
    // Plug-ins must load before CheckFileName can name one. The first plan gives four channels
    // with mu-law sound, the second one 15 fps channel with A-law sound and a key frame each 15
    // frames, and the third a single channel long enough for a 15 s range.
    static void SetUpTestSuite()
    {
        folder.emplace();
        root = folder->Root();
        CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
        auto plan = recwriter::MakePlan(root / "rec25", {2026, 3, 7, 10, 0, 0}, 10, 4);
        plan.audio = recwriter::AudioKind::G711Mu;
        paths25 = recwriter::WriteGrecRecording(plan);
        auto slow = recwriter::MakePlan(root / "rec15", {2026, 3, 7, 11, 0, 0}, 6, 1);
        slow.fps = 15;
        slow.keyInterval = 15;
        slow.audio = recwriter::AudioKind::G711A;
        paths15 = recwriter::WriteGrecRecording(slow);
        auto longer = recwriter::MakePlan(root / "long25", {2026, 3, 7, 15, 0, 0}, 17, 1);
        longer.audio = recwriter::AudioKind::G711Mu;
        long25 = recwriter::WriteGrecRecording(longer);
        // Fills `plugin` with the name of the plug-in that recognises the 25 fps files; a test
        // that changes it must set it back.
        ASSERT_EQ(CReelfmtMgr::GetInstance()->CheckFileName(paths25[0].c_str(), plugin), 0);
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        // A folder per test keeps their files apart, so checks such as fs::is_empty(out) and
        // listing the folder see only this test's output.
        out = root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(out);
    }

    // Copies each path into a 260-byte name slot and numbers the channels 0, 1, 2… in path order,
    // because Open takes names as char(*)[260]. When no size arrays are passed, the sizes Open
    // reports land in local scratch and are dropped.
    static int OpenConvert(CAVConvert &convert, const recwriter::PathList &paths, int type,
                           int *widths = nullptr, int *heights = nullptr)
    {
        std::vector<std::array<char, 260>> names(paths.size());
        std::vector<int> channels(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            std::snprintf(names[i].data(), 260, "%s", paths[i].c_str());
            channels[i] = int(i);
        }
        int w[10] = {}, h[10] = {};
        return convert.Open(plugin, reinterpret_cast<const char(*)[260]>(names.data()),
                            channels.data(), int(paths.size()), type, 0, nullptr, 0,
                            widths ? widths : w, heights ? heights : h);
    }

    // Collects every callback as (code, ms) under the mutex, because the calls come from the
    // conversion's own thread. `done` turns true on the first code that is not
    // CLIPTURN_CONVERT_PROGRESS, that is on done or failure.
    struct Progress {
        std::mutex lock;
        std::vector<std::pair<int, int>> calls;
        std::atomic<bool> done{false};
        static void Callback(int code, int ms, void *user)
        {
            auto *p = static_cast<Progress *>(user);
            std::lock_guard<std::mutex> g(p->lock);
            p->calls.emplace_back(code, ms);
            if (code != CLIPTURN_CONVERT_PROGRESS)
                p->done = true;
        }
        // Answers whether the conversion ended in time.
        bool Wait()
        {
            // Polls for up to 120 s; false means the conversion neither finished nor failed in
            // that time.
            return WaitFor([this] { return done.load(); }, std::chrono::seconds(120));
        }
    };

    // Passing -count_frames makes ffprobe fill nb_read_frames, and nw=1 prints bare key=value
    // lines. Stderr is merged in, so probe errors appear in a failure message.
    static std::string Probe(const fs::path &file, const std::string &entries)
    {
        return CommandOutput("ffprobe -v error -count_frames -show_entries " + entries +
                             " -of default=nw=1 '" + file.string() + "' 2>&1");
    }

    static inline std::optional<TempFolder> folder;
    static inline fs::path root;
    static inline recwriter::PathList paths25, paths15, long25;
    static inline char plugin[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    fs::path out;
};

bool HaveFfprobe()
{
    // The shell builtin exits 0 only when ffprobe is on the PATH.
    return std::system("command -v ffprobe >/dev/null 2>&1") == 0;
}

// Reads the number after the first "key=", or returns -1 if the key is absent; e.g.
// "width=352\nduration=3.52" with key "duration" gives 3.52. With several streams only the first
// match counts.
double ProbeNumber(const std::string &text, const std::string &key)
{
    const size_t at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size() + 1);
}

// Seconds of sound ffmpeg decodes from the file's audio stream.
double DecodedAudioSeconds(const fs::path &file)
{
    // ffmpeg writes the decoded audio as raw 16-bit samples and wc counts the bytes. At 16000
    // bytes a second, 56000 bytes make 3.5 s.
    const std::string out = CommandOutput("ffmpeg -nostats -v error -i '" + file.string() +
                                          "' -map 0:a -f s16le - 2>/dev/null | wc -c");
    return std::atof(out.c_str()) / 16000.0; // 8 kHz mono 16-bit
}

} // namespace

// Type 0 keeps the H.264 stream, so the test expects the output's pictures to equal, byte for
// byte, the frames the plug-in reads from the key frame at the range's start up to half a second
// past its end.
TEST_F(ConversionTest, KeepsTheRecordedH264FramesOfTheRange)
{
    // Short ranges too: the frames written reach half a second past the
    // range's end, which a rate worked out from the range alone would miss.
    struct Case {
        const char *name;
        const fs::path *source;
        int startMs, endMs;
    } cases[] = {
        {"2 s", &paths25[0], 1000, 3000},
        {"4 s", &paths25[0], 2000, 6000},
        {"15 s", &long25[0], 1000, 16000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, named after its range length, so the later check that one
        // file is left sees only this case.
        const fs::path folder = out / (std::to_string(c.endMs - c.startMs) + "s");
        fs::create_directories(folder);
        const fs::path file = folder / "kept.avi";
        CAVConvert convert;
        ASSERT_EQ(OpenConvert(convert, {*c.source}, 0), 0);
        // While the clip is made it is not under its name yet, but beside it.
        struct Watch : Progress {
            fs::path file;
            std::atomic<int> seenUnderName{0}, seenBeside{0};
        } progress;
        progress.file = file;
        convert.SetConvertCallBack(&progress, [](int code, int ms, void *user) {
            auto *w = static_cast<Watch *>(user);
            if (code == CLIPTURN_CONVERT_PROGRESS) {
                w->seenUnderName += fs::exists(w->file);
                w->seenBeside += !fs::is_empty(w->file.parent_path());
            }
            Progress::Callback(code, ms, static_cast<Progress *>(w));
        });
        ASSERT_EQ(convert.Start(c.startMs, c.endMs, file.c_str(), 0), 0);
        // A second Start while the first is running is expected to be refused with 1.
        EXPECT_EQ(convert.Start(c.startMs, c.endMs, file.c_str(), 0), 1); // already started
        ASSERT_TRUE(progress.Wait());
        EXPECT_EQ(convert.Stop(), 0);
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(progress.calls.front().first, CLIPTURN_CONVERT_PROGRESS);
        EXPECT_EQ(progress.calls.back().first, CLIPTURN_CONVERT_DONE);
        // Zero means the final name never existed during progress, and a positive `seenBeside`
        // shows that a working file sat in the folder meanwhile.
        EXPECT_EQ(progress.seenUnderName, 0);
        EXPECT_GT(progress.seenBeside, 0);
        // Once whole, the clip is the one file left.
        std::vector<fs::path> left;
        for (const auto &entry : fs::directory_iterator(folder))
            left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{file});

        // The recorded frames of the range, read straight from the plug-in.
        int result = 1;
        // Builds the expected frames without the converter, reading the source through the plug-in
        // manager directly.
        auto reader = CReelfmtMgr::GetInstance()->OpenFile(plugin, c.source->c_str(), 0, nullptr, 0,
                                                           1, &result);
        ASSERT_TRUE(reader);
        FileInfo info{};
        reader->GetFileInfo(&info);
        const uint64_t first = uint64_t(info.llFirstStamp);
        // Stamps are in microseconds, so milliseconds are scaled by 1000; for the 2 s case the
        // seek goes to first + 1,000,000.
        reader->SeekIFrame(first + uint64_t(c.startMs) * 1000);
        std::vector<std::vector<uint8_t>> expected;
        bool past = false;
        while (!past) {
            // Each read yields up to two frames; slot 1 is taken before slot 0. Empty slots and
            // types above 1 are skipped.
            FileFrame f[2] = {};
            if (reader->ReadFrame(&f[0], &f[1]) != 0)
                break;
            for (int i = 1; i >= 0; --i) {
                if (f[i].dwLength == 0 || f[i].dwType > 1)
                    continue;
                const uint64_t stamp = (uint64_t(f[i].dwTimeHigh) << 32) | f[i].dwTimeLow;
                // The cut-off lies half a second past the range's end: for 1000–3000 ms it is
                // first + 3,500,000 µs. The first stamp at or past it ends the scan.
                if (stamp >= first + uint64_t(c.endMs) * 1000 + 500000) {
                    past = true;
                    break;
                }
                expected.emplace_back(f[i].pData, f[i].pData + f[i].dwLength);
            }
        }
        reader->Close();

        // Chunk ids follow the AVI pattern of a two-digit stream number and a kind: 00dc pictures,
        // 01wb sound, 02tx the GPS text records.
        const auto chunks = ReadMoviChunks(file.string());
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.front().id, "00dc"); // a picture comes first, and it is the key frame
        std::vector<std::vector<uint8_t>> video;
        size_t audioBytes = 0, texts = 0;
        for (const auto &k : chunks) {
            if (k.id == "00dc")
                video.push_back(k.data);
            else if (k.id == "01wb")
                audioBytes += k.data.size();
            else if (k.id == "02tx") {
                ++texts;
                EXPECT_EQ(k.data.size(), kGpsTextRecordBytes);
                EXPECT_EQ(std::memcmp(k.data.data() + kGpsTextEndOffset, "text end", 8), 0);
            }
        }
        // Same count and same bytes, frame by frame, show that nothing was re-encoded, dropped or
        // added.
        ASSERT_EQ(video.size(), expected.size());
        for (size_t i = 0; i < video.size(); ++i)
            ASSERT_EQ(video[i], expected[i]) << "frame " << i;
        const double seconds = (c.endMs - c.startMs) / 1000.0;
        // At least one text record per second of range, e.g. two for the 2 s case.
        EXPECT_GE(double(texts), seconds);
        // 8 kHz 16-bit PCM for the range and its half-second end margin.
        EXPECT_NEAR(double(audioBytes) / 16000.0, seconds + 0.5, 0.3);

        if (!HaveFfprobe())
            GTEST_SKIP() << "ffprobe missing";
        const std::string v = Probe(file, "format=format_name:stream=codec_name,width,height,"
                                          "nb_read_frames,sample_rate,time_base,duration");
        EXPECT_NE(v.find("format_name=avi"), std::string::npos) << v;
        EXPECT_NE(v.find("codec_name=h264"), std::string::npos) << v;
        EXPECT_NE(v.find("codec_name=pcm_s16le"), std::string::npos) << v;
        EXPECT_NE(v.find("width=352"), std::string::npos) << v;
        EXPECT_NE(v.find("sample_rate=8000"), std::string::npos) << v;
        // The header carries the recording's own rate, so pictures and sound
        // last as long as each other, within a picture.
        EXPECT_NE(v.find("time_base=1/25\n"), std::string::npos) << v;
        // The duration must equal frames at 25 per second, e.g. 88 frames give 3.52 s.
        EXPECT_NEAR(ProbeNumber(v, "duration"), double(expected.size()) / 25.0, 1e-6) << v;
        // The 0.04 s bound is one picture at 25 fps.
        EXPECT_NEAR(DecodedAudioSeconds(file), ProbeNumber(v, "duration"), 0.04) << v;
        // A full decode with errors shown prints nothing only when the clip is well formed.
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");
    }
}

// Type 1 lays all channels out as tiles and re-encodes them. Four 352 × 288 channels give 704 ×
// 576, and the single 15 fps channel stays 352 × 288 but is written at 25 fps.
TEST_F(ConversionTest, TilesAndReencodesAtTwentyFiveFramesPerSecond)
{
    struct Case {
        const char *name;
        const recwriter::PathList *paths;
        int width, height;
    } cases[] = {
        {"4 channels at 25 fps", &paths25, 704, 576},
        {"1 channel at 15 fps", &paths15, 352, 288},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAVConvert convert;
        int widths[10] = {}, heights[10] = {};
        // Open reports each channel's picture size; the first width and the last height are
        // checked.
        ASSERT_EQ(OpenConvert(convert, *c.paths, 1, widths, heights), 0);
        EXPECT_EQ(widths[0], 352);
        EXPECT_EQ(heights[c.paths->size() - 1], 288);
        Progress progress;
        convert.SetConvertCallBack(&progress, &Progress::Callback);
        const fs::path file = out / (std::to_string(c.width) + ".avi");
        ASSERT_EQ(convert.Start(1000, 4000, file.c_str(), 0), 0);
        ASSERT_TRUE(progress.Wait());
        convert.Stop();
        EXPECT_EQ(progress.calls.back().first, CLIPTURN_CONVERT_DONE);
        ASSERT_EQ(ReadMoviChunks(file.string()).front().id, "00dc");

        if (!HaveFfprobe())
            continue;
        const std::string v =
            Probe(file, "stream=codec_type,codec_name,codec_tag_string,width,height,nb_read_frames,"
                        "r_frame_rate,duration,sample_rate");
        EXPECT_NE(v.find("codec_name=mpeg4"), std::string::npos) << v;
        EXPECT_NE(v.find("codec_tag_string=xvid"), std::string::npos) << v;
        EXPECT_NE(v.find("width=" + std::to_string(c.width)), std::string::npos) << v;
        EXPECT_NE(v.find("height=" + std::to_string(c.height)), std::string::npos) << v;
        EXPECT_NE(v.find("r_frame_rate=25/1"), std::string::npos) << v;
        // The range plus the half-second margin of its end, within one frame.
        const double frames = ProbeNumber(v, "nb_read_frames");
        // A 3.5 s span is 87.5 frames. The 0.041 s bound lets 87 (3.48 s) and 88 (3.52 s) frames
        // pass, and fails 86.
        EXPECT_NEAR(frames / 25.0, 3.5, 0.041) << v;
        // Sound as long as the pictures, within 100 ms (decoded by ffmpeg).
        EXPECT_NEAR(DecodedAudioSeconds(file), frames / 25.0, 0.1);
        const std::string errors =
            CommandOutput("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1");
        EXPECT_EQ(errors, "");
    }
}

// Makes reading of one channel's file fail halfway. The test expects the conversion to report
// failure early with a read error and to leave nothing behind, for both output types.
TEST_F(ConversionTest, ASourceThatCannotBeReadFailsTheConversion)
{
    struct Case {
        const char *name;
        int type;
        size_t failing; // the channel whose file fails halfway
    } cases[] = {
        {"tiled, the master channel", 1, 0},
        {"H.264 kept, another channel", 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAVConvert convert;
        ASSERT_EQ(OpenConvert(convert, paths25, c.type), 0);
        Progress progress;
        convert.SetConvertCallBack(&progress, &Progress::Callback);
        const fs::path &source = paths25[c.failing];
        // The fault object lives until the end of the iteration, so it covers the whole
        // conversion.
        ScopedReadFault fault(source.c_str(), (long long)fs::file_size(source) / 2);
        const fs::path file = out / (std::to_string(c.type) + ".avi");
        ASSERT_EQ(convert.Start(0, 10000, file.c_str(), 0), 0);
        ASSERT_TRUE(progress.Wait());
        convert.Stop();
        EXPECT_GT(ReadFault_Count(), 0);
        EXPECT_EQ(progress.calls.back().first, CLIPTURN_CONVERT_FAILED);
        // The last call's ms tells where the conversion stopped; below 9000 in a 10 s range shows
        // it did not run to the end.
        EXPECT_LT(progress.calls.back().second, 9000) << "stopped where the source failed";
        EXPECT_EQ(convert.Failure(), CLIPTURN_CONVERT_READ_ERROR);
        // Neither the clip nor the file it was made in is left.
        EXPECT_TRUE(fs::is_empty(out));
    }
}

// A user who stops a long conversion once the part needed is written keeps
// that part: a whole clip under its name, which FFmpeg reads without a word,
// with the pictures converted up to the stop.
TEST_F(ConversionTest, AConversionStoppedPartWayKeepsAWholeClipOfWhatWasConverted)
{
    // Waits for the first progress report and then calls Stop, well before the 10 s range is done.
    CAVConvert convert;
    ASSERT_EQ(OpenConvert(convert, paths25, 1), 0); // tiled: seconds for the range
    Progress progress;
    convert.SetConvertCallBack(&progress, &Progress::Callback);
    const fs::path file = out / "stopped.avi";
    ASSERT_EQ(convert.Start(0, 10000, file.c_str(), 0), 0);
    ASSERT_TRUE(WaitFor([&progress] {
        std::lock_guard<std::mutex> g(progress.lock);
        return !progress.calls.empty();
    }));
    EXPECT_EQ(convert.Stop(), 0);
    // No done or failure code came, so the stop cut the conversion short rather than arriving
    // after its end.
    EXPECT_FALSE(progress.done) << "stopped before its end";
    std::vector<fs::path> left;
    for (const auto &entry : fs::directory_iterator(out))
        left.push_back(entry.path());
    ASSERT_EQ(left, std::vector<fs::path>{file}) << "the clip alone, under its name";
    if (!HaveFfprobe())
        GTEST_SKIP() << "ffprobe missing";
    const std::string errors = CommandOutput("ffmpeg -nostats -v error -i '" + file.string() +
                                             "' -map 0:v -f null - 2>&1");
    EXPECT_EQ(errors, "") << "FFmpeg reads the clip silently";
    const double frames = ProbeNumber(Probe(file, "stream=nb_read_frames"), "nb_read_frames");
    EXPECT_GT(frames, 0);
    // 10 × 25 = 250 pictures would be the whole range.
    EXPECT_LT(frames, 10 * 25) << "the pictures up to the stop, not the range";
}

// For each format the recording helper can write, a 3 s, four-channel recording has channel 0 or
// channel 2 replaced by an empty file. The shared plug-in name is overwritten per format and set
// back once the loop ends.
TEST_F(ConversionTest, AnEmptyChannelFileLeavesItsTileBlackAndFailsAlone)
{
    // A recorder leaves an empty file for a camera that is unplugged.
    for (const recwriter::Format format : recwriter::kAllFormats) {
        // `extension + 1` drops the extension's first character to form the folder name.
        const char *extension = recwriter::FormatExtension(format);
        SCOPED_TRACE(extension);
        auto plan =
            recwriter::MakePlan(root / "gap" / (extension + 1), {2026, 3, 7, 14, 0, 0}, 3, 4);
        // Only the Grec plan is given sound.
        const bool sound = format == recwriter::Format::Grec;
        if (sound)
            plan.audio = recwriter::AudioKind::G711Mu;
        const recwriter::PathList paths = recwriter::WriteRecording(format, plan);
        ASSERT_EQ(paths.size(), 4u);
        char name[CLIPTURN_PLUGIN_NAME_BYTES] = {};
        // Channel 1 is never emptied, so its file always identifies the format's plug-in.
        ASSERT_EQ(CReelfmtMgr::GetInstance()->CheckFileName(paths[1].c_str(), name), 0);
        std::snprintf(plugin, sizeof(plugin), "%s", name);
        for (size_t empty : {size_t(0), size_t(2)}) {
            SCOPED_TRACE(testing::Message() << "channel file " << empty << " empty");
            // The real file is moved aside and an empty one takes its name; both are swapped back
            // at the end of the iteration.
            const fs::path kept = paths[empty].string() + ".kept";
            fs::rename(paths[empty], kept);
            std::ofstream(paths[empty]).close();

            CAVConvert tiled;
            int widths[10] = {}, heights[10] = {};
            ASSERT_EQ(OpenConvert(tiled, paths, 1, widths, heights), 0);
            // The empty channel reports width 0, while its neighbour opens at 352.
            EXPECT_EQ(widths[empty], 0);
            EXPECT_EQ(widths[(empty + 1) % 4], 352);
            Progress progress;
            tiled.SetConvertCallBack(&progress, &Progress::Callback);
            const fs::path file =
                out / (std::string(extension + 1) + std::to_string(empty) + ".avi");
            ASSERT_EQ(tiled.Start(0, 2000, file.c_str(), 0), 0);
            ASSERT_TRUE(progress.Wait());
            tiled.Stop();
            EXPECT_EQ(progress.calls.back().first, CLIPTURN_CONVERT_DONE);
            const auto chunks = ReadMoviChunks(file.string());
            const auto count = [&chunks](const char *id) {
                return std::count_if(chunks.begin(), chunks.end(),
                                     [id](const RiffChunk &k) { return k.id == id; });
            };
            // More than 25 pictures, a second's worth, shows that the other channels kept the clip
            // going.
            EXPECT_GT(count("00dc"), 25);
            // The sound chosen is the first channel's: when its file is the
            // empty one, the sound of a channel that opened is taken instead.
            if (sound) {
                EXPECT_GT(count("01wb"), 0);
            }
            if (HaveFfprobe()) {
                // The empty channel's tile is black; the others show their
                // strongly coloured pictures.
                const std::string rgb = CommandOutput(
                    "ffmpeg -v error -i '" + file.string() +
                    "' -frames:v 1 -vf scale=4:4:flags=neighbor -f rawvideo -pix_fmt rgb24 -");
                ASSERT_EQ(rgb.size(), 48u);
                for (size_t tile = 0; tile < 4; ++tile) {
                    // The middle of the tile's upper left quarter.
                    const size_t at = ((tile / 2) * 2 * 4 + (tile % 2) * 2) * 3;
                    int sum = 0;
                    for (size_t k = 0; k < 3; ++k)
                        sum += uint8_t(rgb[at + k]);
                    // An RGB sum under 40 counts as black.
                    if (tile == empty)
                        EXPECT_LT(sum, 40) << "tile " << tile;
                    else
                        EXPECT_GT(sum, 40) << "tile " << tile;
                }
            }

            // Chosen alone, the channel cannot be converted; its neighbour can.
            CAVConvert alone;
            // Alone, the empty file fails to open for either type, and the neighbour opens; the
            // same object is opened three times.
            EXPECT_NE(OpenConvert(alone, {paths[empty]}, 0), 0);
            EXPECT_NE(OpenConvert(alone, {paths[empty]}, 1), 0);
            EXPECT_EQ(OpenConvert(alone, {paths[(empty + 1) % 4]}, 0), 0);
            fs::remove(paths[empty]);
            fs::rename(kept, paths[empty]);
        }
    }
    // Restores the plug-in name that the other tests rely on.
    ASSERT_EQ(CReelfmtMgr::GetInstance()->CheckFileName(paths25[0].c_str(), plugin), 0);
}

// Start is expected to return 1 with no sources, with an empty range (3000 to 3000) and with a
// missing output folder, without creating the file; tiling channels of different sizes fails at
// Open.
TEST_F(ConversionTest, RefusesWhatCannotBeConverted)
{
    CAVConvert none;
    EXPECT_EQ(none.Start(0, 1000, (out / "x.avi").c_str(), 0), 1); // no sources
    CAVConvert convert;
    ASSERT_EQ(OpenConvert(convert, {paths25[0]}, 0), 0);
    EXPECT_EQ(convert.Start(3000, 3000, (out / "empty.avi").c_str(), 0), 1);
    EXPECT_EQ(convert.Start(0, 1000, (out / "no/such/dir.avi").c_str(), 0), 1);
    EXPECT_FALSE(fs::exists(out / "empty.avi"));
    // Channels of different picture sizes cannot be tiled.
    auto other = recwriter::MakePlan(root / "small", {2026, 3, 7, 12, 0, 0}, 2, 1);
    other.width = 176;
    other.height = 144;
    const auto small = recwriter::WriteGrecRecording(other);
    CAVConvert mixed;
    EXPECT_EQ(OpenConvert(mixed, {paths25[0], small[0]}, 1), 1);
}

namespace
{
// Counts sound frames (type 2) and whole GPS text records (type 3 of the record's size with its
// end marker). On message 1 it counts an end and notes how many records had arrived by then. Both
// callbacks lock, since they run on the separation's thread.
struct SeparationLog {
    std::mutex lock;
    int audio = 0, texts = 0, ends = 0, textsAtEnd = -1;
    static void Frame(int type, const void *data, int length, uint32_t, uint32_t, void *user)
    {
        auto *s = static_cast<SeparationLog *>(user);
        std::lock_guard<std::mutex> g(s->lock);
        if (type == 2)
            ++s->audio;
        if (type == 3 && length == int(kGpsTextRecordBytes) &&
            std::memcmp(static_cast<const uint8_t *>(data) + kGpsTextEndOffset, "text end", 8) == 0)
            ++s->texts;
    }
    static void Message(int code, int, void *user)
    {
        auto *s = static_cast<SeparationLog *>(user);
        std::lock_guard<std::mutex> g(s->lock);
        if (code == 1) {
            ++s->ends;
            s->textsAtEnd = s->texts;
        }
    }
};
} // namespace

// Expects one end message per run, no record after it, at least ten records and some sound. A
// second Start must be accepted and bring a second end. A missing file fails Open, and Start on it
// returns 1.
TEST_F(ConversionTest, SeparatesStatusAndAudioOnce)
{
    CGPSDataSeparation separation;
    ASSERT_EQ(separation.Open(plugin, paths25[0].c_str(), 0, nullptr), 0);
    SeparationLog log;
    separation.SetFrameCallBack(&log, &SeparationLog::Frame);
    separation.SetMsgCallBack(&log, &SeparationLog::Message);
    ASSERT_EQ(separation.Start(), 0);
    auto ends = [&log] {
        std::lock_guard<std::mutex> g(log.lock);
        return log.ends;
    };
    ASSERT_TRUE(WaitFor([&] { return ends() > 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(log.textsAtEnd, log.texts); // the end comes after the last record
    EXPECT_GE(log.texts, 10);             // one a second over 10 s
    EXPECT_GT(log.audio, 0);
    // A separation that ended by itself starts again (at the file's end).
    EXPECT_TRUE(WaitFor([&] { return separation.Start() == 0; }, std::chrono::seconds(30)));
    EXPECT_TRUE(WaitFor([&] { return ends() == 2; }, std::chrono::seconds(30)));
    separation.Stop();
    EXPECT_EQ(log.ends, 2);
    EXPECT_EQ(separation.Close(), 0);

    CGPSDataSeparation missing;
    EXPECT_NE(missing.Open(plugin, (root / "none.grec").c_str(), 0, nullptr), 0);
    EXPECT_EQ(missing.Start(), 1);
}

// The 400 × 300 canvas is filled with a marker value before the copy. Afterwards every Y sample
// right of the tile, and column 0 below it, must still hold the marker; the same holds for U and V
// at half resolution.
TEST_F(ConversionTest, TileCopyStaysInsideItsTile)
{
    // A stream may change its picture size after the tiles were laid out:
    // a 352 x 288 picture copied into a 176 x 144 tile fills the tile only.
    CSrcFile source;
    ASSERT_EQ(source.Open(plugin, paths25[0].c_str(), 0, 1, nullptr, 0), 0);
    int w = 0, h = 0;
    source.GetPictureSize(&w, &h);
    ASSERT_EQ(w, 352);
    ASSERT_EQ(h, 288);
    const int canvasW = 400, canvasH = 300, tileW = 176, tileH = 144;
    constexpr uint8_t kUntouched = 0x5A;
    std::vector<uint8_t> y(size_t(canvasW) * canvasH, kUntouched);
    // Chroma planes are 200 × 150 with a stride of 200.
    std::vector<uint8_t> u(size_t(canvasW / 2) * (canvasH / 2), kUntouched), v = u;
    source.CopyTile(y.data(), canvasW, u.data(), v.data(), canvasW / 2, tileW, tileH);
    for (int row = 0; row < canvasH; ++row)
        for (int column = tileW; column < canvasW; ++column)
            ASSERT_EQ(y[size_t(row) * canvasW + column], kUntouched) << row << "," << column;
    for (int row = tileH; row < canvasH; ++row)
        ASSERT_EQ(y[size_t(row) * canvasW], kUntouched) << row;
    for (const auto *plane : {&u, &v}) {
        for (int row = 0; row < canvasH / 2; ++row)
            for (int column = tileW / 2; column < canvasW / 2; ++column)
                ASSERT_EQ((*plane)[size_t(row) * (canvasW / 2) + column], kUntouched);
        for (int row = tileH / 2; row < canvasH / 2; ++row)
            ASSERT_EQ((*plane)[size_t(row) * (canvasW / 2)], kUntouched);
    }
    EXPECT_NE(std::count(y.begin(), y.end(), kUntouched), long(y.size())); // the tile was filled
}

TEST_F(ConversionTest, StartsAgainAfterARangeWasWritten)
{
    CAVConvert convert;
    ASSERT_EQ(OpenConvert(convert, {paths25[0]}, 0), 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Progress progress;
        convert.SetConvertCallBack(&progress, &Progress::Callback);
        const fs::path file = out / ("run" + std::to_string(run) + ".avi");
        // The first run reads the file to its end; the second starts earlier.
        ASSERT_EQ(convert.Start(run == 0 ? 8000 : 1000, run == 0 ? 10000 : 3000, file.c_str(), 0),
                  0);
        ASSERT_TRUE(progress.Wait());
        EXPECT_EQ(convert.Stop(), 0);
        const auto chunks = ReadMoviChunks(file.string());
        const auto frames = std::count_if(chunks.begin(), chunks.end(),
                                          [](const RiffChunk &c) { return c.id == "00dc"; });
        // The first run ends at the file's end, so it has no margin: 2 s × 25 = 50. The second run
        // gets 2.5 s × 25 = 62.5.
        EXPECT_NEAR(double(frames), run == 0 ? 51 : 63, 13);
    }
}

// Rewrites one picture's stamp to a value near zero and checks that a tiled conversion of 0–3000
// ms still yields about 3.5 s of pictures.
TEST_F(ConversionTest, WildStampIsNotFilledWithPictures)
{
    // One picture stamped near 1970 in the middle of a 4-second recording:
    // the jump back to the real stamps must not be filled with decades of
    // repeated pictures.
    auto plan = recwriter::MakePlan(root / "wild", {2026, 3, 7, 13, 0, 0}, 4, 1);
    const fs::path path = recwriter::WriteGrecRecording(plan)[0];
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const uint64_t stamp = uint64_t(recwriter::VideoStamp(plan, 30));
    uint8_t pattern[8];
    // Builds the stamp's eight little-endian bytes so its raw copies in the file can be found.
    for (int i = 0; i < 8; ++i)
        pattern[i] = uint8_t(stamp >> (8 * i));
    int patched = 0;
    for (auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8); at != bytes.end();
         at = std::search(at + 8, bytes.end(), pattern, pattern + 8)) {
        std::fill(at, at + 8, uint8_t(0));
        *at = 1; // 1 µs after 1970
        ++patched;
    }
    ASSERT_GE(patched, 1);
    // Writes the patched bytes back over the recording, truncating it first.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));

    CAVConvert convert;
    ASSERT_EQ(OpenConvert(convert, {path}, 1), 0);
    Progress progress;
    convert.SetConvertCallBack(&progress, &Progress::Callback);
    const fs::path file = out / "wild.avi";
    ASSERT_EQ(convert.Start(0, 3000, file.c_str(), 0), 0);
    ASSERT_TRUE(progress.Wait());
    convert.Stop();
    const auto chunks = ReadMoviChunks(file.string());
    const auto frames = std::count_if(chunks.begin(), chunks.end(),
                                      [](const RiffChunk &c) { return c.id == "00dc"; });
    // More than 60 pictures shows that the rest of the recording was still converted.
    EXPECT_GT(frames, 60);
    EXPECT_LE(frames, 90); // 3.5 s at 25 per second
}
