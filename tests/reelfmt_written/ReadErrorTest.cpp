// A read error (a card pulled, a bad sector) is not the end of a recording:
// each plug-in answers REELFMT_READ_ERROR from reads, steps and searches
// that met one, after handing out what it could read.
#include "FailingSvrFiles.h"
#include "FrameStamp.h"
#include "LittleEndian.h"
#include "PluginFixture.h"
#include "ReadErrorOracle.h"
#include "ReadFault.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A chunk as the writer laid it out.
struct WrittenChunk {
    long long at = 0;
    long long size = 0; // 0: no chunk the writer writes
    bool picture = false;
    bool key = false;
};

// The chunks of a written file from `from` to `end`, each read by `chunk`.
template <typename ReadChunk>
std::vector<WrittenChunk> WalkChunks(const std::vector<uint8_t> &file, long long from,
                                     long long end, ReadChunk chunk)
{
    std::vector<WrittenChunk> chunks;
    // Each format's `chunk` reads within the first 32 bytes.
    for (long long at = from; at + 32 <= end;) {
        WrittenChunk c = chunk(file.data() + at);
        if (c.size == 0 || c.size > end - at)
            break;
        c.at = at;
        chunks.push_back(c);
        at += c.size;
    }
    return chunks;
}

struct FailingFormat {
    const char *name;
    const char *plugin;
    recwriter::PathList (*write)(const recwriter::RecordingPlan &);
    long long dataStart; // where the frames begin
    // Where the file's index lies, from its header and size; {0, 0} without one.
    std::pair<long long, long long> (*index)(const uint8_t *header, long long size);
    std::vector<WrittenChunk> (*chunks)(const std::vector<uint8_t> &file);
};

const FailingFormat kFailingFormats[] = {
    {"grec", "reelfmt_kzw", recwriter::WriteGrecRecording, 0,
     [](const uint8_t *header, long long size) -> std::pair<long long, long long> {
         return {GetLe32(header + 68), size};
     },
     [](const std::vector<uint8_t> &file) {
         const long long end = GetLe32(&file[68]) ? GetLe32(&file[68]) : file.size();
         return WalkChunks(file, 512 + GetLe32(&file[72]), end, [](const uint8_t *p) {
             const bool picture = p[2] == 'd' && p[3] == 'c' && (p[1] == '0' || p[1] == '1');
             const bool other = (p[2] == 'd' && p[3] == 'c' && (p[1] == '2' || p[1] == '9')) ||
                                (p[1] == '1' && p[2] == 'w' && p[3] == 'b');
             if (p[0] > 0x3F || !(picture || other))
                 return WrittenChunk{};
             return WrittenChunk{0, (picture ? 32 : 16) + GetLe32(p + 4), picture,
                                 picture && p[1] == '0'};
         });
     }},
    {"h264", "reelfmt_vrel", recwriter::WriteH264Recording, 0x10000,
     [](const uint8_t *, long long) -> std::pair<long long, long long> {
         return {0, 0};
     },
     [](const std::vector<uint8_t> &file) {
         const long long end = GetLe32(&file[68]) ? GetLe32(&file[68]) : file.size();
         return WalkChunks(file, 0x10000, end, [](const uint8_t *p) {
             if (p[2] == 'i' && p[3] == 'p')
                 return WrittenChunk{0, 24LL + GetLe16(p + 12) + GetLe32(p + 8), true, p[1] == '0'};
             if (p[2] == 'a' && p[3] == 'a')
                 return WrittenChunk{0, 8LL + GetLe16(p + 4)};
             return WrittenChunk{};
         });
     }},
    {"svr", "reelfmt_zosk", recwriter::WriteSvrRecording, 0x10000,
     [](const uint8_t *header, long long) -> std::pair<long long, long long> {
         return {56, 56 + 16LL * GetLe32(header + 28)};
     },
     [](const std::vector<uint8_t> &file) {
         return WalkChunks(file, 0x10000, file.size(), [](const uint8_t *p) {
             const uint32_t kind = GetLe32(p);
             if (kind < 1 || kind > 3)
                 return WrittenChunk{};
             return WrittenChunk{0, 32LL + GetLe32(p + 20), kind == 1, kind == 1 && GetLe32(p + 4)};
         });
     }},
};

// One reader handle of a loaded plug-in, in the form the oracle drives.
class PluginReader
{
public:
    explicit PluginReader(PluginLoader &plugin) : m_plugin(plugin) {}
    ~PluginReader() { Close(); }
    PluginReader(const PluginReader &) = delete;
    PluginReader &operator=(const PluginReader &) = delete;

    // Called after each open that succeeded.
    void OnOpen(std::function<void()> opened) { m_opened = std::move(opened); }
    int Open(const std::string &path)
    {
        Close();
        const int result = m_plugin.REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &m_handle);
        if (result == REELFMT_OK && m_opened)
            m_opened();
        return result;
    }
    FileInfo Info()
    {
        FileInfo info{};
        m_plugin.REELFMT_FEGetFileInfo(m_handle, &info);
        return info;
    }
    int Read(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEReadFrame(m_handle, frame, &second);
    }
    int Next(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEBackwardIFrame(m_handle, frame, &second);
    }
    int Prev(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEForwardIFrame(m_handle, frame, &second);
    }
    int Seek(int64_t time)
    {
        const auto bits = static_cast<uint64_t>(time);
        return m_plugin.REELFMT_FESeekIFrame(m_handle, static_cast<DWORD>(bits),
                                             static_cast<DWORD>(bits >> 32));
    }
    int SeekBegin() { return m_plugin.REELFMT_FESeekBegin(m_handle); }

private:
    void Close()
    {
        if (m_handle)
            m_plugin.REELFMT_FECloseFile(m_handle);
        m_handle = nullptr;
    }

    PluginLoader &m_plugin;
    void *m_handle = nullptr;
    std::function<void()> m_opened;
};

// A file whose reads fail at one place, and its readable copy.
struct FailingFile {
    std::string what;
    std::filesystem::path folder; // the folder it came with; empty: none
    std::filesystem::path name;   // under the folder
    std::vector<uint8_t> bytes;
    long long failsAt = 0;
    long long failingLength = -1; // -1: from there on
    bool failsOnceOpen = false;   // else from before the open
};

class ReadError : public PluginFixture, public ::testing::WithParamInterface<FailingFormat>
{
protected:
    ReadError() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    // A recording of the given start under the temp folder; its channel files.
    recwriter::PathList Write(int minute, int channels, int seconds = 4)
    {
        recwriter::RecordingPlan plan = SmallRecordingPlan(m_root.Path(), seconds, channels);
        plan.start.minute = minute;
        return GetParam().write(plan);
    }
    // Recordings of the writer, damaged where the chain breaks or not, with
    // the failing reads where reading follows the chain.
    std::vector<FailingFile> ChainFollowedFiles();
    std::string DayFolder()
    {
        std::vector<DayEntry> days;
        EXPECT_EQ(m_plugin->REELFMT_SearchDay(m_root.Path().c_str(), &days, &CollectDay), 0);
        return days.size() == 1 ? days[0].szPath : std::string();
    }

    TempFolder m_root;
};

TEST_P(ReadError, ReadsAndStepsAnswerReadErrorWhereTheFileFails)
{
    const std::string path = Write(20, 1).at(0).string();
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    ASSERT_EQ(Open(path), 0);
    FileInfo info{};
    m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);

    // Halfway through the frames.
    const long long dataStart = GetParam().dataStart;
    ScopedReadFault fault(path.c_str(), dataStart + (size - dataStart) / 2);
    int video = 0;
    int result = 0;
    while ((result = Read().result) == 0)
        ++video;
    EXPECT_EQ(result, REELFMT_READ_ERROR);
    EXPECT_GT(video, 0) << "frames before the failing place are read";
    EXPECT_GT(ReadFault_Count(), 0);

    // Steps and reads beyond the failing place fail the same way.
    const int64_t late = info.llLastStamp - 500000;
    ASSERT_EQ(Seek(late), 0);
    EXPECT_EQ(Next().result, REELFMT_READ_ERROR);
    ASSERT_EQ(Seek(late), 0);
    EXPECT_EQ(Read().result, REELFMT_READ_ERROR);
}

// Compared call by call with a readable copy: every open, step, read and
// index read that meets a failed read answers REELFMT_READ_ERROR; none takes
// it for the end of the file or answers with another length or frame.
TEST_P(ReadError, EveryCallWhoseReadFailsAnswersReadError)
{
    const std::filesystem::path written = Write(20, 1, 40).at(0);
    const std::filesystem::path relative = std::filesystem::relative(written, m_root.Path());
    TempFolder copy;
    std::filesystem::copy(m_root.Path(), copy.Path(), std::filesystem::copy_options::recursive);
    const std::string clean = written.string();
    const std::string failing = (std::filesystem::path(copy.Path()) / relative).string();
    const auto size = static_cast<long long>(std::filesystem::file_size(written));

    uint8_t header[512] = {};
    std::ifstream(clean, std::ios::binary).read(reinterpret_cast<char *>(header), sizeof(header));
    struct Place {
        std::string what;
        long long at;
    };
    std::vector<Place> places = {{"the header", 0}, {"the data start", GetParam().dataStart}};
    if (const auto [begin, end] = GetParam().index(header, size); begin < end) {
        places.push_back({"the index", begin});
        places.push_back({"the middle of the index", (begin + end) / 2});
    }
    const long long data = GetParam().dataStart;
    for (int part = 1; part < 32; ++part)
        places.push_back(
            {std::to_string(part) + "/32 of the data", data + (size - data) * part / 32});
    places.push_back({"the last 4 KB", size - 4096});
    places.push_back({"the last bytes", size - 64});

    PluginReader failingReader(*m_plugin);
    PluginReader cleanReader(*m_plugin);
    int readErrors = 0;
    for (const Place &place : places) {
        for (const long long length : {-1LL, 4096LL}) {
            SCOPED_TRACE(place.what + (length < 0 ? ", from there on" : ", one 4 KB stretch"));
            ScopedReadFault fault(failing.c_str(), place.at, length);
            std::vector<std::string> findings;
            read_error_oracle::Compare(
                failingReader, failing, cleanReader, clean,
                [&](const std::string &finding) { findings.push_back(finding); });
            EXPECT_TRUE(findings.empty()) << findings.size() << " calls, first: " << findings[0];
            readErrors += ReadFault_Count() > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(readErrors, static_cast<int>(places.size() * 2)) << "every fault was met";
}

std::vector<FailingFile> ReadError::ChainFollowedFiles()
{
    const std::filesystem::path written = Write(20, 1).at(0);
    std::ifstream in(written, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<WrittenChunk> chunks = GetParam().chunks(bytes);
    std::vector<size_t> keys;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].key)
            keys.push_back(i);
    }
    if (keys.size() < 3) {
        ADD_FAILURE() << keys.size() << " key pictures written";
        return {};
    }
    // The key picture in the middle, a delta picture halfway to it from the
    // key picture before, and the chunks behind each.
    const size_t k = keys[keys.size() / 2];
    size_t d = (keys[keys.size() / 2 - 1] + k) / 2;
    while (d < k && (!chunks[d].picture || chunks[d].key))
        ++d;
    if (d == k) {
        ADD_FAILURE() << "no delta picture before the middle key picture";
        return {};
    }
    const WrittenChunk &key = chunks[k];
    const WrittenChunk &delta = chunks[d];
    const WrittenChunk &behindDelta = chunks[d + 1];
    const auto wiped = [&](const WrittenChunk &chunk) {
        std::vector<uint8_t> damaged = bytes;
        std::fill_n(damaged.begin() + chunk.at, 4, 0);
        return damaged;
    };
    const std::filesystem::path name = std::filesystem::relative(written, m_root.Path());
    const auto failing = [&](const char *what, std::vector<uint8_t> file, long long at,
                             long long length) {
        // Opens read the end of the file (the .h264 one the whole chain) and
        // would meet the failing bytes there: the copy fails once it is open.
        return FailingFile{what, m_root.Path(), name, std::move(file), at, length, true};
    };
    return {
        // A header that fails to read, the chunk behind it whole: a scan from
        // there would go on at that one and skip this one.
        failing("the first byte of the middle key picture's header", bytes, key.at, 1),
        failing("the first byte of a delta picture's header", bytes, delta.at, 1),
        // A break whose resume scan meets the failing bytes: a scan cut short
        // is not kept, the next call reads there again.
        failing("the middle key picture's header wiped, a 4 KB stretch in its data", wiped(key),
                key.at + key.size / 2, 4096),
        failing("the middle key picture's header wiped, its data from halfway on", wiped(key),
                key.at + key.size / 2, -1),
        failing("a delta picture's header wiped, a 4 KB stretch at the chunk behind it",
                wiped(delta), behindDelta.at, 4096),
    };
}

// Where the chain of chunks seems to break, reading looks at what follows;
// a failed read there is no break and no end of the recording, in that call
// or any later one. Fuzz-found damaged .svr files, and written recordings
// whose chain the reader follows into failing bytes: at a header behind a
// chunk, or in a scan behind a break.
TEST_P(ReadError, AFailedReadWhereTheChainIsFollowedIsNoBreak)
{
    std::vector<FailingFile> files = ChainFollowedFiles();
    ASSERT_FALSE(files.empty());
    if (std::string(GetParam().name) == "svr") {
        for (const failing_svr::Case &c : failing_svr::Cases())
            files.push_back({.what = c.what,
                             .folder = {},
                             .name = "ch01_20260307102030.svr",
                             .bytes = c.File(),
                             .failsAt = c.failsAt,
                             .failingLength = c.failingLength});
    }
    for (const FailingFile &f : files) {
        SCOPED_TRACE(f.what);
        TempFolder cleanFolder;
        TempFolder failingFolder;
        const std::string clean = (cleanFolder.Root() / f.name).string();
        const std::string failing = (failingFolder.Root() / f.name).string();
        for (const TempFolder *folder : {&cleanFolder, &failingFolder}) {
            if (!f.folder.empty())
                std::filesystem::copy(f.folder, folder->Root(),
                                      std::filesystem::copy_options::recursive);
            std::ofstream(folder->Root() / f.name, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char *>(f.bytes.data()),
                       std::streamsize(f.bytes.size()));
        }

        PluginReader failingReader(*m_plugin);
        PluginReader cleanReader(*m_plugin);
        std::optional<ScopedReadFault> fault;
        const auto arm = [&] { fault.emplace(failing.c_str(), f.failsAt, f.failingLength); };
        if (f.failsOnceOpen)
            failingReader.OnOpen(arm);
        else
            arm();
        std::vector<std::string> findings;
        read_error_oracle::Compare(
            failingReader, failing, cleanReader, clean,
            [&](const std::string &finding) { findings.push_back(finding); }, 2000);
        EXPECT_GT(ReadFault_Count(), 0);
        EXPECT_TRUE(findings.empty()) << findings.size() << " calls, first: " << findings[0];
    }
}

TEST_P(ReadError, SearchesCallBackWhatTheyFoundAndAnswerReadError)
{
    const recwriter::PathList early = Write(20, 2);
    const recwriter::PathList late = Write(30, 2);
    const std::string day = DayFolder();
    ASSERT_FALSE(day.empty());

    struct Case {
        const char *what;
        std::string path; // what fails to read
        long long after;
        size_t found;
    };
    const Case cases[] = {
        // Listed with the channel that reads.
        {"a file of the later recording", late.at(0).string(), 0, 2},
        {"the day folder's listing", day, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedReadFault fault(c.path.c_str(), c.after);
        std::vector<FileGroup> groups;
        EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup),
                  REELFMT_READ_ERROR);
        ASSERT_EQ(groups.size(), c.found);
        if (c.found > 0) {
            EXPECT_EQ(std::string(groups[0].szPath[0]), early.at(0).string());
        }
        EXPECT_GT(ReadFault_Count(), 0);
    }
    {
        // Past the file's first 2,000 bytes: an open that meets the failed
        // read does not take the file for a shorter one, the search says so.
        ScopedReadFault fault(late.at(0).c_str(), 2000);
        std::vector<FileGroup> groups;
        const int result = m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup);
        EXPECT_EQ(result, ReadFault_Count() > 0 ? REELFMT_READ_ERROR : REELFMT_OK);
        EXPECT_EQ(groups.size(), 2u);
    }

    ScopedReadFault fault(m_root.Path().c_str(), 0);
    std::vector<DayEntry> days;
    EXPECT_EQ(m_plugin->REELFMT_SearchDay(m_root.Path().c_str(), &days, &CollectDay),
              REELFMT_READ_ERROR);
    EXPECT_TRUE(days.empty());
}

// The folder check that picks the plug-in: a card it cannot read is a read
// error, not a folder without recordings.
TEST_P(ReadError, AFolderCheckThatCannotReadSaysSo)
{
    const recwriter::PathList recording = Write(20, 1);
    const std::string day = DayFolder();
    ASSERT_FALSE(day.empty());
    const auto check = [&] {
        return m_plugin->REELFMT_CheckFolder(m_root.Path().c_str(), nullptr, 0, 0, nullptr,
                                             nullptr);
    };
    EXPECT_EQ(check(), REELFMT_OK);
    struct Case {
        const char *what;
        std::string path;
    } const cases[] = {
        {"the only recording", recording.at(0).string()},
        {"the day folder's listing", day},
        {"the folder's listing", m_root.Path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedReadFault fault(c.path.c_str(), 0);
        EXPECT_EQ(check(), REELFMT_READ_ERROR);
        EXPECT_GT(ReadFault_Count(), 0);
    }
    // A folder that holds nothing of the kind is no error.
    TempFolder empty;
    EXPECT_EQ(m_plugin->REELFMT_CheckFolder(empty.Path().c_str(), nullptr, 0, 0, nullptr, nullptr),
              REELFMT_FAIL);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadError, ::testing::ValuesIn(kFailingFormats),
                         [](const ::testing::TestParamInfo<FailingFormat> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace
{

// One bad stretch of 4 KB anywhere in a recording with sound, in both layouts of its format
// (index or data end, finished header or not): each call answers what the readable copy does or
// the read error. The first place lies right before the first chunk's header.
TEST_P(ReadError, ABadStretchAnywhereAnswersAsTheReadableCopyOrTheReadError)
{
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "with index, data end or a finished header" : "without");
        TempFolder root;
        recwriter::RecordingPlan plan = SmallRecordingPlan(root.Path(), 10, 1);
        plan.grecIndex = marked;
        plan.h264DataEnd = marked;
        plan.svrHeaderFinished = marked;
        plan.audio = std::string(GetParam().name) == "grec" ? recwriter::AudioKind::G711Mu
                                                            : recwriter::AudioKind::Voice;
        plan.voice = recwriter::ChipVoiceEncoder();
        const std::filesystem::path written = GetParam().write(plan).at(0);
        TempFolder copy;
        std::filesystem::copy(root.Path(), copy.Path(), std::filesystem::copy_options::recursive);
        const std::string clean = written.string();
        const std::string failing =
            (std::filesystem::path(copy.Path()) / std::filesystem::relative(written, root.Path()))
                .string();
        const auto size = static_cast<long long>(std::filesystem::file_size(written));
        PluginReader failingReader(*m_plugin);
        PluginReader cleanReader(*m_plugin);
        int findings = 0;
        for (long long at = 509; at < size && findings < 5; at += 4093) {
            ScopedReadFault fault(failing.c_str(), at, 4096);
            read_error_oracle::Compare(
                failingReader, failing, cleanReader, clean, [&](const std::string &finding) {
                    if (++findings <= 5)
                        ADD_FAILURE() << "4 KB from " << at << ": " << finding;
                });
        }
    }
}

} // namespace
