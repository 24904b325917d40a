/*
 * Each wrapper records what it saw under PictureSpyLock and forwards to the __real_ engine
 * function. Setting a picture callback marks its channels as armed, remembers the program's
 * callback in one global pair, and hands the engine Relay instead. Relay notes the calling thread,
 * writes the first picture once, then calls the remembered callback. The two BMP wrappers note the
 * thread that writes.
 */
#include "PictureCallSpy.h"

#include "clipturn_api.h"

#include <mutex>

extern "C" {

int __real_CLIPTURN_SetDecCallBack(ClipturnPlayer *player, void *user, DecCallBack callback);
int __real_CLIPTURN_SetChannelDecCallBack(ClipturnPlayer *player, int channel, void *user,
                                          DecCallBack callback);
int __real_CLIPTURN_CaptureBMP(ClipturnPlayer *player, int channel, const char *path);
int __real_CLIPTURN_WritePictureBMP(const char *path, const uint8_t *y, int yStride,
                                    const uint8_t *u, const uint8_t *v, int uvStride, int width,
                                    int height);
}

namespace
{

// The callback the wrappers last set, and its user value.
DecCallBack g_callback = nullptr;
void *g_user = nullptr;

// The trailing user value from the engine is ignored; the callback gets g_user, the one last set.
int Relay(int channel, const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
          int uvStride, int width, int height, uint32_t timeLow, uint32_t timeHigh, int reserved,
          void *)
{
    DecCallBack callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> guard(PictureSpyLock());
        PictureCalls &calls = PictureSpy();
        calls.callbackThreads.insert(std::this_thread::get_id());
        if (!calls.firstPictureBmp.empty()) {
            // Calls the real writer directly, so this write is not noted in writeThreads; clearing
            // the path next means only the first picture is written.
            __real_CLIPTURN_WritePictureBMP(calls.firstPictureBmp.c_str(), y, yStride, u, v,
                                            uvStride, width, height);
            calls.firstPictureBmp.clear();
        }
        callback = g_callback;
        user = g_user;
    }
    // Called after the lock is released: if the program's callback reached a wrapped BMP write,
    // NoteWrite would otherwise block on this same non-recursive mutex.
    return callback ? callback(channel, y, yStride, u, v, uvStride, width, height, timeLow,
                               timeHigh, reserved, user)
                    : 0;
}

void NoteCallback(const std::set<int> &channels, void *user, DecCallBack callback)
{
    std::lock_guard<std::mutex> guard(PictureSpyLock());
    // Clearing a callback arms no channel but still clears the remembered one.
    if (callback)
        PictureSpy().armed.insert(channels.begin(), channels.end());
    g_callback = callback;
    g_user = user;
}

void NoteWrite()
{
    std::lock_guard<std::mutex> guard(PictureSpyLock());
    PictureSpy().writeThreads.push_back(std::this_thread::get_id());
}

} // namespace

PictureCalls &PictureSpy()
{
    static PictureCalls calls;
    return calls;
}

std::mutex &PictureSpyLock()
{
    static std::mutex lock;
    return lock;
}

extern "C" {

int __wrap_CLIPTURN_SetDecCallBack(ClipturnPlayer *player, void *user, DecCallBack callback)
{
    NoteCallback({kEveryChannel}, user, callback);
    // The engine gets Relay in place of a non-null callback, and nullptr when the callback is
    // cleared.
    return __real_CLIPTURN_SetDecCallBack(player, user, callback ? &Relay : nullptr);
}

int __wrap_CLIPTURN_SetChannelDecCallBack(ClipturnPlayer *player, int channel, void *user,
                                          DecCallBack callback)
{
    NoteCallback({channel}, user, callback);
    return __real_CLIPTURN_SetChannelDecCallBack(player, channel, user,
                                                 callback ? &Relay : nullptr);
}

int __wrap_CLIPTURN_CaptureBMP(ClipturnPlayer *player, int channel, const char *path)
{
    NoteWrite();
    return __real_CLIPTURN_CaptureBMP(player, channel, path);
}

int __wrap_CLIPTURN_WritePictureBMP(const char *path, const uint8_t *y, int yStride,
                                    const uint8_t *u, const uint8_t *v, int uvStride, int width,
                                    int height)
{
    NoteWrite();
    return __real_CLIPTURN_WritePictureBMP(path, y, yStride, u, v, uvStride, width, height);
}

} // extern "C"
