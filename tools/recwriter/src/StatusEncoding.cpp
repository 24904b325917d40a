/*
 * Turns one drive sample into the byte layouts the three formats store. These are degree-minute
 * coordinates with a fraction, the 20-byte GPS sub-block, the ".grec" status chunks chosen by
 * GrecStatusLayout, the typed layout's separate G-sensor chunk, ".svr" status data and the 48-byte
 * ".h264" extension. Each builder starts from zeroed bytes and fills fixed offsets, so unset
 * fields stay zero. Coordinates are stored as absolute values, with the hemisphere as a separate
 * 'N'/'S' or 'E'/'W' letter.
 */
#include "StatusEncoding.h"

#include "ByteOrder.h"

#include <cmath>

namespace recwriter
{

// Splits the absolute value into whole degrees, whole minutes and seconds times 10^7, rounded. For
// example, 48.123456 gives 48 degrees, 7.40736 minutes, so 7 minutes and 24.4416 seconds, stored
// as 244,416,000.
DmsCoordinate ToDms(double degrees)
{
    const double a = std::fabs(degrees);
    int deg = static_cast<int>(a);
    const double minutesAll = (a - deg) * 60.0;
    int minutes = static_cast<int>(minutesAll);
    long long fraction = std::llround((minutesAll - minutes) * 60.0 * 1e7);
    // Rounding can reach a full 60 seconds (600,000,000). The excess carries into minutes, and 60
    // minutes carry into degrees.
    if (fraction >= 600000000LL) {
        fraction -= 600000000LL;
        if (++minutes == 60) {
            minutes = 0;
            ++deg;
        }
    }
    return DmsCoordinate{static_cast<uint8_t>(deg), static_cast<uint8_t>(minutes),
                         static_cast<uint32_t>(fraction)};
}

void PutGpsSubBlock(uint8_t *p, const DriveSample &d)
{
    const DmsCoordinate lat = ToDms(d.lat);
    const DmsCoordinate lon = ToDms(d.lon);
    // 'A' marks a valid fix and 'V' an invalid one.
    Put8(p + 0, d.valid ? 'A' : 'V');
    Put8(p + 1, 1); // km/h
    Put16(p + 2, d.speed100);
    Put8(p + 4, lat.degrees);
    Put8(p + 5, lat.minutes);
    Put8(p + 6, lon.degrees);
    Put8(p + 7, lon.minutes);
    Put32(p + 8, lat.fraction);
    Put32(p + 12, lon.fraction);
    Put16(p + 16, d.course);
    Put8(p + 18, d.lat < 0 ? 'S' : 'N');
    Put8(p + 19, d.lon < 0 ? 'W' : 'E');
}

// The header's status type code; the Offset and Flag layouts give 0.
int GrecStatusType(GrecStatusLayout layout)
{
    switch (layout) {
    case GrecStatusLayout::Packed:
        return 4;
    case GrecStatusLayout::Typed:
        return 14;
    case GrecStatusLayout::Opaque:
        return 21;
    case GrecStatusLayout::Offset:
    case GrecStatusLayout::Flag:
        break;
    }
    return 0;
}

namespace
{

// Bits of the flag word, naming the blocks present in the chunk.
constexpr unsigned kFlagGSensor = 0x01;
constexpr unsigned kFlagInputs = 0x02;
constexpr unsigned kFlagGps = 0x08;

// Flags word, a spare word, 8 spare bytes, the G-sensor block (bit 0: x, y, z, scale), the
// input block (bit 1), then the GPS sub-block (bit 3) at 24.
std::vector<uint8_t> FlagLayout(const DriveSample &d)
{
    // 24 bytes of flags, G-sensor and inputs, then the 20-byte GPS sub-block, 44 bytes in all.
    std::vector<uint8_t> data(24 + kGpsSubBlockBytes, 0);
    Put16(&data[0], kFlagGSensor | kFlagInputs | kFlagGps);
    Put16(&data[12], static_cast<uint16_t>(d.gx));
    Put16(&data[14], static_cast<uint16_t>(d.gy));
    Put16(&data[16], static_cast<uint16_t>(d.gz));
    Put16(&data[18], SyntheticDrive::kGScale);
    Put8(&data[20], d.inputs);
    PutGpsSubBlock(&data[24], d);
    return data;
}

std::vector<uint8_t> OffsetLayout(const DriveSample &d)
{
    // A flags word with only the GPS bit set, then 4, the offset where the sub-block starts.
    std::vector<uint8_t> data(4 + kGpsSubBlockBytes, 0);
    Put16(&data[0], kFlagGps);
    Put16(&data[2], 4);
    PutGpsSubBlock(&data[4], d);
    return data;
}

std::vector<uint8_t> TypedGps(const DriveSample &d)
{
    // The leading word 1 marks a GPS record. The fields follow the sub-block order, 4 bytes later,
    // but course is multiplied by 100.
    std::vector<uint8_t> data(44, 0);
    const DmsCoordinate lat = ToDms(d.lat);
    const DmsCoordinate lon = ToDms(d.lon);
    Put16(&data[0], 1);
    Put8(&data[4], d.valid ? 'A' : 'V');
    Put8(&data[5], 1);
    Put16(&data[6], d.speed100);
    Put8(&data[8], lat.degrees);
    Put8(&data[9], lat.minutes);
    Put8(&data[10], lon.degrees);
    Put8(&data[11], lon.minutes);
    Put32(&data[12], lat.fraction);
    Put32(&data[16], lon.fraction);
    Put16(&data[20], static_cast<unsigned>(d.course) * 100);
    Put8(&data[22], d.lat < 0 ? 'S' : 'N');
    Put8(&data[23], d.lon < 0 ? 'W' : 'E');
    return data;
}

// Speed in tenths at +4 (14 bits), course at +12 (9 bits), inputs at +16, G-sensor at +20,
// longitude and latitude in millionths of a degree at +40 and +44.
std::vector<uint8_t> PackedLayout(const DriveSample &d)
{
    std::vector<uint8_t> data(48, 0);
    // Hundredths become tenths masked to 14 bits; for example, 12,345 becomes 1,234.
    Put16(&data[4], (d.speed100 / 10u) & 0x3FFF);
    Put16(&data[12], d.course & 0x1FF);
    Put8(&data[16], d.inputs);
    Put16(&data[20], static_cast<uint16_t>(d.gx));
    Put16(&data[22], static_cast<uint16_t>(d.gy));
    Put16(&data[24], static_cast<uint16_t>(d.gz));
    // Coordinates are written only for a valid fix, as signed millionths; for example, -0.5
    // degrees is stored as -500,000. An invalid fix leaves zeros.
    if (d.valid) {
        Put32(&data[40], static_cast<uint32_t>(static_cast<int32_t>(std::lround(d.lon * 1e6))));
        Put32(&data[44], static_cast<uint32_t>(static_cast<int32_t>(std::lround(d.lat * 1e6))));
    }
    return data;
}

} // namespace

std::vector<uint8_t> GrecStatusChunk(GrecStatusLayout layout, const DriveSample &d)
{
    // Flag, Opaque and any other value fall through to the flag layout.
    switch (layout) {
    case GrecStatusLayout::Offset:
        return OffsetLayout(d);
    case GrecStatusLayout::Typed:
        return TypedGps(d);
    case GrecStatusLayout::Packed:
        return PackedLayout(d);
    case GrecStatusLayout::Flag:
    case GrecStatusLayout::Opaque:
        break;
    }
    return FlagLayout(d);
}

std::vector<uint8_t> GrecSensorChunk(const DriveSample &d)
{
    // Type word 2, then x, y and z at 4, 6 and 8.
    std::vector<uint8_t> data(12, 0);
    Put16(&data[0], 2);
    Put16(&data[4], static_cast<uint16_t>(d.gx));
    Put16(&data[6], static_cast<uint16_t>(d.gy));
    Put16(&data[8], static_cast<uint16_t>(d.gz));
    return data;
}

std::vector<uint8_t> SvrStatusData(const DriveSample &d)
{
    // The GPS sub-block fills bytes 0..19, the inputs go at 20, and the rest stays zero.
    std::vector<uint8_t> data(24, 0);
    PutGpsSubBlock(data.data(), d);
    Put8(&data[20], d.inputs);
    return data;
}

void PutH264Extension(uint8_t *p, const DriveSample &d, uint32_t backDistance)
{
    // Unlike ToDms, the fraction here is of minutes, in millionths. For example, 48.123456 gives
    // 48 degrees, 7 minutes and 407,360, and the carry happens at 1,000,000.
    const auto minutesFraction = [](double degrees, uint8_t *deg, uint8_t *min) {
        const double a = std::fabs(degrees);
        int whole = static_cast<int>(a);
        const double minutesAll = (a - whole) * 60.0;
        int minutes = static_cast<int>(minutesAll);
        long long fraction = std::llround((minutesAll - minutes) * 1e6);
        if (fraction >= 1000000) {
            fraction -= 1000000;
            if (++minutes == 60) {
                minutes = 0;
                ++whole;
            }
        }
        *deg = static_cast<uint8_t>(whole);
        *min = static_cast<uint8_t>(minutes);
        return static_cast<uint32_t>(fraction);
    };
    for (int i = 0; i < kH264ExtensionBytes; ++i)
        p[i] = 0;
    uint8_t latDeg, latMin, lonDeg, lonMin;
    const uint32_t latFraction = minutesFraction(d.lat, &latDeg, &latMin);
    const uint32_t lonFraction = minutesFraction(d.lon, &lonDeg, &lonMin);
    Put8(p + 8, d.valid ? 'A' : 'V');
    Put8(p + 9, 1);
    Put16(p + 10, d.speed100);
    Put8(p + 12, latDeg);
    Put8(p + 13, latMin);
    Put8(p + 14, lonDeg);
    Put8(p + 15, lonMin);
    Put32(p + 16, latFraction);
    Put32(p + 20, lonFraction);
    Put16(p + 24, d.course);
    Put8(p + 26, d.lat < 0 ? 'S' : 'N');
    Put8(p + 27, d.lon < 0 ? 'W' : 'E');
    Put8(p + 28, 6); // fraction digits
    Put32(p + 32, backDistance);
    // Each axis is stored as one signed byte, so only its low 8 bits remain.
    Put8(p + 40, static_cast<uint8_t>(static_cast<int8_t>(d.gx)));
    Put8(p + 41, static_cast<uint8_t>(static_cast<int8_t>(d.gy)));
    Put8(p + 42, static_cast<uint8_t>(static_cast<int8_t>(d.gz)));
    Put8(p + 43, 1);
}

} // namespace recwriter
