// Recordings made by the recording writer (real H.264 whose pictures carry
// their stamp as a block row, voice audio, status extensions), read back
// through the ".h264" plug-in.
#include "BlockRowDecoder.h"
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"
#include "recwriter/SyntheticDrive.h"
#include "recwriter/VoiceAudio.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Every test here loads the built "reelfmt_vrel" plug-in; m_plugin, m_handle and Open come from
// PluginFixture.
class VrelWrittenRecording : public PluginFixture
{
protected:
    VrelWrittenRecording() : PluginFixture(BuiltPluginPath("reelfmt_vrel")) {}
};

} // namespace

TEST_F(VrelWrittenRecording, FoundGroupedAndReadInOrder)
{
    TempFolder root;
    // The plan covers 4 seconds on 4 channels, which is why 4 paths, a length of 4000 ms and a
    // last stamp 4,000,000 us after the first are expected below.
    recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 4, 4);
    spec.audio = recwriter::AudioKind::Voice;
    spec.voice = recwriter::ChipVoiceEncoder();
    const recwriter::PathList paths = recwriter::WriteH264Recording(spec);
    ASSERT_EQ(paths.size(), 4u);

    TerminalInfo terminal{};
    IOName io{};
    // The check finds the recording under root, reports the plan's device id as the terminal's
    // first text, and counts one input for each of the 4 channel files.
    ASSERT_EQ(m_plugin->REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);
    EXPECT_STREQ(terminal.szText[0], spec.deviceId.c_str());
    EXPECT_EQ(io.nCount, 4);

    std::vector<DayEntry> days;
    // CollectDay appends each day the search hands back; the plan's start gives the single day of
    // 2026-03-07.
    m_plugin->REELFMT_SearchDay(root.Path().c_str(), &days, &CollectDay);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].nYear, 2026);
    EXPECT_EQ(days[0].nMonth, 3);
    EXPECT_EQ(days[0].nDay, 7);

    std::vector<FileGroup> groups;
    m_plugin->REELFMT_SearchFile(days[0].szPath, &groups, &CollectGroup);
    ASSERT_EQ(groups.size(), 1u);
    const FileGroup &group = groups[0];
    ASSERT_EQ(group.nCount, 4);
    // The group lists the files by channel, 0 to 3, with the same paths the writer returned and in
    // the writer's order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(group.nChannel[i], i);
        EXPECT_EQ(std::string(group.szPath[i]), paths[size_t(i)].string());
    }
    // The date comes from the file header; the names carry only the time.
    EXPECT_EQ(group.stStart.wYear, 2026);
    EXPECT_EQ(group.stStart.wMonth, 3);
    EXPECT_EQ(group.stStart.wDay, 7);
    EXPECT_EQ(group.stStart.wHour, 10);
    EXPECT_EQ(group.stStart.wMinute, 20);
    EXPECT_EQ(group.stStart.wSecond, 30);
    EXPECT_EQ(group.nDuration, 4000);

    const int64_t t0 = recwriter::ToStamp(spec.start);
    const recwriter::SyntheticDrive drive(spec);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(Open(group.szPath[ch]), 0);
        FileInfo info{};
        m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
        // Stamps are in microseconds, so the 4 s plan ends at t0 + 4,000,000.
        EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
        EXPECT_EQ(int64_t{info.llLastStamp}, t0 + 4000000);

        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int video = 0, audio = 0, status = 0;
        int64_t lastVideo = t0 - 1;
        for (;;) {
            FileFrame first{}, second{};
            // Each read gives a frame in first and, for a picture that has one, its status record
            // in second; a nonzero result ends the file.
            if (m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second) != 0)
                break;
            const int64_t stamp = StampOf(first);
            if (first.dwType == REELFMT_FRAME_AUDIO) {
                // Audio carries no stamp of its own, so it must match the picture before it;
                // lastVideo starts at t0 - 1 so the first picture at t0 passes the check below.
                EXPECT_EQ(stamp, lastVideo) << "audio takes the last video stamp";
                ++audio;
                continue;
            }
            ASSERT_LE(first.dwType, 1u);
            EXPECT_GT(stamp, lastVideo);
            // Only types 0 (key) and 1 (delta) are pictures here; picture n is a key frame exactly
            // when n % keyInterval is 0, so the count video is taken before it is incremented.
            EXPECT_EQ(first.dwType == 0, video % spec.keyInterval == 0) << video;
            lastVideo = stamp;
            ++video;
            if (second.dwLength == 0)
                continue;
            ASSERT_EQ(second.dwType, unsigned(REELFMT_FRAME_STATUS));
            // The 72-byte record holds a header with flags and length, then the GpsInfo block,
            // then the GSensorInfo block right behind it.
            ASSERT_EQ(second.dwLength, 72u);
            EXPECT_EQ(StampOf(second), stamp);
            GpsStatusRecord record{};
            std::memcpy(&record, second.pData, second.dwLength);
            EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR);
            EXPECT_EQ(record.wLength, 72);
            GpsInfo gps{};
            std::memcpy(&gps, record.blocks, sizeof(gps));
            GSensorInfo sensor{};
            std::memcpy(&sensor, record.blocks + sizeof(gps), sizeof(sensor));
            // The written values must match what the synthetic drive gives at this picture's
            // stamp; positions need only agree to within 1e-6.
            const recwriter::DriveSample want = drive.At(stamp);
            EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
            EXPECT_EQ(gps.wSpeed, want.speed100);
            EXPECT_EQ(gps.wCourse, want.course);
            EXPECT_NEAR(gps.dLatitude, want.lat, 1e-6);
            EXPECT_NEAR(gps.dLongitude, want.lon, 1e-6);
            EXPECT_EQ(sensor.x, want.gx);
            EXPECT_EQ(sensor.y, want.gy);
            EXPECT_EQ(sensor.z, want.gz);
            ++status;
        }
        // There is one picture per frame interval plus one at the end stamp: at 25 fps, 4 s gives
        // 101 pictures.
        EXPECT_EQ(video, 4 * spec.fps + 1);
        EXPECT_GT(audio, 0);
        EXPECT_GT(status, 0);
    }
}

TEST_F(VrelWrittenRecording, PicturesCarryTheStampsTheReaderReports)
{
    BlockRowDecoder all;
    if (!all.Ok())
        GTEST_SKIP() << "no H.264 decoder in this FFmpeg";
    TempFolder root;
    const recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 6, 1);
    const recwriter::PathList paths = recwriter::WriteH264Recording(spec);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(Open(paths[0].string()), 0);

    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    // Every frame is decoded; each picture pairs the stamp the reader reported with the stamp read
    // from its block row, and unreadable counts pictures whose row could not be read.
    all.FeedToEnd(*m_plugin, m_handle);
    EXPECT_EQ(all.unreadable, 0);
    ASSERT_EQ(all.pictures.size(), size_t(6 * spec.fps + 1));
    for (const auto &[reported, inPicture] : all.pictures)
        ASSERT_EQ(reported, inPicture);

    // A seek delivers a key frame within a second of the target that shows
    // the time it is reported with; so do the key-frame steps from there.
    const int64_t t0 = recwriter::ToStamp(spec.start);
    // The targets lie 2 s, 3.5 s and 5.9 s in; the last is close to the 6 s end.
    for (int64_t target : {t0 + 2000000, t0 + 3500000, t0 + 5900000}) {
        SCOPED_TRACE(target - t0);
        ASSERT_EQ(
            m_plugin->REELFMT_FESeekIFrame(m_handle, DWORD(target), DWORD(uint64_t(target) >> 32)),
            0);
        FileFrame first{}, second{};
        ASSERT_EQ(m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second), 0);
        ASSERT_EQ(first.dwType, 0u);
        EXPECT_LE(std::llabs(StampOf(first) - target), 1000000);
        // A fresh decoder fed only this frame must give one picture, so the key frame decodes
        // without any frame before it.
        BlockRowDecoder one;
        one.Feed(first.pData, first.dwLength, StampOf(first));
        one.Flush();
        ASSERT_EQ(one.pictures.size(), 1u);
        EXPECT_EQ(one.pictures[0].second, StampOf(first));

        // The three steps run forward from the seek point and stop early when a step fails, as
        // happens near the end.
        for (auto step : {m_plugin->REELFMT_FEForwardIFrame, m_plugin->REELFMT_FEForwardIFrame,
                          m_plugin->REELFMT_FEForwardIFrame}) {
            FileFrame key{}, keyStatus{};
            if (step(m_handle, &key, &keyStatus) != 0)
                break;
            // The status record that comes with a key frame carries the key frame's stamp.
            EXPECT_EQ(StampOf(keyStatus), StampOf(key));
            BlockRowDecoder stepped;
            stepped.Feed(key.pData, key.dwLength, StampOf(key));
            stepped.Flush();
            ASSERT_EQ(stepped.pictures.size(), 1u);
            EXPECT_EQ(stepped.pictures[0].second, StampOf(key));
        }
    }
}
