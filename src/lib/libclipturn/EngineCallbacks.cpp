/*
 * Keeps the installed poster and the watermark switch in atomics, so one thread can set them while
 * others read them without a lock.
 */
#include "EngineCallbacks.h"

namespace
{
std::atomic<ClipturnMessagePoster> g_poster{nullptr};
std::atomic<int> g_watermark{0};
} // namespace

void SetWindowMessagePoster(ClipturnMessagePoster poster)
{
    g_poster.store(poster);
}

void PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Loaded once, so the pointer tested is the one called.
    if (ClipturnMessagePoster poster = g_poster.load())
        poster(window, message, wParam, lParam);
}

std::atomic<int> &WatermarkSwitch()
{
    return g_watermark;
}
