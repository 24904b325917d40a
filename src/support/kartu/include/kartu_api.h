/* Map layer: a map window with XYZ tiles, vehicles and tracks.
 *
 * Results: 0 success; 1 failure: a call from a thread other than the one that
 * called MAP_Initialize, an unknown map handle, track or vehicle, or a bad
 * argument. MAP_IsLoadComplete answers 0 once the first tiles are settled.
 *
 * Texts are NUL-terminated UTF-16. Coordinates are WGS-84 degrees given as
 * decimal texts (longitude, latitude). Track ids and vehicle ids are plain
 * integers; a track belongs to the map that created it. */
#pragma once

#include "platform/wintypes.h"

#include <stdint.h>
#include <uchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KartuMap KartuMap; /* one map window */

/* The user picked a map type in the toolbar: code 1, text the type's VALUE
 * as decimal text, then two zeros and the context given with the callback. */
typedef void (*MapMarkerCallBack)(int code, const char16_t *text, int reserved1, int reserved2,
                                  void *context);

CORVANE_EXPORT int MAP_Initialize(void);
CORVANE_EXPORT int MAP_UnInitialize(void);
/* Picks the captions of the language with this name ([CONFIG] LANGUAGES). */
CORVANE_EXPORT int MAP_InitLangague(const char16_t *language);

/* A map of type mapType (a VALUE of "MapType.ini") filling the widget whose
 * window id is parent, centred at the coordinates, zoom 1..19. typeList is
 * the ","-separated VALUEs the toolbar offers. */
CORVANE_EXPORT int MAP_InitMap(int mapType, uintptr_t parent, int zoom, const char16_t *longitude,
                               const char16_t *latitude, int reserved, const char16_t *style,
                               int reserved2, const char16_t *typeList, KartuMap **map);
CORVANE_EXPORT int MAP_FreeMap(KartuMap *map);
CORVANE_EXPORT int MAP_SetMapMarkerCB(KartuMap *map, void *context, MapMarkerCallBack callback);
/* 0 once the first visible tiles have arrived, failed or 5 s have passed; else 1. */
CORVANE_EXPORT int MAP_IsLoadComplete(KartuMap *map);
CORVANE_EXPORT int MAP_ShowToolbar(KartuMap *map, int toolbar, int show);
CORVANE_EXPORT int MAP_SetCenter(KartuMap *map, const char16_t *longitude, const char16_t *latitude,
                                 int zoom, int reserved);
/* Fits the map to its parent again (after the parent's layout changed). */
CORVANE_EXPORT int MAP_MoveWnd(KartuMap *map);

CORVANE_EXPORT int MAP_TKInsertTrack(KartuMap *map, int *trackId);
CORVANE_EXPORT int MAP_TKPushPoint(int trackId, const char16_t *longitude,
                                   const char16_t *latitude);
CORVANE_EXPORT int MAP_TKDrawPoint(int trackId);
CORVANE_EXPORT int MAP_TKDeleteTrack(int trackId);

CORVANE_EXPORT int MAP_InsertVehicle(KartuMap *map, int vehicleId);
CORVANE_EXPORT int MAP_SetVehicleName(KartuMap *map, int vehicleId, const char16_t *name);
/* direction: sector 0..7 (0 north, clockwise). bubble: rich text shown beside
 * the selected vehicle (no external resources are loaded). */
CORVANE_EXPORT int MAP_UpdateVehicle(KartuMap *map, int vehicleId, const char16_t *longitude,
                                     const char16_t *latitude, int direction, int reserved,
                                     const char16_t *speed, const char16_t *driver,
                                     const char16_t *bubble);
CORVANE_EXPORT int MAP_SelectVehicle(KartuMap *map, int vehicleId);
CORVANE_EXPORT int MAP_DeleteVehicle(KartuMap *map, int vehicleId);

/* The tiles are WGS-84 based: both give the coordinates back unchanged. */
CORVANE_EXPORT int MAP_FixGps(double longitude, double latitude, double *outLongitude,
                              double *outLatitude);
CORVANE_EXPORT int MAP_ConvertGps(int kind, double longitude, double latitude, int mode,
                                  double *outLongitude, double *outLatitude);

#ifdef __cplusplus
}
#endif
