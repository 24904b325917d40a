/* GPS export layer: reads the status records of a recording through its
 * record-file plug-in and writes them as NMEA text, G-sensor text or KML, and
 * hands every status record of a time range to a callback.
 *
 * Results: 0 success; 1 failure (a NULL handle or argument, a plug-in that is
 * not a bare "libreelfmt_*.so" name or cannot be loaded, a file that cannot be
 * opened or created, an export already running); 2 from Trackout_OpenFile
 * when a record file needs a password that Trackout_SetPasswords did not
 * supply.
 *
 * Texts and paths are NUL-terminated UTF-8. Callbacks run on the export's own
 * thread; a callback must never stop or close its own export. */
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TrackoutExport TrackoutExport; /* one opened recording */

/* Export kinds of Trackout_ExportFile. */
#define TROUT_KIND_KML 1    /* KML 2.2 line of the valid fixes, ".kml" */
#define TROUT_KIND_NMEA 2   /* one $GPRMC sentence per GPS block, ".txt" */
#define TROUT_KIND_SENSOR 4 /* TIME,X,Y,Z,UNIT lines, ".sensor.txt" */

/* Codes of the end callback. */
#define TROUT_END_DONE 1         /* the range was exported */
#define TROUT_END_WRITE_FAILED 2 /* the range was read, the file could not be written */
#define TROUT_END_READ_FAILED 3  /* the recording could not be read to the range's end */

#define TROUT_PATH_BYTES 260

/* One status record of the range, as stored (length bytes valid), with its
 * stamp in microseconds; channel is the channel number of the file. */
typedef void (*TrackoutSampleCallBack)(int channel, const GpsStatusRecord *data, int length,
                                       uint32_t timeLow, uint32_t timeHigh, void *user);
/* Called once when an export ends by itself (not after Trackout_Stop). */
typedef void (*TrackoutEndCallBack)(int code, void *user);

CORVANE_EXPORT int Trackout_Initialize(void);
CORVANE_EXPORT int Trackout_UnInitialize(void);

/* The passwords tried on encrypted record files by later opens (copied). */
CORVANE_EXPORT int Trackout_SetPasswords(const FilePassword *passwords, int count);

/* Opens the n channel files (paths in group order, channel numbers beside
 * them) through the plug-in pluginName, found under plugin/reelfmt_* beside
 * this library. */
CORVANE_EXPORT int Trackout_OpenFile(const char *pluginName, const char (*paths)[TROUT_PATH_BYTES],
                                     const int *channels, int n, TrackoutExport **handle);
CORVANE_EXPORT int Trackout_CloseFile(TrackoutExport *handle);

/* Creates the file of the export: path is the proposed path; the kind's
 * extension is appended and "_1", "_2"... put before it while a file of that
 * name exists. A result path longer than 259 bytes is refused. */
CORVANE_EXPORT int Trackout_ExportFile(TrackoutExport *handle, int kind,
                                       const char path[TROUT_PATH_BYTES]);
/* The path of the created file (empty when none). */
CORVANE_EXPORT int Trackout_GetFilePath(TrackoutExport *handle, char *path, int size);

CORVANE_EXPORT int Trackout_SetBFrameCallBack(TrackoutExport *handle, void *user,
                                              TrackoutSampleCallBack callback);
CORVANE_EXPORT int Trackout_SetEndCallBack(TrackoutExport *handle, void *user,
                                           TrackoutEndCallBack callback);

/* Exports the status records from startMs to endMs (offsets from the
 * earliest first stamp of the files) on the export's thread. With several
 * channels the first channel that holds status records is used. */
CORVANE_EXPORT int Trackout_Start(TrackoutExport *handle, int startMs, int endMs);
/* Ends the export and joins its thread; the file is complete and no callback
 * comes after this returns. */
CORVANE_EXPORT int Trackout_Stop(TrackoutExport *handle);

#ifdef __cplusplus
}
#endif
