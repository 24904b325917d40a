/*
 * Decodes the GPS block into a cleared GpsInfo. Speed unit and speed are copied first. The fix
 * flag, the signed coordinates and the course are set only when the fix byte is 'A' and both
 * coordinates pass IsOnEarth; otherwise those fields stay zero.
 */
#include "lib/libreelfmt/GpsSubBlock.h"

#include "lib/libreelfmt/LittleEndian.h"

#include <cmath>
#include <cstring>

bool IsOnEarth(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

double GpsBlockCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction)
{
    // Integer division drops the fraction's remainder: minutes 30 and fraction 36000 give t =
    // 5000000 + 10, so 12 degrees become 12.500001.
    double t = minutes / 60.0 * 10000000.0 + static_cast<double>(fraction / 3600u);
    auto whole = static_cast<int64_t>(t);
    return degrees + static_cast<double>(whole) * 1e-7;
}

void DecodeGpsSubBlock(const uint8_t *p, GpsInfo *gps, int courseDivisor)
{
    // Cleared first, so an early return leaves no fix and zero coordinates behind.
    std::memset(gps, 0, sizeof(*gps));
    gps->nSpeedUnit = static_cast<int8_t>(p[1]);
    gps->wSpeed = ReadLE16(p + 2);
    if (p[0] != 'A')
        return;
    double latitude = GpsBlockCoordinate(p[4], p[5], ReadLE32(p + 8));
    double longitude = GpsBlockCoordinate(p[6], p[7], ReadLE32(p + 12));
    if (!IsOnEarth(latitude, longitude))
        return;
    gps->nValid = 1;
    gps->dLatitude = p[18] == 'N' ? latitude : -latitude;
    gps->dLongitude = p[19] == 'E' ? longitude : -longitude;
    gps->wCourse = static_cast<WORD>(ReadLE16(p + 16) / (courseDivisor > 0 ? courseDivisor : 1));
}
