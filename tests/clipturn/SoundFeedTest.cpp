// The sound of a playing recording through the real output library on SDL's
// disk driver, paced in real time as a sound card would be. Every sample the
// device played after sound-on is compared: the non-silent ones must be one
// unbroken run of the recording's audio, no sample repeated or skipped.
// Silence may stand anywhere between them: before the first sample, and
// wherever the feed fell behind (a refill that comes up short plays silence
// behind what it got, never sound it played before). Across a seek, from
// where the seek flushed the wave player, the device plays the new place only.
#include "AudioDecoder.h"
#include "EngineTestPeer.h"
#include "GlasspanOutput.h"
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "WavePlayerTestPeer.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

using Pcm = std::vector<int16_t>;
using Packets = std::vector<std::vector<uint8_t>>;

constexpr int kSeconds = 6;
// Matching this many samples at the start pins the place in the recording.
constexpr size_t kAnchorSamples = 64;

// SeekWhileOn: while playing, and a seek follows. FeedHeldBack: while
// playing, and then the channel is kept from reading until the feed has run
// dry.
enum class Start { WhilePlaying, AfterSeek, WhilePaused, SeekWhileOn, FeedHeldBack };

// What the device played, silence included, the samples of one of the wave
// player's buffers, and the first sample of the place a seek went to (none
// without a seek).
struct Heard {
    Pcm pcm;
    size_t bufferSamples = 0;
    std::optional<size_t> seekSample;
};

struct Codec {
    const char *name;
    recwriter::AudioKind kind;
    int rate;
    int voiceMode;
};

// Sound enough to place and compare: the tests want more than a second of
// it, and a quarter of a second after a seek.
size_t EnoughSound(const Codec &codec)
{
    return size_t(codec.rate) * 3 / 2;
}

class SoundFeedTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        BindGlasspanOutput();
        folder.emplace();
        root = folder->Root();
        CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
    }
    static void TearDownTestSuite()
    {
        CReelfmtMgr::DeleteInstance();
        folder.reset();
    }
    void SetUp() override
    {
        if (CReelfmtMgr::GetInstance()->GetPluginNames().find("libreelfmt_kzw.so") ==
            std::string::npos)
            GTEST_SKIP() << "the .grec plug-in is not built";
    }

    static recwriter::PathList Write(const Codec &codec, int index, int channels = 4)
    {
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            root / ("rec" + std::to_string(index)), {2026, 3, 7, 10, index, 0}, kSeconds, channels);
        plan.width = 176;
        plan.height = 144;
        plan.audio = codec.kind;
        plan.audioRate = codec.rate;
        plan.toneHz = 300.0;
        plan.toneSweepHz = 400.0;
        if (codec.kind == recwriter::AudioKind::Voice)
            plan.voice = recwriter::ChipVoiceEncoder(codec.voiceMode);
        return recwriter::WriteGrecRecording(plan);
    }

    static std::unique_ptr<CMulPlay> Open(const recwriter::PathList &files)
    {
        std::vector<std::array<char, MAX_PATH>> paths(files.size());
        std::vector<int> numbers(files.size());
        std::vector<HWND> windows(files.size(), 0);
        for (size_t i = 0; i < files.size(); ++i) {
            snprintf(paths[i].data(), MAX_PATH, "%s", files[i].c_str());
            numbers[i] = int(i);
        }
        auto player = std::make_unique<CMulPlay>();
        if (player->Open(nullptr, reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                         numbers.data(), windows.data(), int(files.size()), nullptr, 0, 0) != 0)
            return nullptr;
        return player;
    }

    // The audio frames of channel 0 as the channel queues them, and the codec.
    static Packets AudioFrames(const recwriter::PathList &files, int *codec, int *parameter)
    {
        auto player = Open({files[0]});
        if (!player)
            return {};
        CPlayer *channel = player->GetChannel(0);
        WAVEFORMATEX format{};
        int frameBytes = 0;
        channel->GetFile()->GetWaveFormat(&format, &frameBytes, codec, parameter);
        SeekAndWait(*player, 0);
        CMulPlayTestPeer::SetClock(*player, player->GetEnd());
        for (int i = 0; i < 1000 && !channel->IsAtEnd(); ++i)
            CPlayerTestPeer::Step(*channel);
        Packets out;
        std::vector<uint8_t> data(CWave::kFrameBufferBytes);
        QueuedFrame frame;
        while (CPlayerTestPeer::AudioQueue(*channel).Pop(&frame, data.data(), int(data.size())) ==
               1)
            out.emplace_back(data.begin(), data.begin() + frame.length);
        return out;
    }

    // For each picture of a file in file order, the lengths of the sound
    // records stored behind it up to the next picture; entry 0 holds those
    // before the first picture. Status records are left out.
    static std::vector<std::vector<int>> SoundBehindPictures(const fs::path &file)
    {
        std::vector<std::vector<int>> out(1);
        auto player = Open({file});
        if (!player)
            return {};
        CReelfmt *reader = player->GetChannel(0)->GetFile();
        reader->SeekBegin();
        FileFrame records[2] = {};
        while (reader->ReadFrame(&records[0], &records[1]) == 0) {
            for (const FileFrame &r : records) {
                if (r.dwLength == 0)
                    continue;
                if (r.dwType == REELFMT_FRAME_VIDEO_KEY || r.dwType == REELFMT_FRAME_VIDEO_DELTA)
                    out.emplace_back();
                else if (r.dwType == REELFMT_FRAME_AUDIO)
                    out.back().push_back(int(r.dwLength));
            }
            std::memset(records, 0, sizeof records);
        }
        return out;
    }

    // What a fresh decoder makes of the frames from first on.
    static Pcm Decode(const Packets &frames, size_t first, int codec, int parameter,
                      size_t enough = SIZE_MAX)
    {
        std::unique_ptr<CADEC> decoder = CreateAudioDecoder(codec, parameter);
        Pcm out;
        std::vector<int16_t> pcm(CWave::kPcmBufferBytes / 2);
        for (size_t i = first; i < frames.size() && out.size() < enough; ++i) {
            int count = CWave::kPcmBufferBytes;
            decoder->Decode(frames[i].data(), int(frames[i].size()), pcm.data(), &count);
            out.insert(out.end(), pcm.begin(), pcm.begin() + std::max(count, 0));
        }
        return out;
    }

    // The sound without its silent samples. The device plays silence before
    // sound is on, after it is closed, and wherever the feed fell behind on a
    // busy machine; none of that skips or repeats anything of the recording,
    // so the comparisons leave it out (on both sides alike).
    static Pcm WithoutSilence(Pcm pcm)
    {
        pcm.erase(std::remove(pcm.begin(), pcm.end(), int16_t(0)), pcm.end());
        return pcm;
    }

    // Sound samples (silence left out) the device wrote to played from byte from on.
    static size_t SoundSamplesIn(const fs::path &played, std::streamoff from)
    {
        std::ifstream in(played, std::ios::binary);
        in.seekg(from);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        size_t count = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t sample;
            std::memcpy(&sample, &bytes[i], sizeof sample);
            count += sample != 0;
        }
        return count;
    }

    // Plays the recording, switches channel 0's sound on as start says and
    // returns what the device played in the following listen time, and on
    // until it has played soundSamples of sound (after the seek, where there
    // is one): on a busy machine the feed falls behind and the device plays
    // silence meanwhile.
    static Heard Record(const recwriter::PathList &files, Start start, const fs::path &played,
                        size_t soundSamples, std::chrono::milliseconds listen = 2000ms)
    {
        auto player = Open(files);
        if (!player)
            return {};
        setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
        player->Play();
        // Sound switched on while the clock still waits for the first
        // pictures stays paused until they are shown; on a slow machine that
        // wait can outlast any fixed sleep, so the play is taken as started
        // only once the clock runs.
        EXPECT_TRUE(WaitFor([&] { return !player->IsAwaitingFirstPictures(); }, 60s))
            << "the first pictures never came";
        std::this_thread::sleep_for(200ms);
        if (start == Start::AfterSeek) {
            SeekAndWait(*player, 2000);
            std::this_thread::sleep_for(100ms);
        }
        if (start == Start::WhilePaused)
            player->Pause(1);
        CPlayer *channel = player->GetChannel(0);
        channel->SoundOn();
        EXPECT_TRUE(CPlayerTestPeer::WaitForSoundDevice(*channel));
        // The stream the switch installed.
        CWavePlayer *wave = CPlayerTestPeer::WavePlayer(*channel);
        if (start == Start::WhilePaused) {
            std::this_thread::sleep_for(300ms);
            player->Pause(0);
        }
        // Where the device was when the seek had been made, should the seek
        // not have flushed the wave player.
        int64_t pulledAfterSeek = -1;
        if (start == Start::SeekWhileOn) {
            // The old place's sound must have reached the device before the seek.
            EXPECT_TRUE(WaitFor(
                [&] { return !wave->IsPaused() && CWavePlayerTestPeer::PulledBytes(*wave) > 0; },
                60s))
                << "the device never played";
            std::this_thread::sleep_for(700ms);
            SeekAndWait(*player, 3500);
            pulledAfterSeek = CWavePlayerTestPeer::PulledBytes(*wave);
        }
        // What the device wrote before the seek; a buffer of it may still follow.
        std::streamoff soundFrom = 0;
        if (start == Start::SeekWhileOn) {
            std::error_code noFile;
            const auto size = fs::file_size(played, noFile);
            soundFrom = noFile ? 0 : std::streamoff(size);
        }
        if (start == Start::FeedHeldBack) {
            // The device must be playing before the feed is held back: a
            // device still paused would wait for the clock thread, which
            // needs the lock held below.
            EXPECT_TRUE(WaitFor(
                [&] { return !wave->IsPaused() && CWavePlayerTestPeer::PulledBytes(*wave) > 0; },
                60s))
                << "the device never played";
            // A step holds this lock: the channel reads nothing meanwhile. The
            // second short refill in a row has found the queue empty.
            std::lock_guard<CMutexLock> held(channel->StepLock());
            EXPECT_TRUE(WaitFor([&] { return CWavePlayerTestPeer::ShortRefills(*wave) >= 2; }, 60s))
                << "the feed never ran dry";
        }
        std::this_thread::sleep_for(listen);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (SoundSamplesIn(played, soundFrom) < soundSamples &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        // Closed, the device has written all it took from the player. (The
        // sound switch would close it on the closer's thread, and let the
        // wave player go with it.)
        Output().WVStopWave(wave);
        const int64_t pulled = CWavePlayerTestPeer::PulledBytes(*wave);
        const int bufferBytes = CWavePlayerTestPeer::BufferBytes(*wave);
        // The seek's place in the bytes the device took: with the sound
        // switched on after it, all of them.
        std::optional<int64_t> seekAt;
        if (start == Start::AfterSeek)
            seekAt = 0;
        if (start == Start::SeekWhileOn) {
            seekAt = CWavePlayerTestPeer::FlushedAt(*wave);
            if (*seekAt < 0) {
                ADD_FAILURE() << "the seek left the old place's sound in the wave player";
                seekAt = pulledAfterSeek;
            }
        }
        channel->SoundOff();
        player->CloseAll();

        std::ifstream in(played, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        Heard heard;
        heard.bufferSamples = size_t(bufferBytes) / 2;
        heard.pcm.resize(bytes.size() / 2);
        std::memcpy(heard.pcm.data(), bytes.data(), heard.pcm.size() * 2);
        // The file starts with what SDL played before the player was asked.
        if (pulled > int64_t(bytes.size())) {
            ADD_FAILURE() << "the device took " << pulled << " bytes, the file holds "
                          << bytes.size();
            return heard;
        }
        const size_t lead = bytes.size() - size_t(pulled);
        if (seekAt)
            heard.seekSample = (lead + size_t(*seekAt)) / 2;
        return heard;
    }

    // How many of the heard samples (silence left out) follow the recording
    // from the frame where they start; 0 when no frame starts them.
    static size_t RunOfTheRecording(const Pcm &heard, const Packets &frames, int codecId,
                                    int parameter)
    {
        // A fresh decoder starts on the first frame that was heard: find it.
        size_t first = frames.size();
        for (size_t k = 0; k < frames.size() && first == frames.size(); ++k) {
            const Pcm head =
                WithoutSilence(Decode(frames, k, codecId, parameter, kAnchorSamples + 4096));
            if (head.size() >= kAnchorSamples && heard.size() >= kAnchorSamples &&
                std::equal(head.begin(), head.begin() + kAnchorSamples, heard.begin()))
                first = k;
        }
        if (first == frames.size())
            return 0;
        const Pcm expected = WithoutSilence(Decode(frames, first, codecId, parameter));
        // Sample by sample until the device was closed.
        size_t same = 0;
        while (same < heard.size() && same < expected.size() && heard[same] == expected[same])
            ++same;
        return same;
    }

    // The heard samples (silence left out) are one run of the recording from
    // the frame where they start, to the last one.
    static void ExpectOneRunOfTheRecording(const Pcm &heard, const Packets &frames, int codecId,
                                           int parameter)
    {
        const size_t same = RunOfTheRecording(heard, frames, codecId, parameter);
        ASSERT_GT(same, 0u) << "the first sound heard is not in the recording";
        if (same == heard.size())
            return;
        // Where the sound went on from, should it be sound heard before.
        const auto broken = heard.begin() + ptrdiff_t(same);
        const auto rest = broken + ptrdiff_t(std::min(kAnchorSamples, heard.size() - same));
        const auto from = std::search(heard.begin(), broken, broken, rest);
        ADD_FAILURE() << "sound broken after " << same << " of " << heard.size() << " samples; "
                      << (from != broken ? "it goes back " + std::to_string(broken - from) +
                                               " samples and plays them again"
                                         : std::string("what follows was not heard before it"));
    }

    // The longest run of silent samples between the first and the last sound.
    static size_t LongestSilenceWithin(const Pcm &pcm)
    {
        size_t longest = 0, run = 0;
        bool sound = false;
        for (const int16_t sample : pcm) {
            if (sample != 0) {
                if (sound)
                    longest = std::max(longest, run);
                sound = true;
                run = 0;
            } else {
                ++run;
            }
        }
        return longest;
    }

    static std::optional<TempFolder> folder;
    static fs::path root;
};

std::optional<TempFolder> SoundFeedTest::folder;
fs::path SoundFeedTest::root;

} // namespace

TEST_F(SoundFeedTest, SoundAfterSoundOnIsOneUnbrokenRunOfTheRecording)
{
    const Codec codecs[] = {
        {"G.711 mu-law", recwriter::AudioKind::G711Mu, 8000, 0},
        {"G.711 A-law", recwriter::AudioKind::G711A, 8000, 0},
        {"AAC", recwriter::AudioKind::Aac, 16000, 0},
        {"G.726 40 kbit/s", recwriter::AudioKind::Voice, 8000, recwriter::kVoiceModeG726_40},
        {"IMA ADPCM", recwriter::AudioKind::Voice, 8000, recwriter::kVoiceModeDvi4},
    };
    const std::pair<Start, const char *> starts[] = {
        {Start::WhilePlaying, "while playing"},
        {Start::AfterSeek, "after a seek"},
        {Start::WhilePaused, "while paused, then resumed"},
        {Start::SeekWhileOn, "while playing, then a seek"},
    };
    int index = 0;
    for (const Codec &codec : codecs) {
        SCOPED_TRACE(codec.name);
        const recwriter::PathList files = Write(codec, index);
        int codecId = -1, parameter = 0;
        const Packets frames = AudioFrames(files, &codecId, &parameter);
        ASSERT_GT(frames.size(), size_t(kSeconds * 10));
        for (const auto &[start, how] : starts) {
            SCOPED_TRACE(how);
            const fs::path played = root / ("played" + std::to_string(index++) + ".raw");
            const Heard recorded = Record(files, start, played, EnoughSound(codec));
            // Before and after the seek (where there is one), each a run of
            // its own: the seek goes to a frame of its own place.
            const auto seekAt =
                recorded.pcm.begin() +
                ptrdiff_t(std::min(recorded.seekSample.value_or(0), recorded.pcm.size()));
            const std::pair<Pcm, const char *> parts[] = {
                {WithoutSilence(Pcm(recorded.pcm.begin(), seekAt)), "before the seek"},
                {WithoutSilence(Pcm(seekAt, recorded.pcm.end())),
                 recorded.seekSample ? "after the seek" : "all of it"},
            };
            ASSERT_GT(parts[0].first.size() + parts[1].first.size(), size_t(codec.rate))
                << "less than a second of sound";
            if (start == Start::SeekWhileOn) {
                EXPECT_GT(parts[1].first.size(), size_t(codec.rate / 4))
                    << "next to no sound after the seek";
            }
            for (const auto &[heard, part] : parts) {
                if (heard.size() < kAnchorSamples)
                    continue; // too little to place in the recording
                SCOPED_TRACE(part);
                ExpectOneRunOfTheRecording(heard, frames, codecId, parameter);
            }
        }
    }
}

// The feed runs dry on purpose: the channel cannot read while the device
// plays on, so refills come up short. They play silence behind what they
// got, and the sound goes on where it stopped once the channel reads again:
// nothing is played twice. AAC (large buffers) and G.711 with one block of
// 320 samples behind every picture of a single channel.
TEST_F(SoundFeedTest, AFeedThatRunsDryPlaysSilenceAndNothingAgain)
{
    const std::pair<Codec, int> cases[] = {
        {{"AAC", recwriter::AudioKind::Aac, 16000, 0}, 4},
        {{"G.711 mu-law, one channel", recwriter::AudioKind::G711Mu, 8000, 0}, 1},
    };
    int index = 5;
    for (const auto &[codec, channels] : cases) {
        SCOPED_TRACE(codec.name);
        const recwriter::PathList files = Write(codec, index, channels);
        int codecId = -1, parameter = 0;
        const Packets frames = AudioFrames(files, &codecId, &parameter);
        ASSERT_GT(frames.size(), size_t(kSeconds * 10));
        const fs::path played = root / ("held-back" + std::to_string(index++) + ".raw");
        const Heard recorded = Record(files, Start::FeedHeldBack, played, EnoughSound(codec));

        EXPECT_GE(LongestSilenceWithin(recorded.pcm), recorded.bufferSamples)
            << "no buffer of silence where the feed ran dry";
        const Pcm heard = WithoutSilence(recorded.pcm);
        ASSERT_GT(heard.size(), size_t(codec.rate)) << "less than a second of sound";
        ExpectOneRunOfTheRecording(heard, frames, codecId, parameter);
    }
}

// One channel of G.711 with one block of 320 samples (40 ms) behind every
// picture at 25 pictures a second, the sound switched on 200 ms into play:
// every sample the device played is the recording's, in order. Silence may
// stand between them; nothing is played twice or left out.
TEST_F(SoundFeedTest, OneChannelWithABlockBehindEveryPicturePlaysEachSampleOnce)
{
    const Codec codecs[] = {
        {"G.711 mu-law", recwriter::AudioKind::G711Mu, 8000, 0},
        {"G.711 A-law", recwriter::AudioKind::G711A, 8000, 0},
    };
    int index = 10;
    for (const Codec &codec : codecs) {
        SCOPED_TRACE(codec.name);
        const recwriter::PathList files = Write(codec, index, 1);
        ASSERT_EQ(files.size(), 1u);
        const std::vector<std::vector<int>> behind = SoundBehindPictures(files[0]);
        ASSERT_EQ(behind.size(), size_t(kSeconds * 25 + 2));
        EXPECT_TRUE(behind[0].empty()) << "sound before the first picture";
        for (size_t i = 1; i < behind.size(); ++i)
            ASSERT_EQ(behind[i], std::vector<int>{320}) << "behind picture " << i - 1;

        int codecId = -1, parameter = 0;
        const Packets frames = AudioFrames(files, &codecId, &parameter);
        const fs::path played = root / ("one-channel" + std::to_string(index++) + ".raw");
        const Heard recorded =
            Record(files, Start::WhilePlaying, played, EnoughSound(codec), 2500ms);
        const Pcm heard = WithoutSilence(recorded.pcm);
        ASSERT_GT(heard.size(), size_t(codec.rate)) << "less than a second of sound";
        ExpectOneRunOfTheRecording(heard, frames, codecId, parameter);
    }
}
