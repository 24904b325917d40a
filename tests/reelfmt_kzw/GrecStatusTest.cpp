// Status chunks of the four layouts decoded into GpsStatusRecord, each read
// only within the chunk's own length.
#include "GrecBuilder.h"
#include "KzwPlugin.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Start of the recording in microseconds. ReadStatus stamps its video frames from it, and every
// status record is expected to carry it.
constexpr int64_t kT0 = 1772878830LL * 1000000;

// The 20-byte GPS block: fix, unit, speed, degrees/minutes, fractions, course, hemispheres.
std::vector<uint8_t> GpsBlock(char fix, uint16_t course, char ns, char ew)
{
    std::vector<uint8_t> b(20, 0);
    b[0] = uint8_t(fix);
    b[1] = 3; // knots
    PutLE16(b, 2, 5120);
    // Latitude is 47 degrees 22 minutes and longitude 8 degrees 32 minutes. With the fractions
    // below, FieldValues expects 47 + 22/60 + 0.001 = 47.3676666 and 8 + 32/60 + 0.0002 =
    // 8.5335333.
    b[4] = 47;
    b[5] = 22;
    b[6] = 8;
    b[7] = 32;
    PutLE32(b, 8, 36000000); // adds 10000 x 1e-7
    PutLE32(b, 12, 7200000); // adds 2000 x 1e-7
    PutLE16(b, 16, course);
    b[18] = uint8_t(ns);
    b[19] = uint8_t(ew);
    return b;
}

// Widens head to hold the block at offset at, copies only the bytes that fall inside, then trims
// to total. With at 4 and total 23, 19 of the 20 GPS bytes survive, which is how the cut-short
// cases are made.
std::vector<uint8_t> WithBlockAt(std::vector<uint8_t> head, size_t at, size_t total,
                                 const std::vector<uint8_t> &block)
{
    head.resize(std::max(total, head.size()), 0);
    for (size_t i = 0; i < block.size() && at + i < head.size(); ++i)
        head[at + i] = block[i];
    head.resize(total);
    return head;
}

// One status record as the reader hands it out: its raw bytes and the stamp it reported.
struct StatusRead {
    std::vector<uint8_t> record;
    int64_t stamp = 0;
};

// Writes a file of video, status, video under the given status type, then reads the second frame,
// which must be the status record (type 3).
StatusRead ReadStatus(int statusType, const std::vector<uint8_t> &data)
{
    TempFolder dir;
    GrecBuilder b;
    b.statusType = statusType;
    b.AddVideo(1, kT0, 40000, 1);
    // The status chunk is stamped 0, so getting kT0 back shows the record takes the stamp of the
    // video frame before it.
    b.AddChunk(GrecChunk::Status, 0, data);
    b.AddVideo(1, kT0 + 40000, 40000, 1);
    std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
    EXPECT_TRUE(b.WriteTo(path));
    ReaderHandle reader(path);
    EXPECT_EQ(reader.OpenResult(), 0);
    StatusRead out;
    // On a failed open an empty record comes back, and the caller's size assertion fails before
    // any byte is read.
    if (!reader.Get())
        return out;
    Kzw().REELFMT_FESeekBegin(reader.Get());
    FileFrame first = {}, second = {};
    EXPECT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
    // Cleared so that no field left over from the video frame can pass for the status frame's.
    first = {};
    EXPECT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
    EXPECT_EQ(first.dwType, 3u);
    out.record.assign(first.pData, first.pData + first.dwLength);
    out.stamp = StampOf(first);
    return out;
}

// GpsInfo sits after the 4-byte record header. A shorter record yields all zeros rather than a
// partial copy.
GpsInfo GpsOf(const std::vector<uint8_t> &record)
{
    GpsInfo gps = {};
    if (record.size() >= 4 + sizeof(GpsInfo))
        std::memcpy(&gps, record.data() + 4, sizeof gps);
    return gps;
}

// Little-endian flag word at the start of the record. Every record checked here is at least 4
// bytes long, so both bytes exist.
uint16_t FlagsOf(const std::vector<uint8_t> &record)
{
    return uint16_t(record[0] | (record[1] << 8));
}

} // namespace

TEST(GrecStatus, LayoutsDecodeWithinTheirLength)
{
    // Packed layout, status type 4: speed word at 4, course word at 12, longitude at 40 and
    // latitude at 44 in millionths of a degree, so -8541700 reads as -8.5417.
    std::vector<uint8_t> packed(48, 0);
    PutLE16(packed, 4, 0x4000 | 1234);
    PutLE16(packed, 12, 0x0200 | 275);
    PutLE32(packed, 40, uint32_t(-8541700));
    PutLE32(packed, 44, 47376900);
    // Zero coordinates still give a GPS record (flag 1), but with nValid 0.
    std::vector<uint8_t> packedNoFix = packed;
    PutLE32(packedNoFix, 40, 0);
    PutLE32(packedNoFix, 44, 0);

    // Typed layout, status types 14 and 27. The first word names the kind: 1 for GPS, with the
    // 20-byte block at 4, and 2 for G-sensor, with x, y and z words at 4, 6 and 8.
    std::vector<uint8_t> typedGps(44, 0);
    PutLE16(typedGps, 0, 1);
    typedGps = WithBlockAt(typedGps, 4, 44, GpsBlock('A', 27500, 'N', 'W'));
    std::vector<uint8_t> typedSensor(10, 0);
    PutLE16(typedSensor, 0, 2);
    PutLE16(typedSensor, 4, uint16_t(-12));
    PutLE16(typedSensor, 6, 34);
    PutLE16(typedSensor, 8, 98);

    // Offset layout: the second word gives where the GPS block starts, here 4, so 24 bytes hold it
    // exactly.
    std::vector<uint8_t> offsetHead(4, 0);
    PutLE16(offsetHead, 0, 0x08);
    PutLE16(offsetHead, 2, 4);
    std::vector<uint8_t> flagHead(2, 0);
    PutLE16(flagHead, 0, 0x0F); // GPS behind 20 + 4 + 12 bytes

    // Every cut-short, unknown-kind or opaque input must come down to a 4-byte record with flags
    // 0. wantValid is checked only where flag bit 0 marks GPS.
    struct Case {
        const char *what;
        int statusType;
        std::vector<uint8_t> data;
        size_t wantLength;
        uint16_t wantFlags;
        int wantValid;
    } cases[] = {
        {"packed", 4, packed, 48, 1, 1},
        {"packed without coordinates", 4, packedNoFix, 48, 1, 0},
        {"packed cut short", 4, std::vector<uint8_t>(packed.begin(), packed.begin() + 47), 4, 0, 0},
        {"typed GPS", 14, typedGps, 48, 1, 1},
        {"typed GPS too short", 27, std::vector<uint8_t>(typedGps.begin(), typedGps.begin() + 43),
         4, 0, 0},
        {"typed G-sensor", 27, typedSensor, 28, 2, 0},
        {"typed G-sensor too short", 14,
         std::vector<uint8_t>(typedSensor.begin(), typedSensor.begin() + 9), 4, 0, 0},
        {"typed unknown kind", 14, std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, 0},
        {"offset layout", 0, WithBlockAt(offsetHead, 4, 24, GpsBlock('A', 275, 'N', 'W')), 48, 1,
         1},
        {"offset layout without fix", 9,
         WithBlockAt(offsetHead, 4, 24, GpsBlock('V', 275, 'N', 'E')), 48, 1, 0},
        {"offset layout cut inside the GPS block", 0,
         WithBlockAt(offsetHead, 4, 23, GpsBlock('A', 275, 'N', 'W')), 4, 0, 0},
        {"flag layout", 0, WithBlockAt(flagHead, 36, 56, GpsBlock('A', 275, 'N', 'W')), 48, 1, 1},
        {"flag layout cut inside the GPS block", 0,
         WithBlockAt(flagHead, 36, 55, GpsBlock('A', 275, 'N', 'W')), 4, 0, 0},
        {"flag layout without GPS", 0, std::vector<uint8_t>{0x07, 0, 0, 0, 0, 0}, 4, 0, 0},
        {"flag layout, one byte", 0, std::vector<uint8_t>{0x08}, 4, 0, 0},
        {"empty chunk", 0, {}, 4, 0, 0},
        {"opaque type", 21, packed, 4, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatusRead read = ReadStatus(c.statusType, c.data);
        ASSERT_EQ(read.record.size(), c.wantLength);
        EXPECT_EQ(FlagsOf(read.record), c.wantFlags);
        EXPECT_EQ(read.record[2] | read.record[3], 0); // length word 0 from this reader
        EXPECT_EQ(read.stamp, kT0);                    // the last video stamp
        // Only GPS records are checked for a fix. G-sensor records (flag 2) carry no nValid.
        if (c.wantFlags & 1) {
            EXPECT_EQ(GpsOf(read.record).nValid, c.wantValid);
        }
    }
}

TEST(GrecStatus, FieldValues)
{
    {
        SCOPED_TRACE("packed");
        std::vector<uint8_t> packed(48, 0);
        PutLE16(packed, 4, 0x4000 | 1234);
        PutLE16(packed, 12, 0x0200 | 275);
        PutLE32(packed, 40, uint32_t(-8541700));
        PutLE32(packed, 44, 47376900);
        GpsInfo gps = GpsOf(ReadStatus(4, packed).record);
        // The packed speed 1234 comes back multiplied by ten, in unit 1.
        EXPECT_EQ(gps.nSpeedUnit, 1);
        EXPECT_EQ(gps.wSpeed, 12340);
        EXPECT_EQ(gps.wCourse, 275);
        EXPECT_DOUBLE_EQ(gps.dLongitude, -8.5417);
        EXPECT_DOUBLE_EQ(gps.dLatitude, 47.3769);
    }
    {
        SCOPED_TRACE("flag layout, west");
        std::vector<uint8_t> data(2, 0);
        PutLE16(data, 0, 0x08 | 0x02); // GPS behind 12 + 4 bytes
        data = WithBlockAt(data, 16, 36, GpsBlock('A', 275, 'N', 'W'));
        GpsInfo gps = GpsOf(ReadStatus(0, data).record);
        EXPECT_EQ(gps.nValid, 1);
        EXPECT_EQ(gps.nSpeedUnit, 3);
        EXPECT_EQ(gps.wSpeed, 5120);
        EXPECT_EQ(gps.wCourse, 275);
        // The block at 16 gives 47 + 22/60 + 0.001 north and 8 + 32/60 + 0.0002, negated for 'W'.
        EXPECT_NEAR(gps.dLatitude, 47 + 3676666e-7, 1e-12);
        EXPECT_NEAR(gps.dLongitude, -(8 + 5335333e-7), 1e-12);
        for (BYTE r : gps.reserved)
            EXPECT_EQ(r, 0);
    }
    {
        SCOPED_TRACE("offset layout, south and no fix");
        std::vector<uint8_t> head(4, 0);
        PutLE16(head, 0, 0x08);
        PutLE16(head, 2, 4);
        GpsInfo gps =
            GpsOf(ReadStatus(0, WithBlockAt(head, 4, 24, GpsBlock('V', 275, 'S', 'E'))).record);
        // With fix 'V' the course and both coordinates are zeroed, so the 'S' hemisphere has
        // nothing to negate.
        EXPECT_EQ(gps.nValid, 0);
        EXPECT_EQ(gps.nSpeedUnit, 3); // unit and speed are kept without a fix
        EXPECT_EQ(gps.wSpeed, 5120);
        EXPECT_EQ(gps.wCourse, 0);
        EXPECT_EQ(double{gps.dLatitude}, 0.0);
        EXPECT_EQ(double{gps.dLongitude}, 0.0);
    }
    {
        SCOPED_TRACE("typed GPS divides the course by 100");
        std::vector<uint8_t> data(44, 0);
        PutLE16(data, 0, 1);
        data = WithBlockAt(data, 4, 44, GpsBlock('A', 27500, 'S', 'E'));
        GpsInfo gps = GpsOf(ReadStatus(14, data).record);
        // The typed block holds the course in hundredths, so 27500 becomes 275. 'S' negates the
        // latitude, and 'E' leaves the longitude positive.
        EXPECT_EQ(gps.wCourse, 275);
        EXPECT_NEAR(gps.dLatitude, -(47 + 3676666e-7), 1e-12);
        EXPECT_NEAR(gps.dLongitude, 8 + 5335333e-7, 1e-12);
    }
    {
        SCOPED_TRACE("typed G-sensor");
        std::vector<uint8_t> data(10, 0);
        PutLE16(data, 0, 2);
        PutLE16(data, 4, uint16_t(-12));
        PutLE16(data, 6, 34);
        PutLE16(data, 8, 98);
        std::vector<uint8_t> record = ReadStatus(14, data).record;
        ASSERT_EQ(record.size(), 28u);
        GSensorInfo sensor;
        std::memcpy(&sensor, record.data() + 4, sizeof sensor);
        // uint16_t(-12) is read back as a signed -12. The scale of 100 comes from the reader,
        // since the chunk holds no scale.
        EXPECT_EQ(sensor.x, -12);
        EXPECT_EQ(sensor.y, 34);
        EXPECT_EQ(sensor.z, 98);
        EXPECT_EQ(sensor.scale, 100);
    }
}
