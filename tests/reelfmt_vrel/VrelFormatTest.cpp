// Parsing of ".h264" headers, chunk headers, status extensions and names.
#include "libreelfmt_vrel/VrelFormat.h"

#include "LittleEndian.h"
#include "libreelfmt_vrel/VrelFileName.h"
#include "libreelfmt_vrel/VrelStatusRecord.h"
#include "reelfmt_api.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The cases pin down the tag rule. A video tag needs a first byte from '0' to '?', then '0' for a
// key or '1' for a delta, then "ip". An audio tag needs both first bytes from '0' to '?', then
// "aa". '/' and '@' lie just outside that range.
TEST(VrelFormat, ClassifiesTags)
{
    struct Case {
        const char *tag;
        VrelChunkKind kind;
    } cases[] = {
        {"00ip", VrelChunkKind::KeyFrame},   {"?0ip", VrelChunkKind::KeyFrame},
        {"31ip", VrelChunkKind::DeltaFrame}, {"/0ip", VrelChunkKind::None},
        {"@0ip", VrelChunkKind::None},       {"02ip", VrelChunkKind::None},
        {"00iq", VrelChunkKind::None},       {"00aa", VrelChunkKind::Audio},
        {"?>aa", VrelChunkKind::Audio},      {"0@aa", VrelChunkKind::None},
        {"00ab", VrelChunkKind::None},       {"0dc\x30", VrelChunkKind::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ClassifyVrelTag(reinterpret_cast<const uint8_t *>(c.tag)), c.kind);
    }
}

// Lengths at their maximum check that the chunk size is summed in 64 bits: 24 + 0xFFFF +
// 0xFFFFFFFF is 4295032854, which a 32-bit sum would wrap to a small number.
TEST(VrelFormat, ParsesChunkHeadersAndNeverWrapsTheirSize)
{
    uint8_t video[24] = {'0', '0', 'i', 'p'};
    PutLe32(video + 8, 0xFFFFFFFFu);
    PutLe16(video + 12, 0xFFFF);
    // The stamp is a full 64-bit little-endian value at 16, here with bits above 32 set.
    PutLe64(video + 16, 0x0000000123456789ull);
    VrelChunkHeader header;
    ASSERT_TRUE(ParseVrelChunkHeader(video, sizeof(video), &header));
    EXPECT_EQ(header.kind, VrelChunkKind::KeyFrame);
    EXPECT_EQ(header.videoLength, 0xFFFFFFFFu);
    EXPECT_EQ(header.extLength, 0xFFFF);
    EXPECT_EQ(header.stamp, 0x0000000123456789ll);
    EXPECT_EQ(GetVrelChunkSize(header), 24ull + 0xFFFFull + 0xFFFFFFFFull);
    // A video header needs all 24 bytes.
    EXPECT_FALSE(ParseVrelChunkHeader(video, 23, &header)) << "a cut video header";

    // An audio header is 8 bytes with the data length at 4, so 640 bytes of data make a 648-byte
    // chunk.
    uint8_t audio[8] = {'1', '2', 'a', 'a'};
    PutLe16(audio + 4, 640);
    ASSERT_TRUE(ParseVrelChunkHeader(audio, sizeof(audio), &header));
    EXPECT_EQ(header.kind, VrelChunkKind::Audio);
    EXPECT_EQ(GetVrelChunkSize(header), 8u + 640u);
    EXPECT_FALSE(ParseVrelChunkHeader(audio, 7, &header));

    // An 'x' followed by zeros matches no tag.
    const uint8_t junk[24] = {'x'};
    EXPECT_FALSE(ParseVrelChunkHeader(junk, sizeof(junk), &header));
}

// The family tag must match a known tag in full, ignoring case; one character short, one too long,
// or empty is unknown.
TEST(VrelFormat, ParsesTheHeaderWithTheFamilyTagInEitherCase)
{
    struct Case {
        const char *tag;
        bool known;
    } cases[] = {
        {"JXB_DVR_10XX", true},
        {"jxb_dvr_10xx", true},
        {"IPC_350_62XX", true},
        {"Ipc_350_62xX", true},
        {"JXB_DVR_10X", false},
        {"JXB_DVR_10XXY", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        std::vector<uint8_t> bytes(vrel::kHeaderSize, 0);
        std::memcpy(bytes.data() + 80, c.tag, std::strlen(c.tag));
        VrelFileHeader header;
        // Parsing succeeds for an unknown family too; recognising the family is a separate flag.
        ASSERT_TRUE(ParseVrelHeader(bytes.data(), bytes.size(), &header));
        EXPECT_EQ(header.knownFamily, c.known);
    }

    std::vector<uint8_t> bytes(vrel::kHeaderSize, 0);
    // Year since 2000, month, day, hour, minute, second.
    const uint8_t start[6] = {15, 3, 7, 23, 59, 58};
    std::memcpy(bytes.data() + 37, start, sizeof(start));
    PutLe32(bytes.data() + 68, 0x123456);
    std::memcpy(bytes.data() + 372, "slot0", 5);
    std::memcpy(bytes.data() + 532, "slot1", 5);
    // With no NUL before slot 1, text 2 is expected cut to 19 characters, so the reader bounds
    // each slot itself instead of relying on a terminator.
    std::memcpy(bytes.data() + 512, "slot2-is-longer-than", 20); // no NUL before slot 1
    std::memcpy(bytes.data() + 388, "slot3", 5);
    VrelFileHeader header;
    ASSERT_TRUE(ParseVrelHeader(bytes.data(), bytes.size(), &header));
    EXPECT_EQ(header.start.wYear, 2015);
    EXPECT_EQ(header.start.wMonth, 3);
    EXPECT_EQ(header.start.wDay, 7);
    EXPECT_EQ(header.start.wHour, 23);
    EXPECT_EQ(header.start.wMinute, 59);
    EXPECT_EQ(header.start.wSecond, 58);
    EXPECT_EQ(header.dataEnd, 0x123456u);
    EXPECT_STREQ(header.texts[0], "slot0");
    EXPECT_STREQ(header.texts[1], "slot1");
    EXPECT_STREQ(header.texts[2], "slot2-is-longer-tha");
    EXPECT_EQ(std::strlen(header.texts[2]), 19u);
    EXPECT_STREQ(header.texts[3], "slot3");

    // The tag field runs to the end of the header; unterminated it is no tag.
    std::memset(bytes.data() + 80, 'J', vrel::kHeaderSize - 80);
    // An unterminated tag still parses, only as unknown; a buffer one byte short of kHeaderSize
    // fails.
    ASSERT_TRUE(ParseVrelHeader(bytes.data(), bytes.size(), &header));
    EXPECT_FALSE(header.knownFamily);
    EXPECT_FALSE(ParseVrelHeader(bytes.data(), vrel::kHeaderSize - 1, &header));
}

// The result is degrees + (minutes + f) / 60. For digit counts 4, 5 and 6, f puts the fraction's
// decimal digits after the point, padded with zeros to that count: 12 with 4 digits is 0.0012,
// with 5 it is 0.00012. Longer numbers and other counts put the digits after the point as they
// are, and a fraction that is negative as a signed 32-bit value counts as 0. So 22°30' with 1234
// and 4 digits is 22 + 30.1234/60, about 22.502057.
TEST(VrelFormat, ReadsCoordinatesWithTheirFractionDigits)
{
    struct Case {
        int degrees, minutes;
        uint32_t fraction;
        int32_t digits;
        double expected;
    } cases[] = {
        {22, 30, 1234, 4, 22 + (30 + 0.1234) / 60},
        {22, 30, 12, 4, 22 + (30 + 0.0012) / 60},
        {113, 5, 12, 5, 113 + (5 + 0.00012) / 60},
        {113, 5, 12345, 6, 113 + (5 + 0.012345) / 60},
        {1, 0, 123456, 4, 1 + 0.123456 / 60}, // more digits than the count: kept
        {1, 0, 5, 3, 1 + 0.5 / 60},           // other counts write the number as is
        {1, 0, 5, 0, 1 + 0.5 / 60},
        {1, 59, 0x80000000u, 7, 1 + 59 / 60.0}, // negative text reads as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fraction << " with " << c.digits << " digits");
        // The 1e-12 tolerance leaves room for rounding only.
        EXPECT_NEAR(ParseVrelCoordinate(c.degrees, c.minutes, c.fraction, c.digits), c.expected,
                    1e-12);
    }
}

namespace
{

// Lays out an extension without VrelFileBuilder. With 4 digits the fractions 5000 and 2500 make
// 30.5 and 15.25 minutes. The back distance is 123456, and the sensor values -5, 7 and -128 are
// stored as bytes, with the flag at 43.
std::vector<uint8_t> MakeExtension(char status, char northSouth, char eastWest, bool gsensor)
{
    std::vector<uint8_t> ext(48, 0);
    ext[8] = static_cast<uint8_t>(status);
    ext[9] = 3; // knots
    PutLe16(ext.data() + 10, 5432);
    ext[12] = 22;
    ext[13] = 30;
    ext[14] = 114;
    ext[15] = 15;
    PutLe32(ext.data() + 16, 5000);
    PutLe32(ext.data() + 20, 2500);
    PutLe16(ext.data() + 24, 271);
    ext[26] = static_cast<uint8_t>(northSouth);
    ext[27] = static_cast<uint8_t>(eastWest);
    ext[28] = 4;
    PutLe32(ext.data() + 32, 123456);
    if (gsensor) {
        ext[40] = static_cast<uint8_t>(-5);
        ext[41] = 7;
        ext[42] = static_cast<uint8_t>(-128);
        ext[43] = 1;
    }
    return ext;
}

} // namespace

// Upper-case 'S' negates the latitude and 'W' the longitude; lower-case 's' and 'w' count as north
// and east.
TEST(VrelFormat, DecodesTheStatusExtensionWithHemispheres)
{
    const double lat = 22 + 30.5 / 60;
    const double lon = 114 + 15.25 / 60;
    struct Case {
        char ns, ew;
        double lat, lon;
    } cases[] = {{'N', 'E', lat, lon},
                 {'S', 'E', -lat, lon},
                 {'N', 'W', lat, -lon},
                 {'S', 'W', -lat, -lon},
                 {'s', 'w', lat, lon}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ns << c.ew);
        const auto ext = MakeExtension('A', c.ns, c.ew, false);
        // The full 48-byte extension, so every field is inside it.
        const VrelStatus status = ParseVrelStatusExtension(ext.data(), ext.size());
        EXPECT_TRUE(status.hasFix);
        EXPECT_EQ(status.speedUnit, 3);
        EXPECT_EQ(status.speed, 5432);
        EXPECT_EQ(status.course, 271);
        EXPECT_NEAR(status.latitude, c.lat, 1e-12);
        EXPECT_NEAR(status.longitude, c.lon, 1e-12);
        EXPECT_EQ(status.backDistance, 123456u);
        EXPECT_FALSE(status.hasGSensor);
    }
}

TEST(VrelFormat, ACoordinateOffTheEarthIsNoFix)
{
    // A flipped bit in the latitude's degree byte: 175 degrees.
    auto ext = MakeExtension('A', 'N', 'E', false);
    // Latitude 175 is above 90, so the whole fix is dropped; even the valid longitude is zeroed.
    ext[12] = 175;
    const VrelStatus status = ParseVrelStatusExtension(ext.data(), ext.size());
    EXPECT_FALSE(status.hasFix);
    EXPECT_EQ(status.latitude, 0);
    EXPECT_EQ(status.longitude, 0);
}

// Status 'V' clears the GPS fields although the extension holds speed and coordinates, yet the
// sensor block at 40 to 43 is still read.
TEST(VrelFormat, StatusWithoutFixCarriesNothingButTheSensor)
{
    const auto ext = MakeExtension('V', 'N', 'E', true);
    const VrelStatus status = ParseVrelStatusExtension(ext.data(), ext.size());
    EXPECT_FALSE(status.hasFix);
    EXPECT_EQ(status.speed, 0);
    EXPECT_EQ(status.speedUnit, 0);
    EXPECT_EQ(status.latitude, 0);
    EXPECT_TRUE(status.hasGSensor);
    EXPECT_EQ(status.gx, -5);
    EXPECT_EQ(status.gy, 7);
    EXPECT_EQ(status.gz, -128);
}

TEST(VrelFormat, ReadsOnlyTheBytesAShortExtensionHas)
{
    // Everything is set in the 48 bytes, but the extension claims fewer.
    const auto ext = MakeExtension('A', 'S', 'W', true);
    // The lengths sit at each field's end. The fix needs 29 bytes, up to the digit count at 28.
    // The back distance needs 36, for bytes 32 to 35. The sensor needs 44, up to its flag at 43.
    // One byte less drops the field.
    struct Case {
        size_t length;
        bool fix, backDistance, gsensor;
    } cases[] = {
        {0, false, false, false}, {9, false, false, false}, {28, false, false, false},
        {29, true, false, false}, {35, true, false, false}, {36, true, true, false},
        {43, true, true, false},  {44, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "extension of " << c.length << " bytes");
        const VrelStatus status = ParseVrelStatusExtension(ext.data(), c.length);
        EXPECT_EQ(status.hasFix, c.fix);
        EXPECT_EQ(status.backDistance != 0, c.backDistance);
        EXPECT_EQ(status.hasGSensor, c.gsensor);
    }
    // A null pointer with a nonzero length gives no fix.
    EXPECT_FALSE(ParseVrelStatusExtension(nullptr, 48).hasFix);
}

TEST(VrelFormat, BuildsTheStatusRecord)
{
    // Sized for the largest record; the cases show 48 bytes without a sensor and 72 with one.
    uint8_t record[vrel::kMaxStatusRecordSize];
    struct Case {
        bool gsensor;
        size_t length;
        WORD flags;
    } cases[] = {{false, 48, GPS_STATUS_HAS_GPS},
                 {true, 72, GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gsensor ? "with G-sensor" : "without G-sensor");
        // The 0xCC fill shows any byte the builder leaves unwritten; the reserved bytes must come
        // back as 0.
        std::memset(record, 0xCC, sizeof(record));
        const auto ext = MakeExtension('A', 'S', 'E', c.gsensor);
        const size_t length =
            BuildVrelStatusRecord(ParseVrelStatusExtension(ext.data(), ext.size()), record);
        ASSERT_EQ(length, c.length);
        GpsStatusRecord head;
        // The first 4 bytes hold the flags and the record length.
        std::memcpy(&head, record, 4);
        EXPECT_EQ(head.wFlags, c.flags);
        EXPECT_EQ(head.wLength, c.length);
        GpsInfo gps;
        std::memcpy(&gps, record + 4, sizeof(gps));
        EXPECT_EQ(gps.nValid, 1);
        EXPECT_EQ(gps.nSpeedUnit, 3);
        EXPECT_EQ(gps.wSpeed, 5432);
        EXPECT_EQ(gps.wCourse, 271);
        EXPECT_NEAR(gps.dLatitude, -(22 + 30.5 / 60), 1e-12);
        EXPECT_NEAR(gps.dLongitude, 114 + 15.25 / 60, 1e-12);
        for (BYTE b : gps.reserved)
            EXPECT_EQ(b, 0);
        if (c.gsensor) {
            GSensorInfo sensor;
            // The sensor block starts at 48, straight after the GPS block.
            std::memcpy(&sensor, record + 48, sizeof(sensor));
            EXPECT_EQ(sensor.x, -5);
            EXPECT_EQ(sensor.y, 7);
            EXPECT_EQ(sensor.z, -128);
            // No scale is written, so it stays 0.
            EXPECT_EQ(sensor.scale, 0);
        }
    }

    // Without a fix the record keeps its 48-byte size, with an all-zero GPS block.
    const auto noFix = MakeExtension('V', 'S', 'W', false);
    ASSERT_EQ(BuildVrelStatusRecord(ParseVrelStatusExtension(noFix.data(), noFix.size()), record),
              48u);
    GpsInfo gps;
    std::memcpy(&gps, record + 4, sizeof(gps));
    const GpsInfo zero{};
    EXPECT_EQ(std::memcmp(&gps, &zero, sizeof(gps)), 0);
}

// The name is what follows the last '/' or '\\'. It must be exactly 32 characters, with '-' at 3,
// 6, 13 and 20. A bare name without any separator does not match.
TEST(VrelFileName, FollowsTheNameRules)
{
    //                        0         1         2         3
    //                        01234567890123456789012345678901
    const std::string good = "CH0-01-123456-000000-000a0xx.264";
    ASSERT_EQ(good.size(), 32u);
    struct Case {
        std::string path;
        bool match;
    } cases[] = {
        {"/d/" + good, true},
        {"C:\\rec\\" + good, true},
        {good, false}, // no separator
        {"/d/" + good.substr(0, 31), false},
        {"/d/" + good + "4", false},
        {"/d/CH0_01-123456-000000-000a0xx.264", false},
        {"/d/CH0-01_123456-000000-000a0xx.264", false},
        {"/d/CH0-01-123456_000000-000a0xx.264", false},
        {"/d/CH0-01-123456-000000_000a0xx.264", false},
        {"/d/", false},
        {"/d/x-y", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Matching, channel and start time agree: each one fails exactly where the name does not
        // match.
        EXPECT_EQ(VrelMatchFileName(c.path.c_str()) != nullptr, c.match);
        int channel = -99;
        SYSTEMTIME start{};
        EXPECT_EQ(VrelGetChannel(c.path.c_str(), &channel), c.match);
        EXPECT_EQ(VrelGetStartTime(c.path.c_str(), &start), c.match);
    }
    EXPECT_EQ(VrelMatchFileName(nullptr), nullptr);
}

// Channel is character 5 minus '1', so '0' gives -1 and '?' gives 14. Hour, minute and second come
// pair by pair from 7 to 12: "1x" and "1-" read as 1, " 9" as 9. Frame rate comes from 24, with
// 'a' to 'z' giving 1 to 26 and other characters as listed. Alarm comes from 25, where '1' and '2'
// both give 1. Every case dates the file 2012-01-01.
TEST(VrelFileName, ReadsChannelTimeAlarmAndRate)
{
    struct Case {
        std::string name;
        int channel;
        WORD hour, minute, second;
        int alarm, rate;
    } cases[] = {
        {"CH0-01-123456-000000-000a0xx.264", 0, 12, 34, 56, 0, 1},
        {"CH0-09-000000-000000-000z1xx.264", 8, 0, 0, 0, 1, 26},
        {"CH0-0?-2359 9-000000-000\x7f"
         "2xx.264",
         14, 23, 59, 9, 1, 30},
        {"CH0-00-1x3456-000000-000A0xx.264", -1, 1, 34, 56, 0, 25},
        {"CH0-01-1-3456-000000-000`0xx.264", 0, 1, 34, 56, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/rec/" + c.name;
        ASSERT_NE(VrelMatchFileName(path.c_str()), nullptr);
        int channel = -99;
        ASSERT_TRUE(VrelGetChannel(path.c_str(), &channel));
        EXPECT_EQ(channel, c.channel);
        SYSTEMTIME start{};
        ASSERT_TRUE(VrelGetStartTime(path.c_str(), &start));
        EXPECT_EQ(start.wYear, 2012);
        EXPECT_EQ(start.wMonth, 1);
        EXPECT_EQ(start.wDay, 1);
        EXPECT_EQ(start.wHour, c.hour);
        EXPECT_EQ(start.wMinute, c.minute);
        EXPECT_EQ(start.wSecond, c.second);
        EXPECT_EQ(VrelGetAlarmType(path.c_str()), c.alarm);
        EXPECT_EQ(VrelGetFrameRate(path.c_str()), c.rate);
    }
}
