// Opens recordings of the in-process reader in a player and drives its
// clock and channels step by step, without the threads.
#pragma once

#include "EngineTestPeer.h"
#include "FakeReader.h"
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "TestMedia.h"
#include "TestOutput.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

constexpr uint64_t kStart = 1700000000ull * 1000000ull; // a recorder time in microseconds
// The name the fake table is registered under in SetUp, which Open then passes to the player.
inline const char *kFakePlugin = "libreelfmt_fake.so";

// number is the picture index that testmedia decodes from the luma plane, time is the picture's
// stamp, and clock is the player's clock when the picture was shown.
struct PictureRecord {
    int channel;
    int number;
    uint64_t time;
    uint64_t clock;
};

struct StatusRecord {
    int channel;
    uint64_t time;
    // speed is the GPS speed field, which MakeRecording sets to the number of the picture before
    // the record.
    int speed;
};

class MulPlayFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        UseTestOutput();
        // Each test registers the fake reader table with the manager singleton before opening
        // anything.
        CReelfmtMgr::GetInstance()->AddPlugin(kFakePlugin, FakeReaderFunctions());
    }
    void TearDown() override
    {
        // The player must go first. Members are destroyed in reverse order of declaration, so the
        // mutex and logs that its callbacks use, declared after it, would otherwise be destroyed
        // before it.
        player.reset();
        ClearRecordings();
    }

    // Opens count channels, channel i from recordings[i].
    int Open(const std::vector<std::shared_ptr<FakeRecording>> &recordings)
    {
        std::vector<std::array<char, MAX_PATH>> paths(recordings.size());
        std::vector<int> numbers(recordings.size());
        std::vector<HWND> windows(recordings.size(), 0);
        for (size_t i = 0; i < recordings.size(); ++i) {
            // The index and the recording's address make each path unique, so one recording opened
            // on two channels, or new recordings in a later Open, each get their own name.
            snprintf(paths[i].data(), MAX_PATH, "/fake/ch%zu_%p", i, (void *)recordings[i].get());
            RegisterRecording(paths[i].data(), recordings[i]);
            numbers[i] = int(i);
        }
        // Replaces and destroys any player left from an earlier Open in the same test.
        player = std::make_unique<CMulPlay>();
        // The vector of arrays is contiguous, so its data can be read as the char[][MAX_PATH] the
        // player takes.
        const int result =
            player->Open(kFakePlugin, reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                         numbers.data(), windows.data(), int(recordings.size()), nullptr, 0, 0);
        // Callbacks are set only on success; slots whose channel did not open are null and are
        // skipped.
        if (result == 0) {
            player->SetBFrameCallBack(this, &MulPlayFixture::OnStatus);
            for (int i = 0; i < player->GetChannelCount(); ++i)
                if (CPlayer *channel = player->GetChannel(i))
                    channel->SetDecCallBack(this, &MulPlayFixture::OnPicture);
        }
        return result;
    }

    int OpenChannels(int count, int seconds)
    {
        std::vector<std::shared_ptr<FakeRecording>> recs;
        for (int i = 0; i < count; ++i)
            recs.push_back(MakeRecording(kStart, seconds));
        return Open(recs);
    }

    // Clock steps of 10 ms (as the clock thread makes them), each followed
    // by one pass of every channel.
    void Run(int passes, DWORD elapsed = 10)
    {
        for (int i = 0; i < passes; ++i) {
            // Each clock step is followed by one Step per channel, in channel order.
            CMulPlayTestPeer::ClockPass(*player, elapsed);
            for (int c = 0; c < player->GetChannelCount(); ++c)
                if (CPlayer *channel = player->GetChannel(c))
                    CPlayerTestPeer::Step(*channel);
        }
    }

    std::vector<PictureRecord> Pictures(int channel)
    {
        // Callbacks append under the mutex, so the logs are also read and copied under it.
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<PictureRecord> out;
        for (const auto &p : pictures)
            if (p.channel == channel)
                out.push_back(p);
        return out;
    }
    std::vector<StatusRecord> Statuses()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return statuses;
    }
    void ClearLogs()
    {
        std::lock_guard<std::mutex> guard(mutex);
        pictures.clear();
        statuses.clear();
        order.clear();
    }

    static int OnPicture(int channel, const uint8_t *y, int yStride, const uint8_t *,
                         const uint8_t *, int, int width, int, uint32_t lo, uint32_t hi, int,
                         void *user)
    {
        auto self = static_cast<MulPlayFixture *>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        // The stamp is joined from its two 32-bit halves, and the clock is read at the moment the
        // picture arrives.
        self->pictures.push_back({channel, testmedia::DecodeNumber(y, yStride, width),
                                  (uint64_t(hi) << 32) | lo, self->player->GetClock()});
        self->order.push_back({'p', self->pictures.back().number});
        return 0;
    }
    static void OnStatus(int channel, const GpsStatusRecord *data, int length, uint32_t lo,
                         uint32_t hi, void *user)
    {
        auto self = static_cast<MulPlayFixture *>(user);
        GpsInfo gps = {};
        // A record too short for the four-byte header and a GpsInfo is logged with speed 0.
        if (length >= int(4 + sizeof(GpsInfo)))
            std::memcpy(&gps, data->blocks, sizeof(gps));
        // The lock covers only the appends, which come after the copy.
        std::lock_guard<std::mutex> guard(self->mutex);
        self->statuses.push_back({channel, (uint64_t(hi) << 32) | lo, gps.wSpeed});
        self->order.push_back({'s', gps.wSpeed});
    }

    std::unique_ptr<CMulPlay> player;
    std::mutex mutex;
    std::vector<PictureRecord> pictures; // mutex
    std::vector<StatusRecord> statuses;  // mutex
    // Pictures ('p', number) and status records ('s', speed) as they came.
    std::vector<std::pair<char, int>> order; // mutex
};
