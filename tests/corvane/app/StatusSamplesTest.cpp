// Status records split into sample messages, and the samples reaching the
// curves, the playback view and the saved map centre.
#include "corvane/app/StatusSamples.h"

#include "FoundationTestEnv.h"
#include "PeripheryTestUtil.h"
#include "corvane/curves/DlgCurve.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/engine/GMap.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/PrivateMessages.h"
#include "kartu_api.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

constexpr INT64 kFirstStamp = 7'000'000;

// Keeps every sample message it receives, with its block.
class SampleRecorder : public QObject
{
public:
    // One delivered sample: its message kind, the tell-tale value of its block and its stamp.
    struct Got {
        UINT message;
        int offsetValue; // the block's tell-tale value, see MakeRecord
        INT64 stamp;
    };
    std::vector<Got> got;

protected:
    bool event(QEvent *e) override
    {
        // Each sample type maps to its message and tell-tale field. Any other event goes to
        // QObject::event, and true marks a sample as handled.
        if (const auto *gps = SampleOf<GpsInfo>(e))
            got.push_back({WM_GPS_SAMPLE, gps->GetRecord().wCourse, gps->GetStamp()});
        else if (const auto *sensor = SampleOf<GSensorInfo>(e))
            got.push_back({WM_SENSOR_SAMPLE, sensor->GetRecord().x, sensor->GetStamp()});
        else if (const auto *status = SampleOf<IoStatusInfo>(e))
            got.push_back({WM_STATUS_SAMPLE, status->GetRecord().status[7], status->GetStamp()});
        else
            return QObject::event(e);
        return true;
    }
};

// A status record whose blocks tell where they were read: the GPS course
// 111, the G-sensor x 222, the I/O input byte 0x33.
std::vector<BYTE> MakeRecord(WORD flags, bool fix, short scale = 256)
{
    // The record starts with 4 bytes, the flags in the first 2. The blocks follow as raw struct
    // bytes in the fixed order GPS, G-sensor, I/O, one for each of the bits 1, 2 and 4.
    std::vector<BYTE> bytes(4);
    std::memcpy(bytes.data(), &flags, 2);
    if (flags & 1) {
        GpsInfo gps{};
        gps.nValid = fix;
        gps.wCourse = 111;
        const BYTE *p = reinterpret_cast<const BYTE *>(&gps);
        bytes.insert(bytes.end(), p, p + sizeof gps);
    }
    if (flags & 2) {
        GSensorInfo sensor{};
        sensor.x = 222;
        sensor.scale = scale;
        const BYTE *p = reinterpret_cast<const BYTE *>(&sensor);
        bytes.insert(bytes.end(), p, p + sizeof sensor);
    }
    if (flags & 4) {
        IoStatusInfo status{};
        status.status[7] = 0x33;
        const BYTE *p = reinterpret_cast<const BYTE *>(&status);
        bytes.insert(bytes.end(), p, p + sizeof status);
    }
    return bytes;
}

// The speed is in hundredths: 6550 shows as 65 on the speed curve. The latitude is always 22.5.
GpsInfo Fix(double longitude, unsigned speedHundredths, int unit)
{
    GpsInfo gps{};
    gps.nValid = 1;
    gps.nSpeedUnit = unit;
    gps.wSpeed = static_cast<WORD>(speedHundredths);
    gps.dLongitude = longitude;
    gps.dLatitude = 22.5;
    return gps;
}

FileInfo Record()
{
    FileInfo info{};
    info.stStart = {2024, 5, 3, 1, 8, 0, 0, 0}; // 2024-05-01 (a Wednesday) 08:00:00
    info.nDuration = 600000;
    info.llFirstStamp = kFirstStamp;
    return info;
}

class StatusSamplesTest : public ::testing::Test
{
protected:
    // Each test gets fresh settings in a scoped user folder before the curve panel is built.
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        panel = std::make_unique<CDlgCurve>();
        panel->resize(900, 200);
    }
    void TearDown() override
    {
        // The panel goes first, while the settings and language singletons it was built with still
        // exist.
        panel.reset();
        CSetting::DestroyInstance();
        CLanguage::DestroyInstance();
    }
    static QString SavedLongitude()
    {
        int type = 0, zoom = 0;
        QString page, longitude, latitude;
        CSetting::GetInstance()->GetMapStart(type, page, longitude, latitude, zoom);
        return longitude;
    }

    ScopedUserFolders folders;
    std::unique_ptr<CDlgCurve> panel;
};

} // namespace

TEST_F(StatusSamplesTest, RecordsSplitIntoTheirBlocks)
{
    const struct {
        const char *name;
        WORD flags;
        bool fix;
        short scale;
        // cut is taken off the length passed in, so the end of the record is ignored. Once a block
        // does not fit, no later block is posted.
        int cut; // bytes taken off the record's length
        std::vector<std::pair<UINT, int>> posted;
    } cases[] = {
        {"all blocks, no fix",
         7,
         false,
         256,
         0,
         {{WM_SENSOR_SAMPLE, 222}, {WM_STATUS_SAMPLE, 0x33}}},
        {"all blocks",
         7,
         true,
         256,
         0,
         {{WM_GPS_SAMPLE, 111}, {WM_SENSOR_SAMPLE, 222}, {WM_STATUS_SAMPLE, 0x33}}},
        {"only I/O", 4, true, 256, 0, {{WM_STATUS_SAMPLE, 0x33}}},
        {"G-sensor without scale", 6, true, 0, 0, {{WM_STATUS_SAMPLE, 0x33}}},
        {"I/O cut short", 7, true, 256, 1, {{WM_GPS_SAMPLE, 111}, {WM_SENSOR_SAMPLE, 222}}},
        {"G-sensor cut short: nothing after it", 7, true, 256, 29, {{WM_GPS_SAMPLE, 111}}},
        {"GPS cut short", 5, true, 256, 29, {}},
        {"flags only", 7, true, 256, 96, {}},
        {"shorter than the flags", 4, true, 256, 31, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = MakeRecord(c.flags, c.fix, c.scale);
        SampleRecorder receiver;
        const auto *record = reinterpret_cast<const GpsStatusRecord *>(bytes.data());
        // The two stamp arguments join into one stamp: 0x12 as the high part and 0x89ABCDEF as the
        // low 32 bits give 0x1289ABCDEF, which every sample must carry.
        CStatusSamples::StatusRecordProc(0, record, static_cast<int>(bytes.size()) - c.cut,
                                         0x89ABCDEF, 0x12, &receiver);
        // Samples are posted, not sent, so they reach the recorder only when the posted events are
        // delivered here.
        QCoreApplication::sendPostedEvents(&receiver);
        std::vector<std::pair<UINT, int>> posted;
        for (const auto &g : receiver.got) {
            posted.emplace_back(g.message, g.offsetValue);
            EXPECT_EQ(g.stamp, 0x1289ABCDEFLL);
        }
        EXPECT_EQ(posted, c.posted);
    }
    SampleRecorder receiver;
    // A null record, and a null receiver, each post nothing.
    CStatusSamples::PostStatusRecord(&receiver, nullptr, 100, 0);
    CStatusSamples::PostStatusRecord(nullptr, nullptr, 100, 0);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.got.empty());
}

TEST_F(StatusSamplesTest, TheMapAtMostOncePerTimeoutAcrossATickWrap)
{
    const struct {
        const char *name;
        DWORD start;
    } cases[] = {{"plain", 1000}, {"across the wrap", 0xFFFFF000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DWORD now = c.start;
        CStatusSamples samples([&now] { return now; });
        samples.SetCurves(panel.get());
        panel->OnFileOpened(Record());
        CSetting::GetInstance()->SetMapCentre("0", "0");

        now += 2500; // past CARTIMEOUT (2000) since construction
        samples.OnGpsSample(Fix(113.25, 6550, 2), kFirstStamp);
        EXPECT_EQ(SavedLongitude().toStdString(), "113.2500000");
        now += 500;
        // Only 500 ms have passed since the last update, so the map stays at 113.25. The curve and
        // the last speed still take the sample.
        samples.OnGpsSample(Fix(113.5, 7000, 1), kFirstStamp + 500000);
        EXPECT_EQ(SavedLongitude().toStdString(), "113.2500000") << "500 ms later: no map";
        CWndSpeedCurve *speed = panel->GetSpeedCurve();
        EXPECT_EQ(speed->GetCurve().GetPoints().size(), 2u) << "the curve takes every sample";
        // 6550 hundredths give 65.
        EXPECT_EQ(speed->GetCurve().GetPoints()[0].y, 65);
        // The title follows the unit of the last map update (2, mph), not that of the last sample
        // (1).
        EXPECT_EQ(speed->GetCurve().GetTitle().toStdString(), "mph")
            << "the unit goes with the map update";
        EXPECT_EQ(samples.GetLastSpeed(), 7000);
        EXPECT_EQ(samples.GetLastSpeedUnit(), 1);

        now += 1500;
        // 500 + 1500 = 2000 ms after the last update, so the map moves again and the title turns
        // to km/h for unit 1.
        samples.OnGpsSample(Fix(114.0, 100, 1), kFirstStamp + 2000000);
        EXPECT_EQ(SavedLongitude().toStdString(), "114.0000000") << "the last position shown";
        EXPECT_EQ(speed->GetCurve().GetTitle().toStdString(), "km/h");
    }
}

// The map layer starts once the first pictures are shown; the position due
// before that shows when it does (the track's first point is not lost).
TEST_F(StatusSamplesTest, APositionDueBeforeTheMapStartsShowsWhenItDoes)
{
    DWORD now = 1000;
    CStatusSamples samples([&now] { return now; });
    CGMap map;
    samples.SetMap(&map);
    now += 2500; // past CARTIMEOUT since construction
    // This sample is due while no map is running yet, so it has to be held until the map starts.
    samples.OnGpsSample(Fix(113.25, 6550, 2), kFirstStamp);
    ASSERT_EQ(MAP_Initialize(), 0);
    QWidget host;
    host.resize(320, 240);
    host.show();
    ASSERT_TRUE(map.InitMap(0, static_cast<uintptr_t>(host.winId()), 12, "8.54", "47.37", "0"));
    // -1 means no vehicle has been placed on the map.
    EXPECT_EQ(map.GetVehicleId(), -1);
    samples.OnMapStarted();
    EXPECT_NE(map.GetVehicleId(), -1) << "the position due before the map is not shown";
    // OnMapStarted is called a second time while the map is still running, before it is freed.
    samples.OnMapStarted();
    map.FreeMap();
}

TEST_F(StatusSamplesTest, SensorAndStatusSamplesFeedTheirCurves)
{
    CStatusSamples samples;
    samples.SetCurves(panel.get());
    panel->OnFileOpened(Record());
    GSensorInfo sensor{};
    sensor.x = 100;
    sensor.y = -100;
    sensor.z = 3;
    sensor.scale = 256;
    // The stamp is kFirstStamp plus 1'000'000 units, which lands 1 second after the record's
    // 08:00:00 start.
    samples.OnSensorSample(sensor, kFirstStamp + 1'000'000);
    sensor.scale = 0;
    // A scale of 0 drops the sample.
    samples.OnSensorSample(sensor, kFirstStamp + 2'000'000);
    const auto &groups = panel->GetSensor()->GetGroups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].axes[0].size(), 1u) << "a scale of 0 adds nothing";
    // The x value counts seconds of the day: 8 * 3600 + 1.
    EXPECT_EQ(groups[0].axes[0][0].x, 8 * 3600 + 1);
    // With scale 256 each axis shows 4 times its raw value: 100 gives 400, -100 gives -400, and 3
    // gives 12.
    EXPECT_EQ(groups[0].axes[0][0].y, 400);
    EXPECT_EQ(groups[0].axes[1][0].y, -400);
    EXPECT_EQ(groups[0].axes[2][0].y, 12);

    // 0xFF in status[0] marks that no status has come in.
    EXPECT_EQ(samples.GetLastIoStatus().status[0], 0xFF) << "no status yet";
    std::vector<int> shownLines;
    samples.SetStatusLines(
        [&shownLines](const IoStatusInfo &io) { shownLines.push_back(io.status[7]); });
    IoStatusInfo status{};
    status.status[7] = 0x05;
    samples.OnStatusSample(status, kFirstStamp);
    EXPECT_EQ(shownLines, std::vector<int>{0x05}) << "the view's OSD lines get the sample";
    EXPECT_EQ(samples.GetLastIoStatus().status[7], 0x05);
    // 0x05 has bit 0 set and bit 1 clear, matching rows 0 and 1 of the I/O curve.
    EXPECT_EQ(panel->GetIO()->GetRow(0).GetPoints().back().state, 1);
    EXPECT_EQ(panel->GetIO()->GetRow(1).GetPoints().back().state, 0);
    samples.ResetIoStatus();
    EXPECT_EQ(samples.GetLastIoStatus().status[0], 0xFF);
}

TEST_F(StatusSamplesTest, SamplesReachThePlaybackView)
{
    CDlgVideo view;
    DWORD now = 0;
    CStatusSamples samples([&now] { return now; });
    samples.SetView(&view);
    samples.SetCurves(panel.get());
    // Starting at 0, 2500 ms is past the 2000 ms timeout, so this first fix updates the map and
    // the direction.
    now += 2500; // past CARTIMEOUT: the first fix moves the map
    GpsInfo gps = Fix(113.0, 4210, 2);
    gps.wCourse = 90;
    // The main window's event handler hands sample messages over.
    CSampleMessageEvent<GpsInfo> event(gps, kFirstStamp);
    EXPECT_TRUE(samples.HandleSample(&event));
    QEvent other(QEvent::User);
    // Events that are not samples return false, so the caller handles them itself.
    EXPECT_FALSE(samples.HandleSample(&other));
    EXPECT_EQ(samples.GetLastSpeed(), 4210);
    EXPECT_EQ(view.GetSpeed(), 4210);
    EXPECT_EQ(view.GetSpeedUnit(), 2);
    EXPECT_EQ(view.GetDirection(), 2) << "90 degrees: east";

    // Before the next map update the view takes speed and unit, and keeps
    // the direction of the last position shown.
    now += 100;
    gps = Fix(113.1, 100, 3);
    gps.wCourse = 180;
    CSampleMessageEvent<GpsInfo> sooner(gps, kFirstStamp + 100000);
    EXPECT_TRUE(samples.HandleSample(&sooner));
    EXPECT_EQ(view.GetSpeed(), 100);
    EXPECT_EQ(view.GetSpeedUnit(), 3);
    EXPECT_EQ(view.GetDirection(), 2);
    // This is 2100 ms after the last map update, so the direction moves to the new course.
    now += 2000;
    CSampleMessageEvent<GpsInfo> later(gps, kFirstStamp + 2100000);
    EXPECT_TRUE(samples.HandleSample(&later));
    EXPECT_EQ(view.GetDirection(), 4) << "180 degrees: south";
}
