// The ".svr" plug-in through its exports, loaded as the engine loads it.
#include "CommandOutput.h"
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "SearchCollect.h"
#include "SvrFileBuilder.h"
#include "TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::string kPluginPath = BuiltPluginPath("reelfmt_zosk");

constexpr int64_t kBase = 1425729600000000LL; // 2015-03-07 12:00:00

// "H" + yyyyMMdd-HHmmss + three characters + the channel character.
std::string ChannelFileName(char channel, const std::string &time = "20150307-120000")
{
    return "H" + time + "abc" + std::string(1, channel) + "x.svr";
}

// True when a log file of this test program (the plug-in logs beside it, in Log/) holds text.
bool LogMentions(const std::string &text)
{
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Log";
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path());
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        if (content.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Four seconds from kBase: a key frame each second, sound and a delta frame
// behind it; the last picture at 3.8 s.
void AddFourSeconds(SvrFileBuilder &file)
{
    for (int s = 0; s < 4; ++s) {
        const int64_t key = kBase + s * 1000000LL;
        file.Frame(1, true, key, SvrFileBuilder::Payload(2000, static_cast<uint8_t>(s)));
        file.Frame(2, false, key + 500000, SvrFileBuilder::Payload(160, 2));
        file.Frame(1, false, key + 800000, SvrFileBuilder::Payload(300, 3));
    }
}

class ZoskPlugin : public PluginFixture
{
protected:
    ZoskPlugin() : PluginFixture(kPluginPath) {}

    // One key frame a second with two delta frames, audio and status between.
    std::vector<int64_t> WriteClip(const std::string &path, int seconds, int64_t base = kBase)
    {
        SvrFileBuilder file;
        std::vector<int64_t> keys;
        for (int s = 0; s < seconds; ++s) {
            const int64_t key = base + s * 1000000LL;
            keys.push_back(key);
            file.Frame(1, true, key, SvrFileBuilder::Payload(2000, static_cast<uint8_t>(s)));
            file.Frame(3, false, key, SvrFileBuilder::Status('A', 1500));
            file.Frame(1, false, key + 400000, SvrFileBuilder::Payload(300, 1));
            file.Frame(2, false, key + 500000, SvrFileBuilder::Payload(160, 2));
            file.Frame(1, false, key + 800000, SvrFileBuilder::Payload(300, 3));
        }
        file.HeaderFields().firstStamp = base;
        file.HeaderFields().lastStamp = base + (seconds - 1) * 1000000LL + 800000;
        file.Write(path);
        return keys;
    }

    // The span of a file of AddFourSeconds, as the open gives it.
    void ExpectFourSecondsOpened(FileInfo *info)
    {
        ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, info), 0);
        EXPECT_EQ(int64_t{info->llFirstStamp}, kBase);
        EXPECT_EQ(int64_t{info->llLastStamp}, kBase + 3800000);
        EXPECT_EQ(info->nDuration, 3800);
        EXPECT_EQ(info->stStart.wYear, 2015);
    }

    // Checks the opened span, then counts the frames of one type (any at -1)
    // that reading from the start hands out, each within the span; at most
    // `most`.
    int ReadWithin(int64_t first, int64_t last, int type, int most)
    {
        FileInfo info{};
        EXPECT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
        EXPECT_EQ(int64_t{info.llFirstStamp}, first);
        EXPECT_EQ(int64_t{info.llLastStamp}, last);
        EXPECT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int count = 0;
        for (Frames f = Read(); f.result == 0 && count < most; f = Read()) {
            if (type >= 0 && f.first.dwType != static_cast<DWORD>(type))
                continue;
            ++count;
            EXPECT_GE(StampOf(f.first), first);
            EXPECT_LE(StampOf(f.first), last);
        }
        return count;
    }

    std::string PathOf(char channel = '1') const
    {
        return m_temp.Path() + ChannelFileName(channel);
    }

    TempFolder m_temp;
};

} // namespace

TEST_F(ZoskPlugin, ExportsOnlyReelfmtNamesWithTheCopy)
{
    ASSERT_NE(m_plugin->REELFMT_FECopyFile, nullptr);
    EXPECT_EQ(m_plugin->REELFMT_SearchAlarmFile, nullptr);
    bool listed = false;
    const std::set<std::string> symbols = DefinedDynamicSymbols(kPluginPath, &listed);
    if (!listed || symbols.empty())
        GTEST_SKIP() << "nm not available";
    for (const std::string &name : symbols)
        EXPECT_EQ(name.rfind("REELFMT_", 0), 0u) << name;

    const std::string source = PathOf();
    WriteClip(source, 1);
    const std::string target = m_temp.Path() + "copy.svr";
    EXPECT_EQ(m_plugin->REELFMT_FECopyFile(source.c_str(), target.c_str(), TRUE), 0);
    EXPECT_EQ(fs::file_size(target), fs::file_size(source));
    EXPECT_EQ(m_plugin->REELFMT_FECopyFile(source.c_str(), target.c_str(), TRUE), 1);
    EXPECT_EQ(m_plugin->REELFMT_FECopyFile(source.c_str(), target.c_str(), FALSE), 0);
}

TEST_F(ZoskPlugin, ChecksFileNames)
{
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {"/r/" + ChannelFileName('1'), 0},
        {"/r/" + ChannelFileName('@'), 0},
        {"/r/" + ChannelFileName('0'), 0}, // a name without a channel still matches
        {"C:\\r\\H20150307-120000abc1.SVR", 0},
        {"/r/H20150307-1200.svr", 1}, // 20 characters
        {"/r/h20150307-120000abc1x.svr", 1},
        {"/r/H20150307-120000abc1x.sv", 1},
        {ChannelFileName('1'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_plugin->REELFMT_CheckFileName(c.path.c_str()), c.result);
    }
}

TEST_F(ZoskPlugin, IndexStateAndMagicDecideTheOpen)
{
    struct Case {
        const char *what;
        uint32_t magic, state;
        bool withKeys;
        int result;
    } cases[] = {
        {"unusable index", 0x68686868, 0x55AA55AA, true, 1},
        {"closed without entries (a)", 0x68686868, 0xAA55AA55, false, 1},
        {"closed without entries (b)", 0x68686868, 0xAAAA5555, false, 1},
        {"closed with entries", 0x68686868, 0xAAAA5555, true, 0},
        {"other state, no entries", 0x68686868, 0, false, 0},
        {"other state", 0x68686868, 0x12345678, true, 0},
        {"wrong magic", 0x68686869, 0xAA55AA55, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        file.Frame(1, c.withKeys, kBase, SvrFileBuilder::Payload(10, 1));
        file.HeaderFields().magic = c.magic;
        file.HeaderFields().indexState = c.state;
        file.Write(PathOf());
        testing::internal::CaptureStdout();
        EXPECT_EQ(Open(PathOf()), c.result);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(m_handle != nullptr, c.result == 0);
        // A failure goes to the plug-in's log, never to the program's standard output.
        EXPECT_EQ(printed, "");
        if (c.result == -1) {
            EXPECT_TRUE(LogMentions(PathOf())) << "no log line names " << PathOf();
        }
    }

    std::ofstream(PathOf()) << "short";
    EXPECT_EQ(Open(PathOf()), 1);
    EXPECT_EQ(Open(m_temp.Path() + "missing.svr"), 1);

    // A finished header over data that was cut away: no picture to show.
    for (const uintmax_t size : {uintmax_t(100), uintmax_t(0x10000)}) {
        SCOPED_TRACE(size);
        SvrFileBuilder file;
        file.Frame(1, true, kBase, SvrFileBuilder::Payload(10, 1));
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);
        std::filesystem::resize_file(PathOf(), size);
        EXPECT_EQ(Open(PathOf()), 1);
    }
}

TEST_F(ZoskPlugin, DescribesTheFile)
{
    SvrFileBuilder file;
    file.Frame(1, true, kBase, SvrFileBuilder::Payload(10, 1));
    auto &header = file.HeaderFields();
    header.firstStamp = kBase + 500000;
    header.lastStamp = kBase + 61750000;
    header.formatWord1 = 77;
    header.formatWord2 = 5;
    header.frameRate = 30;
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);

    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    EXPECT_EQ(info.stStart.wYear, 2015);
    EXPECT_EQ(info.stStart.wMonth, 3);
    EXPECT_EQ(info.stStart.wDay, 7);
    EXPECT_EQ(info.stStart.wHour, 12);
    EXPECT_EQ(info.stStart.wMinute, 0);
    EXPECT_EQ(info.stStart.wSecond, 0);
    EXPECT_EQ(info.stStart.wMilliseconds, 0);
    // The picture lies half a second before the header's first stamp: the
    // span starts at it.
    EXPECT_EQ(info.nDuration, 61750);
    EXPECT_EQ(info.nFormatWord1, 77);
    EXPECT_EQ(info.nFormatWord2, 1);
    EXPECT_EQ(int64_t{info.llFirstStamp}, kBase);
    EXPECT_EQ(int64_t{info.llLastStamp}, kBase + 61750000);
    EXPECT_EQ(info.nFrameRate, 30);

    TerminalInfo terminal{};
    IOName io{};
    EXPECT_EQ(m_plugin->REELFMT_FEGetTerminalInfo(m_handle, &terminal), 1);
    EXPECT_EQ(m_plugin->REELFMT_FEGetIOName(m_handle, &io), 1);
    EXPECT_EQ(io.nCount, 0);

    WAVEFORMATEX wfx{};
    int frameBytes = 0, codec = 0, param = 0;
    ASSERT_EQ(m_plugin->REELFMT_FEGetWaveFormat(m_handle, &wfx, &frameBytes, &codec, &param), 0);
    EXPECT_EQ(codec, 2);
    EXPECT_EQ(param, 1);
    EXPECT_EQ(frameBytes, 1280);
    EXPECT_EQ(wfx.nSamplesPerSec, 8000u);
    EXPECT_EQ(wfx.wBitsPerSample, 16);
}

// A finished header's first stamp a little off the first picture: the span
// holds every picture reading hands out, from its first.
TEST_F(ZoskPlugin, TheSpanStartsAtTheFirstPictureReadingHandsOut)
{
    struct Case {
        const char *what;
        int64_t header; // the header's first stamp, off the first picture
        int64_t first;  // the span's first stamp, off the first picture
    } cases[] = {
        {"picture a second and a half before", 1500000, 0},
        {"picture at the header's stamp", 0, 0},
        {"picture behind the header's stamp", -300000, -300000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        for (int s = 0; s < 3; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            file.Frame(1, true, key, SvrFileBuilder::Payload(500, static_cast<uint8_t>(s)));
            file.Frame(1, false, key + 500000, SvrFileBuilder::Payload(100, 1));
        }
        file.HeaderFields().firstStamp = kBase + c.header;
        file.HeaderFields().lastStamp = kBase + 2500000;
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);
        FileInfo info{};
        ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
        EXPECT_EQ(int64_t{info.llFirstStamp}, kBase + c.first);
        EXPECT_EQ(int64_t{info.llLastStamp}, kBase + 2500000);
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int pictures = 0;
        for (Frames f = Read(); f.result == 0 && pictures < 20; f = Read(), ++pictures)
            EXPECT_GE(StampOf(f.first), int64_t{info.llFirstStamp});
        EXPECT_EQ(pictures, 6);
        Close();
    }
}

TEST_F(ZoskPlugin, ReadsEveryFrameKind)
{
    SvrFileBuilder file;
    const auto key = SvrFileBuilder::Payload(3000, 1);
    file.Frame(1, true, kBase, key);
    file.Frame(1, false, kBase + 40000, SvrFileBuilder::Payload(500, 2));
    file.Frame(2, false, kBase + 50000, SvrFileBuilder::Payload(160, 3));
    file.Frame(3, false, kBase + 60000, SvrFileBuilder::Status('A', 4321));
    file.Frame(3, false, kBase + 70000, SvrFileBuilder::Status('V', 1200));
    file.Frame(3, false, kBase + 80000, SvrFileBuilder::Status('A', 4321, 20));
    file.Frame(9, false, kBase + 90000, SvrFileBuilder::Payload(40, 4));
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);

    Frames f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(StampOf(f.first), kBase);
    ASSERT_EQ(f.first.dwLength, key.size());
    EXPECT_EQ(std::memcmp(f.first.pData, key.data(), key.size()), 0);
    EXPECT_EQ(f.second.dwLength, 0u);

    f = Read();
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_DELTA));
    EXPECT_EQ(f.first.dwLength, 500u);
    f = Read();
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_AUDIO));
    EXPECT_EQ(f.first.dwLength, 160u);
    EXPECT_EQ(StampOf(f.first), kBase + 50000);

    struct Case {
        const char *what;
        size_t length;
        WORD flags;
        int valid;
        WORD speed;
        double latitude;
    } statusCases[] = {
        {"with fix", 48, GPS_STATUS_HAS_GPS, 1, 4321, 31.2},
        {"without fix", 48, GPS_STATUS_HAS_GPS, 0, 1200, 0},
        {"20 bytes of status", 4, 0, 0, 0, 0},
    };
    for (const Case &c : statusCases) {
        SCOPED_TRACE(c.what);
        f = Read();
        ASSERT_EQ(f.result, 0);
        EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_STATUS));
        ASSERT_EQ(f.first.dwLength, c.length);
        GpsStatusRecord record{};
        std::memcpy(&record, f.first.pData, f.first.dwLength);
        EXPECT_EQ(record.wFlags, c.flags);
        EXPECT_EQ(record.wLength, 0);
        if (c.length < 48)
            continue;
        GpsInfo info{};
        std::memcpy(&info, record.blocks, sizeof(info));
        EXPECT_EQ(info.nValid, c.valid);
        EXPECT_EQ(info.nSpeedUnit, 1);
        EXPECT_EQ(info.wSpeed, c.speed);
        EXPECT_NEAR(info.dLatitude, c.latitude, 1e-9);
        EXPECT_EQ(info.wCourse, c.valid ? 90 : 0);
    }

    // A kind the reader does not know delivers nothing but reads on.
    f = Read();
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwLength, 0u);
    EXPECT_EQ(f.second.dwLength, 0u);
    EXPECT_EQ(Read().result, 1);

    EXPECT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    EXPECT_EQ(StampOf(Read().first), kBase);
}

TEST_F(ZoskPlugin, TheLastPicturesSoundAndStatusBelongToIt)
{
    // A finished header names the picture at 160 ms last; its sound (+10 ms)
    // and status (+20 ms) follow it, then the next moment's (+40 ms on), which
    // the recording no longer holds.
    SvrFileBuilder file;
    file.Frame(1, true, kBase, SvrFileBuilder::Payload(2000, 1));
    file.Frame(3, false, kBase, SvrFileBuilder::Status('A', 1500));
    for (int n = 1; n <= 4; ++n)
        file.Frame(1, false, kBase + n * 40000, SvrFileBuilder::Payload(300, uint8_t(n)));
    file.Frame(2, false, kBase + 170000, SvrFileBuilder::Payload(160, 2));
    file.Frame(3, false, kBase + 180000, SvrFileBuilder::Status('A', 1600));
    file.Frame(2, false, kBase + 200000, SvrFileBuilder::Payload(160, 3));
    file.Frame(3, false, kBase + 220000, SvrFileBuilder::Status('A', 1700));
    file.HeaderFields().firstStamp = kBase;
    file.HeaderFields().lastStamp = kBase + 160000;
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);
    std::vector<std::pair<unsigned, int64_t>> read;
    for (Frames f = Read(); f.result == 0; f = Read())
        read.emplace_back(f.first.dwType, StampOf(f.first) - kBase);
    const std::vector<std::pair<unsigned, int64_t>> want = {
        {REELFMT_FRAME_VIDEO_KEY, 0},        {REELFMT_FRAME_STATUS, 0},
        {REELFMT_FRAME_VIDEO_DELTA, 40000},  {REELFMT_FRAME_VIDEO_DELTA, 80000},
        {REELFMT_FRAME_VIDEO_DELTA, 120000}, {REELFMT_FRAME_VIDEO_DELTA, 160000},
        {REELFMT_FRAME_AUDIO, 170000},       {REELFMT_FRAME_STATUS, 180000},
    };
    EXPECT_EQ(read, want);
}

TEST_F(ZoskPlugin, NeverReportsMoreBytesThanWereRead)
{
    struct Case {
        const char *what;
        size_t stored;
        int64_t reported;
        size_t cut;
        int result;
        uint32_t length;
    } cases[] = {
        {"as stored", 1000, 1000, 0, 0, 1000},
        {"reports less than stored", 1000, 600, 0, 0, 600},
        {"reports more than stored", 1000, 200000, 0, 0, 1000},
        {"truncated last frame", 1000, 1000, 300, 0, 700},
        {"more than the buffer holds", 600000, 600000, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        file.Frame(1, true, kBase, SvrFileBuilder::Payload(c.stored, 1), c.reported);
        file.Truncate(c.cut);
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);
        const Frames f = Read();
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.first.dwLength, c.length);
    }

    // A status frame cut short is decoded from the bytes that are there.
    SvrFileBuilder file;
    file.Frame(3, false, kBase, SvrFileBuilder::Status('A', 99), 24);
    file.Truncate(10);
    file.HeaderFields().indexState = 0; // no key frame, no index: still opens
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);
    const Frames f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwLength, 4u);
}

TEST_F(ZoskPlugin, SeeksAndStepsByTheIndex)
{
    const auto keys = WriteClip(PathOf(), 6);
    ASSERT_EQ(Open(PathOf()), 0);

    struct Case {
        const char *what;
        int64_t time;
        int result;
        size_t entry;
    } cases[] = {
        {"exact key", keys[2], 0, 2},
        {"between keys", keys[2] + 1, 0, 3},
        {"before the file", keys[0] - 5000000, 0, 0},
        {"after the last key", keys[5] + 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Seek(c.time), c.result);
        if (c.result == 0) {
            EXPECT_EQ(StampOf(Read().first), keys[c.entry]);
        }
    }

    // After a seek to entry k and the read of its key frame, "Forward" gives
    // entry k - 1 and "Backward" entry k + 1.
    const size_t k = 3;
    ASSERT_EQ(Seek(keys[k]), 0);
    ASSERT_EQ(StampOf(Read().first), keys[k]);
    Frames f = Prev();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(StampOf(f.first), keys[k - 1]);

    ASSERT_EQ(Seek(keys[k]), 0);
    ASSERT_EQ(StampOf(Read().first), keys[k]);
    EXPECT_EQ(StampOf(Next().first), keys[k + 1]);
    EXPECT_EQ(StampOf(Next().first), keys[k + 2]);
    EXPECT_EQ(Next().result, 1);

    // Stepping back down to the first key frame, then no further.
    EXPECT_EQ(StampOf(Prev().first), keys[4]);
    EXPECT_EQ(StampOf(Prev().first), keys[3]);
    EXPECT_EQ(StampOf(Prev().first), keys[2]);
    EXPECT_EQ(StampOf(Prev().first), keys[1]);
    EXPECT_EQ(StampOf(Prev().first), keys[0]);
    EXPECT_EQ(Prev().result, 1);

    // Reading goes on behind the key frame a step delivered.
    f = Read();
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_STATUS));
    EXPECT_EQ(StampOf(f.first), keys[0]);
}

TEST_F(ZoskPlugin, UnfinishedHeaderLastsUntilTheLastPicture)
{
    // A recorder that lost power leaves the header's stamps unwritten; a
    // reused file keeps an older recording's frames behind the new one.
    struct Case {
        const char *what;
        bool firstWritten;
        bool olderBehind;
    } cases[] = {
        {"last stamp 0", true, false},
        {"both stamps 0", false, false},
        {"last stamp 0, an older recording behind", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        AddFourSeconds(file);
        if (c.olderBehind) {
            // The new recording ends inside an older frame: the rest of that frame first.
            file.Raw(SvrFileBuilder::Payload(700, 9));
            for (int s = 0; s < 3; ++s) {
                const int64_t key = kBase - 86400000000LL + s * 1000000LL;
                file.Frame(1, true, key, SvrFileBuilder::Payload(2000, 7));
                file.Frame(1, false, key + 800000, SvrFileBuilder::Payload(300, 3));
            }
        }
        file.HeaderFields().firstStamp = c.firstWritten ? kBase : 0;
        file.HeaderFields().lastStamp = 0;
        file.HeaderFields().indexState = 0;
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);

        FileInfo info{};
        ExpectFourSecondsOpened(&info);
        EXPECT_EQ(info.stStart.wHour, 12);

        // Reading ends with the recording's last picture.
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int frames = 0;
        int64_t last = 0;
        for (Frames f = Read(); f.result == 0 && frames < 100; f = Read(), ++frames)
            last = StampOf(f.first);
        EXPECT_EQ(frames, 12);
        EXPECT_EQ(last, kBase + 3800000);
    }
}

TEST_F(ZoskPlugin, AFinishedHeaderFarFromThePicturesDoesNotGiveTheSpan)
{
    // A finished header whose stamps lie far from the pictures (damaged, or
    // left by another recording) names none of them: the pictures give the
    // span, and every frame read lies within it.
    struct Case {
        const char *what;
        int64_t first;
        int64_t last;
    } cases[] = {
        {"stamps of a byte run", 0x7979797979797979LL, 0x7979797979797979LL},
        {"first stamp 0", 0, kBase + 3800000},
        {"a day early", kBase - 86400000000LL, kBase - 86400000000LL + 3800000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        AddFourSeconds(file);
        file.HeaderFields().firstStamp = c.first;
        file.HeaderFields().lastStamp = c.last;
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);

        FileInfo info{};
        ExpectFourSecondsOpened(&info);

        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int frames = 0;
        for (Frames f = Read(); f.result == 0 && frames < 100; f = Read(), ++frames) {
            EXPECT_GE(StampOf(f.first), int64_t{info.llFirstStamp});
            EXPECT_LE(StampOf(f.first), int64_t{info.llLastStamp});
        }
        EXPECT_EQ(frames, 12);
    }
}

TEST_F(ZoskPlugin, DamagedStampsOfStatusAndIndexStayOnTheRecordingsTimeLine)
{
    // Four seconds, a key frame each second with a status record behind it.
    // The last index entry's stamp or a status record's stamp is damaged:
    // the span still ends with the last picture, and each status record is
    // handed out within the moments of the pictures.
    struct Case {
        const char *what;
        bool indexDamaged;
        int statusDamagedAt; // the second whose status record is stamped ahead; -1 none
        int64_t ahead;
    } cases[] = {
        {"last index entry stamped centuries back", true, -1, 0},
        {"a status record stamped days ahead", false, 1, 6 * 86400000000LL},
        {"the first status record stamped days ahead", false, 0, 6 * 86400000000LL},
        // Near enough to pass for the recording's, not for its picture's moment.
        {"a status record stamped half a minute ahead", false, 1, 30000000},
        {"the last status record stamped half a minute ahead", false, 3, 30000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        for (int s = 0; s < 4; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            file.Frame(1, true, key, SvrFileBuilder::Payload(2000, static_cast<uint8_t>(s)));
            const int64_t status = s == c.statusDamagedAt ? key + c.ahead : key;
            file.Frame(3, false, status, SvrFileBuilder::Status('A', 1500));
            file.Frame(1, false, key + 500000, SvrFileBuilder::Payload(300, 3));
        }
        file.HeaderFields().firstStamp = kBase;
        file.HeaderFields().lastStamp = kBase + 3500000;
        file.Write(PathOf());
        if (c.indexDamaged) {
            // The builder indexes the four key frames: the last entry's stamp
            // (bytes 8..15 of entry 3 behind the 56-byte header) goes bad.
            std::fstream patch(PathOf(), std::ios::binary | std::ios::in | std::ios::out);
            patch.seekp(56 + 3 * 16 + 8);
            const char bad[8] = {0, 0x40, 0, 0, 0, 0, 0, char(0x80)};
            patch.write(bad, sizeof(bad));
        }
        ASSERT_EQ(Open(PathOf()), 0);
        EXPECT_EQ(ReadWithin(kBase, kBase + 3500000, REELFMT_FRAME_STATUS, 100), 4);
    }
}

TEST_F(ZoskPlugin, IndexEntriesOutsideTheDataMoveNoStamp)
{
    // Entries naming the file's start or a place past its end, stamped far
    // off: the recorder's clock noted at them put the pictures behind them
    // ages ahead, and the span with them.
    struct Case {
        const char *what;
        uint32_t offset;
    } cases[] = {
        {"at the file's start", 0},
        {"in the index", 56},
        {"past the end", 0x7FFFFFF0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        // The index holds these two alone, not the key pictures' entries.
        file.IndexEntry(c.offset, 0x6000000000000000LL);
        file.IndexEntry(c.offset + 16, -0x5000000000000000LL);
        for (int s = 0; s < 4; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            file.Frame(1, true, key, SvrFileBuilder::Payload(600, static_cast<uint8_t>(s)));
            file.Frame(1, false, key + 500000, SvrFileBuilder::Payload(100, 1));
        }
        file.HeaderFields().indexCount = 2;
        file.HeaderFields().firstStamp = kBase;
        file.HeaderFields().lastStamp = kBase + 3500000;
        file.Write(PathOf());
        ASSERT_EQ(Open(PathOf()), 0);
        EXPECT_EQ(ReadWithin(kBase, kBase + 3500000, -1, 20), 8);
        Close();
    }
}

TEST_F(ZoskPlugin, ReadingGoesOnAtTheNextKeyFrameAfterADamagedFrameHeader)
{
    struct Case {
        const char *what;
        uint8_t fill; // the frame header's bytes
        uint32_t seed;
    } cases[] = {
        {"zeroed", 0x00, 0},
        {"all bits set", 0xFF, 0},
        {"random", 0, 777},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SvrFileBuilder file;
        std::vector<int64_t> keys;
        size_t damaged = 0;
        for (int s = 0; s < 20; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            keys.push_back(key);
            file.Frame(1, true, key, SvrFileBuilder::Payload(2000, static_cast<uint8_t>(s)));
            const size_t delta =
                file.Frame(1, false, key + 400000, SvrFileBuilder::Payload(300, 1));
            file.Frame(2, false, key + 500000, SvrFileBuilder::Payload(160, 2));
            if (s == 7)
                damaged = delta;
        }
        file.HeaderFields().firstStamp = kBase;
        file.HeaderFields().lastStamp = keys.back() + 500000;
        file.Write(PathOf());
        {
            std::fstream patch(PathOf(), std::ios::binary | std::ios::in | std::ios::out);
            uint8_t header[32];
            uint32_t seed = c.seed;
            for (uint8_t &byte : header) {
                seed = seed * 1103515245u + 12345u;
                byte = c.seed != 0 ? static_cast<uint8_t>(seed >> 16) : c.fill;
            }
            patch.seekp(static_cast<std::streamoff>(damaged));
            patch.write(reinterpret_cast<const char *>(header), sizeof(header));
        }
        ASSERT_EQ(Open(PathOf()), 0);
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        std::vector<int64_t> keysRead;
        int frames = 0;
        for (Frames f = Read(); f.result == 0 && frames < 200; f = Read(), ++frames) {
            if (f.first.dwType == REELFMT_FRAME_VIDEO_KEY)
                keysRead.push_back(StampOf(f.first));
        }
        EXPECT_EQ(keysRead, keys);
        // Only the damaged frame is lost: the sound of second 7 behind it
        // goes on while the pictures wait for the next key frame.
        EXPECT_EQ(frames, 20 * 3 - 1);
        // Steps go on from the key frame reading resumed at.
        ASSERT_EQ(Seek(keys[7]), 0);
        EXPECT_EQ(StampOf(Read().first), keys[7]);
        const Frames sound = Read();
        EXPECT_EQ(sound.first.dwType, DWORD{REELFMT_FRAME_AUDIO});
        EXPECT_EQ(StampOf(sound.first), keys[7] + 500000);
        EXPECT_EQ(StampOf(Read().first), keys[8]);
        EXPECT_EQ(StampOf(Next().first), keys[9]);
    }
}

TEST_F(ZoskPlugin, LoadsAtMost4092IndexEntries)
{
    SvrFileBuilder file;
    const size_t frame = file.Frame(1, true, kBase, SvrFileBuilder::Payload(10, 1));
    for (uint32_t i = 1; i < 4092; ++i)
        file.IndexEntry(static_cast<uint32_t>(frame), kBase + i * 1000);
    file.HeaderFields().indexCount = 5000;
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);
    EXPECT_EQ(Seek(kBase + 4091 * 1000), 0);
    EXPECT_EQ(Seek(kBase + 4091 * 1000 + 1), 1);
}

TEST_F(ZoskPlugin, DamagedIndexNeverHoldsAStep)
{
    // Index entries that point at delta frames, past the end and at offset 0.
    SvrFileBuilder file;
    file.Frame(1, true, kBase, SvrFileBuilder::Payload(10, 1));
    const size_t delta = file.Frame(1, false, kBase + 1, SvrFileBuilder::Payload(10, 2));
    file.IndexEntry(static_cast<uint32_t>(delta), kBase + 1);
    file.IndexEntry(0x7FFFFFF0u, kBase + 2);
    file.IndexEntry(0, kBase + 3);
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);
    int steps = 0;
    for (Frames f = Next(); f.result == 0 && steps < 10; f = Next()) {
        ++steps;
        // Only key frames of the recording: never the delta an entry names.
        EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    }
    EXPECT_LE(steps, 4);
    // Stepping back passes the damaged entries over as well (those outside
    // the data are no seek's).
    EXPECT_EQ(Seek(kBase + 2), 1);
    ASSERT_EQ(Seek(kBase + 1), 0);
    Read();
    for (Frames f = Prev(); f.result == 0 && steps < 20; f = Prev()) {
        ++steps;
        EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    }
}

TEST_F(ZoskPlugin, AStepBackNeverHandsOutTheKeyItStoodAt)
{
    // Damage right behind the first key picture, whose data holds the header
    // of a key picture stamped as the next one: reading takes the first
    // picture's length for damaged and goes on at that header. A step back
    // to the first entry handed the next key out again, and a player
    // stepping back for an earlier key asked for it without end.
    const auto keyInside = [](int64_t stamp) {
        std::vector<uint8_t> data = SvrFileBuilder::Payload(1100, 7);
        const uint8_t header[32] = {1, 0, 0, 0, 1,  0, 0, 0, 0,  0, 0, 0,
                                    0, 0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0};
        std::copy(std::begin(header), std::end(header), data.begin() + 100);
        for (int i = 0; i < 8; ++i)
            data[124 + i] = static_cast<uint8_t>(static_cast<uint64_t>(stamp) >> (8 * i));
        data[152] = 2; // a sound frame's tag behind its 20 bytes
        std::fill(data.begin() + 153, data.begin() + 156, 0);
        return data;
    };
    SvrFileBuilder file;
    std::vector<int64_t> keys;
    for (int s = 0; s < 4; ++s) {
        const int64_t key = kBase + s * 1000000LL;
        keys.push_back(key);
        file.Frame(1, true, key,
                   s == 0 ? keyInside(kBase + 1000000LL)
                          : SvrFileBuilder::Payload(1100, static_cast<uint8_t>(s)));
        if (s == 0)
            file.Raw(SvrFileBuilder::Payload(400, 0x5F));
        file.Frame(1, false, key + 500000, SvrFileBuilder::Payload(300, 1));
    }
    file.HeaderFields().firstStamp = kBase;
    file.HeaderFields().lastStamp = keys.back() + 500000;
    file.Write(PathOf());
    ASSERT_EQ(Open(PathOf()), 0);
    ASSERT_EQ(Seek(keys[3]), 0);
    ASSERT_EQ(StampOf(Read().first), keys[3]);
    std::vector<int64_t> stepped;
    for (Frames f = Prev(); f.result == 0 && stepped.size() < 10; f = Prev())
        stepped.push_back(StampOf(f.first));
    // Each step an earlier key, and an end within the index.
    ASSERT_FALSE(stepped.empty());
    EXPECT_EQ(stepped.front(), keys[2]);
    EXPECT_LE(stepped.size(), keys.size() - 1);
    for (size_t i = 1; i < stepped.size(); ++i)
        EXPECT_LT(stepped[i], stepped[i - 1]);
}

TEST_F(ZoskPlugin, SearchesDaysAndGroupsRecordings)
{
    const std::string day = m_temp.Sub("2015-03-07");
    m_temp.Sub("1969-12-31");
    std::vector<DayEntry> days;
    std::vector<FileGroup> groups;
    EXPECT_EQ(m_plugin->REELFMT_SearchDay(m_temp.Path().c_str(), &days, &CollectDay), 0);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(std::string(days[0].szPath), day);

    // Three channels at 12:00:00 (one of them channel 15), one 5 s later that
    // joins them by the near test, one 7 s later that does not.
    WriteClip(day + ChannelFileName('1', "20150307-120000"), 2);
    WriteClip(day + ChannelFileName('3', "20150307-120000"), 1);
    WriteClip(day + ChannelFileName('@', "20150307-120000"), 1);
    WriteClip(day + ChannelFileName('2', "20150307-120005"), 1);
    WriteClip(day + ChannelFileName('5', "20150307-120007"), 1);
    // No channel: no recording.
    WriteClip(day + ChannelFileName('0', "20150307-130000"), 1);

    EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup), 0);
    std::multiset<std::string> summary;
    for (const FileGroup &group : groups) {
        std::string line = "n=" + std::to_string(group.nCount) + " ch=";
        for (int i = 0; i < group.nCount; ++i)
            line += std::to_string(group.nChannel[i]) + ",";
        line += " " + std::to_string(group.nDuration);
        summary.insert(line);
        EXPECT_EQ(group.nAlarm, 0);
        EXPECT_EQ(group.stStart.wYear, 2015);
        EXPECT_EQ(group.stStart.wHour, 12);
    }
    const std::multiset<std::string> expected = {"n=4 ch=0,1,2,15, 1800", "n=1 ch=4, 800"};
    EXPECT_EQ(summary, expected);

    TerminalInfo terminal{};
    IOName io{};
    EXPECT_EQ(m_plugin->REELFMT_CheckFolder(m_temp.Path().c_str(), nullptr, 0, 0, &terminal, &io),
              0);
}
