// Status data decoded with the readers' formulas gives back the synthetic drive.
#include "LittleEndian.h"
#include "RecordWalk.h"
#include "TempFolderTest.h"
#include "recwriter/RecWriter.h"
#include "recwriter/SyntheticDrive.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

using namespace recwriter;

// Adds nothing to TempFolderTest; each case writes under m_root.
class StatusRecordTest : public TempFolderTest
{
};

// GPS fields decoded from one status record. speed100 and course keep the units of DriveSample.
struct Gps {
    bool valid = false;
    double lat = 0, lon = 0;
    unsigned speed100 = 0;
    unsigned course = 0;
};

// Combines the minutes and the fraction into whole units of 1e-7 degree and truncates. For
// example, minutes 30 and fraction 36000 give 5000000 + 10 = 5000010, so degrees + 0.500001. The
// truncation is why the callers allow 2e-7.
double SubBlockCoordinate(unsigned degrees, unsigned minutes, uint32_t fraction)
{
    const double t = std::trunc(minutes / 60.0 * 10000000.0 + fraction / 3600.0);
    return degrees + t * 1e-7;
}

// The 20-byte GPS sub-block of ".grec" offset/flag status and ".svr" status frames.
Gps DecodeSubBlock(const uint8_t *p)
{
    Gps g;
    g.valid = p[0] == 'A';
    g.speed100 = GetLe16(p + 2);
    if (g.valid) {
        g.lat = SubBlockCoordinate(p[4], p[5], GetLe32(p + 8));
        g.lon = SubBlockCoordinate(p[6], p[7], GetLe32(p + 12));
        if (p[18] != 'N')
            g.lat = -g.lat;
        if (p[19] != 'E')
            g.lon = -g.lon;
        g.course = GetLe16(p + 16);
    }
    return g;
}

// When the sample has no fix, only the valid flag is compared. Speed is compared by each caller,
// because its unit differs between layouts.
void ExpectGps(const Gps &g, const DriveSample &d, double tolerance)
{
    EXPECT_EQ(g.valid, d.valid);
    if (!d.valid)
        return;
    EXPECT_NEAR(g.lat, d.lat, tolerance);
    EXPECT_NEAR(g.lon, d.lon, tolerance);
    EXPECT_EQ(g.course, d.course);
}

TEST_F(StatusRecordTest, GrecLayoutsDecodeToTheDrive)
{
    struct Case {
        GrecStatusLayout layout;
        int headerType;
        double lat, lon;
        int fixAfterMs;
    } cases[] = {
        {GrecStatusLayout::Offset, 0, -33.8688, -70.6483, 0},
        {GrecStatusLayout::Flag, 0, 47.3769, 8.5417, 1000},
        {GrecStatusLayout::Typed, 14, 35.6895, -139.6917, 0},
        {GrecStatusLayout::Packed, 4, -1.2921, 36.8219, 0},
    };
    for (const Case &c : cases) {
        // The start second comes from the layout's enum value, so each case starts at its own
        // time.
        RecordingPlan plan =
            MakePlan(m_root, {2026, 6, 1, 10, 0, static_cast<int>(c.layout) * 10}, 3, 1);
        plan.statusLayout = c.layout;
        // A status record every 500 ms over 3 s, both ends included, gives the 7 records counted
        // below.
        plan.statusIntervalMs = 500;
        plan.originLat = c.lat;
        plan.originLon = c.lon;
        // With a fix only after 1000 ms, the Flag case has early records that must decode as
        // invalid.
        plan.gpsFixAfterMs = c.fixAfterMs;
        const SyntheticDrive drive(plan);
        const walk::Walk w = walk::WalkGrec(WriteGrecRecording(plan).front());
        SCOPED_TRACE(static_cast<int>(c.layout));
        EXPECT_EQ(GetLe32(&w.file[184]), static_cast<uint32_t>(c.headerType));
        int gpsRecords = 0;
        for (const auto &chunk : w.chunks) {
            if (chunk.kind != walk::Kind::Status)
                continue;
            // The expected sample is looked up at the chunk's own stamp. At gives the same result
            // for the same stamp, as the last test checks.
            const DriveSample d = drive.At(chunk.stamp);
            const uint8_t *p = chunk.data.data();
            const size_t n = chunk.data.size();
            switch (c.layout) {
            case GrecStatusLayout::Offset:
                ASSERT_GE(n, 24u);
                // Offset layout: flag bit 0x08 must be set and the word at 2 must be 4, so the
                // sub-block starts right after it.
                ASSERT_TRUE(GetLe16(p) & 0x08);
                ASSERT_EQ(GetLe16(p + 2), 4u);
                ExpectGps(DecodeSubBlock(p + 4), d, 2e-7);
                EXPECT_EQ(DecodeSubBlock(p + 4).speed100, d.speed100);
                ++gpsRecords;
                break;
            case GrecStatusLayout::Flag: {
                const unsigned flags = GetLe16(p);
                ASSERT_TRUE(flags & 0x08);
                ASSERT_NE(GetLe16(p + 2), 4u);
                // Flag layout: the sub-block position comes from the flag bits. Bit 0 chooses a
                // base of 20 or 12, bit 1 adds 4 and bit 2 adds 12, so flags 0x0F put it at 36,
                // and the record needs at least 56 bytes.
                size_t at = (flags & 1) ? 20 : 12;
                at += (flags & 2) ? 4 : 0;
                at += (flags & 4) ? 12 : 0;
                ASSERT_GE(n, at + 20);
                ExpectGps(DecodeSubBlock(p + at), d, 2e-7);
                ++gpsRecords;
                break;
            }
            case GrecStatusLayout::Typed:
                // Typed layout: type 1 is a 44-byte GPS record with the course stored times 100.
                // Type 2 holds signed 16-bit gx, gy and gz at 4, 6 and 8. Only type 1 counts
                // toward the GPS total.
                if (GetLe16(p) == 1) {
                    ASSERT_GE(n, 44u);
                    Gps g;
                    g.valid = p[4] == 'A';
                    g.lat =
                        SubBlockCoordinate(p[8], p[9], GetLe32(p + 12)) * (p[22] == 'N' ? 1 : -1);
                    g.lon =
                        SubBlockCoordinate(p[10], p[11], GetLe32(p + 16)) * (p[23] == 'E' ? 1 : -1);
                    g.course = GetLe16(p + 20) / 100;
                    ExpectGps(g, d, 2e-7);
                    EXPECT_EQ(GetLe16(p + 6), d.speed100);
                    ++gpsRecords;
                } else {
                    ASSERT_EQ(GetLe16(p), 2u);
                    ASSERT_GE(n, 10u);
                    EXPECT_EQ(static_cast<int16_t>(GetLe16(p + 4)), d.gx);
                    EXPECT_EQ(static_cast<int16_t>(GetLe16(p + 6)), d.gy);
                    EXPECT_EQ(static_cast<int16_t>(GetLe16(p + 8)), d.gz);
                }
                break;
            case GrecStatusLayout::Packed: {
                ASSERT_GE(n, 48u);
                Gps g;
                // Packed layout: longitude and latitude are signed millionths of a degree at 40
                // and 44, and both being zero means no fix. The course is the low 9 bits at 12.
                g.lon = static_cast<int32_t>(GetLe32(p + 40)) / 1e6;
                g.lat = static_cast<int32_t>(GetLe32(p + 44)) / 1e6;
                g.valid = g.lat != 0 || g.lon != 0;
                g.course = GetLe16(p + 12) & 0x1FF;
                ExpectGps(g, d, 1e-6);
                // The low 14 bits at 4 hold the speed in tenths of the speed100 unit, cut down.
                // For example, 4567 is stored as 456, and 456 * 10 = 4560 = 4567 / 10 * 10.
                EXPECT_EQ((GetLe16(p + 4) & 0x3FFF) * 10u, d.speed100 / 10u * 10u);
                ++gpsRecords;
                break;
            }
            case GrecStatusLayout::Opaque:
                break;
            }
        }
        EXPECT_EQ(gpsRecords, 7); // 0 to 3 s at one record per 500 ms
    }
}

TEST_F(StatusRecordTest, SvrAndH264StatusDecodeToTheDrive)
{
    // A southern and eastern origin, with the first second before the fix, so the invalid branch
    // is covered too.
    RecordingPlan plan = MakePlan(m_root, {2026, 6, 1, 11, 0, 0}, 3, 1);
    plan.originLat = -41.2865;
    plan.originLon = 174.7762;
    plan.gpsFixAfterMs = 1000;
    const SyntheticDrive drive(plan);

    const walk::Walk svr = walk::WalkSvr(WriteSvrRecording(plan).front());
    int svrRecords = 0;
    for (const auto &chunk : svr.chunks) {
        if (chunk.kind != walk::Kind::Status)
            continue;
        ASSERT_GE(chunk.data.size(), 24u);
        const DriveSample d = drive.At(chunk.stamp);
        const Gps g = DecodeSubBlock(chunk.data.data());
        ExpectGps(g, d, 2e-7);
        EXPECT_EQ(g.speed100, d.speed100);
        ++svrRecords;
    }
    // Each .svr status frame is a bare sub-block. Four are expected over the 3 s.
    EXPECT_EQ(svrRecords, 4);

    const walk::Walk h264 = walk::WalkH264(WriteH264Recording(plan).front());
    int h264Records = 0;
    for (const auto &chunk : h264.chunks) {
        // Only chunks with a status extension are checked. In this layout the drive data sits in
        // the extension and not in the payload.
        if (chunk.extension.empty())
            continue;
        const uint8_t *e = chunk.extension.data();
        const DriveSample d = drive.At(chunk.stamp);
        Gps g;
        g.valid = e[8] == 'A';
        const auto coordinate = [&](unsigned deg, unsigned min, uint32_t fraction) {
            char text[32];
            // The fraction is printed zero-padded to the digit count at byte 28 and read as the
            // decimal part of a minute. With 4 digits and a fraction of 5, that gives "0.0005", so
            // minutes + 0.0005.
            std::snprintf(text, sizeof text, "0.%0*u", static_cast<int>(e[28]), fraction);
            return deg + (min + std::atof(text)) / 60.0;
        };
        // Here the hemisphere letters mark the negative side ('S' and 'W'), the opposite of the
        // sub-block test.
        g.lat = coordinate(e[12], e[13], GetLe32(e + 16)) * (e[26] == 'S' ? -1 : 1);
        g.lon = coordinate(e[14], e[15], GetLe32(e + 20)) * (e[27] == 'W' ? -1 : 1);
        g.course = GetLe16(e + 24);
        ExpectGps(g, d, 2e-7);
        EXPECT_EQ(GetLe16(e + 10), d.speed100);
        // Byte 43 must be non-zero before the signed 8-bit values at 40 and 42 are compared with
        // gx and gz.
        ASSERT_NE(e[43], 0);
        EXPECT_EQ(static_cast<int8_t>(e[40]), d.gx);
        EXPECT_EQ(static_cast<int8_t>(e[42]), d.gz);
        ++h264Records;
    }
    EXPECT_EQ(h264Records, 4);
}

TEST(SyntheticDriveTest, SameStampGivesSameSampleAndTheVehicleMoves)
{
    const RecordingPlan plan = MakePlan("/x", {2026, 6, 1, 12, 0, 0}, 60, 1);
    const SyntheticDrive drive(plan);
    const int64_t t0 = ToStamp(plan.start);
    const DriveSample a = drive.At(t0 + 30000000);
    // A query at a later stamp in between must not change the answer at 30 s, so At keeps no state
    // that affects its results.
    drive.At(t0 + 59000000);
    const DriveSample b = drive.At(t0 + 30000000);
    EXPECT_EQ(a.lat, b.lat);
    EXPECT_EQ(a.lon, b.lon);
    const DriveSample start = drive.At(t0);
    EXPECT_DOUBLE_EQ(start.lat, plan.originLat);
    // 30 s at 10 to 80 km/h: between roughly 80 m and 700 m away.
    const double metres =
        std::hypot((a.lat - start.lat) * 111320.0,
                   (a.lon - start.lon) * 111320.0 * std::cos(start.lat * M_PI / 180));
    EXPECT_GT(metres, 80.0);
    EXPECT_LT(metres, 700.0);
    // speed100 is the speed times 100, so 1000 to 8000 is 10 to 80 km/h.
    EXPECT_GE(a.speed100, 1000);
    EXPECT_LE(a.speed100, 8000);
    EXPECT_LT(a.course, 360);
}

} // namespace
