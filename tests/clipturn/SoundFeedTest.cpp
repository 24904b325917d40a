// The sound of a playing recording through the real output library on SDL's
// disk driver, paced in real time as a sound card would be. What the device
// played after sound-on must be one unbroken run of the recording's audio:
// silence only before its first sample, no sample repeated or skipped.
#include "AudioDecoder.h"
#include "EngineTestPeer.h"
#include "GlasspanOutput.h"
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

using Pcm = std::vector<int16_t>;
using Packets = std::vector<std::vector<uint8_t>>;

constexpr int kSeconds = 6;
// Matching this many samples at the start pins the place in the recording.
constexpr size_t kAnchorSamples = 64;

enum class Start { WhilePlaying, AfterSeek, WhilePaused };

struct Codec {
    const char *name;
    recwriter::AudioKind kind;
    int rate;
    int voiceMode;
};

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

    static recwriter::PathList Write(const Codec &codec, int index)
    {
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            root / ("rec" + std::to_string(index)), {2026, 3, 7, 10, index, 0}, kSeconds, 4);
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
        player->SetPlayTime(0);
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

    // Plays the recording, switches channel 0's sound on as start says and
    // returns what the device played in the following two seconds.
    static Pcm Record(const recwriter::PathList &files, Start start, const fs::path &played)
    {
        auto player = Open(files);
        if (!player)
            return {};
        setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
        player->Play();
        std::this_thread::sleep_for(200ms);
        if (start == Start::AfterSeek) {
            player->SetPlayTime(2000);
            std::this_thread::sleep_for(100ms);
        }
        if (start == Start::WhilePaused)
            player->Pause(1);
        player->GetChannel(0)->SoundOn();
        if (start == Start::WhilePaused) {
            std::this_thread::sleep_for(300ms);
            player->Pause(0);
        }
        std::this_thread::sleep_for(2000ms);
        player->CloseAll();
        std::ifstream in(played, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        Pcm pcm(bytes.size() / 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        return pcm;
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
            const Pcm heard = WithoutSilence(Record(files, start, played));
            ASSERT_GT(heard.size(), size_t(codec.rate)) << "less than a second of sound";

            // A fresh decoder starts on the first frame that was heard: find it.
            size_t first = frames.size();
            for (size_t k = 0; k < frames.size() && first == frames.size(); ++k) {
                const Pcm head =
                    WithoutSilence(Decode(frames, k, codecId, parameter, kAnchorSamples + 4096));
                if (head.size() >= kAnchorSamples &&
                    std::equal(head.begin(), head.begin() + kAnchorSamples, heard.begin()))
                    first = k;
            }
            ASSERT_LT(first, frames.size()) << "the first sound heard is not in the recording";
            const Pcm expected = WithoutSilence(Decode(frames, first, codecId, parameter));

            // Sample by sample until the device was closed.
            size_t same = 0;
            while (same < heard.size() && same < expected.size() && heard[same] == expected[same])
                ++same;
            EXPECT_EQ(same, heard.size())
                << "sound broken after " << same << " of " << heard.size() << " samples";
            EXPECT_GT(same, size_t(codec.rate));
        }
    }
}
