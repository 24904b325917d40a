// Recordings made by the recording writer (real H.264 whose pictures carry
// their time stamp as a block row, audio, status records, date folders),
// read back through the plug-in.
#include "BlockRowDecoder.h"
#include "KzwPlugin.h"
#include "SmallRecordingPlan.h"
#include "recwriter/RecWriter.h"
#include "recwriter/SyntheticDrive.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// Writes a four-channel recording with G.711 mu-law audio and the Flag status layout. It then
// checks folder recognition, the day and file search, the file info of each channel, frame order,
// key-frame spacing and the GPS content of every status record.
TEST(GrecWrittenRecording, FoundGroupedAndReadInOrder)
{
    TempFolder root;
    // The counts checked below treat this plan as 4 seconds of recording over 4 channel files, one
    // path per channel.
    recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 4, 4);
    spec.audio = recwriter::AudioKind::G711Mu;
    spec.statusLayout = recwriter::GrecStatusLayout::Flag;
    recwriter::PathList paths = recwriter::WriteGrecRecording(spec);
    ASSERT_EQ(paths.size(), 4u);

    TerminalInfo terminal = {};
    IOName io = {};
    // A zero answer means the plug-in recognizes the folder; the first text line of the terminal
    // info must hold the plan's device id.
    ASSERT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);
    EXPECT_STREQ(terminal.szText[0], spec.deviceId.c_str());

    std::vector<DayEntry> days = SearchDays(root.Path());
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].nYear, 2026);
    EXPECT_EQ(days[0].nMonth, 3);
    EXPECT_EQ(days[0].nDay, 7);

    // All four channel files form one group, listed in channel order and in the same order as the
    // writer returned the paths.
    std::vector<FileGroup> groups = SearchFiles(days[0].szPath);
    ASSERT_EQ(groups.size(), 1u);
    const FileGroup &group = groups[0];
    ASSERT_EQ(group.nCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(group.nChannel[i], i);
        EXPECT_EQ(std::string(group.szPath[i]), paths[size_t(i)].string());
    }
    // The group's start matches the plan's start time to the second, and no alarm is flagged.
    EXPECT_EQ(group.stStart.wHour, 10);
    EXPECT_EQ(group.stStart.wMinute, 20);
    EXPECT_EQ(group.stStart.wSecond, 30);
    EXPECT_EQ(group.nAlarm, 0);

    // Every channel file must begin at the stamp of the plan's start.
    const int64_t t0 = recwriter::ToStamp(spec.start);
    recwriter::SyntheticDrive drive(spec);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        ReaderHandle reader(group.szPath[ch]);
        ASSERT_EQ(reader.OpenResult(), 0);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
        EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
        // The group holds one duration, so it is compared only against channel 0's file info.
        if (ch == 0) {
            EXPECT_EQ(group.nDuration, info.nDuration);
        }
        EXPECT_EQ(info.nFrameRate, spec.fps); // the rate character of the name
        WAVEFORMATEX wfx = {};
        int frameBytes = 0, codec = 0, param = 0;
        Kzw().REELFMT_FEGetWaveFormat(reader.Get(), &wfx, &frameBytes, &codec, &param);
        EXPECT_EQ(codec, REELFMT_AUDIO_G711U);

        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(reader.Get()), 0);
        int video = 0, audio = 0, status = 0;
        // Starting one below t0 lets the first picture, stamped exactly t0, pass the strict
        // greater-than check.
        int64_t lastVideo = t0 - 1;
        for (;;) {
            FileFrame first = {}, second = {};
            if (Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second) != 0)
                break;
            int64_t stamp = StampOf(first);
            // Types 0 and 1 are pictures, 2 is audio and anything else must be 3, a status record.
            // Type 0 must occur exactly at multiples of keyInterval. With keyInterval 10, pictures
            // 0, 10 and 20 are key frames.
            if (first.dwType <= 1) {
                EXPECT_GT(stamp, lastVideo);
                EXPECT_EQ(first.dwType == 0, video % spec.keyInterval == 0) << video;
                lastVideo = stamp;
                ++video;
            } else if (first.dwType == 2) {
                ++audio;
            } else {
                ASSERT_EQ(first.dwType, 3u);
                // A status record holds 2 bytes of flags, then 2 more bytes, then a GpsInfo at
                // offset 4.
                ASSERT_GE(first.dwLength, 4u + sizeof(GpsInfo));
                uint16_t flags;
                std::memcpy(&flags, first.pData, 2);
                EXPECT_EQ(flags, GPS_STATUS_HAS_GPS);
                GpsInfo gps;
                std::memcpy(&gps, first.pData + 4, sizeof gps);
                // The synthetic drive gives the expected sample at the record's own stamp;
                // latitude and longitude may differ only by 1e-5.
                recwriter::DriveSample want = drive.At(stamp);
                EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
                EXPECT_EQ(gps.wSpeed, want.speed100);
                EXPECT_EQ(gps.wCourse, want.course);
                EXPECT_NEAR(gps.dLatitude, want.lat, 1e-5);
                EXPECT_NEAR(gps.dLongitude, want.lon, 1e-5);
                ++status;
            }
        }
        // The writer covers start to start + duration, both ends included.
        EXPECT_EQ(video, 4 * spec.fps + 1);
        EXPECT_GT(audio, 0);
        // Status records also cover both ends: 4 seconds give 5 records, just as the 3-second plan
        // in the layouts test gives 4.
        EXPECT_EQ(status, 5);
    }
}

// Decodes each picture and compares the stamp drawn in its block row with the stamp the reader
// reports. It does this for files written with and without an index, after seeks and after
// key-frame steps.
TEST(GrecWrittenRecording, PicturesCarryTheStampsTheReaderReports)
{
    BlockRowDecoder decoder;
    // Without an H.264 decoder no block row can be read, so the whole test is skipped.
    if (!decoder.Ok())
        GTEST_SKIP() << "no H.264 decoder in this FFmpeg";
    TempFolder root;
    for (bool index : {true, false}) {
        SCOPED_TRACE(index ? "with index" : "without index");
        recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 6, 1);
        spec.grecIndex = index;
        spec.serial = index ? 1 : 2;
        recwriter::PathList paths = recwriter::WriteGrecRecording(spec);
        ASSERT_EQ(paths.size(), 1u);
        ReaderHandle reader(paths[0].string());
        ASSERT_EQ(reader.OpenResult(), 0);

        // Every picture of the file, in file order.
        BlockRowDecoder all;
        Kzw().REELFMT_FESeekBegin(reader.Get());
        all.FeedToEnd(Kzw(), reader.Get());
        EXPECT_EQ(all.unreadable, 0);
        // 6 seconds with both ends included give 6 * fps + 1 pictures, all of which must decode to
        // a readable block row.
        ASSERT_EQ(all.pictures.size(), size_t(6 * spec.fps + 1));
        for (auto [reported, inPicture] : all.pictures)
            ASSERT_EQ(reported, inPicture);

        // After a seek, the key frame delivered shows the time it is reported with,
        // within a second of the target.
        const int64_t t0 = recwriter::ToStamp(spec.start);
        // Stamps count microseconds here: the targets lie 2, 3.5 and 5 seconds after the start,
        // and the tolerance below is 1000000, one second.
        for (int64_t target : {t0 + 2000000, t0 + 3500000, t0 + 5000000}) {
            SCOPED_TRACE(target - t0);
            // The 64-bit target is passed as its low and high 32-bit halves.
            ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(target),
                                                 DWORD(uint64_t(target) >> 32)),
                      0);
            FileFrame first = {}, second = {};
            ASSERT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
            ASSERT_EQ(first.dwType, 0u);
            EXPECT_LE(std::llabs(StampOf(first) - target), 1000000);
            // A key frame decodes on its own: after a flush, this single frame must give exactly
            // one picture showing its reported stamp.
            BlockRowDecoder one;
            one.Feed(first.pData, first.dwLength, StampOf(first));
            one.Flush();
            ASSERT_EQ(one.pictures.size(), 1u);
            EXPECT_EQ(one.pictures[0].second, StampOf(first));

            // Key-frame steps deliver pictures of their reported time too.
            for (auto step : {Kzw().REELFMT_FEForwardIFrame, Kzw().REELFMT_FEForwardIFrame}) {
                FileFrame key = {}, unused = {};
                if (step(reader.Get(), &key, &unused) != 0)
                    break;
                BlockRowDecoder stepped;
                stepped.Feed(key.pData, key.dwLength, StampOf(key));
                stepped.Flush();
                ASSERT_EQ(stepped.pictures.size(), 1u);
                EXPECT_EQ(stepped.pictures[0].second, StampOf(key));
            }
        }
    }
}

// Writes a 3-second single-channel recording for each of four status layouts and counts the GPS,
// G-sensor and empty status records the reader hands out.
TEST(GrecWrittenRecording, StatusLayoutsOfTheWriter)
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
        recwriter::RecordingPlan spec = SmallRecordingPlan(root.Path(), 3, 1);
        spec.statusLayout = c.layout;
        recwriter::PathList paths = recwriter::WriteGrecRecording(spec);
        ReaderHandle reader(paths.at(0).string());
        ASSERT_EQ(reader.OpenResult(), 0);
        recwriter::SyntheticDrive drive(spec);
        Kzw().REELFMT_FESeekBegin(reader.Get());
        int gpsRecords = 0, sensorRecords = 0, emptyRecords = 0;
        for (;;) {
            FileFrame first = {}, second = {};
            if (Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second) != 0)
                break;
            if (first.dwType != 3)
                continue;
            // The expected sample is taken at each status record's own stamp.
            recwriter::DriveSample want = drive.At(StampOf(first));
            uint16_t flags;
            std::memcpy(&flags, first.pData, 2);
            // The flags choose the payload: a GPS record is 48 bytes, a G-sensor record 28 bytes,
            // and an empty record is the 4-byte header alone.
            if (flags == GPS_STATUS_HAS_GPS) {
                ASSERT_EQ(first.dwLength, 48u);
                GpsInfo gps;
                std::memcpy(&gps, first.pData + 4, sizeof gps);
                EXPECT_EQ(gps.nValid, want.valid ? 1 : 0);
                EXPECT_EQ(gps.wCourse, want.course);
                // Packed speed comes back truncated to whole tenths, so a speed100 of 1234 reads
                // as 1230.
                if (c.layout == recwriter::GrecStatusLayout::Packed)
                    EXPECT_EQ(gps.wSpeed, want.speed100 / 10 * 10); // stored in tenths
                else
                    EXPECT_EQ(gps.wSpeed, want.speed100);
                EXPECT_NEAR(gps.dLatitude, want.lat, 1e-5);
                EXPECT_NEAR(gps.dLongitude, want.lon, 1e-5);
                ++gpsRecords;
            } else if (flags == GPS_STATUS_HAS_GSENSOR) {
                ASSERT_EQ(first.dwLength, 28u);
                GSensorInfo sensor;
                std::memcpy(&sensor, first.pData + 4, sizeof sensor);
                EXPECT_EQ(sensor.x, want.gx);
                EXPECT_EQ(sensor.y, want.gy);
                EXPECT_EQ(sensor.z, want.gz);
                EXPECT_EQ(sensor.scale, recwriter::SyntheticDrive::kGScale);
                ++sensorRecords;
            } else {
                EXPECT_EQ(flags, 0);
                EXPECT_EQ(first.dwLength, 4u);
                ++emptyRecords;
            }
        }
        // Each layout writes 4 status records over 3 seconds. Opaque yields only empty ones, Typed
        // yields 4 GPS and 4 G-sensor records, and the others yield only GPS records.
        bool opaque = c.layout == recwriter::GrecStatusLayout::Opaque;
        EXPECT_EQ(gpsRecords, opaque ? 0 : 4);
        EXPECT_EQ(sensorRecords, c.layout == recwriter::GrecStatusLayout::Typed ? 4 : 0);
        EXPECT_EQ(emptyRecords, opaque ? 4 : 0);
    }
}
