/*
 * Guards one start and one end of the playback engine with a flag; a repeated InitPlaybackLibrary
 * returns 0 without calling the engine.
 */
#include "corvane/engine/PlaybackLibrary.h"

#include "clipturn_api.h"
#include "corvane/engine/EngineMessageRegistry.h"

namespace
{

void PostEngineMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostToEngineReceiver(window, message, wParam, lParam);
}

bool g_initialised = false;

} // namespace

int InitPlaybackLibrary()
{
    if (g_initialised)
        return 0;
    const int result = CLIPTURN_Initialize();
    CLIPTURN_SetMessagePoster(&PostEngineMessage);
    // The flag is set whatever the engine's result, so a failed start is not tried again.
    g_initialised = true;
    return result;
}

void UnInitPlaybackLibrary()
{
    if (!g_initialised)
        return;
    CLIPTURN_SetMessagePoster(nullptr);
    CLIPTURN_UnInitialize();
    g_initialised = false;
}
