/* Playback engine interface: the CLIPTURN_ functions.
 *
 * Results: 0 success; 1 a NULL handle, a channel index outside 0..9, a
 * channel slot that holds no channel, a missing plug-in entry point or a
 * failed operation; 2 an open needs a password; 3 a folder check found a
 * folder that a plug-in recognises but hands on.
 *
 * Handles are opaque; each belongs to the caller from its open function to
 * the matching close function. Per-channel calls take the channel index (the
 * channel's place in the open call's lists, 0..9). Texts and paths are UTF-8.
 *
 * Callbacks run on the engine's threads (see each setter); a callback must
 * never stop or close its own player, conversion or separation. */
#pragma once

#include "glasspan_api.h"
#include "platform/wintypes.h"
#include "reelfmt_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ClipturnPlayer ClipturnPlayer;         /* one open recording */
typedef struct ClipturnConvert ClipturnConvert;       /* one conversion */
typedef struct ClipturnSeparation ClipturnSeparation; /* one GPS-data separation */

/* A loaded plug-in's file name, written by the checks, taken back by the rest. */
#define CLIPTURN_PLUGIN_NAME_BYTES 48
typedef char PluginName[CLIPTURN_PLUGIN_NAME_BYTES];

/* Conversion callback codes. */
#define CLIPTURN_CONVERT_PROGRESS 0
#define CLIPTURN_CONVERT_DONE 1
#define CLIPTURN_CONVERT_FAILED 2

/* Why a conversion failed (CLIPTURN_GetConvertFailure). */
#define CLIPTURN_CONVERT_WRITE_ERROR 1 /* the target file could not be written */
#define CLIPTURN_CONVERT_READ_ERROR 2  /* a source recording could not be read */

/* EndCallBack values: 0 the recording was played to its end; 1 it could not
 * be read further, and the clock stands at the last picture shown. */
#define CLIPTURN_END_OF_FILE 0
#define CLIPTURN_END_READ_ERROR 1

/* One status record of a channel (channel thread, the player's seek thread,
 * or the caller's thread in PlayFirstFrame, PlayOneFrame and ReadInfoFrame). */
typedef void (*BFrameCallBack)(int channel, const GpsStatusRecord *data, int length,
                               uint32_t timeLow, uint32_t timeHigh, void *user);
/* The recording was played to its end, or could no longer be read: a
 * CLIPTURN_END_ value (clock thread). */
typedef void (*EndCallBack)(int reserved, void *user);
/* The planes of a decoded picture (decoding thread); the result is ignored. */
typedef int (*DecCallBack)(int channel, const uint8_t *y, int yStride, const uint8_t *u,
                           const uint8_t *v, int uvStride, int width, int height, uint32_t timeLow,
                           uint32_t timeHigh, int reserved, void *user);
/* Conversion progress: code, position in ms from the recording's start
 * (convert thread). */
typedef void (*ConvertCallBack)(int code, int positionMs, void *user);
/* A separation ended by itself: a CLIPTURN_SEPARATION_ code (separation
 * thread). */
#define CLIPTURN_SEPARATION_DONE 1       /* the file was read to its end */
#define CLIPTURN_SEPARATION_READ_ERROR 2 /* the file could not be read on */
typedef void (*GPSDataMsgCallBack)(int code, int reserved, void *user);
/* type 2 an audio frame as stored, 3 a 432-byte GPS text record (separation thread). */
typedef void (*GPSDataFrameCallBack)(int type, const void *data, int length, uint32_t timeLow,
                                     uint32_t timeHigh, void *user);
/* DisplayCallBack (overlay drawing after each picture): see the output library. */

/* ---- Library lifetime --------------------------------------------------- */
/* Loads the plug-ins beside the library and starts the output library; 0. */
CORVANE_EXPORT int CLIPTURN_Initialize(void);
/* Unloads the plug-ins; 0. */
CORVANE_EXPORT int CLIPTURN_UnInitialize(void);
/* Accepted and ignored; 0. */
CORVANE_EXPORT int CLIPTURN_SetDDrawParam(int value);
/* Watermark check switch; 0. */
CORVANE_EXPORT int CLIPTURN_SetVideoParam(int value);
/* Window messages (the init-draw message of CLIPTURN_SetMsgInitDraw) are
 * handed to this function, on the thread that sends them; the front end
 * posts them into its own event queue. NULL: no message is sent. 0. */
typedef void (*ClipturnMessagePoster)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
CORVANE_EXPORT int CLIPTURN_SetMessagePoster(ClipturnMessagePoster poster);

/* ---- Checks, searches, copy --------------------------------------------- */
/* 0 and the plug-in's name; 1 when no plug-in knows the file. */
CORVANE_EXPORT int CLIPTURN_CheckFileName(const char *path, char *pluginName);
/* 0 or 3 from the first plug-in that reacts (name, terminal info and I/O
 * names filled); 2 a password is needed; 1 none. */
CORVANE_EXPORT int CLIPTURN_CheckFolder(const char *folder, const FilePassword *passwords,
                                        int passwordCount, int openFlag, char *pluginName,
                                        TerminalInfo *terminalInfo, IOName *ioName);
CORVANE_EXPORT int CLIPTURN_SearchDay(const char *root, const char *pluginName, void *user,
                                      SearchDayCallBack callback);
CORVANE_EXPORT int CLIPTURN_SearchFile(const char *day, const char *pluginName, void *user,
                                       SearchFileCallBack callback);
CORVANE_EXPORT int CLIPTURN_SearchAlarmFile(int filter, const char *day, const char *pluginName,
                                            void *user, SearchFileCallBack callback);
CORVANE_EXPORT int CLIPTURN_SearchEvent(const char *day, const char *pluginName, void *user,
                                        SearchEventCallBack callback);
CORVANE_EXPORT int CLIPTURN_CopyFile(const char *pluginName, const char *source, const char *target,
                                     int failIfExists);

/* ---- Open, close, information ------------------------------------------- */
/* pluginName NULL tries every plug-in. 0 and *player; else the first failing
 * channel's result (2 password needed, 4 a channel could not be read, before
 * any other) and no handle. */
CORVANE_EXPORT int CLIPTURN_OpenFile(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN],
                                     const int *channelNumbers, const HWND *windows, int count,
                                     const FilePassword *passwords, int passwordCount, int openFlag,
                                     ClipturnPlayer **player);
/* ";"-separated paths, decimal channel numbers and decimal window ids. */
CORVANE_EXPORT int CLIPTURN_OpenFileEx(const char *pluginName, const char *paths,
                                       const char *channelNumbers, const char *windows, int count,
                                       ClipturnPlayer **player);
CORVANE_EXPORT int CLIPTURN_CloseFile(ClipturnPlayer *player);
CORVANE_EXPORT int CLIPTURN_GetFileInfo(ClipturnPlayer *player, FileInfo *info);
/* "%d%d%d%d%d%d,%d,%d,%d,%lld,%lld": start fields run together, duration,
 * the two format words, earliest start and end. */
CORVANE_EXPORT int CLIPTURN_GetFileInfoEx(ClipturnPlayer *player, char *text);
CORVANE_EXPORT int CLIPTURN_GetTerminalInfo(ClipturnPlayer *player, TerminalInfo *info);
CORVANE_EXPORT int CLIPTURN_GetIOName(ClipturnPlayer *player, IOName *ioName);
/* 1 for an index above 9; an empty slot leaves the values and returns 0. */
CORVANE_EXPORT int CLIPTURN_GetVideoSize(ClipturnPlayer *player, int channel, int *width,
                                         int *height);
/* 0 and the first valid fix within maxReads frames; 1 none. */
CORVANE_EXPORT int CLIPTURN_ReadFirstGPSInfo(ClipturnPlayer *player, int channel, int maxReads,
                                             GpsInfo *gps);
CORVANE_EXPORT int CLIPTURN_ReadInfoFrame(ClipturnPlayer *player);

/* ---- Play control ------------------------------------------------------- */
CORVANE_EXPORT int CLIPTURN_Play(ClipturnPlayer *player);
CORVANE_EXPORT int CLIPTURN_Stop(ClipturnPlayer *player);
CORVANE_EXPORT int CLIPTURN_Pause(ClipturnPlayer *player, int pause);
/* The pause flag; 0 for NULL. */
CORVANE_EXPORT int CLIPTURN_IsPause(ClipturnPlayer *player);
/* Does nothing: 1 for 0, else 0. */
CORVANE_EXPORT int CLIPTURN_PlayOneByOne(int value);
/* -6..6 (0 normal speed), 11..19 tenths. */
CORVANE_EXPORT int CLIPTURN_SetPlayRate(ClipturnPlayer *player, int rate);
CORVANE_EXPORT int CLIPTURN_GetPlayTime(ClipturnPlayer *player, int *ms);
/* Posts a seek and returns at once; the player's seek thread makes it. A
 * newer position replaces one not yet reached; GetPlayTime answers the last
 * position asked for until it is reached. */
CORVANE_EXPORT int CLIPTURN_SetPlayTime(ClipturnPlayer *player, int ms);
CORVANE_EXPORT int CLIPTURN_PlayFirstFrame(ClipturnPlayer *player);
CORVANE_EXPORT int CLIPTURN_SetFrameMode(ClipturnPlayer *player, int mode);
CORVANE_EXPORT int CLIPTURN_SetMinPlayRate(ClipturnPlayer *player, int rate);
CORVANE_EXPORT int CLIPTURN_SetPlayMode(ClipturnPlayer *player, int selected, int mode);
/* Pauses; step 2 next picture, 1 previous key frame. Returns 1 always. */
CORVANE_EXPORT int CLIPTURN_PlayOneFrame(ClipturnPlayer *player, int channel, int step);

/* ---- Sound -------------------------------------------------------------- */
CORVANE_EXPORT int CLIPTURN_PlaySound(ClipturnPlayer *player, int channel);
CORVANE_EXPORT int CLIPTURN_StopSound(ClipturnPlayer *player);
/* Whether the output library can open a sound device: 0; 1 with its reason
 * in text (size bytes, NUL-terminated; text may be NULL). */
CORVANE_EXPORT int CLIPTURN_CheckSound(char *text, int size);
CORVANE_EXPORT int CLIPTURN_SetVolume(ClipturnPlayer *player, int percent);
CORVANE_EXPORT int CLIPTURN_SetSplitScreenSound(ClipturnPlayer *player, int channel, int value);

/* ---- Display and OSD (per channel; the output library's result) ---------- */
CORVANE_EXPORT int CLIPTURN_SetMsgInitDraw(ClipturnPlayer *player, HWND window, UINT message);
CORVANE_EXPORT int CLIPTURN_AdjustedWnd(ClipturnPlayer *player);
/* channel -1: every open channel. */
CORVANE_EXPORT int CLIPTURN_ShowOSDText(ClipturnPlayer *player, int channel, int line,
                                        const char *text, int x, int y, int fromBottom,
                                        COLORREF colour);
CORVANE_EXPORT int CLIPTURN_SetPlayRect(ClipturnPlayer *player, int channel, const RECT *rect);
CORVANE_EXPORT int CLIPTURN_SetMirrorMode(ClipturnPlayer *player, int channel, int flags);
CORVANE_EXPORT int CLIPTURN_SetZoom(ClipturnPlayer *player, int channel, int x, int y, int factor);
CORVANE_EXPORT int CLIPTURN_SetMosaics(ClipturnPlayer *player, int channel, int left, int top,
                                       int right, int bottom);
CORVANE_EXPORT int CLIPTURN_SetRClickPt(ClipturnPlayer *player, int channel, int x, int y);
CORVANE_EXPORT int CLIPTURN_UpdateMosaics(ClipturnPlayer *player, int channel, int add);
CORVANE_EXPORT int CLIPTURN_SetOffsetStart(ClipturnPlayer *player, int channel, int start, int x,
                                           int y);
CORVANE_EXPORT int CLIPTURN_SetOffsetEnd(ClipturnPlayer *player, int channel, int x, int y);
CORVANE_EXPORT int CLIPTURN_SplitScreen(ClipturnPlayer *player, int channel, int mode);

/* ---- Capture (0 whether or not a file was written) ----------------------- */
CORVANE_EXPORT int CLIPTURN_CaptureBMP(ClipturnPlayer *player, int channel, const char *path);
CORVANE_EXPORT int CLIPTURN_CaptureJPEG(ClipturnPlayer *player, int channel, const char *path);
/* Writes the planes of a picture (as a DecCallBack is handed them) as the BMP
 * file CLIPTURN_CaptureBMP writes, on the caller's thread: 0 when the whole
 * file was written, else 1. */
CORVANE_EXPORT int CLIPTURN_WritePictureBMP(const char *path, const uint8_t *y, int yStride,
                                            const uint8_t *u, const uint8_t *v, int uvStride,
                                            int width, int height);

/* ---- Callbacks (NULL switches one off) ------------------------------------ */
CORVANE_EXPORT int CLIPTURN_SetBFrameCallBack(ClipturnPlayer *player, void *user,
                                              BFrameCallBack callback);
CORVANE_EXPORT int CLIPTURN_SetEndCallBack(ClipturnPlayer *player, void *user,
                                           EndCallBack callback);
CORVANE_EXPORT int CLIPTURN_SetDecCallBack(ClipturnPlayer *player, void *user,
                                           DecCallBack callback);
/* The same for one channel only (channel rule, else 1): the other channels
 * copy no picture for it. */
CORVANE_EXPORT int CLIPTURN_SetChannelDecCallBack(ClipturnPlayer *player, int channel, void *user,
                                                  DecCallBack callback);
CORVANE_EXPORT int CLIPTURN_SetDisplayCallBack(ClipturnPlayer *player, void *user,
                                               DisplayCallBack callback);

/* ---- Conversion ----------------------------------------------------------- */
/* type 0 keeps the H.264 stream, other types tile and re-encode (Xvid). */
CORVANE_EXPORT int CLIPTURN_OpenConvert(const char *pluginName,
                                        const char (*paths)[REELFMT_PATH_LEN],
                                        const int *channelNumbers, int count, int type,
                                        int sourceChannel, const FilePassword *passwords,
                                        int passwordCount, int *widths, int *heights,
                                        ClipturnConvert **convert);
CORVANE_EXPORT int CLIPTURN_OpenConvertEx(const char *list1, const char *paths,
                                          const char *channelNumbers, int count, int type,
                                          int sourceChannel, const char *passwords,
                                          int passwordCount, int *widths, int *heights,
                                          ClipturnConvert **convert);
CORVANE_EXPORT int CLIPTURN_SetConvertCallBack(ClipturnConvert *convert, void *user,
                                               ConvertCallBack callback);
/* 1 when already started, without sources, for an empty range, or when the
 * file cannot be created. */
CORVANE_EXPORT int CLIPTURN_StartConvert(ClipturnConvert *convert, int startMs, int endMs,
                                         const char *path, int option);
/* Stops a conversion: what was converted is kept as a whole clip under the
 * path given to the start (none when nothing was converted yet). */
CORVANE_EXPORT int CLIPTURN_StopConvert(ClipturnConvert *convert);
/* After CLIPTURN_CONVERT_FAILED: a CLIPTURN_CONVERT_ reason (WRITE_ERROR or
 * READ_ERROR); 0 while nothing failed, -1 for a NULL handle. */
CORVANE_EXPORT int CLIPTURN_GetConvertFailure(ClipturnConvert *convert);
CORVANE_EXPORT int CLIPTURN_CloseConvert(ClipturnConvert *convert);

/* ---- GPS-data separation --------------------------------------------------- */
CORVANE_EXPORT int CLIPTURN_OpenGPSDataSeparation(const char *pluginName, const char *path,
                                                  int channelNumber, const FilePassword *passwords,
                                                  ClipturnSeparation **separation);
CORVANE_EXPORT int CLIPTURN_SetGPSDataMsgCallBack(ClipturnSeparation *separation, void *user,
                                                  GPSDataMsgCallBack callback);
CORVANE_EXPORT int CLIPTURN_SetGPSDataFrameCallBack(ClipturnSeparation *separation, void *user,
                                                    GPSDataFrameCallBack callback);
CORVANE_EXPORT int CLIPTURN_StartSeparation(ClipturnSeparation *separation);
CORVANE_EXPORT int CLIPTURN_StopSeparation(ClipturnSeparation *separation);
CORVANE_EXPORT int CLIPTURN_CloseSeparation(ClipturnSeparation *separation);

#ifdef __cplusplus
}
#endif
