// One open SDL audio output device (internal to the wave player). Opening
// brings up SDL's audio subsystem (reference counted); destroying the object
// closes the device, and once the destructor has returned the device's
// callback is not running and never runs again. SDL's audio set-up is not
// thread safe, so opening and closing are serialised process-wide.
#pragma once

#include <SDL.h>
#include <memory>
#include <string>

class SdlAudioDevice
{
public:
    // Opens the default output device for exactly this format (SDL converts
    // if the hardware differs), paused. Returns null and sets error on failure.
    static std::unique_ptr<SdlAudioDevice> Open(const SDL_AudioSpec &wanted, std::string *error);

    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;

    // Starts pulling through the callback.
    void Start();

    // Only Open can make the key.
    class Key
    {
        friend class SdlAudioDevice;
        Key() = default;
    };
    SdlAudioDevice(Key, SDL_AudioDeviceID id) : m_id(id) {}

private:
    SDL_AudioDeviceID m_id;
};
