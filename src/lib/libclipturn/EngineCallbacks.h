// Callbacks the engine makes into its caller, and the process-wide settings
// the channels read.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <atomic>
#include <cstdint>

// One status record of a channel with its 64-bit time in microseconds.
typedef void (*BFrameCallBack)(int channel, const GpsStatusRecord *data, int length,
                               uint32_t timeLow, uint32_t timeHigh, void *user);
// The recording has been played to its end (first argument 0).
typedef void (*EndCallBack)(int reserved, void *user);
// The planes of a decoded picture; the result is ignored.
typedef int (*DecCallBack)(int channel, const uint8_t *y, int yStride, const uint8_t *u,
                           const uint8_t *v, int uvStride, int width, int height, uint32_t timeLow,
                           uint32_t timeHigh, int reserved, void *user);

// Delivers an init-draw message to a window. Windows here are X11 windows and
// the message travels through the front end's own queue, so the front end
// installs the poster; without one, no message is sent.
typedef void (*WindowMessagePoster)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetWindowMessagePoster(WindowMessagePoster poster);
void PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// While non-zero every channel checks each video frame's watermark.
std::atomic<int> &WatermarkSwitch();
