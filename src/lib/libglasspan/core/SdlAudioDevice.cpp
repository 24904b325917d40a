/*
 * Wraps one SDL audio device ID: Open brings up the audio subsystem, opens the default device and
 * passes the ID to a new object, and the destructor closes the device and releases the subsystem,
 * both under one process-wide mutex.
 */
#include "core/SdlAudioDevice.h"

#include <mutex>

namespace
{

std::mutex &SdlAudioMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const SDL_AudioSpec &wanted,
                                                     std::string *error)
{
    std::lock_guard<std::mutex> guard(SdlAudioMutex());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec obtained{};
    SDL_AudioSpec request = wanted;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &request, &obtained, 0);
    if (id == 0) {
        if (error)
            *error = SDL_GetError();
        // Each successful SDL_InitSubSystem is matched by one quit, here or in the destructor.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioDevice>(Key(), id);
}

SdlAudioDevice::~SdlAudioDevice()
{
    std::lock_guard<std::mutex> guard(SdlAudioMutex());
    // Joins the device's thread: the callback has finished when this returns.
    SDL_CloseAudioDevice(m_id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Start()
{
    SDL_PauseAudioDevice(m_id, 0);
}
