/*
 * Turns a decoded status into the record layout: a flag word, a length word that stays zero, then
 * a GpsInfo.
 */
#include "libreelfmt_zosk/ZoskStatusRecord.h"

#include "reelfmt_api.h"

#include <cstring>

size_t BuildSvrStatusRecord(const SvrStatus &status, uint8_t *out)
{
    std::memset(out, 0, 4);
    if (!status.hasGps)
        return 4;

    GpsInfo gps;
    std::memset(&gps, 0, sizeof(gps));
    gps.nSpeedUnit = status.speedUnit;
    gps.wSpeed = status.speed;
    // Without a fix, only the speed and its unit are filled; the valid flag, course and position
    // stay zero.
    if (status.hasFix) {
        gps.nValid = 1;
        gps.wCourse = status.course;
        gps.dLongitude = status.longitude;
        gps.dLatitude = status.latitude;
    }
    const WORD flags = GPS_STATUS_HAS_GPS;
    std::memcpy(out, &flags, sizeof(flags));
    std::memcpy(out + 4, &gps, sizeof(gps));
    return 4 + sizeof(gps);
}
