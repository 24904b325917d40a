// Parsing of ".svr" headers, index states, frame headers, status data and names.
#include "libreelfmt_zosk/ZoskFormat.h"

#include "LittleEndian.h"
#include "lib/libreelfmt/GpsSubBlock.h"
#include "libreelfmt_zosk/ZoskFileName.h"
#include "libreelfmt_zosk/ZoskStatusRecord.h"
#include "reelfmt_api.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Each field goes to its own offset in an otherwise zeroed buffer of exactly kHeaderSize bytes. A
// field read from the wrong offset comes back as zero or as a neighbour's value.
TEST(ZoskFormat, ParsesTheHeader)
{
    uint8_t bytes[zosk::kHeaderSize] = {};
    PutLe32(bytes, zosk::kMagic);
    PutLe32(bytes + 4, 7);
    PutLe32(bytes + 12, 30);
    PutLe32(bytes + 20, 9);
    PutLe32(bytes + 28, 12);
    PutLe64(bytes + 32, 1425729600000000ull);
    PutLe64(bytes + 40, 1425729660500000ull);
    PutLe32(bytes + 52, zosk::kIndexStateClosedA);
    SvrFileHeader header;
    ASSERT_TRUE(ParseSvrHeader(bytes, sizeof(bytes), &header));
    EXPECT_EQ(header.magic, zosk::kMagic);
    EXPECT_EQ(header.formatWord1, 7u);
    EXPECT_EQ(header.frameRate, 30u);
    EXPECT_EQ(header.formatWord2, 9u);
    EXPECT_EQ(header.indexCount, 12u);
    EXPECT_EQ(header.firstStamp, 1425729600000000ll);
    EXPECT_EQ(header.lastStamp, 1425729660500000ll);
    EXPECT_EQ(header.indexState, zosk::kIndexStateClosedA);
    // A buffer one byte short of kHeaderSize is refused, so the parser needs the whole header.
    EXPECT_FALSE(ParseSvrHeader(bytes, sizeof(bytes) - 1, &header));
}

TEST(ZoskFormat, IndexStatesDecideWhetherTheFileOpens)
{
    // Each case gives a state, a count, the expected classification and the capped read count.
    // 0x55AA55AA is unusable whatever the count, and the other two listed states are unusable only
    // when empty. Any other state is read, even 0 with no entries.
    struct Case {
        uint32_t state, count;
        SvrIndexUse use;
        uint32_t toRead;
    } cases[] = {
        {0x55AA55AA, 0, SvrIndexUse::Unusable, 0},
        {0x55AA55AA, 10, SvrIndexUse::Unusable, 10},
        {0xAA55AA55, 0, SvrIndexUse::Unusable, 0},
        {0xAAAA5555, 0, SvrIndexUse::Unusable, 0},
        {0xAA55AA55, 3, SvrIndexUse::Read, 3},
        {0xAAAA5555, 4092, SvrIndexUse::Read, 4092},
        {0, 0, SvrIndexUse::Read, 0},
        {0x12345678, 5000, SvrIndexUse::Read, 4092},
        {0, 0xFFFFFFFF, SvrIndexUse::Read, 4092},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.state << " with " << std::dec << c.count << " entries");
        EXPECT_EQ(ClassifySvrIndexState(c.state, c.count), c.use);
        // The read count depends on the count alone and is capped at 4092. 5000 and 0xFFFFFFFF
        // both give 4092, and an unusable state with 10 entries still reports 10.
        EXPECT_EQ(SvrIndexEntriesToRead(c.count), c.toRead);
    }
    // 4092 entries end just before the data.
    EXPECT_LE(zosk::kHeaderSize + 4092 * zosk::kIndexEntrySize, size_t(zosk::kDataStart));
}

TEST(ZoskFormat, ParsesOnlyCompleteIndexEntries)
{
    // The 41 bytes hold two 16-byte entries, each a 32-bit offset at 0 and a 64-bit stamp at 8.
    // The 9 bytes of a third entry must be dropped, not read past the end.
    std::vector<uint8_t> bytes(16 * 2 + 9, 0);
    PutLe32(bytes.data(), 0x10000);
    PutLe64(bytes.data() + 8, 1000);
    PutLe32(bytes.data() + 16, 0x20000);
    PutLe64(bytes.data() + 24, 2000);
    std::vector<SvrIndexEntry> index;
    ParseSvrIndex(bytes.data(), bytes.size(), &index);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[1].offset, 0x20000u);
    EXPECT_EQ(index[1].stamp, 2000);
}

// The kind is at 0, the key flag at 4, the payload length at 16, the stored length at 20 and a
// 64-bit stamp at 24. The stamp's bytes all differ, so a read of the wrong width or byte order
// fails.
TEST(ZoskFormat, ParsesFrameHeaders)
{
    uint8_t bytes[zosk::kFrameHeaderSize] = {};
    PutLe32(bytes, zosk::kKindVideo);
    PutLe32(bytes + 4, 1);
    PutLe32(bytes + 16, 1000);
    PutLe32(bytes + 20, 1004);
    PutLe64(bytes + 24, 0x1122334455667788ull);
    SvrFrameHeader header;
    ASSERT_TRUE(ParseSvrFrameHeader(bytes, sizeof(bytes), &header));
    EXPECT_EQ(header.kind, 1u);
    EXPECT_EQ(header.keyFlag, 1u);
    EXPECT_EQ(header.payloadLength, 1000u);
    EXPECT_EQ(header.storedLength, 1004u);
    EXPECT_EQ(header.stamp, 0x1122334455667788ll);
    // With 31 bytes the stamp, which ends at byte 32, is cut, so the parse must refuse.
    EXPECT_FALSE(ParseSvrFrameHeader(bytes, 31, &header));
}

namespace
{

// Builds a 24-byte status with these fields in order. The fix letter, speed unit 2, speed 6050,
// and degree and minute bytes for 22°30′ and 114°6′. Then 32-bit minute fractions at 8 and 12, the
// course at 16, and the hemisphere letters at 18 and 19.
std::vector<uint8_t> MakeStatus(char fix, char ns, char ew, uint16_t course)
{
    std::vector<uint8_t> data(24, 0);
    data[0] = static_cast<uint8_t>(fix);
    data[1] = 2;
    PutLe16(data.data() + 2, 6050);
    data[4] = 22;
    data[5] = 30;
    data[6] = 114;
    data[7] = 6;
    PutLe32(data.data() + 8, 36000);
    PutLe32(data.data() + 12, 7200);
    PutLe16(data.data() + 16, course);
    data[18] = static_cast<uint8_t>(ns);
    data[19] = static_cast<uint8_t>(ew);
    return data;
}

} // namespace

TEST(ZoskFormat, DecodesStatusWithHemispheresAndCourse)
{
    // 30 minutes = 0.5 degree; fraction 36000 / 3600 = 10 units of 1e-7.
    const double lat = 22.5000010;
    // 114 degrees plus 6 minutes is 114.1, and 7200 / 3600 adds 2 units of 1e-7.
    const double lon = 114.1000002;
    // Courses up to 360 pass unchanged, while larger ones are cut to hundredths: 27150 gives 271
    // and 361 gives 3. Only 'N' and 'E' keep a coordinate positive, so lowercase letters read as
    // south and west.
    struct Case {
        char ns, ew;
        uint16_t course, expectedCourse;
        double lat, lon;
    } cases[] = {
        {'N', 'E', 359, 359, lat, lon},
        {'S', 'E', 360, 360, -lat, lon},
        {'N', 'W', 27150, 271, lat, -lon},
        {'n', 'e', 361, 3, -lat, -lon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ns << c.ew << " " << c.course);
        const auto data = MakeStatus('A', c.ns, c.ew, c.course);
        const SvrStatus status = ParseSvrStatus(data.data(), data.size());
        EXPECT_TRUE(status.hasGps);
        EXPECT_TRUE(status.hasFix);
        EXPECT_EQ(status.speedUnit, 2);
        EXPECT_EQ(status.speed, 6050);
        EXPECT_EQ(status.course, c.expectedCourse);
        EXPECT_NEAR(status.latitude, c.lat, 1e-9);
        EXPECT_NEAR(status.longitude, c.lon, 1e-9);
    }
}

TEST(ZoskFormat, TruncatesTheCoordinateToTenMillionths)
{
    // 1 minute = 166666.67 units of 1e-7 degree, 3600 fraction steps = 1 unit;
    // the parts are cut, not rounded.
    EXPECT_NEAR(ParseSvrCoordinate(10, 1, 0), 10.0166666, 1e-12);
    // 3599 fraction steps are under one unit and add nothing.
    EXPECT_NEAR(ParseSvrCoordinate(10, 1, 3599), 10.0166666, 1e-12);
    // At 3600 steps one unit joins the minute part's cut 166666, giving 166667.
    EXPECT_NEAR(ParseSvrCoordinate(10, 1, 3600), 10.0166667, 1e-12);
    // The largest fraction, 4294967295 / 3600, cuts to 1193046 whole units.
    EXPECT_NEAR(ParseSvrCoordinate(0, 0, 0xFFFFFFFFu), 0.1193046, 1e-12);
}

TEST(ZoskFormat, StatusWithoutFixOrTooShort)
{
    // 'V' means no fix. GPS is still reported and the speed and unit are read, but the course and
    // coordinates stay zero.
    const auto noFix = MakeStatus('V', 'N', 'E', 90);
    SvrStatus status = ParseSvrStatus(noFix.data(), noFix.size());
    EXPECT_TRUE(status.hasGps);
    EXPECT_FALSE(status.hasFix);
    EXPECT_EQ(status.speed, 6050) << "unit and speed come without a fix";
    EXPECT_EQ(status.speedUnit, 2);
    EXPECT_EQ(status.course, 0);
    EXPECT_EQ(status.latitude, 0);

    const auto fix = MakeStatus('A', 'N', 'E', 90);
    // 23 of the 24 bytes are already too short, so neither GPS nor a fix is reported.
    status = ParseSvrStatus(fix.data(), 23);
    EXPECT_FALSE(status.hasGps);
    EXPECT_FALSE(status.hasFix);
}

TEST(ZoskFormat, ACoordinateOffTheEarthIsNoFix)
{
    // A flipped bit in a degree byte: 22 -> 150 degrees of latitude, 114 -> 242
    // of longitude. The edges themselves are positions.
    struct Case {
        uint8_t latDegrees, latMinutes, lonDegrees, lonMinutes;
        bool fix;
    } const cases[] = {
        {22, 30, 114, 6, true},   {90, 0, 114, 6, true},  {90, 1, 114, 6, false},
        {150, 30, 114, 6, false}, {22, 30, 180, 0, true}, {22, 30, 180, 1, false},
        {22, 30, 242, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.latDegrees) << " " << int(c.lonDegrees));
        auto data = MakeStatus('A', 'S', 'W', 90);
        data[4] = c.latDegrees;
        data[5] = c.latMinutes;
        data[6] = c.lonDegrees;
        data[7] = c.lonMinutes;
        // The fractions are zeroed so the edges are exact. 90°0′ of latitude and 180°0′ of
        // longitude are positions, and one minute more is no fix, with south and west making the
        // values negative.
        PutLe32(data.data() + 8, 0);
        PutLe32(data.data() + 12, 0);
        const SvrStatus status = ParseSvrStatus(data.data(), data.size());
        EXPECT_EQ(status.hasFix, c.fix);
        EXPECT_EQ(status.speed, 6050) << "the speed is still read";
        if (!c.fix) {
            EXPECT_EQ(status.latitude, 0);
            EXPECT_EQ(status.longitude, 0);
        }
        GpsInfo block;
        // DecodeGpsSubBlock gets the same raw bytes without a length. Its nValid must follow the
        // same limits.
        DecodeGpsSubBlock(data.data(), &block);
        EXPECT_EQ(block.nValid, c.fix ? 1 : 0) << "the block other families share";
    }
}

TEST(ZoskFormat, BuildsTheStatusRecord)
{
    uint8_t record[zosk::kMaxStatusRecordSize];
    // The 0xCC fill makes any byte the builder leaves unwritten visible.
    std::memset(record, 0xCC, sizeof(record));
    const auto data = MakeStatus('A', 'S', 'W', 45);
    // A fix yields 48 bytes. The first 4 are a head with the GPS flag and wLength 0, and the
    // GpsInfo block follows from byte 4, negative in both coordinates.
    ASSERT_EQ(BuildSvrStatusRecord(ParseSvrStatus(data.data(), data.size()), record), 48u);
    GpsStatusRecord head;
    std::memcpy(&head, record, 4);
    EXPECT_EQ(head.wFlags, GPS_STATUS_HAS_GPS);
    EXPECT_EQ(head.wLength, 0);
    GpsInfo gps;
    std::memcpy(&gps, record + 4, sizeof(gps));
    EXPECT_EQ(gps.nValid, 1);
    EXPECT_EQ(gps.nSpeedUnit, 2);
    EXPECT_EQ(gps.wSpeed, 6050);
    EXPECT_EQ(gps.wCourse, 45);
    EXPECT_NEAR(gps.dLatitude, -22.5000010, 1e-9);
    EXPECT_NEAR(gps.dLongitude, -114.1000002, 1e-9);

    std::memset(record, 0xCC, sizeof(record));
    // Parsing only 20 bytes gives no GPS, and the record shrinks to its 4-byte head with flags 0.
    ASSERT_EQ(BuildSvrStatusRecord(ParseSvrStatus(data.data(), 20), record), 4u);
    std::memcpy(&head, record, 4);
    EXPECT_EQ(head.wFlags, 0);
    EXPECT_EQ(head.wLength, 0);
}

// The cases fix these rules: a '/' or '\\' before an uppercase 'H', 21 characters but not 20, and
// ".svr" last in either case. The channel is the name's character at index 19 minus '1', so '1'
// gives 0, '9' gives 8 and '@' gives 15. '0', 'A' and any name that fails to match give no
// channel.
TEST(ZoskFileName, FollowsTheNameRules)
{
    struct Case {
        std::string path;
        bool match;
        bool hasChannel;
        int channel;
    } cases[] = {
        {"/d/H20150307-120000abc1xyz.svr", true, true, 0},
        {"/d/H20150307-120000abc@.svr", true, true, 15},
        {"C:\\r\\H20150307-120000abc9.SVR", true, true, 8},
        {"/d/H20150307-120000abc0.svr", true, false, 0},
        {"/d/H20150307-120000abcA.svr", true, false, 0},
        {"/d/H20150307-1200001.svr", true, false, 0}, // 21 characters: "v" at 19
        {"/d/H20150307-120001.svr", false, false, 0}, // 20 characters
        {"/d/h20150307-120000abc1.svr", false, false, 0},
        {"/d/H20150307-120000abc1.sv", false, false, 0},
        {"/d/H20150307-120000abc1.svr.bak", false, false, 0},
        {"H20150307-120000abc1xyz.svr", false, false, 0}, // no separator
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ZoskMatchFileName(c.path.c_str()) != nullptr, c.match);
        // -99 marks the channel as unread, and it is checked only when a channel is reported.
        int channel = -99;
        EXPECT_EQ(ZoskGetChannel(c.path.c_str(), &channel), c.hasChannel);
        if (c.hasChannel) {
            EXPECT_EQ(channel, c.channel);
        }
    }
}

// The result follows the name match, not the time. With '_' for '-' the call succeeds but leaves
// the output untouched, while a name not starting with 'H' fails.
TEST(ZoskFileName, ReadsTheStartTimeOnlyWhenComplete)
{
    SYSTEMTIME start{};
    ASSERT_TRUE(ZoskGetStartTime("/d/H20150307-235958abc1.svr", &start));
    EXPECT_EQ(start.wYear, 2015);
    EXPECT_EQ(start.wMonth, 3);
    EXPECT_EQ(start.wDay, 7);
    EXPECT_EQ(start.wHour, 23);
    EXPECT_EQ(start.wMinute, 59);
    EXPECT_EQ(start.wSecond, 58);

    SYSTEMTIME untouched{};
    untouched.wYear = 1999;
    EXPECT_TRUE(ZoskGetStartTime("/d/H20150307_235958abc1.svr", &untouched));
    EXPECT_EQ(untouched.wYear, 1999) << "a partial time is not written";
    EXPECT_FALSE(ZoskGetStartTime("/d/X20150307-235958abc1.svr", &untouched));
}
