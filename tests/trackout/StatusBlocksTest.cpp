// Status-record blocks are read only when they lie wholly within the record.
#include "reelfmt_status.h"

#include <gtest/gtest.h>
#include <vector>

// Each case sets the flags byte and a length; a block's offset depends on which earlier blocks are
// flagged, so with flags 0x2 the sensor block starts right after the 4-byte head.
TEST(StatusBlocks, TakesOnlyBlocksWithinTheLength)
{
    struct Case {
        uint16_t flags;
        size_t length;
        bool gps, sensor, io;
    };
    // full holds all three blocks, so full - 1 cuts only the last one, the I/O block.
    const size_t full = 4 + sizeof(GpsInfo) + sizeof(GSensorInfo) + sizeof(IoStatusInfo);
    const Case cases[] = {
        {0x7, full, true, true, true},
        {0x7, full - 1, true, true, false},
        {0x7, 4 + sizeof(GpsInfo) + 10, true, false, false},
        {0x7, 4 + sizeof(GpsInfo) - 1, false, false, false},
        {0x2, 4 + sizeof(GSensorInfo), false, true, false}, // sensor right behind the head
        {0x4, 4 + sizeof(IoStatusInfo), false, false, true},
        {0x0, full, false, false, false},
        {0x7, 3, false, false, false},
        {0x7, 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " length " << c.length);
        // The buffer is longer than any length tried and is filled with 0xAB, so only the given
        // length, not the buffer's end, can stop a block being taken.
        std::vector<uint8_t> record(full + 16, 0xAB);
        record[0] = uint8_t(c.flags);
        record[1] = 0;
        const StatusBlocks blocks = ReadStatusBlocks(record.data(), c.length);
        EXPECT_EQ(blocks.gps.has_value(), c.gps);
        EXPECT_EQ(blocks.sensor.has_value(), c.sensor);
        EXPECT_EQ(blocks.io.has_value(), c.io);
    }
    // A null record gives no blocks, even with a length that would hold them all.
    EXPECT_FALSE(ReadStatusBlocks(nullptr, full).gps.has_value());
}

TEST(StatusBlocks, SensorFollowsTheGpsBlock)
{
    std::vector<uint8_t> record(4 + sizeof(GpsInfo) + sizeof(GSensorInfo), 0);
    record[0] = GPS_STATUS_HAS_GPS | GPS_STATUS_HAS_GSENSOR;
    GSensorInfo sensor{};
    sensor.x = -12;
    sensor.scale = 100;
    // The sensor values are written after the GPS block, so reading them back checks the sensor's
    // offset when both flags are set.
    std::memcpy(record.data() + 4 + sizeof(GpsInfo), &sensor, sizeof(sensor));
    const StatusBlocks blocks = ReadStatusBlocks(record.data(), record.size());
    ASSERT_TRUE(blocks.sensor.has_value());
    EXPECT_EQ(blocks.sensor->x, -12);
    EXPECT_EQ(blocks.sensor->scale, 100);
}
