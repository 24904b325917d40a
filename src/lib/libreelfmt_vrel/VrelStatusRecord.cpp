/*
 * Turns a decoded status extension into a record: flags and length words, a GpsInfo, and a
 * GSensorInfo only when a sample is present.
 */
#include "libreelfmt_vrel/VrelStatusRecord.h"

#include "reelfmt_api.h"

#include <cstring>

size_t BuildVrelStatusRecord(const VrelStatus &status, uint8_t *out)
{
    // The GPS flag is set even without a fix; the GpsInfo is then written all zero, with nValid 0.
    WORD flags = GPS_STATUS_HAS_GPS;
    size_t length = 4;

    GpsInfo gps;
    std::memset(&gps, 0, sizeof(gps));
    if (status.hasFix) {
        gps.nValid = 1;
        gps.nSpeedUnit = status.speedUnit;
        gps.wSpeed = status.speed;
        gps.wCourse = status.course;
        gps.dLongitude = status.longitude;
        gps.dLatitude = status.latitude;
    }
    std::memcpy(out + length, &gps, sizeof(gps));
    length += sizeof(gps);

    if (status.hasGSensor) {
        flags |= GPS_STATUS_HAS_GSENSOR;
        GSensorInfo sensor;
        std::memset(&sensor, 0, sizeof(sensor));
        sensor.x = status.gx;
        sensor.y = status.gy;
        sensor.z = status.gz;
        // The extension gives no unit: the scale stays 0, which tells every
        // consumer to leave the samples out.
        std::memcpy(out + length, &sensor, sizeof(sensor));
        length += sizeof(sensor);
    }

    // The two words go in last because the length is known only after the optional sensor part has
    // been added.
    const WORD lengthWord = static_cast<WORD>(length);
    std::memcpy(out, &flags, sizeof(flags));
    std::memcpy(out + 2, &lengthWord, sizeof(lengthWord));
    return length;
}
