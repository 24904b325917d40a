/*
 * Keeps one counter block for the whole test binary and gives the wrapped map calls their bodies.
 * The track and vehicle wrappers count the call and forward it to the real layer. The two
 * correction wrappers never reach the layer and return 0 with shifted coordinates.
 */
#include "MapLayerSpy.h"

#include "kartu_api.h"

MapLayerCalls &MapLayerSpy()
{
    // Made on first use and not locked; tests reset it by assigning a fresh MapLayerCalls.
    static MapLayerCalls calls;
    return calls;
}

extern "C" {

int __real_MAP_TKDeleteTrack(int trackId);
int __real_MAP_SelectVehicle(KartuMap *map, int vehicleId);

int __wrap_MAP_TKDeleteTrack(int trackId)
{
    ++MapLayerSpy().deleteTrack;
    return __real_MAP_TKDeleteTrack(trackId);
}

int __wrap_MAP_SelectVehicle(KartuMap *map, int vehicleId)
{
    ++MapLayerSpy().selectVehicle;
    return __real_MAP_SelectVehicle(map, vehicleId);
}

int __wrap_MAP_FixGps(double longitude, double latitude, double *outLongitude, double *outLatitude)
{
    ++MapLayerSpy().fix;
    *outLongitude = longitude + kFixShiftLon;
    *outLatitude = latitude + kFixShiftLat;
    return 0;
}

int __wrap_MAP_ConvertGps(int kind, double longitude, double latitude, int mode,
                          double *outLongitude, double *outLatitude)
{
    MapLayerCalls &calls = MapLayerSpy();
    ++calls.convert;
    calls.convertKind = kind;
    calls.convertMode = mode;
    *outLongitude = longitude + kConvertShiftLon;
    *outLatitude = latitude + kConvertShiftLat;
    return 0;
}

} // extern "C"
