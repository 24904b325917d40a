// What a search reads to list a recording: the recording's span from what its
// file's structure points to (header, index, data end, the last group of
// pictures), never the older recording a reused card file keeps behind it;
// the same length a full open gives, and a read error where a read fails.
#include "BytesRead.h"
#include "PluginFixture.h"
#include "ReadFault.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/Damage.h"
#include "recwriter/VoiceAudio.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZER_ALLOCATOR 1
// The sanitizer's allocator, which mallinfo2 does not see (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace
{

// Bytes the process holds from the allocator.
size_t AllocatedBytes()
{
#if defined(CORVANE_SANITIZER_ALLOCATOR)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

using recwriter::Format;
using recwriter::RecordingPlan;

constexpr int64_t kHour = 3600000000LL;

struct Layout {
    const char *name;
    const char *plugin;
    Format format;
    bool grecIndex;
    bool h264DataEnd;
    bool svrHeaderFinished;
    bool markedEnd; // the header or index tells where the recording ends
};

const Layout kLayouts[] = {
    {"grec with index", "reelfmt_kzw", Format::Grec, true, false, true, true},
    {"grec without index", "reelfmt_kzw", Format::Grec, false, false, true, false},
    {"h264 with data end", "reelfmt_vrel", Format::H264, true, true, true, true},
    {"h264 without data end", "reelfmt_vrel", Format::H264, true, false, true, false},
    {"svr", "reelfmt_zosk", Format::Svr, true, false, true, true},
    {"svr with unfinished header", "reelfmt_zosk", Format::Svr, true, false, false, false},
};

std::string ReadAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SpanRead : public PluginFixture, public ::testing::WithParamInterface<Layout>
{
protected:
    SpanRead() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    RecordingPlan Plan(const fs::path &root, int durationMs) const
    {
        RecordingPlan plan = SmallRecordingPlan(root, 1, 1);
        plan.durationMs = durationMs;
        plan.grecIndex = GetParam().grecIndex;
        plan.h264DataEnd = GetParam().h264DataEnd;
        plan.svrHeaderFinished = GetParam().svrHeaderFinished;
        return plan;
    }

    // The search of the day folder the file lies in: its answer and what it listed.
    int Search(const fs::path &file, std::vector<FileGroup> *groups)
    {
        const std::string day = file.parent_path().string() + "/";
        return m_plugin->REELFMT_SearchFile(day.c_str(), groups, &CollectGroup);
    }
    FileInfo OpenInfo(const fs::path &file)
    {
        FileInfo info{};
        EXPECT_EQ(Open(file.string()), 0);
        m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
        Close();
        return info;
    }
};

} // namespace

TEST_P(SpanRead, AThreeSecondRecordingOverA150MbOlderOneIsListedFromItsOwnStructure)
{
    if (ProcessBytesRead() < 0)
        GTEST_SKIP() << "the kernel keeps no read count";
    TempFolder root;
    TempFolder olderRoot;
    // Pictures as large as a recorder's, so that reading the recording shows.
    RecordingPlan plan = Plan(root.Path(), 3000);
    plan.width = 352;
    plan.height = 288;
    plan.picture = recwriter::PictureKind::Textured;
    plan.videoKbps = 4000;
    const fs::path path = recwriter::WriteRecording(GetParam().format, plan).at(0);
    const auto recordingSize = static_cast<long long>(fs::file_size(path));

    RecordingPlan olderPlan = plan;
    olderPlan.root = olderRoot.Path();
    olderPlan.start.day -= 6;
    olderPlan.durationMs = 20000;
    olderPlan.width = 176;
    olderPlan.height = 144;
    olderPlan.svrHeaderFinished = true;
    const std::string older =
        ReadAll(recwriter::WriteRecording(GetParam().format, olderPlan).at(0));
    // The older recording's chunks from its data start, cut in the middle of one as where the
    // newer recording ended.
    const size_t dataStart = GetParam().format == Format::Grec ? 512 : 0x10000;
    AppendUntil(path.string(), older.substr(dataStart + 5), 150LL << 20);
    const long long tail = static_cast<long long>(fs::file_size(path)) - recordingSize;

    long long before = ProcessBytesRead();
    const FileInfo opened = OpenInfo(path);
    const long long openBytes = ProcessBytesRead() - before;
    std::vector<FileGroup> groups;
    before = ProcessBytesRead();
    EXPECT_EQ(Search(path, &groups), 0);
    const long long listBytes = ProcessBytesRead() - before;
    std::printf("%s: %lld-byte recording over a %lld-byte older tail: a full open reads %lld "
                "bytes, the search's span read %lld\n",
                GetParam().name, recordingSize, tail, openBytes, listBytes);

    EXPECT_EQ(opened.nDuration, 3000);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].nDuration, opened.nDuration);
    // Never the older tail: at most the recording and a window or two.
    EXPECT_LT(openBytes, recordingSize + (256 << 10));
    EXPECT_LT(listBytes, recordingSize + (256 << 10));
    // Where the file marks the end, a small part of the recording.
    if (GetParam().markedEnd) {
        EXPECT_LT(listBytes, recordingSize / 4);
    }
}

TEST_P(SpanRead, TheListedLengthIsTheOneAFullOpenGives)
{
    struct Case {
        const char *what;
        int durationMs;
        int jumpAtMs;
        int64_t jumpUs;
        bool sound;
        int flipPicture;
        int64_t stampMovedUs = 0; // of one picture
        int movedPicture = 29;    // a delta of the second group
    };
    // 3.5 s: the last group of pictures holds more than its key frame. Key frames every second.
    const Case cases[] = {
        {"plain", 3500, -1, 0, false, -1},
        {"with sound", 3500, -1, 0, true, -1},
        {"one group of pictures", 600, -1, 0, false, -1},
        {"the clock jumps back 1 h inside a group", 3500, 1300, -kHour, false, -1},
        {"the clock jumps forward 1 h inside a group", 3500, 1300, kHour, false, -1},
        {"the clock jumps back 1 h right after a key frame", 3500, 1040, -kHour, false, -1},
        {"the clock jumps forward 1 h right after a key frame", 3500, 1040, kHour, false, -1},
        {"the clock jumps back 1 h inside the last group", 3500, 3200, -kHour, false, -1},
        {"the clock jumps forward 1 h inside the last group", 3500, 3200, kHour, false, -1},
        {"the clock jumps back 1 h right after the last key frame", 3500, 3040, -kHour, false, -1},
        {"the clock jumps forward 1 h right after the last key frame", 3500, 3040, kHour, false,
         -1},
        {"the clock jumps forward 5 s", 3500, 1300, 5000000, false, -1},
        {"a damaged picture length in the middle", 3500, -1, 0, false, 40},
        {"a damaged picture length in the last group", 3500, -1, 0, false, 80},
        {"the clock jumps right behind a key frame whose length is damaged", 3500, 2040, kHour,
         false, 50},
        {"a delta's stamp damaged 5 s back", 3500, -1, 0, false, -1, -5000000},
        {"a delta's stamp damaged 5 s on", 3500, -1, 0, false, -1, 5000000},
        {"a delta's stamp damaged 1 h back", 3500, -1, 0, false, -1, -kHour},
        {"a delta's stamp damaged 1 h on", 3500, -1, 0, false, -1, kHour},
        {"a key frame's stamp damaged 5 s back", 3500, -1, 0, false, -1, -5000000, 50},
        {"a key frame's stamp damaged 5 s on", 3500, -1, 0, false, -1, 5000000, 50},
    };
    // The recording's own time runs on across a jump of the recorder's clock: as long as
    // without the jump. A single damaged stamp that leaves the line and the next one back on it
    // is no jump.
    TempFolder plainRoot;
    const int plainMs =
        OpenInfo(recwriter::WriteRecording(GetParam().format, Plan(plainRoot.Path(), 3500)).at(0))
            .nDuration;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        RecordingPlan plan = Plan(root.Path(), c.durationMs);
        plan.clockJumpAtMs = c.jumpAtMs;
        plan.clockJumpUs = c.jumpUs;
        if (c.sound) {
            plan.audio = GetParam().format == Format::Grec ? recwriter::AudioKind::G711Mu
                                                           : recwriter::AudioKind::Voice;
            plan.voice = recwriter::ChipVoiceEncoder();
        }
        recwriter::Damage damage;
        damage.flipLengthOfPicture = c.flipPicture;
        const fs::path path =
            recwriter::WriteDamagedRecording(GetParam().format, plan, damage).at(0);
        if (c.stampMovedUs != 0) {
            std::string bytes = ReadAll(path);
            const uint64_t stamp =
                static_cast<uint64_t>(recwriter::ToStamp(plan.start) + c.movedPicture * 40000LL);
            std::string field(8, '\0');
            for (size_t i = 0; i < 8; ++i)
                field[i] = static_cast<char>(stamp >> (8 * i));
            // The picture's own header, not an index entry: a ".svr" index stands before the
            // data, a ".grec" one behind it.
            const size_t at =
                GetParam().format == Format::Svr ? bytes.rfind(field) : bytes.find(field);
            ASSERT_NE(at, std::string::npos);
            const uint64_t moved = stamp + static_cast<uint64_t>(c.stampMovedUs);
            for (size_t i = 0; i < 8; ++i)
                bytes[at + i] = static_cast<char>(moved >> (8 * i));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }

        const FileInfo opened = OpenInfo(path);
        // Nor does one damaged stamp make it longer.
        if (((c.jumpUs == kHour || c.jumpUs == -kHour) && c.flipPicture < 0) ||
            c.stampMovedUs != 0) {
            EXPECT_EQ(opened.nDuration, plainMs);
        }
        std::vector<FileGroup> groups;
        EXPECT_EQ(Search(path, &groups), 0);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].nDuration, opened.nDuration);
    }
}

TEST_P(SpanRead, AReadErrorInWhatTheSpanReadsIsAReadError)
{
    TempFolder root;
    const fs::path path =
        recwriter::WriteRecording(GetParam().format, Plan(root.Path(), 3500)).at(0);
    const auto size = static_cast<long long>(fs::file_size(path));
    std::vector<FileGroup> clean;
    ASSERT_EQ(Search(path, &clean), 0);
    ASSERT_EQ(clean.size(), 1u);

    const long long places[] = {0, 0x10000, size / 2, size - 4096, size - 64};
    for (const long long at : places) {
        for (const long long length : {-1LL, 4096LL}) {
            SCOPED_TRACE("a fault at " + std::to_string(at) +
                         (length < 0 ? " on" : ", one 4 KB stretch"));
            std::optional<ScopedReadFault> fault;
            if (length < 0)
                fault.emplace(path.c_str(), at);
            else
                fault.emplace(path.c_str(), at, length);
            std::vector<FileGroup> groups;
            const int result = Search(path, &groups);
            EXPECT_EQ(result, ReadFault_Count() > 0 ? REELFMT_READ_ERROR : 0);
            // Listed as long as the readable part plays, no longer than the clean file.
            if (!groups.empty()) {
                EXPECT_LE(groups[0].nDuration, clean[0].nDuration);
                FileInfo opened{};
                if (Open(path.string()) == 0) {
                    m_plugin->REELFMT_FEGetFileInfo(m_handle, &opened);
                    EXPECT_EQ(groups[0].nDuration, opened.nDuration) << "listed and opened";
                }
                Close();
            }
        }
    }
}

TEST_P(SpanRead, OpenReadersHoldNoFrameBufferUntilTheyReadAFrame)
{
    // The search opens a reader on every channel file: the 512,000-byte frame
    // buffer is made by the first frame read, not by the open.
    TempFolder root;
    const fs::path path =
        recwriter::WriteRecording(GetParam().format, Plan(root.Path(), 1000)).at(0);
    constexpr size_t kReaders = 16;
    constexpr size_t kFrameBuffer = 512000;
    std::vector<void *> handles(kReaders, nullptr);
    const size_t before = AllocatedBytes();
    for (void *&handle : handles)
        ASSERT_EQ(m_plugin->REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle), 0);
    const size_t opened = AllocatedBytes();
    FileFrame first{};
    FileFrame second{};
    for (void *handle : handles)
        EXPECT_EQ(m_plugin->REELFMT_FEReadFrame(handle, &first, &second), 0);
    const size_t read = AllocatedBytes();
    for (void *handle : handles)
        m_plugin->REELFMT_FECloseFile(handle);
    EXPECT_LT(opened - before, kReaders * kFrameBuffer / 4) << "bytes held by the open readers";
    EXPECT_GE(read - opened, kReaders * kFrameBuffer) << "bytes the first reads made";
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpanRead, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

// Damage anywhere near the start, around a correction of the recorder's clock and near the end:
// a zeroed header field, one flipped bit, 64 bytes of the recording's own data in the wrong
// place. The search lists what a full open gives, and neither takes a damaged field for the
// recording's start or end (a 0 ms recording, a start months away).
TEST_P(SpanRead, DamageNearTheStartAJumpOrTheEndListsWhatTheOpenGives)
{
    TempFolder root;
    RecordingPlan plan = Plan(root.Path(), 3500);
    plan.clockJumpAtMs = 1300;
    plan.clockJumpUs = -3000000;
    plan.audio = GetParam().format == Format::Grec ? recwriter::AudioKind::G711Mu
                                                   : recwriter::AudioKind::Voice;
    plan.voice = recwriter::ChipVoiceEncoder();
    const fs::path path = recwriter::WriteRecording(GetParam().format, plan).at(0);
    const std::string clean = ReadAll(path);
    const int64_t t0 = recwriter::ToStamp(plan.start);
    const size_t size = clean.size();
    const size_t jump = size * 37 / 100;
    const size_t dataStart = GetParam().format == Format::Svr ? 0x10000 : 512;
    constexpr size_t kAround = 4096;
    const std::pair<size_t, size_t> stretches[] = {{0, 600},
                                                   {dataStart, dataStart + 2 * kAround},
                                                   {jump - kAround, jump + kAround},
                                                   {size - kAround, size - 64}};
    int failures = 0;
    for (const auto &[from, to] : stretches) {
        for (size_t at = from; at < to && failures < 5; at += 37) {
            for (int kind = 0; kind < 3; ++kind) {
                std::string bytes = clean;
                if (kind == 0)
                    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 16, '\0');
                else if (kind == 1)
                    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
                else
                    bytes.replace(at, 64, clean, (at * 7) % (size - 64), 64);
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                FileInfo opened{};
                const bool open = Open(path.string()) == 0;
                if (open)
                    m_plugin->REELFMT_FEGetFileInfo(m_handle, &opened);
                Close();
                std::vector<FileGroup> groups;
                Search(path, &groups);
                const int listed = groups.empty() ? -1 : static_cast<int>(groups[0].nDuration);
                const int played = open ? opened.nDuration : -1;
                const int64_t late = open ? int64_t{opened.llFirstStamp} - t0 : 0;
                if (listed != played || (open && (played < 1000 || late < 0 || late > 1500000))) {
                    ++failures;
                    ADD_FAILURE() << "damage " << kind << " at " << at << ": listed " << listed
                                  << " ms, opened " << played << " ms from " << late / 1000
                                  << " ms on";
                }
            }
        }
    }
}
