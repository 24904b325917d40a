// A ".grec" whose key-frame index is damaged while its chunks are whole: the
// chunks' own stamps and places hold, so the search lists, the open gives and
// reading plays the recording's true length.
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kSeconds = 10;
constexpr int64_t kSecond = 1000000;
constexpr int64_t kHour = 3600 * kSecond;
// These are the index's layout as this test reads it: an 8-byte head, then 64-byte entries, each
// with a 4-byte offset at byte 4 and an 8-byte stamp at byte 8.
constexpr size_t kIndexHead = 8;
constexpr size_t kEntrySize = 64;
constexpr size_t kEntryOffset = 4;
constexpr size_t kEntryStamp = 8;

std::string ReadBytes(const fs::path &file)
{
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint64_t GetLE(const std::string &bytes, size_t at, size_t size)
{
    uint64_t value = 0;
    // Builds the value from the highest byte down, so the bytes 10 27 00 00 read as 0x2710 =
    // 10000.
    for (size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void PutLE(std::string &bytes, size_t at, size_t size, uint64_t value)
{
    // Writes the lowest byte first and keeps only size bytes of the value; ~0u written as 4 bytes
    // becomes FF FF FF FF.
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

class GrecIndexDamage : public PluginFixture
{
protected:
    // Every case loads the built "reelfmt_kzw" plug-in.
    GrecIndexDamage() : PluginFixture(BuiltPluginPath("reelfmt_kzw")) {}
};

} // namespace

TEST_F(GrecIndexDamage, TheChunksHoldAgainstADamagedIndexEntry)
{
    enum Field { Offset, Stamp };
    struct Case {
        const char *what;
        int entry; // -1: the last
        Field field;
        // The damaged value from the one written.
        uint64_t (*damage)(uint64_t written);
    };
    const Case cases[] = {
        {"the first stamp wild", 0, Stamp, [](uint64_t s) { return s ^ (uint64_t{0x40} << 48); }},
        {"the first stamp 0", 0, Stamp, [](uint64_t) { return uint64_t{0}; }},
        {"the last stamp 1 h on", -1, Stamp, [](uint64_t s) { return s + kHour; }},
        {"the last stamp 3 s back", -1, Stamp, [](uint64_t s) { return s - 3 * kSecond; }},
        {"a middle stamp 1 h on", 5, Stamp, [](uint64_t s) { return s + kHour; }},
        {"a middle stamp 3 s on", 5, Stamp, [](uint64_t s) { return s + 3 * kSecond; }},
        {"the last offset inside its group", -1, Offset, [](uint64_t o) { return o + 1000; }},
        {"the last offset past the data", -1, Offset, [](uint64_t) { return uint64_t{~0u}; }},
        {"the first offset inside the first chunk", 0, Offset, [](uint64_t o) { return o + 100; }},
        {"the first offset past the second", 0, Offset, [](uint64_t o) { return o + 300000; }},
        {"a middle offset past the data", 5, Offset, [](uint64_t) { return uint64_t{~0u}; }},
    };

    TempFolder root;
    recwriter::RecordingPlan plan = SmallRecordingPlan(root.Path(), kSeconds, 1);
    plan.grecIndex = true;
    const fs::path path = recwriter::WriteRecording(recwriter::Format::Grec, plan).at(0);
    const std::string written = ReadBytes(path);
    // The index position is the 4-byte value at byte 68 of the header; the entries run from behind
    // the index head to the end of the file.
    const size_t indexAt = GetLE(written, 68, 4);
    const size_t entries = (written.size() - indexAt - kIndexHead) / kEntrySize;
    // A 10 s recording gives 11 entries.
    ASSERT_EQ(entries, static_cast<size_t>(kSeconds + 1));
    const int64_t t0 = recwriter::ToStamp(plan.start);
    const int64_t end = t0 + kSeconds * kSecond;
    std::vector<int64_t> want;
    // The expected pictures run every 1/fps s from t0 to the end inclusive: at 25 fps that is 251
    // stamps, 40,000 us apart.
    for (int i = 0; i <= kSeconds * plan.fps; ++i)
        want.push_back(t0 + i * kSecond / plan.fps);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t entry = c.entry < 0 ? entries - 1 : static_cast<size_t>(c.entry);
        // For entry 5, the stamp is at indexAt + 8 + 5 * 64 + 8 = indexAt + 336.
        const size_t at = indexAt + kIndexHead + entry * kEntrySize +
                          (c.field == Stamp ? kEntryStamp : kEntryOffset);
        const size_t size = c.field == Stamp ? 8 : 4;
        // Each case damages a fresh copy of the bytes as written, so only one entry is ever wrong
        // at a time.
        std::string bytes = written;
        PutLE(bytes, at, size, c.damage(GetLE(bytes, at, size)));
        // The temporary stream is flushed and closed at the end of the statement, before the
        // search reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        std::vector<FileGroup> groups;
        const std::string day = path.parent_path().string() + "/";
        EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup), 0);
        ASSERT_EQ(groups.size(), 1u);
        // The length still comes from the chunks: 10 s is 10,000 ms, whatever the index claims.
        EXPECT_EQ(groups[0].nDuration, kSeconds * 1000) << "listed";

        ASSERT_EQ(Open(path.string()), 0);
        FileInfo info{};
        m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
        EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
        EXPECT_EQ(int64_t{info.llLastStamp}, end);
        EXPECT_EQ(info.nDuration, kSeconds * 1000) << "opened";

        // Every picture plays, in order, on the recording's own time.
        std::vector<int64_t> pictures;
        for (Frames f = Read(); f.result == 0 && pictures.size() < 1000; f = Read()) {
            // Only pictures that carry data are kept; audio and status frames have types above a
            // delta.
            if (f.first.dwType <= REELFMT_FRAME_VIDEO_DELTA && f.first.dwLength != 0)
                pictures.push_back(StampOf(f.first));
        }
        EXPECT_TRUE(pictures == want) << pictures.size() << " pictures played, from "
                                      << (pictures.empty() ? 0 : pictures.front() - t0) << " to "
                                      << (pictures.empty() ? 0 : pictures.back() - t0) << " us";

        // A seek to the start lands on the first picture, one into the second
        // half there (without an index that holds, within a second).
        for (const int64_t target : {t0, t0 + 7 * kSecond}) {
            EXPECT_EQ(Seek(target), 0);
            Frames landed = Read();
            while (landed.result == 0 && landed.first.dwType > REELFMT_FRAME_VIDEO_DELTA)
                landed = Read();
            EXPECT_EQ(landed.result, 0);
            // A seek to t0 must land exactly on the first picture; a seek 7 s in may land up to
            // one second away.
            EXPECT_LE(std::llabs(StampOf(landed.first) - target), target == t0 ? 0 : kSecond)
                << "a seek " << (target - t0) / 1000 << " ms in";
        }
        // The handle is closed so the next case opens the file it has just rewritten.
        Close();
    }
}
