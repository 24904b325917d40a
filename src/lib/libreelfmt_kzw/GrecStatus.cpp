/*
 * Turns a status chunk into a record: a 4-byte header with presence flags, then a GpsInfo, a
 * GSensorInfo, or nothing. DecodeStatusChunk picks a parser by status type. Each parser checks the
 * chunk length before it reads and appends through a RecordBuilder. Finish then writes the header
 * over the first 4 bytes.
 */
#include "GrecStatus.h"

#include "lib/libreelfmt/GpsSubBlock.h"
#include "lib/libreelfmt/LittleEndian.h"
#include "reelfmt_api.h"

#include <cstring>

namespace grec
{
namespace
{

constexpr size_t kRecordHeader = 4;
// This is the chunk's own GPS bit, read from the input; the record's flags use the
// GPS_STATUS_HAS_* values instead.
constexpr uint16_t kFlagGpsPresent = 0x08;

// The builder appends each structure at the current length, starting behind the header. Finish is
// called last, so the flags it writes cover everything added.
struct RecordBuilder {
    uint8_t *out;
    uint16_t flags = 0;
    size_t length = kRecordHeader;

    void AddGps(const GpsInfo &gps)
    {
        std::memcpy(out + length, &gps, sizeof(gps));
        length += sizeof(gps);
        flags |= GPS_STATUS_HAS_GPS;
    }
    void AddGSensor(const GSensorInfo &sensor)
    {
        std::memcpy(out + length, &sensor, sizeof(sensor));
        length += sizeof(sensor);
        flags |= GPS_STATUS_HAS_GSENSOR;
    }
    size_t Finish()
    {
        GpsStatusRecord head = {};
        head.wFlags = flags;
        head.wLength = 0;
        std::memcpy(out, &head, kRecordHeader);
        return length;
    }
};

void ParsePacked(const uint8_t *data, size_t length, RecordBuilder &record)
{
    if (length < 48)
        return;
    GpsInfo gps = {};
    gps.nSpeedUnit = GPS_SPEED_UNIT_KMH;
    // Speed is the low 14 bits scaled by ten and tagged km/h. Course keeps the low 9 bits.
    gps.wSpeed = static_cast<WORD>((ReadLE16(data + 4) & 0x3FFF) * 10);
    gps.wCourse = static_cast<WORD>(ReadLE16(data + 12) & 0x1FF);
    int32_t lon = ReadLE32Signed(data + 40);
    int32_t lat = ReadLE32Signed(data + 44);
    // Coordinates are in millionths of a degree, so 12345678 becomes 12.345678. A fix counts as
    // valid when either coordinate is nonzero.
    gps.dLongitude = lon / 1000000.0;
    gps.dLatitude = lat / 1000000.0;
    gps.nValid = (lon != 0 || lat != 0) ? 1 : 0;
    record.AddGps(gps);
}

void ParseTyped(const uint8_t *data, size_t length, RecordBuilder &record)
{
    if (length < 2)
        return;
    // A chunk of kind 1 carries a GPS sub-block at byte 4, and kind 2 carries three signed axes at
    // bytes 4, 6 and 8. Any other kind, or a chunk too short for its kind, leaves the record
    // empty.
    uint16_t kind = ReadLE16(data);
    if (kind == 1 && length >= 44) {
        GpsInfo gps;
        DecodeGpsSubBlock(data + 4, &gps, 100);
        record.AddGps(gps);
    } else if (kind == 2 && length >= 10) {
        GSensorInfo sensor = {};
        sensor.x = static_cast<short>(ReadLE16(data + 4));
        sensor.y = static_cast<short>(ReadLE16(data + 6));
        sensor.z = static_cast<short>(ReadLE16(data + 8));
        sensor.scale = 100;
        record.AddGSensor(sensor);
    }
}

void AddGpsAt(const uint8_t *data, size_t length, size_t offset, RecordBuilder &record)
{
    // Testing offset > length first keeps length - offset from wrapping around when the offset
    // lies past the data.
    if (offset > length || length - offset < kGpsSubBlockSize)
        return;
    GpsInfo gps;
    DecodeGpsSubBlock(data + offset, &gps);
    record.AddGps(gps);
}

void ParseOffsetLayout(const uint8_t *data, size_t length, RecordBuilder &record)
{
    // This layout is chosen only when the word at byte 2 is 4, so the GPS block is always read at
    // offset 4.
    uint16_t flags = ReadLE16(data);
    if (flags & kFlagGpsPresent)
        AddGpsAt(data, length, ReadLE16(data + 2), record);
}

void ParseFlagLayout(const uint8_t *data, size_t length, RecordBuilder &record)
{
    if (length < 2)
        return;
    uint16_t flags = ReadLE16(data);
    if (!(flags & kFlagGpsPresent))
        return;
    // Bits 0 to 2 each widen the fields in front of the GPS block. For example, flags 0x0F give
    // 20+4+12 = 36, and 0x08 alone gives 12.
    size_t offset = (flags & 0x01) ? 20 : 12;
    if (flags & 0x02)
        offset += 4;
    if (flags & 0x04)
        offset += 12;
    AddGpsAt(data, length, offset, record);
}

} // namespace

size_t DecodeStatusChunk(int statusType, const uint8_t *data, size_t length, uint8_t *out)
{
    RecordBuilder record{out};
    // With no data the length is 0, so every parser falls through to an empty 4-byte record.
    if (!data)
        length = 0;
    if (statusType == kStatusPacked)
        ParsePacked(data, length, record);
    else if (statusType == kStatusTypedA || statusType == kStatusTypedB)
        ParseTyped(data, length, record);
    else if (statusType == kStatusOpaque)
        ; // stored by the recorder, never decoded: an empty record
    else if (length >= 4 && ReadLE16(data + 2) == 4)
        ParseOffsetLayout(data, length, record);
    else
        ParseFlagLayout(data, length, record);
    return record.Finish();
}

} // namespace grec
