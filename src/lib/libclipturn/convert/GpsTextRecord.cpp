/*
 * Builds the 432-byte text record from a binary status record: flags in its first two bytes tell
 * whether a GpsInfo follows at offset 4 and whether G-sensor blocks follow. A valid GpsInfo
 * becomes a $GPRMC sentence at the record's start, and each sensor block with a positive scale
 * fills a 16-byte slot. Numbers go through std::to_chars, so the text does not depend on the
 * locale.
 */
#include "GpsTextRecord.h"

#include "reelfmt_api.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace
{

// Fixed-point text without the C locale's decimal separator.
void AppendFixed(std::string &out, double value, int precision)
{
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    // If to_chars fails, such as when the value is too long for the buffer, nothing is appended.
    out.append(buffer, r.ec == std::errc() ? size_t(r.ptr - buffer) : 0);
}

void AppendTwoDigits(std::string &out, int value)
{
    // Wraps any int into 0..99, negatives too: -1 gives 99 and 2024 gives 24.
    value = ((value % 100) + 100) % 100;
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

// Degrees as NMEA ddmm.mmmm: whole degrees x 100 + minutes, sign kept.
double ToNmea(double degrees)
{
    const double whole = std::trunc(degrees);
    // Example: 51.5 gives 5100 + 30 = 5130.0; -33.25 gives -3300 - 15 = -3315.0.
    return whole * 100.0 + (degrees - whole) * 60.0;
}

void AppendCoordinate(std::string &out, double degrees, char positive, char negative)
{
    const double v = ToNmea(degrees);
    out += ',';
    // The sign goes into the hemisphere letter, and the magnitude is printed with 9 decimals.
    AppendFixed(out, v >= 0 ? v : -v, 9);
    out += ',';
    out += v >= 0 ? positive : negative;
}

int16_t ReadI16(const uint8_t *p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

} // namespace

std::string BuildGprmc(const GpsInfo &gps, int64_t secondsSince1970)
{
    std::tm utc{};
    const time_t t = time_t(secondsSince1970);
    // On failure utc stays zeroed; tm_mday is 1..31 after a conversion, so 0 marks a failed one.
    if (!gmtime_r(&t, &utc))
        utc = std::tm{};
    const bool converted = utc.tm_mday != 0;

    std::string s = "$GPRMC,";
    AppendTwoDigits(s, utc.tm_hour);
    AppendTwoDigits(s, utc.tm_min);
    AppendTwoDigits(s, utc.tm_sec);
    s += gps.nValid ? ",A" : ",V";
    AppendCoordinate(s, gps.dLatitude, 'N', 'S');
    AppendCoordinate(s, gps.dLongitude, 'E', 'W');

    double factor = 0.539956803455723; // km/h to knots
    if (gps.nSpeedUnit == GPS_SPEED_UNIT_MPH)
        factor = 0.868976241900648;
    else if (gps.nSpeedUnit == GPS_SPEED_UNIT_KNOTS)
        factor = 1.0;
    s += ',';
    // Example: wSpeed 10000 with km/h gives 100 * 0.54, printed as 54.0.
    AppendFixed(s, (gps.wSpeed / 100.0) * factor, 1);
    s += ',';
    s += std::to_string(int(gps.wCourse));
    s += ',';
    AppendTwoDigits(s, converted ? utc.tm_mday : 0);
    AppendTwoDigits(s, converted ? utc.tm_mon + 1 : 0);
    AppendTwoDigits(s, converted ? utc.tm_year + 1900 : 0);
    s += ",,*";

    uint8_t sum = 0;
    // XOR of every character between '$' and the trailing '*', both excluded.
    for (size_t i = 1; i + 1 < s.size(); ++i)
        sum ^= uint8_t(s[i]);
    static const char kHex[] = "0123456789ABCDEF";
    s += kHex[sum >> 4];
    s += kHex[sum & 15];
    s += "\r\n";
    return s;
}

void BuildGpsTextRecord(const uint8_t *status, size_t length, uint64_t stampUs,
                        uint8_t out[kGpsTextRecordBytes])
{
    // Zeroing first means an empty or short record still yields the marker and zero fields.
    std::memset(out, 0, kGpsTextRecordBytes);
    std::memcpy(out + kGpsTextEndOffset, "text end", 8);
    if (!status || length < 2)
        return;
    const uint16_t flags = uint16_t(status[0] | (status[1] << 8));
    // Sensor blocks follow the GpsInfo whenever the flag is set, even if the record is too short
    // to hold it.
    size_t sensorOffset = 4;
    if (flags & GPS_STATUS_HAS_GPS) {
        sensorOffset = 4 + sizeof(GpsInfo);
        if (length >= 4 + sizeof(GpsInfo)) {
            GpsInfo gps;
            std::memcpy(&gps, status + 4, sizeof(gps));
            if (gps.nValid) {
                const std::string sentence = BuildGprmc(gps, int64_t(stampUs / 1000000u));
                // At most 255 bytes are copied, so byte 255 always stays zero.
                std::memcpy(out, sentence.data(),
                            std::min(sentence.size(), kGpsTextSentenceBytes - 1));
            }
        }
    }
    if (flags & GPS_STATUS_HAS_GSENSOR) {
        for (size_t k = 0; k < 10; ++k) {
            const size_t at = sensorOffset + k * sizeof(GSensorInfo);
            if (at + sizeof(GSensorInfo) > length)
                break;
            const uint8_t *block = status + at;
            const int16_t scale = ReadI16(block + 6);
            // A non-positive scale leaves that slot all zero.
            if (scale <= 0)
                continue;
            uint8_t *slot = out + kGpsTextSlotsOffset + 16 * k;
            const int16_t values[4] = {scale, ReadI16(block), ReadI16(block + 2),
                                       ReadI16(block + 4)};
            for (int i = 0; i < 4; ++i) {
                // Bytes 8..15 of the slot hold the scale, then the values at block offsets 0, 2
                // and 4, little-endian; bytes 0..7 stay zero. Ten slots end at 416, where the
                // marker starts.
                slot[8 + 2 * i] = uint8_t(uint16_t(values[i]));
                slot[9 + 2 * i] = uint8_t(uint16_t(values[i]) >> 8);
            }
        }
    }
}
