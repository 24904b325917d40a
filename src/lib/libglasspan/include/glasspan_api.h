/*
 * libglasspan: the output library. Shows planar 4:2:0 (YV12) pictures in
 * X11 windows and plays PCM sound.
 *
 * Two displayers stand behind a draw handle:
 *   mode 0  GPU displayer: OpenGL ES 2 through EGL on the window; zoom, pan,
 *           mosaics, rotation and mirror run on the CPU into YV12 planes, the
 *           GPU converts, stretches (optionally letterboxed) and overlays the
 *           OSD text.
 *   mode 1  software displayer: YV12 to 32-bit RGB on the CPU, OSD text, the
 *           owner's DisplayCallBack, then XShmPutImage (XPutImage where MIT-SHM
 *           is missing) at the window's size; mirror and 180-degree turns by
 *           flips, an optional source play rectangle.
 *
 * Display choice: handles opened while the GPU is switched off or the software
 * displayer is forced get mode 1, all others mode 0. GLASSPAN_Initialize
 * switches the GPU off when CORVANE_SOFTWARE_VIDEO=1 is set, when EGL cannot be
 * initialised, and when OpenGL ES renders on the CPU (GL_RENDERER names
 * llvmpipe, softpipe or swrast) unless CORVANE_GPU_VIDEO=1 is set; a failing
 * GPU draw switches it off for handles opened later.
 *
 * Result codes: 0 success, 1 NULL handle, call not offered
 * by the handle's mode (see the table below) or failure. GLASSPAN_DWDrawYUV420
 * passes the displayer's own code on (GLASSPAN_GPU_* / GLASSPAN_SW_*).
 *
 * Mode table (what each draw-handle call does per mode; "no effect" returns 0):
 *
 *   call                  mode 0 (GPU)                  mode 1 (software)
 *   DWSetHwnd             stores window                 stores window
 *   DWSetHwndEx           no effect                     window, destination, enable
 *   DWSetIndex            no effect                     index for DisplayCallBack
 *   DWSetDisplayCB        no effect                     stores callback
 *   DWSetDecCB            no effect                     stores callback (never called)
 *   DWInitDraw            prepares for the size         prepares for the size
 *   DWFreeDraw            no effect                     releases the picture buffers
 *   DWAdjustedWnd         no effect                     destination = window
 *   DWDrawYUV420          draws, GPU code               draws, software code
 *   DWSetOSDText          stores line                   stores line
 *   DWSetPlayRect         no effect                     source play rectangle (1 if refused)
 *   DWSetZoom             zoom                          zoom
 *   DWSetMirrorMode       flags                         flags
 *   SetColorParams        1                             1 (no colour controls here)
 *   GetColorParams        1                             1 (no colour controls here)
 *   DWSetMosaics          0 valid rectangle, else 1     1
 *   DWSetRClickPt         0 stored mosaic hit, else 1   1
 *   DWUpdateMosaics       0                             1
 *   DWSetOffsetStart      0, or 1 when zoom is off      0, or 1 when zoom is off
 *   DWSetOffsetEnd        0                             0
 *   SplitScreen           value stored                  no effect
 *
 * Coordinates of zoom, mosaics, right-click point and pan are per mille
 * (0..1000) of the window as the user sees it. OSD coordinates are picture
 * pixels.
 *
 * Threads: the library starts no thread except the sound device's pull
 * callback. A draw handle may be drawn on one thread while settings come from
 * another; each displayer serialises its own work. Sound refills run on the
 * audio device's thread.
 */
#ifndef GLASSPAN_API_H
#define GLASSPAN_API_H

#include "platform/wintypes.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ---------------------------------------------------- */
#define GLASSPAN_OK 0
#define GLASSPAN_FAIL 1

/* GPU displayer (mode 0) draw codes */
#define GLASSPAN_GPU_NOT_READY 0x2001   /* not initialised, or initialisation failed */
#define GLASSPAN_GPU_NO_PATH 0x2002     /* capture without a path */
#define GLASSPAN_GPU_NOT_CREATED 0x2004 /* EGL display, context or surface not created */
#define GLASSPAN_GPU_NO_CHANGE 0x2FFE   /* setting left unchanged */
#define GLASSPAN_GPU_DRAW_FAILED 0x2FFF /* drawing failed */

/* Software displayer (mode 1) draw codes */
#define GLASSPAN_SW_NOT_READY (-1)   /* no window, not initialised or not enabled */
#define GLASSPAN_SW_LOCK_FAILED (-3) /* picture buffer could not be taken */
#define GLASSPAN_SW_NO_SURFACES (-9) /* no picture buffers */

/* ---- modes and flags ------------------------------------------------- */
#define GLASSPAN_MODE_GPU 0
#define GLASSPAN_MODE_SOFTWARE 1

/* Mirror flags (GLASSPAN_DWSetMirrorMode). One rotation applies, 0x04 before
 * 0x02 before 0x08; one mirror applies, 0x01 before 0x10. */
#define GLASSPAN_MIRROR_LEFT_RIGHT 0x01
#define GLASSPAN_ROTATE_180 0x02
#define GLASSPAN_ROTATE_90 0x04
#define GLASSPAN_ROTATE_270 0x08
#define GLASSPAN_FLIP_UP_DOWN 0x10
#define GLASSPAN_KEEP_ASPECT 0x20

#define GLASSPAN_OSD_LINES 6

/* ---- handles --------------------------------------------------------- */

/* One picture window (opaque). Its mode, GLASSPAN_MODE_GPU or
 * GLASSPAN_MODE_SOFTWARE, is chosen when GLASSPAN_DWOpenDraw makes it and
 * never changes during its life; GLASSPAN_DWCloseDraw frees it. */
typedef struct DrawHandle DrawHandle;

/* One sound stream (opaque). */
#ifdef __cplusplus
class CWavePlayer;
#else
typedef struct CWavePlayer CWavePlayer;
#endif

/* ---- the drawing context given to DisplayCallBack ---------------------- */

/* The HDC handed to DisplayCallBack points to this record for the duration of
 * the call. Its pixels are the picture itself (picture width x height), rows
 * top first, 4 bytes per pixel in the order blue, green, red, unused, rows
 * `stride` bytes apart. The OSD text is already drawn in it; what the callback
 * draws is shown scaled, mirrored and cut to the play rectangle like the
 * picture. */
typedef struct GlasspanDrawContext {
    unsigned char *bits;
    int32_t width;
    int32_t height;
    int32_t stride;        /* bytes from one row to the next */
    int32_t bytesPerPixel; /* always 4 */
} GlasspanDrawContext;

/* ---- callbacks ------------------------------------------------------- */

/* Called by the software displayer (mode 1) once per drawn picture, on the
 * drawing thread, under its callback lock. dc is a GlasspanDrawContext*.
 * index is the value of GLASSPAN_DWSetIndex; timeLow/timeHigh the 64-bit time
 * given to GLASSPAN_DWDrawYUV420; window width and height those of the
 * destination. The GPU displayer never calls it. */
typedef void (*DisplayCallBack)(int32_t index, HDC dc, int32_t pictureWidth, int32_t pictureHeight,
                                uint32_t timeLow, uint32_t timeHigh, int32_t windowWidth,
                                int32_t windowHeight, int32_t mirrorFlags, void *user);

/* Surface-mode picture callback of the software displayer. Stored, but no
 * displayer here draws through surfaces, so it is never called. */
typedef void (*DWDecCallBack)(void *bits, int32_t bytes, int32_t width, int32_t height,
                              int32_t timeMs, int32_t format, void *user);

/* Pull callback of a sound stream: write up to `bytes` bytes of PCM in the
 * stream's format into buffer and return how many were written; fewer than
 * asked are played with silence behind them. Runs on the audio device's
 * thread. */
typedef int32_t (*WriteWaveCallBack)(void *buffer, int32_t bytes, void *user);

/* ---- library ---------------------------------------------------------- */

/* Chooses the displayer for handles opened later. Always 0. */
CORVANE_EXPORT int GLASSPAN_Initialize(void);
/* Releases nothing. Always 1. */
CORVANE_EXPORT int GLASSPAN_UnInitialize(void);
/* 1 while the GPU displayer is on, else 0 (a forced software mode is not
 * looked at). */
CORVANE_EXPORT int GLASSPAN_IsSupport(void);
/* force != 0: handles opened later use the software displayer. Always 0. */
CORVANE_EXPORT int GLASSPAN_SetDdrawMode(int32_t force);

/* ---- draw handles ------------------------------------------------------ */

/* 0 and *out = new handle; 1 when out is NULL or allocation fails (*out
 * untouched). */
CORVANE_EXPORT int GLASSPAN_DWOpenDraw(DrawHandle **out);
/* Frees the handle and its displayer. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWCloseDraw(DrawHandle *handle);
/* Stores the window (0 keeps the old one). 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetHwnd(DrawHandle *handle, HWND window);
/* Mode 1: window; destination rectangle = rect (its size less 2 in each
 * direction is drawn) or the window's size for NULL; drawing only while
 * enable != 0. Mode 0: no effect. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetHwndEx(DrawHandle *handle, HWND window, const RECT *rect,
                                        int32_t enable);
/* Mode 1: index passed to DisplayCallBack. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetIndex(DrawHandle *handle, int32_t index);
/* Mode 1: stores callback and user value. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetDisplayCB(DrawHandle *handle, void *user,
                                           DisplayCallBack callback);
/* Mode 1: stores callback and user value. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetDecCB(DrawHandle *handle, void *user, DWDecCallBack callback);
/* Prepares the displayer for a picture size. 0 whatever the displayer reports
 * (a failed preparation shows at the next draw); 1 for NULL.
 * Mode 0: a size of 0 or exactly 16 in either direction, or the size already
 * prepared, does nothing. Mode 1: forceGdi is accepted and ignored (the
 * software path is the only one). */
CORVANE_EXPORT int GLASSPAN_DWInitDraw(DrawHandle *handle, int32_t width, int32_t height,
                                       int32_t forceGdi);
/* Mode 1: releases the X image (the software path needs no surfaces, so the
 * next draw works and makes it again). Mode 0: no effect. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWFreeDraw(DrawHandle *handle);
/* Mode 1: the destination becomes the window's own size again. Mode 0: no
 * effect. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWAdjustedWnd(DrawHandle *handle);
/* Draws one picture (U and V share uvStride; spare is not read; the time is
 * in microseconds). Returns the displayer's code:
 *   mode 0: 0, GLASSPAN_GPU_NOT_READY, GLASSPAN_GPU_NOT_CREATED,
 *           GLASSPAN_GPU_DRAW_FAILED. A non-zero code switches the GPU off for
 *           handles opened later.
 *   mode 1: 0, GLASSPAN_SW_NOT_READY, GLASSPAN_SW_NO_SURFACES.
 * 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWDrawYUV420(DrawHandle *handle, const unsigned char *y,
                                         int32_t yStride, const unsigned char *u,
                                         const unsigned char *v, int32_t uvStride, int32_t spare,
                                         uint32_t timeLow, uint32_t timeHigh);
/* OSD line 0..5 (others ignored): up to 511 bytes of UTF-8 text (empty or NULL
 * empties the line; "\n" starts a new row), top-left at (x, y) picture pixels,
 * y counted from the bottom when fromBottom is 1, colour 0x00BBGGRR.
 * 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetOSDText(DrawHandle *handle, int32_t line, const char *text,
                                         int32_t x, int32_t y, int32_t fromBottom, COLORREF colour);
/* Mode 1: source play rectangle in picture pixels, or NULL for the whole
 * picture. A rectangle reaching outside the picture (any coordinate below 0
 * or not below the picture's width/height) shows the whole picture (0). A
 * rectangle with left > right or top > bottom is refused: the whole picture
 * is shown and the result is 1. Mode 0: no effect. 0; 1 for NULL or a
 * refused rectangle. */
CORVANE_EXPORT int GLASSPAN_DWSetPlayRect(DrawHandle *handle, const RECT *rect);
/* Zoom at window point (x, y) per mille; factor 1 or <= 0 off, 2..8 (or
 * 200..800 in steps of 100) integer zoom, 101..799 percent zoom, anything
 * else ignored. Both modes alike. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetZoom(DrawHandle *handle, int32_t x, int32_t y, int32_t factor);
/* Stores the mirror flags (GLASSPAN_MIRROR_*...). 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_DWSetMirrorMode(DrawHandle *handle, int32_t flags);
/* No displayer here has colour controls: always 1. */
CORVANE_EXPORT int GLASSPAN_SetColorParams(DrawHandle *handle, int32_t brightness, int32_t contrast,
                                           int32_t saturation, int32_t hue, int32_t monochrome);
/* No displayer here has colour controls: always 1. */
CORVANE_EXPORT int GLASSPAN_GetColorParams(DrawHandle *handle, int32_t *brightness,
                                           int32_t *contrast, int32_t *saturation, int32_t *hue);
/* Mode 0: the current mosaic rectangle (window per mille). 0 when it is
 * valid (left < right and top < bottom after mapping), else 1. Mode 1: 1. */
CORVANE_EXPORT int GLASSPAN_DWSetMosaics(DrawHandle *handle, RECT rect);
/* Mode 0: selects the first stored mosaic that holds the point. 0 when one
 * was hit, else 1. Mode 1: 1. */
CORVANE_EXPORT int GLASSPAN_DWSetRClickPt(DrawHandle *handle, int32_t x, int32_t y);
/* Mode 0: add != 0 stores the current mosaic (when valid) and clears it;
 * add == 0 removes the selected stored mosaic. 0. Mode 1: 1. */
CORVANE_EXPORT int GLASSPAN_DWUpdateMosaics(DrawHandle *handle, int32_t add);
/* Start != 0 begins a pan drag at (x, y) while zoomed (1 when the zoom is
 * off); start == 0 ends a drag and applies its shift. Both modes alike. */
CORVANE_EXPORT int GLASSPAN_DWSetOffsetStart(DrawHandle *handle, int32_t start, int32_t x,
                                             int32_t y);
/* Moves an active pan drag to (x, y). 0. Both modes alike. */
CORVANE_EXPORT int GLASSPAN_DWSetOffsetEnd(DrawHandle *handle, int32_t x, int32_t y);
/* Mode 0: stores the split mode (no visible effect). Mode 1: no effect. 0; 1
 * for NULL. */
CORVANE_EXPORT int GLASSPAN_SplitScreen(DrawHandle *handle, int32_t mode);

/* ---- sound streams ----------------------------------------------------- */

/* 0 and *out = new closed player; 1 when out is NULL or allocation fails. */
CORVANE_EXPORT int GLASSPAN_WVOpenWave(CWavePlayer **out);
/* Stops, frees and deletes the player. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVCloseWave(CWavePlayer *player);
/* Format and bytes per buffer, used from the next GLASSPAN_WVPlayWave. 0; 1 for
 * NULL. */
CORVANE_EXPORT int GLASSPAN_WVSetWaveFormat(CWavePlayer *player, const WAVEFORMATEX *format,
                                            int32_t bufferBytes);
/* Pull callback and its user value. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVSetWriteWaveCB(CWavePlayer *player, void *user,
                                             WriteWaveCallBack callback);
/* Starts output when stopped. 0 (also when starting failed); 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVPlayWave(CWavePlayer *player);
/* Stops output. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVStopWave(CWavePlayer *player);
/* pause != 0: the device plays filler instead of pulling. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVPauseWave(CWavePlayer *player, int32_t pause);
/* Drops the sound the player holds (the caller seeks): what the callback
 * wrote before is not played any more, the device plays silence until the
 * callback writes again. Nothing while stopped. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVFlushWave(CWavePlayer *player);
/* Volume in percent while the device is open. 0; 1 for NULL. */
CORVANE_EXPORT int GLASSPAN_WVSetVolume(CWavePlayer *player, int32_t percent);
/* Opens and closes the sound device as a player would: 0 when it opens; 1
 * when it does not, with the reason in text (size bytes, NUL-terminated;
 * text may be NULL). */
CORVANE_EXPORT int GLASSPAN_WVCheckDevice(char *text, int32_t size);
/* Frees what the sound library keeps for the calling thread: a thread of the
 * caller's that opened or closed players calls it before it ends. Always 0. */
CORVANE_EXPORT int GLASSPAN_WVThreadEnd(void);

/* ---- conversion -------------------------------------------------------- */

/* YV12 to 24-bit BGR rows (destination stride in pixels). A negative height
 * (-h) writes the picture bottom-up (row 0 of the source last). An odd last
 * row or column is not written. Always 0. */
CORVANE_EXPORT int GLASSPAN_yv12_to_rgb24_c(unsigned char *dst, int32_t dstStride,
                                            const unsigned char *y, const unsigned char *u,
                                            const unsigned char *v, int32_t yStride,
                                            int32_t uvStride, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* GLASSPAN_API_H */
