// Recordings made by the recording writer (real H.264 whose pictures carry
// their time stamp as a block row, audio, status records, date folders), read
// back through each record-file plug-in. One suite over the three formats;
// what differs is the writer, where the status records travel and what they
// hold, and how close a seek lands.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using recwriter::RecordingPlan;

// Runs one parameterised suite over three record formats: each test writes a recording with the
// recording writer into a temporary date folder, loads the row's plug-in through PluginFixture,
// and drives its search, read, seek and step entry points. The suite checks that search groups the
// channel files, that reading yields video, audio and status frames in stamp order with status
// values matching SyntheticDrive at their stamps, and that every key frame reached by a seek or
// step decodes to a picture whose block row equals its reported stamp. Each kFormats row holds
// everything that differs between formats, and a separate fixture covers the ".grec" status
// layouts. Stamps are microseconds, so kSecond is one second of them.
constexpr int64_t kSecond = 1000000;

// Checks one status record against the synthetic drive at its stamp.
using StatusCheck = void (*)(const FileFrame &status, const recwriter::DriveSample &want);

// A key-frame step after a seek; a step that may run off the index ends the walk.
struct Step {
    // True steps with Next(), false with Prev().
    bool forward;
    // False lets a failing step end the remaining steps for that seek target instead of failing
    // the test.
    bool mustSucceed;
};

// One row per format, driving every parameterised test below; each test reads only the fields it
// needs.
struct Format {
    const char *name;
    const char *plugin;
    recwriter::PathList (*write)(const RecordingPlan &);
    int channels;                     // of the grouped recording
    void (*audio)(RecordingPlan &);   // sound of the grouped recording
    int waveCodec;                    // what the reader reports for it; -99: not checked
    bool statusWithVideo;             // status records ride on the video frames
    StatusCheck checkStatus;          // the status record's layout and values
    // Only a positive count is compared exactly; 0 only asks for at least one status record.
    int statusRecords;                // per 4-second channel; 0: some
    // Each entry writes its own recording with plan.grecIndex set to that value.
    std::vector<bool> indexVariants;  // recordings of the seek test, with and without index
    std::vector<int64_t> seekTargets; // microseconds after the start
    // True: the landed stamp must be at the target or less than a second after it.
    bool seekAtOrAfter;               // else: the nearest key frame within a second
    std::vector<Step> steps;
};

// Speed, course and the valid flag must match exactly, while coordinates only need to fall within
// the tolerance the caller passes: 1e-6 for ".h264", 1e-5 elsewhere.
void CheckGps(const GpsInfo &gps, const recwriter::DriveSample &want, double tolerance)
{
    EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
    EXPECT_EQ(gps.wSpeed, want.speed100);
    EXPECT_EQ(gps.wCourse, want.course);
    EXPECT_NEAR(gps.dLatitude, want.lat, tolerance);
    EXPECT_NEAR(gps.dLongitude, want.lon, tolerance);
}

// ".grec": a status frame of its own, flags then the GPS block.
void CheckGrecStatus(const FileFrame &status, const recwriter::DriveSample &want)
{
    // The record must at least hold the 4-byte flags word and a whole GpsInfo, since the GPS block
    // is copied from byte 4.
    ASSERT_GE(status.dwLength, 4u + sizeof(GpsInfo));
    uint16_t flags;
    std::memcpy(&flags, status.pData, 2);
    EXPECT_EQ(flags, GPS_STATUS_HAS_GPS);
    GpsInfo gps;
    std::memcpy(&gps, status.pData + 4, sizeof gps);
    CheckGps(gps, want, 1e-5);
}

// ".h264": a 72-byte record on the video frame, GPS and G-sensor.
void CheckH264Status(const FileFrame &status, const recwriter::DriveSample &want)
{
    // The whole 72-byte record is copied into GpsStatusRecord; its blocks hold GpsInfo first and
    // GSensorInfo straight after it, and both flag bits must be set.
    ASSERT_EQ(status.dwLength, 72u);
    GpsStatusRecord record{};
    std::memcpy(&record, status.pData, status.dwLength);
    EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR);
    EXPECT_EQ(record.wLength, 72);
    GpsInfo gps{};
    std::memcpy(&gps, record.blocks, sizeof(gps));
    GSensorInfo sensor{};
    std::memcpy(&sensor, record.blocks + sizeof(gps), sizeof(sensor));
    CheckGps(gps, want, 1e-6);
    EXPECT_EQ(sensor.x, want.gx);
    EXPECT_EQ(sensor.y, want.gy);
    EXPECT_EQ(sensor.z, want.gz);
}

// ".svr": a 48-byte status frame of its own, GPS only.
void CheckSvrStatus(const FileFrame &status, const recwriter::DriveSample &want)
{
    // Exactly 48 bytes with only the GPS flag set, so no G-sensor block is read.
    ASSERT_EQ(status.dwLength, 48u);
    GpsStatusRecord record{};
    std::memcpy(&record, status.pData, status.dwLength);
    EXPECT_EQ(record.wFlags, GPS_STATUS_HAS_GPS);
    GpsInfo gps{};
    std::memcpy(&gps, record.blocks, sizeof(gps));
    CheckGps(gps, want, 1e-5);
}

// Gives the plan voice audio from ChipVoiceEncoder; the ".h264" and ".svr" rows use it as their
// audio hook.
void ChipVoice(RecordingPlan &plan)
{
    plan.audio = recwriter::AudioKind::Voice;
    plan.voice = recwriter::ChipVoiceEncoder();
}

// In the ".grec" row, status comes as separate frames, five per 4-second channel, and seeks run
// with and without an index. The ".h264" row carries status beside the video frames and leaves the
// wave codec unchecked. The ".svr" row has three channels, lands at or after the target, and
// requires one backward and one forward step.
const Format kFormats[] = {
    {.name = "grec",
     .plugin = "reelfmt_kzw",
     .write = recwriter::WriteGrecRecording,
     .channels = 4,
     .audio =
         [](RecordingPlan &plan) {
             plan.audio = recwriter::AudioKind::G711Mu;
             // The Flag layout gives the flags-then-GPS record that CheckGrecStatus expects.
             plan.statusLayout = recwriter::GrecStatusLayout::Flag;
         },
     .waveCodec = REELFMT_AUDIO_G711U,
     .statusWithVideo = false,
     .checkStatus = CheckGrecStatus,
     .statusRecords = 5,
     .indexVariants = {true, false},
     .seekTargets = {2 * kSecond, 3500000, 5 * kSecond},
     .seekAtOrAfter = false,
     .steps = {{false, false}, {false, false}}},
    {.name = "h264",
     .plugin = "reelfmt_vrel",
     .write = recwriter::WriteH264Recording,
     .channels = 4,
     .audio = ChipVoice,
     .waveCodec = -99,
     .statusWithVideo = true,
     .checkStatus = CheckH264Status,
     .statusRecords = 0,
     .indexVariants = {true},
     .seekTargets = {2 * kSecond, 3500000, 5900000},
     .seekAtOrAfter = false,
     .steps = {{false, false}, {false, false}, {false, false}}},
    {.name = "svr",
     .plugin = "reelfmt_zosk",
     .write = recwriter::WriteSvrRecording,
     .channels = 3,
     .audio = ChipVoice,
     .waveCodec = 2,
     .statusWithVideo = false,
     .checkStatus = CheckSvrStatus,
     .statusRecords = 0,
     .indexVariants = {true},
     .seekTargets = {2 * kSecond, 3500000},
     .seekAtOrAfter = true,
     .steps = {{false, true}, {true, true}}},
};

// Each parameterised instance loads the plug-in named by its row before the test body runs.
class WrittenRecording : public PluginFixture, public ::testing::WithParamInterface<Format>
{
protected:
    WrittenRecording() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    // A key frame delivered after a seek or step shows the time it is reported with.
    static void ExpectPictureOfItsStamp(const FileFrame &key)
    {
        // Only a key frame (type 0) can be decoded on its own. Flush drains the decoder so that
        // exactly one picture comes out, and its second member is the stamp read from the block
        // row.
        ASSERT_EQ(key.dwType, 0u);
        BlockRowDecoder one;
        one.Feed(key.pData, key.dwLength, StampOf(key));
        one.Flush();
        ASSERT_EQ(one.pictures.size(), 1u);
        EXPECT_EQ(one.pictures[0].second, StampOf(key));
    }
};

} // namespace

TEST_P(WrittenRecording, FoundGroupedAndReadInOrder)
{
    const Format &format = GetParam();
    TempFolder root;
    // A 4-second recording with as many channels as the row names.
    RecordingPlan plan = SmallRecordingPlan(root.Path(), 4, format.channels);
    format.audio(plan);
    const recwriter::PathList paths = format.write(plan);
    ASSERT_EQ(paths.size(), size_t(format.channels));

    TerminalInfo terminal{};
    IOName io{};
    // The folder must be accepted before the day and file searches are trusted.
    ASSERT_EQ(m_plugin->REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);

    std::vector<DayEntry> days;
    m_plugin->REELFMT_SearchDay(root.Path().c_str(), &days, &CollectDay);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].nYear, 2026);
    EXPECT_EQ(days[0].nMonth, 3);
    EXPECT_EQ(days[0].nDay, 7);

    std::vector<FileGroup> groups;
    // All channel files must form one group, with channels 0 to n-1 in order and paths exactly as
    // the writer returned them.
    m_plugin->REELFMT_SearchFile(days[0].szPath, &groups, &CollectGroup);
    ASSERT_EQ(groups.size(), 1u);
    const FileGroup &group = groups[0];
    ASSERT_EQ(group.nCount, format.channels);
    for (int i = 0; i < format.channels; ++i) {
        EXPECT_EQ(group.nChannel[i], i);
        EXPECT_EQ(std::string(group.szPath[i]), paths[size_t(i)].string());
    }
    EXPECT_EQ(group.stStart.wYear, 2026);
    EXPECT_EQ(group.stStart.wMonth, 3);
    EXPECT_EQ(group.stStart.wDay, 7);
    EXPECT_EQ(group.stStart.wHour, 10);
    EXPECT_EQ(group.stStart.wMinute, 20);
    EXPECT_EQ(group.stStart.wSecond, 30);
    // The 4-second plan shows up as 4000.
    EXPECT_EQ(group.nDuration, 4000);
    EXPECT_EQ(group.nAlarm, 0);

    const int64_t t0 = recwriter::ToStamp(plan.start);
    const recwriter::SyntheticDrive drive(plan);
    for (int ch = 0; ch < format.channels; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(Open(group.szPath[ch]), 0);
        FileInfo info{};
        m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
        // Each channel file must begin at the plan start.
        EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
        EXPECT_EQ(info.nDuration, 4000);
        // -99 marks rows whose wave codec is not checked.
        if (format.waveCodec != -99) {
            WAVEFORMATEX wfx{};
            int frameBytes = 0, codec = 0, param = 0;
            m_plugin->REELFMT_FEGetWaveFormat(m_handle, &wfx, &frameBytes, &codec, &param);
            EXPECT_EQ(codec, format.waveCodec);
        }

        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        int video = 0, audio = 0, status = 0;
        int64_t lastVideo = t0 - 1;
        // Reads until the plug-in returns nonzero. Audio and standalone status frames are counted
        // and skipped, and status is checked against the drive at its own stamp. Video frames must
        // have strictly rising stamps, and a status record may appear in second only for rows that
        // carry status with video.
        for (;;) {
            FileFrame first{}, second{};
            if (m_plugin->REELFMT_FEReadFrame(m_handle, &first, &second) != 0)
                break;
            const int64_t stamp = StampOf(first);
            if (first.dwType == REELFMT_FRAME_AUDIO) {
                if (format.statusWithVideo) {
                    // Audio that rides among video frames with status carries the previous video
                    // frame's stamp.
                    EXPECT_EQ(stamp, lastVideo) << "audio takes the last video stamp";
                }
                ++audio;
                continue;
            }
            if (first.dwType == REELFMT_FRAME_STATUS) {
                ASSERT_FALSE(format.statusWithVideo);
                format.checkStatus(first, drive.At(stamp));
                ++status;
                continue;
            }
            ASSERT_LE(first.dwType, 1u);
            EXPECT_GT(stamp, lastVideo);
            // Key frames must fall exactly on every keyInterval-th video frame from the first;
            // with an interval of 10, frames 0, 10 and 20 are keys and all others are type 1.
            EXPECT_EQ(first.dwType == 0, video % plan.keyInterval == 0) << video;
            lastVideo = stamp;
            ++video;
            if (second.dwLength == 0)
                continue;
            ASSERT_TRUE(format.statusWithVideo) << "a status record beside a video frame";
            ASSERT_EQ(second.dwType, unsigned(REELFMT_FRAME_STATUS));
            EXPECT_EQ(StampOf(second), stamp);
            format.checkStatus(second, drive.At(stamp));
            ++status;
        }
        // The writer covers start to start + duration, both ends included.
        EXPECT_EQ(video, 4 * plan.fps + 1);
        EXPECT_GT(audio, 0);
        if (format.statusRecords > 0) {
            EXPECT_EQ(status, format.statusRecords);
        } else {
            EXPECT_GT(status, 0);
        }
    }
}

TEST_P(WrittenRecording, AnEmptyChannelFileHidesNeitherTheRecordingNorItsOtherChannels)
{
    // A recorder leaves an empty file for a camera that is unplugged.
    const Format &format = GetParam();
    TempFolder root;
    // A 2-second, 4-channel recording, so every row writes four files here regardless of its own
    // channel count.
    const RecordingPlan plan = SmallRecordingPlan(root.Path(), 2, 4);
    const recwriter::PathList paths = format.write(plan);
    ASSERT_EQ(paths.size(), 4u);
    std::vector<DayEntry> days;
    // The day is searched once; its path is reused for every empty-channel case.
    m_plugin->REELFMT_SearchDay(root.Path().c_str(), &days, &CollectDay);
    ASSERT_EQ(days.size(), 1u);
    // Each channel file in turn is moved aside and replaced by an empty file. The search must
    // still report one group of four with unchanged paths, duration and start, and the original
    // file is restored before the next channel is tried.
    for (size_t empty = 0; empty < paths.size(); ++empty) {
        SCOPED_TRACE(testing::Message() << "channel file " << empty << " empty");
        const fs::path kept = root.Path() + "kept";
        fs::rename(paths[empty], kept);
        std::ofstream(paths[empty]).close();

        std::vector<FileGroup> groups;
        m_plugin->REELFMT_SearchFile(days[0].szPath, &groups, &CollectGroup);
        ASSERT_EQ(groups.size(), 1u);
        const FileGroup &group = groups[0];
        ASSERT_EQ(group.nCount, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::string(group.szPath[i]), paths[size_t(i)].string());
        EXPECT_EQ(group.nDuration, 2000);
        EXPECT_EQ(group.stStart.wHour, 10);
        EXPECT_EQ(group.stStart.wSecond, 30);

        fs::remove(paths[empty]);
        fs::rename(kept, paths[empty]);
    }
}

TEST_P(WrittenRecording, PicturesCarryTheStampsTheReaderReports)
{
    const Format &format = GetParam();
    // A default decoder that is not Ok means FFmpeg cannot decode H.264, so the picture checks
    // cannot run.
    if (!BlockRowDecoder().Ok())
        GTEST_SKIP() << "no H.264 decoder in this FFmpeg";
    TempFolder root;
    for (size_t variant = 0; variant < format.indexVariants.size(); ++variant) {
        SCOPED_TRACE(format.indexVariants[variant] ? "with index" : "without index");
        // A 6-second single-channel recording; each index variant gets its own serial, 1 or 2, in
        // the shared folder.
        RecordingPlan plan = SmallRecordingPlan(root.Path(), 6, 1);
        plan.grecIndex = format.indexVariants[variant];
        plan.serial = int(variant) + 1;
        const recwriter::PathList paths = format.write(plan);
        ASSERT_EQ(paths.size(), 1u);
        ASSERT_EQ(Open(paths[0].string()), 0);

        // Every picture of the file, in file order.
        BlockRowDecoder all;
        ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
        // Decodes every frame from the start. No frame may be unreadable, and there must be one
        // picture per written frame (6 * fps + 1), each showing the stamp it was reported with.
        all.FeedToEnd(*m_plugin, m_handle);
        EXPECT_EQ(all.unreadable, 0);
        ASSERT_EQ(all.pictures.size(), size_t(6 * plan.fps + 1));
        for (const auto &[reported, inPicture] : all.pictures)
            ASSERT_EQ(reported, inPicture);

        // After a seek, the key frame delivered shows the time it is reported
        // with, within a second of the target; so do the key-frame steps.
        const int64_t t0 = recwriter::ToStamp(plan.start);
        for (int64_t offset : format.seekTargets) {
            SCOPED_TRACE(offset);
            const int64_t target = t0 + offset;
            // With a target 3.5 s after start, nearest mode accepts 2.5 s to 4.5 s. At-or-after
            // mode accepts 3.5 s up to just under 4.5 s.
            ASSERT_EQ(Seek(target), 0);
            const Frames landed = Read();
            ASSERT_EQ(landed.result, 0);
            if (format.seekAtOrAfter) {
                EXPECT_GE(StampOf(landed.first), target);
                EXPECT_LT(StampOf(landed.first) - target, kSecond);
            } else {
                EXPECT_LE(std::llabs(StampOf(landed.first) - target), kSecond);
            }
            ExpectPictureOfItsStamp(landed.first);

            // Steps continue from the landed key frame in the row's order.
            for (const Step &step : format.steps) {
                const Frames key = step.forward ? Next() : Prev();
                if (!step.mustSucceed && key.result != 0)
                    break;
                ASSERT_EQ(key.result, 0);
                if (format.statusWithVideo) {
                    // Where status rides with video, the key frame's status record must share its
                    // stamp.
                    EXPECT_EQ(StampOf(key.second), StampOf(key.first));
                }
                ExpectPictureOfItsStamp(key.first);
            }
        }
    }
}

// Names each instance after its row, so the three formats show up as separate test cases.
INSTANTIATE_TEST_SUITE_P(Formats, WrittenRecording, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return std::string(info.param.name);
                         });

namespace
{

class GrecWrittenRecording : public PluginFixture
{
protected:
    // Loads only the ".grec" plug-in, since these layouts exist only in that writer.
    GrecWrittenRecording() : PluginFixture(BuiltPluginPath("reelfmt_kzw")) {}
};

} // namespace

// The ".grec" status layouts other than the plain flag record.
TEST_F(GrecWrittenRecording, StatusLayoutsOfTheWriter)
{
    struct Case {
        const char *what;
        recwriter::GrecStatusLayout layout;
    } cases[] = {
        {"offset", recwriter::GrecStatusLayout::Offset},
        {"typed", recwriter::GrecStatusLayout::Typed},
        {"packed", recwriter::GrecStatusLayout::Packed},
        {"opaque", recwriter::GrecStatusLayout::Opaque},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        // A 3-second single-channel recording per layout, each in its own temporary folder.
        RecordingPlan plan = SmallRecordingPlan(root.Path(), 3, 1);
        plan.statusLayout = c.layout;
        const recwriter::PathList paths = recwriter::WriteGrecRecording(plan);
        ASSERT_EQ(Open(paths.at(0).string()), 0);
        const recwriter::SyntheticDrive drive(plan);
        m_plugin->REELFMT_FESeekBegin(m_handle);
        int gpsRecords = 0, sensorRecords = 0, emptyRecords = 0;
        int64_t lastStatusStamp = -1;
        // Reads until the plug-in returns nonzero, looking only at status frames.
        for (Frames f = Read(); f.result == 0; f = Read()) {
            if (f.first.dwType != REELFMT_FRAME_STATUS)
                continue;
            // The player passes on only a status record later than the last one.
            EXPECT_GT(StampOf(f.first), lastStatusStamp);
            lastStatusStamp = StampOf(f.first);
            const recwriter::DriveSample want = drive.At(StampOf(f.first));
            uint16_t flags;
            std::memcpy(&flags, f.first.pData, 2);
            // The flags word picks the block type. A GPS record is 48 bytes with GpsInfo at byte
            // 4, a G-sensor record is 28 bytes with GSensorInfo at byte 4, and any other record
            // must be a bare 4-byte zero-flag record.
            if (flags == GPS_STATUS_HAS_GPS) {
                ASSERT_EQ(f.first.dwLength, 48u);
                GpsInfo gps;
                std::memcpy(&gps, f.first.pData + 4, sizeof gps);
                EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
                EXPECT_EQ(gps.wCourse, want.course);
                // Packed keeps speed in tenths, so the last hundredth is lost: 1234 is read back
                // as 1230.
                if (c.layout == recwriter::GrecStatusLayout::Packed)
                    EXPECT_EQ(gps.wSpeed, want.speed100 / 10 * 10); // stored in tenths
                else
                    EXPECT_EQ(gps.wSpeed, want.speed100);
                EXPECT_NEAR(gps.dLatitude, want.lat, 1e-5);
                EXPECT_NEAR(gps.dLongitude, want.lon, 1e-5);
                ++gpsRecords;
            } else if (flags == GPS_STATUS_HAS_GSENSOR) {
                ASSERT_EQ(f.first.dwLength, 28u);
                GSensorInfo sensor;
                std::memcpy(&sensor, f.first.pData + 4, sizeof sensor);
                EXPECT_EQ(sensor.x, want.gx);
                EXPECT_EQ(sensor.y, want.gy);
                EXPECT_EQ(sensor.z, want.gz);
                EXPECT_EQ(sensor.scale, recwriter::SyntheticDrive::kGScale);
                ++sensorRecords;
            } else {
                EXPECT_EQ(flags, 0);
                EXPECT_EQ(f.first.dwLength, 4u);
                ++emptyRecords;
            }
        }
        // Every layout except Opaque yields four GPS records over the 3 seconds, and Opaque yields
        // four empty ones instead. Only Typed adds G-sensor records, three of them.
        const bool opaque = c.layout == recwriter::GrecStatusLayout::Opaque;
        EXPECT_EQ(gpsRecords, opaque ? 0 : 4);
        EXPECT_EQ(sensorRecords, c.layout == recwriter::GrecStatusLayout::Typed ? 3 : 0);
        EXPECT_EQ(emptyRecords, opaque ? 4 : 0);
    }
}
