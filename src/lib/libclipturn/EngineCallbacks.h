// Window messages the engine sends its caller, and the process-wide settings
// the channels read. The callback types are those of clipturn_api.h.
#pragma once

#include "clipturn_api.h"

#include <atomic>
#include <cstdint>

// Delivers an init-draw message to a window. Windows here are X11 windows and
// the message travels through the front end's own queue, so the front end
// installs the poster; without one, no message is sent.
void SetWindowMessagePoster(ClipturnMessagePoster poster);
void PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// While non-zero every channel checks each video frame's watermark.
std::atomic<int> &WatermarkSwitch();
