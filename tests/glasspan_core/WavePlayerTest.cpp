// The wave player on SDL's disk driver: what the device played is read back
// from the file the driver writes.
#include "TempFolderTest.h"
#include "WaitFor.h"
#include "WavePlayerTestPeer.h"
#include "common/LogWriter.h"
#include "core/CWavePlayer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

WAVEFORMATEX Pcm(int channels, int bits, int rate = 8000)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// The owner's side: writes a running byte pattern that never holds 0x00 or
// 0x80 (so silence is told apart), and records every call.
struct Source {
    std::mutex lock;
    std::vector<Bytes> calls; // bytes written by each call, in order
    std::atomic<int> callCount{0};
    std::atomic<bool> forbidden{false}; // set while no call may happen
    std::atomic<int> violations{0};
    std::function<int(int)> bytesToWrite = [](int asked) { return asked; };
    std::function<uint8_t(size_t)> pattern = [](size_t i) {
        return static_cast<uint8_t>(1 + i % 120); // 1..120
    };
    size_t produced = 0;

    static int Write(void *buffer, int bytes, void *user)
    {
        auto *self = static_cast<Source *>(user);
        if (self->forbidden)
            ++self->violations;
        std::lock_guard<std::mutex> guard(self->lock);
        const int n = self->bytesToWrite(bytes);
        Bytes data(static_cast<size_t>(n));
        for (auto &b : data)
            b = self->pattern(self->produced++);
        std::memcpy(buffer, data.data(), data.size());
        self->calls.push_back(std::move(data));
        ++self->callCount;
        return n;
    }
    std::vector<Bytes> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

class WavePlayerTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    Bytes PlayedFile() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream as the player sent it. SDL plays silence of its own while a
    // device is open but not yet started, and the player sends silence from
    // the moment Stop begins until the device is closed (what was still queued
    // is dropped). Both are cut off, so that the result starts with the
    // player's two first buffers and ends with the last data byte played.
    Bytes Played(int bufferBytes, uint8_t silence) const
    {
        const Bytes file = PlayedFile();
        size_t lead = 0;
        while (lead < file.size() && file[lead] == silence)
            ++lead;
        const size_t first = 2 * static_cast<size_t>(bufferBytes);
        if (lead < first || lead == file.size())
            return file;
        size_t end = file.size();
        while (end > lead && file[end - 1] == silence)
            --end;
        return Bytes(file.begin() + static_cast<ptrdiff_t>(lead - first),
                     file.begin() + static_cast<ptrdiff_t>(end));
    }
    size_t PlayedSize() const
    {
        std::error_code ec;
        const auto size = fs::file_size(m_file, ec);
        return ec ? 0 : static_cast<size_t>(size);
    }
    const fs::path m_file = m_root / "played.raw";
};

// What the device must have played: two buffers of silence, then each
// call's bytes with silence behind them up to the buffer size.
Bytes ModelStream(const std::vector<Bytes> &calls, int bufferBytes, uint8_t silence)
{
    Bytes out(2 * static_cast<size_t>(bufferBytes), silence);
    for (const Bytes &call : calls) {
        out.insert(out.end(), call.begin(), call.end());
        out.insert(out.end(), bufferBytes - call.size(), silence);
    }
    return out;
}

void ExpectPrefixOf(const Bytes &played, const Bytes &model)
{
    ASSERT_LE(played.size(), model.size()) << "more played than was written";
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], model[i]) << "at byte " << i;
}

TEST_F(WavePlayerTest, PlaysTwoSilentBuffersThenTheCallbackDataInOrder)
{
    struct Case {
        int channels, bits, bufferBytes;
    } cases[] = {{1, 16, 1280}, {2, 16, 4096}, {1, 8, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bit");
        fs::remove(m_file);
        Source source;
        CWavePlayer player;
        const WAVEFORMATEX format = Pcm(c.channels, c.bits);
        player.SetFormat(&format, c.bufferBytes);
        player.SetWriteCallback(&source, &Source::Write);
        ASSERT_EQ(player.Play(), 1);
        EXPECT_EQ(player.OutputState(), CWavePlayer::kPlaying);
        ASSERT_TRUE(WaitFor([&] { return source.callCount >= 8; }, std::chrono::seconds(20)));
        player.Stop();
        source.forbidden = true; // no call once Stop has returned
        EXPECT_EQ(player.OutputState(), CWavePlayer::kClosed);
        const int callsAtStop = source.callCount;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(source.callCount, callsAtStop);
        EXPECT_EQ(source.violations, 0);

        const uint8_t silence = c.bits == 8 ? 0x80 : 0x00;
        const Bytes played = Played(c.bufferBytes, silence);
        ASSERT_GE(played.size(), size_t(2 * c.bufferBytes));
        for (int i = 0; i < 2 * c.bufferBytes; ++i)
            ASSERT_EQ(played[i], silence) << i;
        ExpectPrefixOf(played, ModelStream(source.Calls(), c.bufferBytes, silence));
    }
}

// A short refill never plays what its buffer held before: from the first
// short refill on, silence stands behind the bytes it got.
TEST_F(WavePlayerTest, ShortRefillsPlaySilenceBehindTheirBytes)
{
    const int bufferBytes = 1280;
    Source source;
    std::atomic<int> calls{0};
    // Four full buffers first, so both buffers hold data in their tails.
    source.bytesToWrite = [&](int asked) { return calls++ < 4 ? asked : asked / 2; };
    CWavePlayer player;
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, bufferBytes);
    player.SetWriteCallback(&source, &Source::Write);
    ASSERT_EQ(player.Play(), 1);
    // Call k's data is played as stream buffer k + 2; call k comes once stream
    // buffer k has been played, so 12 calls have seen buffer 11 out.
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= 12; }, std::chrono::seconds(20)));
    EXPECT_GT(CWavePlayerTestPeer::ShortRefills(player), 0);
    player.Stop();

    const auto callLog = source.Calls();
    const Bytes played = Played(bufferBytes, 0x00);
    ExpectPrefixOf(played, ModelStream(callLog, bufferBytes, 0x00));
    ASSERT_GE(played.size(), size_t(10 * bufferBytes));
    // The model's rule, spelled out on the played bytes: buffer k + 2 of the
    // stream is the refill by call k.
    for (int k = 2; k < 8; ++k) {
        SCOPED_TRACE(k);
        const auto at = played.begin() + (2 + k) * bufferBytes;
        const Bytes head(at, at + bufferBytes / 2), tail(at + bufferBytes / 2, at + bufferBytes);
        EXPECT_EQ(head, Bytes(callLog[k].begin(), callLog[k].begin() + bufferBytes / 2));
        EXPECT_EQ(tail, k < 4 ? Bytes(callLog[k].begin() + bufferBytes / 2, callLog[k].end())
                              : Bytes(bufferBytes / 2, 0x00))
            << (k < 4 ? "a full refill" : "a short refill");
    }
}

// A flush (the owner seeks) drops what both buffers hold. From where the
// device was at the flush, nothing written before it is played, also while
// the refills after it come up short.
TEST_F(WavePlayerTest, FlushDropsWhatWasWrittenBefore)
{
    // Paced closer to real time, so that the flush usually falls between
    // short refills; what is checked holds either way.
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    const int bufferBytes = 1280;
    Source source;
    std::atomic<bool> shortRefills{false};
    std::atomic<bool> afterFlush{false};
    source.bytesToWrite = [&](int asked) { return shortRefills ? asked / 2 : asked; };
    // Bytes written before the flush are 1..100, after it 101..120.
    source.pattern = [&](size_t i) {
        return static_cast<uint8_t>(afterFlush ? 101 + i % 20 : 1 + i % 100);
    };
    CWavePlayer player;
    player.Flush(); // closed: nothing
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, bufferBytes);
    player.SetWriteCallback(&source, &Source::Write);
    ASSERT_EQ(player.Play(), 1);
    const auto waitForCalls = [&](int more) {
        const int target = source.callCount + more;
        return WaitFor([&] { return source.callCount >= target; }, std::chrono::seconds(20));
    };
    ASSERT_TRUE(waitForCalls(4));
    shortRefills = true;
    ASSERT_TRUE(waitForCalls(1));
    afterFlush = true; // before the flush: bytes written meanwhile are dropped with the rest
    player.Flush();
    ASSERT_TRUE(waitForCalls(6));
    shortRefills = false;
    ASSERT_TRUE(waitForCalls(4));
    player.Stop();

    const Bytes file = PlayedFile();
    const int64_t pulled = CWavePlayerTestPeer::PulledBytes(player);
    const int64_t flushedAt = CWavePlayerTestPeer::FlushedAt(player);
    ASSERT_LE(pulled, int64_t(file.size()));
    ASSERT_GE(flushedAt, 0);
    const size_t lead = file.size() - size_t(pulled);
    size_t newBytes = 0;
    for (size_t i = lead + size_t(flushedAt); i < file.size(); ++i) {
        ASSERT_TRUE(file[i] == 0 || file[i] > 100)
            << "byte " << i - lead << " was written before the flush at " << flushedAt;
        newBytes += file[i] != 0;
    }
    EXPECT_GT(newBytes, size_t(4 * bufferBytes)) << "the feed does not go on after the flush";
}

TEST_F(WavePlayerTest, PausePlaysSilenceWithoutCallingBack)
{
    const int bufferBytes = 1280;
    Source source;
    CWavePlayer player;
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, bufferBytes);
    player.SetWriteCallback(&source, &Source::Write);
    ASSERT_EQ(player.Play(), 1);
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= 3; }, std::chrono::seconds(20)));

    player.SetPause(1);
    source.forbidden = true;
    EXPECT_TRUE(player.IsPaused());
    const int callsAtPause = source.callCount;
    const size_t sizeAtPause = PlayedSize();
    // The file trails what was played by the writer's buffer (a few kB).
    ASSERT_TRUE(WaitFor([&] { return PlayedSize() >= sizeAtPause + size_t(12 * bufferBytes); },
                        std::chrono::seconds(20)));
    EXPECT_EQ(source.callCount, callsAtPause);
    EXPECT_EQ(source.violations, 0);
    source.forbidden = false;
    player.SetPause(0);
    ASSERT_TRUE(
        WaitFor([&] { return source.callCount >= callsAtPause + 3; }, std::chrono::seconds(20)));
    player.Stop();

    // Whole buffers of silence stand where the pause was; the other buffers,
    // in order, are the callback's data.
    const Bytes played = Played(bufferBytes, 0x00);
    Bytes data;
    int silentBuffers = 0;
    const Bytes silence(bufferBytes, 0x00);
    for (size_t at = 0; at + bufferBytes <= played.size(); at += bufferBytes) {
        const Bytes chunk(played.begin() + at, played.begin() + at + bufferBytes);
        if (chunk == silence)
            ++silentBuffers;
        else
            data.insert(data.end(), chunk.begin(), chunk.end());
    }
    EXPECT_GE(silentBuffers, 2 + 4);
    Bytes written;
    for (const Bytes &call : source.Calls())
        written.insert(written.end(), call.begin(), call.end());
    ASSERT_LE(data.size(), written.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin()));
}

// The owner may pause from inside its own callback (the refill is running on
// that thread): the call must not wait for itself, and no call follows.
TEST_F(WavePlayerTest, PauseFromInsideTheCallback)
{
    Source source;
    CWavePlayer player;
    std::atomic<int> calls{0};
    source.bytesToWrite = [&](int asked) {
        if (++calls == 3)
            player.SetPause(1);
        return asked;
    };
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, 1280);
    player.SetWriteCallback(&source, &Source::Write);
    ASSERT_EQ(player.Play(), 1);
    ASSERT_TRUE(WaitFor([&] { return player.IsPaused(); }, std::chrono::seconds(20)));
    const size_t sizeAtPause = PlayedSize();
    ASSERT_TRUE(
        WaitFor([&] { return PlayedSize() >= sizeAtPause + 12 * 1280; }, std::chrono::seconds(20)));
    EXPECT_EQ(source.callCount, 3);
    player.SetPause(0);
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= 5; }, std::chrono::seconds(20)));
    player.Stop();
}

TEST(WavePlayerVolume, ApplyVolumeScalesSamples)
{
    struct Case {
        int bits;
        Bytes in;
        uint32_t volume;
        Bytes want;
    } cases[] = {
        // 16-bit little endian: 1000, -1000, 32767, -32768.
        {16,
         {0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F, 0x00, 0x80},
         0xFFFF,
         {0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F, 0x00, 0x80}},
        // at 0x7FFF: 499, -499, 16383, -16383 (toward zero)
        {16,
         {0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F, 0x00, 0x80},
         0x7FFF,
         {0xF3, 0x01, 0x0D, 0xFE, 0xFF, 0x3F, 0x01, 0xC0}},
        {16, {0xE8, 0x03, 0x18, 0xFC}, 0, {0, 0, 0, 0}},
        // 8-bit unsigned around 0x80.
        {8, {0x80, 0xE4, 0x1C, 0xFF, 0x00}, 0x7FFF, {0x80, 0xB1, 0x4F, 0xBF, 0x41}},
        {8, {0xE4, 0x00}, 0, {0x80, 0x80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bit, volume " << c.volume);
        Bytes samples = c.in;
        CWavePlayer::ApplyVolume(samples.data(), static_cast<int>(samples.size()), c.bits,
                                 c.volume);
        EXPECT_EQ(samples, c.want);
    }
}

TEST_F(WavePlayerTest, VolumeScalesWhatIsPlayed)
{
    Source source;
    std::atomic<bool> armed{false};
    // Silence until armed, then the sample 1000 throughout.
    source.pattern = [&](size_t i) -> uint8_t {
        if (!armed)
            return 0;
        return (i % 2 == 0) ? 0xE8 : 0x03;
    };
    CWavePlayer player;
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, 1280);
    player.SetWriteCallback(&source, &Source::Write);
    player.SetVolume(10); // closed: not taken
    EXPECT_EQ(player.Volume(), 0xFFFFu);
    ASSERT_EQ(player.Play(), 1);
    player.SetVolume(100);
    EXPECT_EQ(player.Volume(), 0xFFFFu);
    player.SetVolume(50);
    EXPECT_EQ(player.Volume(), 0x7FFFu);
    const int callsBeforeData = source.callCount;
    armed = true;
    // A call's data is played two buffers after it was written.
    ASSERT_TRUE(
        WaitFor([&] { return source.callCount >= callsBeforeData + 6; }, std::chrono::seconds(20)));
    player.Stop();
    EXPECT_EQ(player.Volume(), 0x7FFFu) << "the volume survives Stop";

    const Bytes played = PlayedFile();
    int scaled = 0;
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        const int sample = static_cast<int16_t>(played[i] | played[i + 1] << 8);
        if (sample == 0)
            continue;
        ASSERT_EQ(sample, 499) << "at byte " << i;
        ++scaled;
    }
    EXPECT_GT(scaled, 1000);
}

TEST_F(WavePlayerTest, StateRulesAndRefusedFormats)
{
    Source source;
    CWavePlayer player;
    player.Stop(); // closed: nothing
    EXPECT_EQ(player.OutputState(), CWavePlayer::kClosed);
    EXPECT_EQ(player.BufferBytes(), 1280);

    // Zero format (the initial one) and unsupported ones are refused.
    player.SetWriteCallback(&source, &Source::Write);
    EXPECT_EQ(player.Play(), 0);
    for (const WAVEFORMATEX &bad : {Pcm(1, 24), Pcm(0, 16), Pcm(1, 16, 0)}) {
        player.SetFormat(&bad, 1280);
        EXPECT_EQ(player.Play(), 0);
    }
    const WAVEFORMATEX good = Pcm(1, 16);
    player.SetFormat(&good, 0);
    EXPECT_EQ(player.Play(), 0) << "no buffer size";
    EXPECT_EQ(player.OutputState(), CWavePlayer::kClosed);
    EXPECT_EQ(source.callCount, 0);

    player.SetFormat(&good, 640);
    ASSERT_EQ(player.Play(), 1);
    EXPECT_EQ(player.Play(), 0) << "already playing";
    const WAVEFORMATEX stereo = Pcm(2, 16);
    player.SetFormat(&stereo, 2048); // for the next Play only
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= 3; }, std::chrono::seconds(20)));
    player.Stop();
    for (const Bytes &call : source.Calls())
        ASSERT_EQ(call.size(), 640u);
    EXPECT_EQ(PlayedSize() % 2, 0u);

    fs::remove(m_file);
    const int before = source.callCount;
    ASSERT_EQ(player.Play(), 1);
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= before + 2; }, std::chrono::seconds(20)));
    player.Close();
    const auto calls = source.Calls();
    EXPECT_EQ(calls.back().size(), 2048u);
}

TEST_F(WavePlayerTest, DeviceThatCannotOpenLeavesTheStreamSilentAndIsLogged)
{
    const fs::path logFolder =
        fs::path(CORVANE_BUILD_DIR) / "tests" / ("Log_wave_" + std::to_string(::getpid()));
    CLogWriter::Instance()->SetFolder(logFolder.filename().c_str(), "glasspan_test", FALSE);
    CLogWriter::Instance()->SetLevel(2);

    const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Source source;
    CWavePlayer player;
    const WAVEFORMATEX format = Pcm(1, 16);
    player.SetFormat(&format, 1280);
    player.SetWriteCallback(&source, &Source::Write);
    const int result = player.Play();
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(player.OutputState(), CWavePlayer::kClosed);
    EXPECT_EQ(source.callCount, 0);

    const std::string logPath = CLogWriter::Instance()->CurrentFilePath();
    CLogWriter::Instance()->CloseFile();
    std::ifstream in(logPath);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("cannot open the sound device"), std::string::npos) << logPath;
    fs::remove_all(logFolder);

    // A later Play tries again.
    ASSERT_EQ(player.Play(), 1);
    ASSERT_TRUE(WaitFor([&] { return source.callCount >= 1; }, std::chrono::seconds(20)));
    player.Stop();
}

} // namespace
