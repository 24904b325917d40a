// Recordings made by the recording writer (real H.264 whose pictures carry
// their stamp as a block row, voice audio, status frames, a full index),
// read back through the ".svr" plug-in.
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

// The fixture is handed the path of the built reelfmt_zosk plug-in, and each test reads its
// written files through m_plugin and m_handle.
class ZoskWrittenRecording : public PluginFixture
{
protected:
    ZoskWrittenRecording() : PluginFixture(BuiltPluginPath("reelfmt_zosk")) {}
};

} // namespace

TEST_F(ZoskWrittenRecording, FoundGroupedAndReadInOrder)
{
    TempFolder root;
    // The checks below expect this plan to yield three channel files, a group duration of 4000 and
    // 4 * fps + 1 pictures per file.
    recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 4, 3);
    spec.audio = recwriter::AudioKind::Voice;
    spec.voice = recwriter::ChipVoiceEncoder();
    const recwriter::PathList paths = recwriter::WriteSvrRecording(spec);
    ASSERT_EQ(paths.size(), 3u);

    TerminalInfo terminal{};
    IOName io{};
    // CheckFolder must accept the written folder (answer 0) before the day and file searches are
    // run on it.
    ASSERT_EQ(m_plugin->REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);

    std::vector<DayEntry> days;
    // SearchDay and SearchFile hand each result to the collector callback, which stores it in the
    // given vector. One written recording must give exactly one day and one group, with channels
    // 0, 1 and 2 matching the written paths in that order.
    m_plugin->REELFMT_SearchDay(root.Path().c_str(), &days, &CollectDay);
    ASSERT_EQ(days.size(), 1u);
    std::vector<FileGroup> groups;
    m_plugin->REELFMT_SearchFile(days[0].szPath, &groups, &CollectGroup);
    ASSERT_EQ(groups.size(), 1u);
    const FileGroup &group = groups[0];
    ASSERT_EQ(group.nCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group.nChannel[i], i);
        EXPECT_EQ(std::string(group.szPath[i]), paths[size_t(i)].string());
    }
    EXPECT_EQ(group.stStart.wYear, 2026);
    EXPECT_EQ(group.stStart.wHour, 10);
    EXPECT_EQ(group.stStart.wMinute, 20);
    EXPECT_EQ(group.stStart.wSecond, 30);
    EXPECT_EQ(group.nDuration, 4000);

    // SyntheticDrive is rebuilt from the same plan the writer used, so drive.At(stamp) gives the
    // GPS sample that the status frame at that stamp must hold.
    const int64_t t0 = recwriter::ToStamp(spec.start);
    const recwriter::SyntheticDrive drive(spec);
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(Open(group.szPath[ch]), 0);
        FileInfo info{};
        m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
        EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
        EXPECT_EQ(info.nFrameRate, spec.fps);
        EXPECT_EQ(info.nFormatWord2, 1) << "the file has sound";
        WAVEFORMATEX wfx{};
        int frameBytes = 0, codec = 0, param = 0;
        m_plugin->REELFMT_FEGetWaveFormat(m_handle, &wfx, &frameBytes, &codec, &param);
        EXPECT_EQ(codec, 2);

        // Reading restarts from the beginning, and ReadFrame answers nonzero at the end of the
        // file, which ends the loop.
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int video = 0, audio = 0, status = 0;
        for (;;) {
            FileFrame first{}, second{};
            if (m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second) != 0)
                break;
            // Each read must yield a single frame, leaving the second one empty.
            EXPECT_EQ(second.dwLength, 0u);
            const int64_t stamp = StampOf(first);
            // Types 0 and 1 are pictures, and type 0 must fall exactly on every keyInterval-th
            // picture. For example, with keyInterval 10, pictures 0, 10 and 20 are type 0 and the
            // rest are type 1.
            if (first.dwType <= 1) {
                EXPECT_EQ(first.dwType == 0, video % spec.keyInterval == 0) << video;
                ++video;
            } else if (first.dwType == 2) {
                ++audio;
            } else {
                // Any other frame must be a 48-byte type 3 status record. Its blocks begin with a
                // GpsInfo that must match the drive sample at the frame's stamp, with positions
                // within 1e-5.
                ASSERT_EQ(first.dwType, 3u);
                ASSERT_EQ(first.dwLength, 48u);
                GpsStatusRecord record{};
                std::memcpy(&record, first.pData, first.dwLength);
                EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS);
                GpsInfo gps{};
                std::memcpy(&gps, record.blocks, sizeof(gps));
                const recwriter::DriveSample want = drive.At(stamp);
                EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
                EXPECT_EQ(gps.wSpeed, want.speed100);
                EXPECT_EQ(gps.wCourse, want.course);
                EXPECT_NEAR(gps.dLatitude, want.lat, 1e-5);
                EXPECT_NEAR(gps.dLongitude, want.lon, 1e-5);
                ++status;
            }
        }
        // At 25 fps, for example, each file must hold 4 * 25 + 1 = 101 pictures.
        EXPECT_EQ(video, 4 * spec.fps + 1);
        EXPECT_GT(audio, 0);
        EXPECT_GT(status, 0);
    }
}

TEST_F(ZoskWrittenRecording, PicturesCarryTheStampsTheReaderReports)
{
    // When no H.264 decoder is present, the test is skipped rather than failed.
    BlockRowDecoder all;
    if (!all.Ok())
        GTEST_SKIP() << "no H.264 decoder in this FFmpeg";
    TempFolder root;
    const recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 6, 1);
    const recwriter::PathList paths = recwriter::WriteSvrRecording(spec);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(Open(paths[0].string()), 0);

    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    // Each entry in pictures pairs the stamp the reader reported with the stamp read from the
    // picture's block row. A picture that cannot be decoded is counted in unreadable instead.
    all.FeedToEnd(*m_plugin, m_handle);
    EXPECT_EQ(all.unreadable, 0);
    ASSERT_EQ(all.pictures.size(), size_t(6 * spec.fps + 1));
    for (const auto &[reported, inPicture] : all.pictures)
        ASSERT_EQ(reported, inPicture);

    // A seek lands on the first indexed key frame at or after the target;
    // the steps walk the index both ways.
    const int64_t t0 = recwriter::ToStamp(spec.start);
    // Each target is split below into its low and high 32-bit halves for SeekIFrame.
    for (int64_t target : {t0 + 2000000, t0 + 3500000}) {
        SCOPED_TRACE(target - t0);
        ASSERT_EQ(
            m_plugin->REELFMT_FESeekIFrame(m_handle, DWORD(target), DWORD(uint64_t(target) >> 32)),
            0);
        FileFrame first{}, second{};
        ASSERT_EQ(m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second), 0);
        ASSERT_EQ(first.dwType, 0u);
        EXPECT_GE(StampOf(first), target);
        // The key frame it lands on must lie at or after the target and less than 1000000 past it.
        EXPECT_LT(StampOf(first) - target, 1000000);
        // A fresh decoder fed only this key frame must produce one picture carrying the frame's
        // stamp, so the frame decodes without any earlier frames.
        BlockRowDecoder one;
        one.Feed(first.pData, first.dwLength, StampOf(first));
        one.Flush();
        ASSERT_EQ(one.pictures.size(), 1u);
        EXPECT_EQ(one.pictures[0].second, StampOf(first));

        // A step forward and then a step back from the seek position must each return a key frame
        // that decodes on its own.
        for (auto step : {m_plugin->REELFMT_FEForwardIFrame, m_plugin->REELFMT_FEBackwardIFrame}) {
            FileFrame key{}, unused{};
            ASSERT_EQ(step(m_handle, &key, &unused), 0);
            ASSERT_EQ(key.dwType, 0u);
            BlockRowDecoder stepped;
            stepped.Feed(key.pData, key.dwLength, StampOf(key));
            stepped.Flush();
            ASSERT_EQ(stepped.pictures.size(), 1u);
            EXPECT_EQ(stepped.pictures[0].second, StampOf(key));
        }
    }
}
