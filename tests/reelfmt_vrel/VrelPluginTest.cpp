// The ".h264" plug-in through its exports, loaded as the engine loads it.
#include "BytesRead.h"
#include "CommandOutput.h"
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "SearchCollect.h"
#include "TempFolder.h"
#include "VrelFileBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The built plug-in that the fixture loads and the config test copies.
const std::string kPluginPath = BuiltPluginPath("reelfmt_vrel");

// A 32-character name: channel digit at 5, start time at 7.
std::string ChannelFileName(int channel, const std::string &hhmmss, char alarm = '0')
{
    // Always 32 characters: the channel as '1' + channel at 5, so channel 0 reads back as 0; the
    // time at 7; 'y' at 24, which reads as 25 frames a second; the alarm character at 25.
    std::string name = "REC-0" + std::string(1, static_cast<char>('1' + channel)) + "-" + hhmmss +
                       "-000000-000y" + std::string(1, alarm) + "x.h264";
    return name;
}

class VrelPlugin : public PluginFixture
{
protected:
    // Each test gets the plug-in loaded and a fresh temporary folder.
    VrelPlugin() : PluginFixture(kPluginPath) {}

    // Keys every second for `seconds` seconds, four delta frames and one
    // audio chunk between them; returns the key stamps.
    // A heavy key frame (one of 300,000 bytes) throws the seek estimate off.
    std::vector<int64_t> WriteClip(const std::string &path, int seconds, int heavyKey = -1)
    {
        // Stamps count microseconds, so a clip of n seconds runs from kBase to kBase +
        // (n-1)·1000000 + 800000. A normal second takes 5096 bytes: a 3072-byte key chunk (24 + 48
        // + 3000), four 424-byte deltas and one 328-byte audio chunk.
        VrelFileBuilder file;
        std::vector<int64_t> keys;
        for (int s = 0; s < seconds; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            keys.push_back(key);
            const size_t size = s == heavyKey ? 300000 : 3000;
            file.Key(key, VrelFileBuilder::Payload(size, static_cast<uint8_t>(s)));
            for (int d = 1; d <= 4; ++d) {
                file.Delta(key + d * 200000LL,
                           VrelFileBuilder::Payload(400, static_cast<uint8_t>(d)));
                // The audio chunk sits between the second and third delta, not right after a key.
                if (d == 2)
                    file.Audio(VrelFileBuilder::Payload(320, 9));
            }
        }
        file.Write(path);
        return keys;
    }

    static constexpr int64_t kBase = 1425731445000000LL; // 2015-03-07 12:30:45

    TempFolder m_temp;
};

} // namespace

// Checks a few exports by their pointers, then requires every defined dynamic symbol to begin with
// "REELFMT_"; rfind at 0 is a prefix test.
TEST_F(VrelPlugin, ExportsOnlyReelfmtNamesAndNoCopy)
{
    EXPECT_NE(m_plugin->REELFMT_FEOpenFile, nullptr);
    EXPECT_NE(m_plugin->REELFMT_CheckWaterMark, nullptr);
    EXPECT_EQ(m_plugin->REELFMT_FECopyFile, nullptr);
    EXPECT_EQ(m_plugin->REELFMT_SearchAlarmFile, nullptr);

    bool listed = false;
    const std::set<std::string> symbols = DefinedDynamicSymbols(kPluginPath, &listed);
    if (!listed || symbols.empty())
        GTEST_SKIP() << "nm not available";
    for (const std::string &name : symbols)
        EXPECT_EQ(name.rfind("REELFMT_", 0), 0u) << name;
}

// Each handle call answers 1 for a null handle; Initialize takes no handle and answers 0.
TEST_F(VrelPlugin, HandleFunctionsRefuseNull)
{
    FileFrame a{}, b{};
    FileInfo info{};
    EXPECT_EQ(m_plugin->REELFMT_FECloseFile(nullptr), 1);
    EXPECT_EQ(m_plugin->REELFMT_FEReadFrame(nullptr, &a, &b), 1);
    EXPECT_EQ(m_plugin->REELFMT_FEGetFileInfo(nullptr, &info), 1);
    EXPECT_EQ(m_plugin->REELFMT_FESeekBegin(nullptr), 1);
    EXPECT_EQ(m_plugin->REELFMT_Initialize(), 0);
}

// 0 accepts and 1 refuses: the name must follow a '/' or '\\' and be exactly 32 characters.
TEST_F(VrelPlugin, ChecksFileNames)
{
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {"/r/" + ChannelFileName(0, "120000"), 0},
        {"C:\\r\\" + ChannelFileName(3, "120000"), 0},
        {ChannelFileName(0, "120000"), 1},
        {"/r/REC-01-120000-000000-00y0x.h264", 1}, // 31 characters
        {"/r/REC-01-120000-000000-000y0xx.h264", 1},
        {"/r/", 1},
        {"/r/a", 1},
        {"", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_plugin->REELFMT_CheckFileName(c.path.c_str()), c.result);
    }
}

TEST_F(VrelPlugin, OpensByTheFamilyTagInEitherCase)
{
    struct Case {
        const char *family;
        int result;
    } cases[] = {{"JXB_DVR_10XX", 0}, {"jxb_dvr_10xx", 0}, {"IPC_350_62XX", 0},
                 {"ipc_350_62xx", 0}, {"IPC_350_62", 1},   {"OTHER", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        VrelFileBuilder file(c.family);
        file.Key(kBase, VrelFileBuilder::Payload(100, 1));
        const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
        file.Write(path);
        EXPECT_EQ(Open(path), c.result);
        // m_handle is set only when the open succeeds.
        EXPECT_EQ(m_handle != nullptr, c.result == 0);
    }
}

// Every case has the builder's header but no key chunk: cut to 592 or 300 bytes, a delta alone, or
// nothing behind the header.
TEST_F(VrelPlugin, RefusesFilesWithoutFrames)
{
    struct Case {
        const char *what;
        size_t size;
        bool withDelta;
    } cases[] = {{"header only", 592, false},
                 {"shorter than the header", 300, false},
                 {"no key frame", 0x10000, true},
                 {"no chunk at all", 0x10000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VrelFileBuilder file;
        if (c.withDelta)
            file.Delta(kBase, VrelFileBuilder::Payload(100, 1));
        // Cuts the file to c.size, but a file with a delta stays whole: the delta ends at 0x10000
        // + 124, so max keeps 65660 bytes.
        file.Bytes().resize(std::max(c.size, c.withDelta ? file.Size() : c.size));
        const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
        file.Write(path);
        EXPECT_EQ(Open(path), 1);
    }
    EXPECT_EQ(Open(m_temp.Path() + "missing.h264"), 1);
    // A folder path opens as nothing.
    EXPECT_EQ(Open(m_temp.Path()), 1) << "a folder is no record file";
}

TEST_F(VrelPlugin, DescribesTheFile)
{
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    // Three seconds give a last stamp of kBase + 2800000, hence the 2800 ms duration.
    const auto keys = WriteClip(path, 3);
    ASSERT_EQ(Open(path), 0);

    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    // The date comes from the header bytes 15, 3, 7, 12, 30, 45, not from the name's 2012-01-01.
    EXPECT_EQ(info.stStart.wYear, 2015);
    EXPECT_EQ(info.stStart.wMonth, 3);
    EXPECT_EQ(info.stStart.wDay, 7);
    EXPECT_EQ(info.stStart.wHour, 12);
    EXPECT_EQ(info.stStart.wMinute, 30);
    EXPECT_EQ(info.stStart.wSecond, 45);
    EXPECT_EQ(int64_t{info.llFirstStamp}, keys.front());
    EXPECT_EQ(int64_t{info.llLastStamp}, keys.back() + 800000);
    EXPECT_EQ(info.nDuration, 2800);
    // 25 comes from the 'y' at 24 of the name.
    EXPECT_EQ(info.nFrameRate, 25);
    EXPECT_EQ(info.nFormatWord1, 0);

    TerminalInfo terminal{};
    EXPECT_EQ(m_plugin->REELFMT_FEGetTerminalInfo(m_handle, &terminal), 0);
    EXPECT_STREQ(terminal.szText[0], "terminal-0");
    EXPECT_STREQ(terminal.szText[1], "terminal-1");
    EXPECT_STREQ(terminal.szText[2], "terminal-2");
    EXPECT_STREQ(terminal.szText[3], "term-3");
    EXPECT_EQ(terminal.szText[4][10], 0) << "the watermark check stays off";

    IOName io{};
    EXPECT_EQ(m_plugin->REELFMT_FEGetIOName(m_handle, &io), 0);
    // Four inputs, all unnamed.
    EXPECT_EQ(io.nCount, 4);
    EXPECT_EQ(io.szName[0][0], 0);

    WAVEFORMATEX wfx{};
    int frameBytes = 0, codec = -5, param = 0;
    // 1280 bytes a frame are 640 16-bit samples, 80 ms of 8000 Hz mono.
    ASSERT_EQ(m_plugin->REELFMT_FEGetWaveFormat(m_handle, &wfx, &frameBytes, &codec, &param), 0);
    EXPECT_EQ(codec, 0) << "no config.ini beside the plug-in";
    EXPECT_EQ(param, 1);
    EXPECT_EQ(frameBytes, 1280);
    EXPECT_EQ(wfx.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wfx.nSamplesPerSec, 8000u);
    EXPECT_EQ(wfx.wBitsPerSample, 16);
    EXPECT_EQ(wfx.nChannels, 1);
}

TEST_F(VrelPlugin, DataEndLimitsReading)
{
    VrelFileBuilder file;
    file.Key(kBase, VrelFileBuilder::Payload(100, 1));
    file.Delta(kBase + 40000, VrelFileBuilder::Payload(100, 2));
    // The offset just past the first delta; the next chunk lies behind the data end.
    const size_t end = file.Size();
    // Stale chunks behind the data end are not read.
    file.Delta(kBase + 80000, VrelFileBuilder::Payload(100, 3));
    file.DataEnd(static_cast<uint32_t>(end));
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    // The key reads first, then the delta, then 1 as if the file ended.
    EXPECT_EQ(Read().result, 0);
    const Frames delta = Read();
    EXPECT_EQ(delta.result, 0);
    EXPECT_EQ(StampOf(delta.first), kBase + 40000);
    EXPECT_EQ(Read().result, 1);
}

TEST_F(VrelPlugin, AnOlderRecordingsTailIsNotPartOfTheRecording)
{
    // A reused file: a 3-second recording over the second half of an older one.
    const std::string olderPath = m_temp.Path() + "older.h264";
    WriteClip(olderPath, 6);
    std::ifstream in(olderPath, std::ios::binary);
    const std::vector<uint8_t> older{std::istreambuf_iterator<char>(in), {}};
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    const auto keys = WriteClip(path, 3);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        // Copies from just past the middle of the older clip's chunk data, which need not fall on
        // a chunk boundary, so the appended tail starts inside a chunk.
        const size_t from = 0x10000 + (older.size() - 0x10000) / 2 + 5;
        out.write(reinterpret_cast<const char *>(older.data() + from),
                  static_cast<std::streamsize>(older.size() - from));
    }
    // The older recording's stamps lie a day before.
    std::fstream patch(path, std::ios::binary | std::ios::in | std::ios::out);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(patch), {}};
    // Starts a few bytes before the appended tail and patches each video tag from there on. Byte
    // 21 holds bits 40 to 47 of the stamp at 16, so subtracting 1 moves the stamp back 2^40
    // microseconds. Audio tags are left as they are.
    for (size_t at = fs::file_size(path) - (older.size() - 0x10000) / 2; at + 24 <= bytes.size();
         ++at) {
        if (bytes[at] == '0' && (bytes[at + 1] == '0' || bytes[at + 1] == '1') &&
            bytes[at + 2] == 'i' && bytes[at + 3] == 'p')
            bytes[at + 21] = static_cast<uint8_t>(bytes[at + 21] - 1); // about 12 days back
    }
    patch.seekp(0);
    patch.write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    patch.close();

    ASSERT_EQ(Open(path), 0);
    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    // First stamp, last stamp and duration match the 3-second clip alone.
    EXPECT_EQ(int64_t{info.llFirstStamp}, keys.front());
    EXPECT_EQ(int64_t{info.llLastStamp}, keys.back() + 800000);
    EXPECT_EQ(info.nDuration, 2800);

    // Reading ends with the recording's last picture.
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    int64_t lastVideo = 0;
    int frames = 0;
    int olderFrames = 0;
    // The cap of 100 frames makes a reader that never stops fail instead of hanging.
    for (Frames f = Read(); f.result == 0 && frames < 100; f = Read()) {
        ++frames;
        olderFrames += StampOf(f.first) < keys.front() ? 1 : 0;
        // Types up to REELFMT_FRAME_VIDEO_DELTA count as pictures here.
        if (f.first.dwType <= REELFMT_FRAME_VIDEO_DELTA)
            lastVideo = StampOf(f.first);
    }
    // Three seconds of one key, four deltas and one audio chunk each.
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(olderFrames, 0);
    EXPECT_EQ(lastVideo, keys.back() + 800000);
}

TEST_F(VrelPlugin, ASeekNeverLandsOnAKeyTagInsideAnotherChunk)
{
    // The last picture's data holds the bytes of a whole key chunk of an
    // older recording (an hour earlier), as a reused card can leave them: a
    // seek that scans for key tags must not take it for the recording's.
    VrelFileBuilder stray;
    // A key chunk stamped an hour before kBase, taken whole from behind the stray builder's
    // header.
    stray.Key(kBase - 3600000000LL, VrelFileBuilder::Payload(300, 5));
    const std::vector<uint8_t> strayKey(stray.Bytes().begin() + 0x10000, stray.Bytes().end());
    VrelFileBuilder file;
    std::vector<int64_t> keys;
    for (int s = 0; s < 3; ++s) {
        const int64_t key = kBase + s * 1000000LL;
        keys.push_back(key);
        file.Key(key, VrelFileBuilder::Payload(3000, static_cast<uint8_t>(s)));
        for (int d = 1; d <= 4; ++d) {
            std::vector<uint8_t> data = VrelFileBuilder::Payload(400, static_cast<uint8_t>(d));
            if (s == 2 && d == 4)
                data.insert(data.begin() + 100, strayKey.begin(), strayKey.end());
            file.Delta(key + d * 200000LL, data);
        }
    }
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    ASSERT_EQ(int64_t{info.llFirstStamp}, keys.front());
    ASSERT_EQ(int64_t{info.llLastStamp}, keys.back() + 800000);

    // The first key, the last key, a time inside the last second and the last stamp: each seek
    // must deliver a key frame inside the span.
    for (const int64_t at :
         {keys.front(), keys.back(), keys.back() + 500000, keys.back() + 800000}) {
        SCOPED_TRACE(at - kBase);
        ASSERT_EQ(Seek(at), 0);
        const Frames f = Read();
        ASSERT_EQ(f.result, 0);
        EXPECT_EQ(f.first.dwType, unsigned{REELFMT_FRAME_VIDEO_KEY});
        EXPECT_GE(StampOf(f.first), int64_t{info.llFirstStamp});
        EXPECT_LE(StampOf(f.first), int64_t{info.llLastStamp});
    }
}

TEST_F(VrelPlugin, OpeningReadsTheRecordingNotTheOlderTailBehindIt)
{
    // A 3-second recording without a data end over 150 MB of an older one.
    const std::string alonePath = m_temp.Path() + ChannelFileName(0, "123045");
    const auto keys = WriteClip(alonePath, 3);
    VrelFileBuilder older;
    for (int s = 0; s < 60; ++s) {
        // Sixty seconds stamped a day before kBase.
        const int64_t key = kBase - 86400000000LL + s * 1000000LL;
        older.Key(key, VrelFileBuilder::Payload(3000, 1));
        for (int d = 1; d <= 4; ++d)
            older.Delta(key + d * 200000LL, VrelFileBuilder::Payload(400, 2));
    }
    // Cut in the middle of a chunk, as where the newer recording ended.
    const std::string tail(older.Bytes().begin() + 0x10000 + 5, older.Bytes().end());
    const std::string path = m_temp.Path() + ChannelFileName(1, "123045");
    // The same recording under a channel-1 name, then grown with the older tail.
    fs::copy_file(alonePath, path);
    AppendUntil(path, tail, 150LL << 20);

    const long long before = ProcessBytesRead();
    // A negative count means the process read count is unavailable.
    if (before < 0)
        GTEST_SKIP() << "the kernel keeps no read count";
    // Baseline: bytes read to open the recording alone, closed again before the measured open.
    ASSERT_EQ(Open(alonePath), 0);
    const long long alone = ProcessBytesRead() - before;
    Close();

    const long long start = ProcessBytesRead();
    ASSERT_EQ(Open(path), 0);
    const long long withTail = ProcessBytesRead() - start;
    // Informational output only; nothing checks it.
    std::printf("bytes read to open: %lld alone, %lld over a %lld-byte older tail\n", alone,
                withTail, static_cast<long long>(fs::file_size(path) - fs::file_size(alonePath)));
    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    // The last stamp is the recording's and not the older tail's.
    EXPECT_EQ(int64_t{info.llLastStamp}, keys.back() + 800000);
    // About what the recording holds: its bytes and a window or two.
    EXPECT_LT(withTail, static_cast<long long>(fs::file_size(alonePath)) + (256 << 10));
}

TEST_F(VrelPlugin, ReadsVideoStatusAndAudioInFileOrder)
{
    VrelFileBuilder file;
    VrelGps gps;
    gps.speed = 6543;
    gps.unit = 2;
    gps.latDeg = 22;
    gps.latMin = 33;
    gps.latFrac = 4444;
    gps.lonDeg = 113;
    gps.lonMin = 55;
    gps.lonFrac = 66666;
    // With 5 digits, 4444 reads as 0.04444 minutes and 66666 as 0.66666.
    gps.digits = 5;
    gps.ns = 'S';
    gps.ew = 'W';
    gps.course = 181;
    gps.gsensor = true;
    gps.gx = -3;
    gps.gy = 4;
    gps.gz = 64;
    const auto keyData = VrelFileBuilder::Payload(5000, 1);
    file.Key(kBase, keyData, gps);
    file.Audio(VrelFileBuilder::Payload(320, 2));
    file.Delta(kBase + 40000, VrelFileBuilder::Payload(700, 3));
    VrelGps noFix;
    noFix.status = 'V';
    noFix.speed = 500;
    file.Key(kBase + 1000000, VrelFileBuilder::Payload(900, 4), noFix);
    // extLength 0 writes no extension, so this key carries no status and no back distance.
    file.Key(kBase + 2000000, VrelFileBuilder::Payload(900, 5), gps, 0);
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);

    // A key chunk with an extension: the video frame and its status record.
    Frames f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(StampOf(f.first), kBase);
    // Asserted so the memcmp below never reads past the delivered data.
    ASSERT_EQ(f.first.dwLength, keyData.size());
    EXPECT_EQ(std::memcmp(f.first.pData, keyData.data(), keyData.size()), 0);
    EXPECT_EQ(f.second.dwType, unsigned(REELFMT_FRAME_STATUS));
    EXPECT_EQ(StampOf(f.second), kBase);
    // 72 bytes because a sensor is present: 48 for the head and GPS block, then 24 for the sensor.
    ASSERT_EQ(f.second.dwLength, 72u);
    GpsStatusRecord record{};
    std::memcpy(&record, f.second.pData, f.second.dwLength);
    EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR);
    EXPECT_EQ(record.wLength, 72);
    GpsInfo info{};
    std::memcpy(&info, record.blocks, sizeof(info));
    EXPECT_EQ(info.nValid, 1);
    EXPECT_EQ(info.nSpeedUnit, 2);
    EXPECT_EQ(info.wSpeed, 6543);
    EXPECT_EQ(info.wCourse, 181);
    // 'S' and 'W' make both coordinates negative.
    EXPECT_NEAR(info.dLatitude, -(22 + (33 + 0.04444) / 60), 1e-12);
    EXPECT_NEAR(info.dLongitude, -(113 + (55 + 0.66666) / 60), 1e-12);
    GSensorInfo sensor{};
    std::memcpy(&sensor, record.blocks + sizeof(GpsInfo), sizeof(sensor));
    EXPECT_EQ(sensor.x, -3);
    EXPECT_EQ(sensor.y, 4);
    EXPECT_EQ(sensor.z, 64);
    EXPECT_EQ(sensor.scale, 0);

    // Audio takes the stamp of the last video frame.
    f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_AUDIO));
    EXPECT_EQ(f.first.dwLength, 320u);
    // The audio chunk header holds no stamp, and it is expected to carry kBase from the key before
    // it.
    EXPECT_EQ(StampOf(f.first), kBase);
    // A zero length means no second frame came with this one.
    EXPECT_EQ(f.second.dwLength, 0u);

    // A delta frame without extension yields one frame.
    f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_DELTA));
    EXPECT_EQ(f.first.dwLength, 700u);
    EXPECT_EQ(f.second.dwLength, 0u);

    // Without a fix the GPS block is all zero, speed included.
    f = Read();
    ASSERT_EQ(f.result, 0);
    // A 'V' key still gets a 48-byte record; only its GPS block is cleared, including the speed of
    // 500.
    ASSERT_EQ(f.second.dwLength, 48u);
    std::memcpy(&record, f.second.pData, f.second.dwLength);
    EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS);
    std::memcpy(&info, record.blocks, sizeof(info));
    const GpsInfo zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);

    // A key chunk without extension: no status record.
    f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(f.second.dwLength, 0u);

    EXPECT_EQ(Read().result, 1);
    // SeekBegin rewinds so that the next read starts at the first key again.
    EXPECT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    EXPECT_EQ(StampOf(Read().first), kBase);
}

TEST_F(VrelPlugin, SkipsJunkBetweenChunksAndReadsChunksAcrossBufferFills)
{
    VrelFileBuilder file;
    file.Key(kBase, VrelFileBuilder::Payload(100, 1));
    // 0x11 is outside '0' to '?', so no tag can appear inside the junk.
    file.Junk(700000, 0x11); // more than one buffer of bytes without a tag
    const auto big = VrelFileBuilder::Payload(400000, 2);
    // 400024 bytes with the header, expected whole and unchanged.
    file.Delta(kBase + 40000, big);
    file.Delta(kBase + 80000, VrelFileBuilder::Payload(200000, 3));
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    EXPECT_EQ(Read().result, 0);
    Frames f = Read();
    ASSERT_EQ(f.result, 0);
    ASSERT_EQ(f.first.dwLength, big.size());
    EXPECT_EQ(std::memcmp(f.first.pData, big.data(), big.size()), 0);
    f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(StampOf(f.first), kBase + 80000);
    EXPECT_EQ(Read().result, 1);
}

TEST_F(VrelPlugin, DamagedChunkLengthsEndReadingWithoutOverrun)
{
    // Three ways a declared length can be wrong: wrapping past 32 bits, larger than the read
    // buffer, or more bytes than the file holds (5048 declared, 100 present).
    struct Case {
        const char *what;
        uint32_t videoLength;
        uint16_t extLength;
        size_t bytesBehind;
    } cases[] = {
        // 24 + ext + video wraps to 40 in 32 bits.
        {"length that wraps in 32 bits", 0xFFFFFFF0u, 0x20, 64},
        {"larger than the read buffer", 600000, 0, 16},
        {"cut off by the end of the file", 5000, 48, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VrelFileBuilder file;
        file.Key(kBase, VrelFileBuilder::Payload(100, 1));
        // The damaged chunk is a key one second after the good one.
        file.RawVideo('0', kBase + 1000000, c.videoLength, c.extLength, c.bytesBehind);
        const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
        file.Write(path);
        ASSERT_EQ(Open(path), 0);
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        // The good key reads, then reading stops with 1 instead of delivering the damaged chunk.
        EXPECT_EQ(Read().result, 0);
        EXPECT_EQ(Read().result, 1);
        // Stepping reads the damaged key chunk whole into the buffer: refused.
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        EXPECT_EQ(Next().result, 0);
        EXPECT_EQ(Next().result, 1);
    }
}

TEST_F(VrelPlugin, APictureWhoseLengthLostABitIsLostNotCut)
{
    // 600 with bit 9 cleared: read as whole, picture 2 would be cut, and
    // picture 3 refers to it. Both wait for the key frame, picture 4.
    VrelFileBuilder file;
    std::vector<size_t> at;
    // Keys at 0 and 4 with deltas between them, each carrying 600 bytes of picture, 40 ms apart.
    for (int i = 0; i < 6; ++i) {
        const auto payload = VrelFileBuilder::Payload(600, static_cast<uint8_t>(i));
        const int64_t stamp = kBase + i * 40000;
        at.push_back(i % 4 == 0 ? file.Key(stamp, payload) : file.Delta(stamp, payload));
    }
    // Byte 9 is the second byte of the 32-bit length at 8. Clearing 0x02 there clears bit 9, so
    // 600 (0x258) reads as 88 (0x58).
    file.Bytes()[at[2] + 9] &= ~0x02; // the video length field at +8
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    std::vector<int64_t> pictures;
    for (Frames f = Read(); f.result == 0 && pictures.size() < 10; f = Read())
        pictures.push_back((StampOf(f.first) - kBase) / 40000);
    // Pictures 2 and 3 are left out and reading resumes at key 4.
    EXPECT_EQ(pictures, (std::vector<int64_t>{0, 1, 4, 5}));
}

TEST_F(VrelPlugin, ShortStatusExtensionIsNotReadPastItsEnd)
{
    VrelFileBuilder file;
    VrelGps gps;
    gps.gsensor = true;
    gps.speed = 1234;
    // Extensions of 10, 30 and 44 bytes. 10 stops before the digit count at 28, so there is no
    // fix; 30 covers the GPS fields; 44 reaches the sensor flag at 43, which makes the record 72
    // bytes.
    struct Case {
        size_t extLength;
        int valid;
        WORD flags;
        size_t recordLength;
    } cases[] = {{10, 0, GPS_STATUS_HAS_GPS, 48},
                 {30, 1, GPS_STATUS_HAS_GPS, 48},
                 {44, 1, GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR, 72}};
    for (const Case &c : cases)
        file.Key(kBase + static_cast<int64_t>(c.extLength) * 1000, VrelFileBuilder::Payload(50, 1),
                 gps, c.extLength);
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "extension of " << c.extLength);
        const Frames f = Read();
        ASSERT_EQ(f.result, 0);
        EXPECT_EQ(f.first.dwLength, 50u);
        ASSERT_EQ(f.second.dwLength, c.recordLength);
        GpsStatusRecord record{};
        std::memcpy(&record, f.second.pData, f.second.dwLength);
        EXPECT_EQ(record.wFlags, c.flags);
        GpsInfo info{};
        std::memcpy(&info, record.blocks, sizeof(info));
        EXPECT_EQ(info.nValid, c.valid);
    }
}

TEST_F(VrelPlugin, SeeksToAKeyFrameNearTheTime)
{
    constexpr int64_t kAny = -1;
    // Every case writes a 30-second clip, so its last stamp is kBase + 29800000.
    const int64_t last = kBase + 29 * 1000000LL + 800000;
    struct Case {
        const char *what;
        int heavyKey;
        int64_t time;
        int result;
        int64_t key; // kAny: any key within a second
    } cases[] = {
        {"first stamp", -1, kBase, 0, kBase},
        {"middle", -1, kBase + 12300000, 0, kAny},
        {"just before a key", -1, kBase + 19900000, 0, kAny},
        {"last stamp", -1, last, 0, kBase + 29000000},
        {"before the file", -1, kBase - 1, 1, 0},
        {"past the last stamp", -1, last + 1, 1, 0},
        // The estimate lands seconds early: the seek walks forward.
        {"walk forward", 0, kBase + 5100000, 0, kBase + 5000000},
        // The estimate lands in the last key frame: the seek walks back.
        {"walk back", 29, kBase + 20100000, 0, kBase + 21000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
        // heavyKey makes one key chunk 300000 bytes: key 0 at the start or key 29 at the end.
        WriteClip(path, 30, c.heavyKey);
        ASSERT_EQ(Open(path), 0);
        // Times before the first stamp or past the last one answer 1.
        ASSERT_EQ(Seek(c.time), c.result);
        if (c.result != 0)
            continue;
        const Frames f = Read();
        ASSERT_EQ(f.result, 0);
        EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
        // Whatever key is delivered, it lies within one second of the time asked.
        EXPECT_LE(std::llabs(StampOf(f.first) - c.time), 1000000);
        if (c.key != kAny) {
            EXPECT_EQ(StampOf(f.first), c.key);
        }
        // Reading goes on from the key.
        EXPECT_EQ(StampOf(Read().first), StampOf(f.first) + 200000);
    }
}

// One key and one audio chunk, so first and last stamp are both kBase, a span of zero.
TEST_F(VrelPlugin, SeekWorksWhenFirstAndLastStampsAreEqual)
{
    VrelFileBuilder file;
    file.Key(kBase, VrelFileBuilder::Payload(100, 1));
    file.Audio(VrelFileBuilder::Payload(64, 2));
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(Seek(kBase), 0);
    const Frames f = Read();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(StampOf(f.first), kBase);
    // One microsecond past the last stamp is out of range.
    EXPECT_EQ(Seek(kBase + 1), 1);
}

TEST_F(VrelPlugin, StepsBetweenKeyFrames)
{
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    const auto keys = WriteClip(path, 5);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    Frames f;
    // Reads up to the first delta after key 2.
    do {
        f = Read();
        ASSERT_EQ(f.result, 0);
    } while (StampOf(f.first) != keys[2] + 200000);

    // "Backward" gives the next key frames: the first step from the current
    // chunk, then one by one to the end.
    f = Next();
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(f.first.dwLength, 3000u);
    EXPECT_EQ(StampOf(f.first), keys[3]);
    EXPECT_EQ(f.second.dwType, unsigned(REELFMT_FRAME_STATUS));
    EXPECT_EQ(StampOf(f.second), keys[3]);
    EXPECT_EQ(StampOf(Next().first), keys[4]);
    // Past the last key a step answers 1.
    EXPECT_EQ(Next().result, 1);

    // After a step, reading delivers that key frame again, then what follows.
    ASSERT_EQ(Seek(keys[1]), 0);
    const auto landed = std::find(keys.begin(), keys.end(), StampOf(Read().first));
    // The seek may land on any key near keys[1]; this check makes sure keys[k + 2] exists below.
    ASSERT_TRUE(landed < keys.end() - 2) << "the seek lands on a key near the time";
    const size_t k = static_cast<size_t>(landed - keys.begin());
    // The first step repeats the key the read just delivered.
    EXPECT_EQ(StampOf(Next().first), keys[k]);
    EXPECT_EQ(StampOf(Next().first), keys[k + 1]);
    f = Read();
    EXPECT_EQ(StampOf(f.first), keys[k + 1]);
    EXPECT_EQ(f.first.dwType, unsigned(REELFMT_FRAME_VIDEO_KEY));
    EXPECT_EQ(StampOf(Read().first), keys[k + 1] + 200000);

    // "Forward" gives the previous key frames by the back distances; the
    // first one the key at or after the current chunk.
    f = Prev();
    ASSERT_EQ(f.result, 0);
    // After key k+1 and its first delta were read, the first backward step gives key k+2.
    EXPECT_EQ(StampOf(f.first), keys[k + 2]);
    EXPECT_EQ(f.second.dwType, unsigned(REELFMT_FRAME_STATUS));
    // Once stepping backward, a forward step is refused.
    EXPECT_EQ(Next().result, 1) << "no forward step while stepping back";
    // j runs from k+1 down to 0.
    for (size_t j = k + 2; j-- > 0;)
        EXPECT_EQ(StampOf(Prev().first), keys[j]);
    // Nothing lies before key 0.
    EXPECT_EQ(Prev().result, 1);
    f = Read();
    // Reading resumes at the key the last step delivered, and forward steps work again.
    EXPECT_EQ(StampOf(f.first), keys[0]);
    EXPECT_EQ(Next().result, 0);
}

TEST_F(VrelPlugin, StepBackAtTheEndFindsTheLastKey)
{
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    const auto keys = WriteClip(path, 3);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    // Reads up to the end of the file.
    while (Read().result == 0) {
    }
    EXPECT_EQ(StampOf(Prev().first), keys[2]);
    EXPECT_EQ(StampOf(Prev().first), keys[1]);
    // Back at the beginning, a step starts there, whichever way it went.
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    // After SeekBegin, a step in either direction starts at key 0.
    EXPECT_EQ(StampOf(Next().first), keys[0]);
    EXPECT_EQ(StampOf(Next().first), keys[1]);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    EXPECT_EQ(StampOf(Prev().first), keys[0]);
    EXPECT_EQ(Prev().result, 1);
}

TEST_F(VrelPlugin, StepsPassOverKeyFramesTheyCannotUse)
{
    // Five key frames a second apart; key frame 2 cannot be read whole into
    // the read buffer, or key frame 3's back distance points into a delta.
    // A step passes over what it cannot use and stops short of nothing.
    struct Damage {
        const char *what;
        std::vector<int> later;   // steps from the beginning
        std::vector<int> earlier; // steps back from the end
    } const damages[] = {
        {"key chunk too large to read", {0, 1, 3, 4}, {4, 3, 1, 0}},
        {"back distance into a delta", {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        // The damage is chosen by the case text.
        const bool tooLarge = std::string(d.what) == "key chunk too large to read";
        VrelFileBuilder file;
        std::vector<size_t> keyAt, deltaAt;
        for (int s = 0; s < 5; ++s) {
            const int64_t key = kBase + s * 1000000LL;
            const size_t size = tooLarge && s == 2 ? 600000 : 3000;
            keyAt.push_back(file.Key(key, VrelFileBuilder::Payload(size, uint8_t(s))));
            for (int n = 1; n <= 4; ++n)
                deltaAt.push_back(
                    file.Delta(key + n * 200000LL, VrelFileBuilder::Payload(400, uint8_t(n))));
        }
        if (!tooLarge) {
            // The back distance sits 32 bytes into the key chunk's status
            // extension, which follows its 24-byte header.
            const uint32_t back = uint32_t(keyAt[3] - deltaAt[5]);
            for (int i = 0; i < 4; ++i)
                file.Bytes()[keyAt[3] + 24 + 32 + size_t(i)] = uint8_t(back >> (8 * i));
        }
        const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
        file.Write(path);
        ASSERT_EQ(Open(path), 0);
        // A key's number is its whole seconds after kBase.
        auto keyNumber = [](const Frames &f) { return int((StampOf(f.first) - kBase) / 1000000); };
        std::vector<int> later, earlier;
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        // At most 8 steps, so a stepping loop that never ends still finishes.
        for (Frames f = Next(); f.result == 0 && later.size() < 8; f = Next())
            later.push_back(keyNumber(f));
        EXPECT_EQ(later, d.later);
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        while (Read().result == 0) {
        }
        for (Frames f = Prev(); f.result == 0 && earlier.size() < 8; f = Prev())
            earlier.push_back(keyNumber(f));
        EXPECT_EQ(earlier, d.earlier);
        // Closed before the next case rewrites the same file.
        Close();
    }
}

TEST_F(VrelPlugin, RejectsPathsLongerThanTheRecordField)
{
    // The path comes to 260 characters: 25 for the temporary folder with its '/', 101 and 102 for
    // the two levels, 32 for the name.
    const std::string folder = m_temp.Sub(std::string(100, 'a') + "/" + std::string(101, 'b'));
    const std::string path = folder + ChannelFileName(0, "123045");
    ASSERT_GE(path.size(), size_t(MAX_PATH));
    WriteClip(path, 1);
    // Refused even though the file is a valid clip.
    EXPECT_EQ(Open(path), 1);
}

TEST_F(VrelPlugin, SearchesDaysAndChecksFolders)
{
    const std::string root = m_temp.Path();
    // Only "2015-03-07" and "2015-03-08-extra" are expected as days; "2051-01-01" and "2015-3-09"
    // are not.
    const std::string day = m_temp.Sub("2015-03-07");
    m_temp.Sub("2015-03-08-extra");
    m_temp.Sub("2051-01-01");
    m_temp.Sub("2015-3-09");
    WriteClip(day + ChannelFileName(0, "123045"), 1);

    std::vector<DayEntry> days;
    EXPECT_EQ(m_plugin->REELFMT_SearchDay(root.c_str(), &days, &CollectDay), 0);
    ASSERT_EQ(days.size(), 2u);
    // Sorted by day, so the checks below do not depend on the order the search reports in.
    std::sort(days.begin(), days.end(),
              [](const DayEntry &a, const DayEntry &b) { return a.nDay < b.nDay; });
    EXPECT_EQ(days[0].nYear, 2015);
    EXPECT_EQ(days[0].nMonth, 3);
    EXPECT_EQ(days[0].nDay, 7);
    // szPath is the day folder with its trailing '/'.
    EXPECT_EQ(std::string(days[0].szPath), day);
    EXPECT_EQ(days[1].nDay, 8);

    TerminalInfo terminal{};
    IOName io{};
    // The root holds a record file one level down, whose header texts and inputs come back.
    EXPECT_EQ(m_plugin->REELFMT_CheckFolder(root.c_str(), nullptr, 0, 0, &terminal, &io), 0);
    EXPECT_STREQ(terminal.szText[0], "terminal-0");
    EXPECT_EQ(io.nCount, 4);

    // A date folder that links back to its parent is walked once.
    TempFolder other;
    // The link makes other/2015-03-09 the folder itself.
    fs::create_directory_symlink(other.Path(), other.Path() + "2015-03-09");
    std::ofstream(other.Path() + "H20150307-120000abc1.svr") << "not ours";
    // 1, because no record file of this plug-in is found there.
    EXPECT_EQ(m_plugin->REELFMT_CheckFolder(other.Path().c_str(), nullptr, 0, 0, &terminal, &io),
              1);
}

TEST_F(VrelPlugin, GroupsChannelFilesIntoRecordings)
{
    const std::string day = m_temp.Sub("2015-03-07");
    // Nine channels at 12:00:00: eight make one recording, the ninth its own.
    for (int channel = 0; channel < 9; ++channel)
        WriteClip(day + ChannelFileName(channel, "120000"), 1);
    // 10 seconds apart still belongs together, 11 seconds does not.
    WriteClip(day + ChannelFileName(0, "130000", '1'), 2);
    WriteClip(day + ChannelFileName(1, "130010"), 1);
    // 130010 is 10 seconds after 130000 and 130011 is 11.
    WriteClip(day + ChannelFileName(2, "130011"), 1);
    // A channel file that does not open drops its recording, and the search
    // says so.
    std::ofstream(day + ChannelFileName(5, "140000")) << "damaged";

    std::vector<FileGroup> groups;
    // A recording with a member that cannot be opened is left out and the search returns
    // REELFMT_DAMAGED_LEFT_OUT; the 14:00:00 recording had only that file.
    EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup),
              REELFMT_DAMAGED_LEFT_OUT);
    std::multiset<std::string> summary;
    for (const FileGroup &group : groups) {
        // One line per group: start, member count, alarm and the channel list.
        std::string line =
            std::to_string(group.stStart.wHour) + ":" + std::to_string(group.stStart.wMinute) +
            ":" + std::to_string(group.stStart.wSecond) + " n=" + std::to_string(group.nCount) +
            " alarm=" + std::to_string(group.nAlarm) + " ch=";
        for (int i = 0; i < group.nCount; ++i) {
            line += std::to_string(group.nChannel[i]);
            EXPECT_EQ(fs::path(group.szPath[i]).parent_path().string() + "/", day);
        }
        // Slots from nCount up to 16 must be zero.
        for (int i = group.nCount; i < 16; ++i) {
            EXPECT_EQ(group.szPath[i][0], 0);
            EXPECT_EQ(group.nChannel[i], 0);
        }
        // The header's date replaces the name's 2012-01-01.
        EXPECT_EQ(group.stStart.wYear, 2015);
        EXPECT_EQ(group.ioName.nCount, 4);
        summary.insert(line);
    }
    // The start comes from the file header (12:30:45) and the duration from
    // the stamps; the members show by their channels.
    const std::multiset<std::string> expected = {
        "12:30:45 n=8 alarm=0 ch=01234567", "12:30:45 n=1 alarm=0 ch=8",
        "12:30:45 n=2 alarm=1 ch=01", "12:30:45 n=1 alarm=0 ch=2"};
    // Every group shows 12:30:45 because all clips share the builder's header start; alarm 1 comes
    // from channel 0's name at 13:00:00.
    EXPECT_EQ(summary, expected);
}

TEST(VrelPluginConfig, ReadsConfigIniBesideItsOwnFile)
{
    // A copy of the plug-in in a folder of its own, with its "config.ini".
    TempFolder folder;
    // Copied into a folder of its own so that a config.ini can sit beside it.
    const std::string copy = folder.Sub("plugin/reelfmt_vrel") + "libreelfmt_vrel.so";
    fs::copy_file(kPluginPath, copy);
    // With AudioType=2 the codec is expected to be 1, where DescribesTheFile gets 0 with no
    // config.ini.
    std::ofstream(folder.Path() + "plugin/reelfmt_vrel/config.ini") << "[AUDIO]\nAudioType=2\n";
    const std::string path = folder.Path() + ChannelFileName(0, "123045");
    VrelFileBuilder file;
    file.Key(1000000, VrelFileBuilder::Payload(10, 1));
    file.Write(path);

    // Loaded directly instead of through the fixture, so the answers come from this copy and not
    // from kPluginPath.
    PluginLoader plugin(copy);
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    void *handle = nullptr;
    ASSERT_EQ(plugin.REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle), 0);
    WAVEFORMATEX wfx{};
    int frameBytes = 0, codec = 0, param = 0;
    plugin.REELFMT_FEGetWaveFormat(handle, &wfx, &frameBytes, &codec, &param);
    EXPECT_EQ(codec, 1);
    EXPECT_EQ(param, 1);
    EXPECT_EQ(frameBytes, 1280);
    EXPECT_EQ(wfx.nSamplesPerSec, 8000u);
    plugin.REELFMT_FECloseFile(handle);
}

// The engine reads a channel on its thread while seeks and steps come from
// another; the reader's lock keeps each call whole.
TEST_F(VrelPlugin, OneReaderUsedFromTwoThreads)
{
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    const auto keys = WriteClip(path, 6);
    ASSERT_EQ(Open(path), 0);
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> badFrames{0};
    // On any failure the reader rewinds and goes on; it counts frames of an unknown type or with a
    // stamp outside the clip's span.
    std::thread reader([&] {
        while (!stop) {
            FileFrame first{}, second{};
            if (m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second) != 0) {
                m_plugin->REELFMT_FESeekBegin(m_handle);
                continue;
            }
            if (first.dwType > REELFMT_FRAME_STATUS || StampOf(first) < keys.front() ||
                StampOf(first) > keys.back() + 800000)
                ++badFrames;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Aims 300 ms into each second in turn; every third round also steps forward and every
        // fifth steps back.
        Seek(keys[static_cast<size_t>(i) % keys.size()] + 300000);
        if (i % 3 == 0)
            Next();
        if (i % 5 == 0)
            Prev();
    }
    // The reader is stopped and joined before its count is checked.
    stop = true;
    reader.join();
    EXPECT_EQ(badFrames.load(), 0);
}

TEST_F(VrelPlugin, TheSpanNeverRunsBackwards)
{
    // A stray byte at the data start, the recording's first key chunk with
    // junk behind it, two seconds of a recording an hour later, then the
    // recording's own chain: the walk from the first key tag goes on in the
    // recording's chain, reading from the data start in the later one. The
    // span ran backwards, and every picture counted as the recording's.
    VrelFileBuilder file;
    // One zero byte, so the first key tag does not start the data at 0x10000.
    file.Junk(1, 0);
    file.Key(kBase, VrelFileBuilder::Payload(1110, 1));
    // 131 zero bytes behind the first key.
    file.Junk(131, 0);
    const int64_t later = kBase + 3600000000LL;
    // Three deltas of the later recording with no key of their own.
    for (int d = 2; d <= 4; ++d)
        file.Delta(later + d * 200000LL, VrelFileBuilder::Payload(30, static_cast<uint8_t>(d)));
    for (int s = 1; s <= 2; ++s) {
        file.Key(later + s * 1000000LL, VrelFileBuilder::Payload(600, static_cast<uint8_t>(s)));
        for (int d = 1; d <= 4; ++d)
            file.Delta(later + s * 1000000LL + d * 200000LL,
                       VrelFileBuilder::Payload(30, static_cast<uint8_t>(d)));
    }
    // The recording's own seconds 1 and 2 follow the later recording's chunks.
    for (int s = 1; s <= 2; ++s) {
        file.Key(kBase + s * 1000000LL, VrelFileBuilder::Payload(600, static_cast<uint8_t>(s)));
        for (int d = 1; d <= 4; ++d)
            file.Delta(kBase + s * 1000000LL + d * 200000LL,
                       VrelFileBuilder::Payload(30, static_cast<uint8_t>(d)));
    }
    const std::string path = m_temp.Path() + ChannelFileName(0, "123045");
    file.Write(path);
    ASSERT_EQ(Open(path), 0);
    FileInfo info{};
    ASSERT_EQ(m_plugin->REELFMT_FEGetFileInfo(m_handle, &info), 0);
    // The first stamp must not come after the last.
    EXPECT_LE(int64_t{info.llFirstStamp}, int64_t{info.llLastStamp});
    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    int pictures = 0;
    for (Frames f = Read(); f.result == 0 && pictures < 100; f = Read()) {
        if (f.first.dwType != REELFMT_FRAME_VIDEO_KEY &&
            f.first.dwType != REELFMT_FRAME_VIDEO_DELTA)
            continue;
        ++pictures;
        EXPECT_GE(StampOf(f.first), int64_t{info.llFirstStamp});
        // A second of slack past the last stamp is allowed.
        EXPECT_LE(StampOf(f.first), int64_t{info.llLastStamp} + 1000000);
    }
    // At least one picture must be read.
    EXPECT_GE(pictures, 1);
}
