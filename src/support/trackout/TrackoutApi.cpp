// The exported Trackout_ functions: argument checks around the export
// handles, each body behind the export guard.
#include "PluginLocation.h"
#include "TrackExport.h"
#include "common/ExportGuard.h"
#include "platform/modpath.h"
#include "trackout_api.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

// The opaque handle given to callers; it owns one CTrackExport and is freed by Trackout_CloseFile.
struct TrackoutExport {
    CTrackExport work;
};

namespace
{

constexpr int kOk = 0;
constexpr int kFail = 1;

std::mutex g_passwordLock;
std::vector<FilePassword> g_passwords; // g_passwordLock

// Returns a copy taken under the lock, so an export opens with the passwords current at that
// moment and is unaffected by later changes.
std::vector<FilePassword> Passwords()
{
    std::lock_guard<std::mutex> guard(g_passwordLock);
    return g_passwords;
}

std::string LibraryFolder()
{
    // The address of an exported function locates this library's own file, so plug-ins are
    // searched for beside it rather than in the working folder.
    const std::string self = GetModulePathOf(reinterpret_cast<const void *>(&Trackout_OpenFile));
    return std::filesystem::path(self).parent_path().string();
}

} // namespace

extern "C" {

int Trackout_Initialize(void)
{
    // Does nothing beyond passing through the guard.
    return GuardedExport(__func__, kFail, [] { return kOk; });
}

int Trackout_UnInitialize(void)
{
    return GuardedExport(__func__, kFail, [] {
        std::lock_guard<std::mutex> guard(g_passwordLock);
        g_passwords.clear();
        return kOk;
    });
}

int Trackout_SetPasswords(const FilePassword *passwords, int count)
{
    return GuardedExport(__func__, kFail, [&] {
        // A count of zero with a null array is accepted and empties the list.
        if (count < 0 || (count > 0 && !passwords))
            return kFail;
        std::lock_guard<std::mutex> guard(g_passwordLock);
        g_passwords.assign(passwords, passwords + count);
        return kOk;
    });
}

int Trackout_OpenFile(const char *pluginName, const char (*paths)[TROUT_PATH_BYTES],
                      const int *channels, int n, TrackoutExport **handle)
{
    return GuardedExport(__func__, kFail, [&] {
        // *handle is set to null before the other checks, so every failing return below leaves it
        // null.
        if (!handle)
            return kFail;
        *handle = nullptr;
        if (!paths || !channels || n <= 0 || n > REELFMT_MAX_CHANNELS)
            return kFail;
        const std::string plugin = FindPluginPath(LibraryFolder(), pluginName);
        if (plugin.empty())
            return kFail;
        auto opened = std::make_unique<TrackoutExport>();
        // A result of 2 (the plug-in needs a password) goes to the caller unchanged; on any
        // failure the unique_ptr frees the partly opened export.
        const int result = opened->work.Open(plugin, paths, channels, n, Passwords());
        if (result != 0)
            return result;
        *handle = opened.release();
        return kOk;
    });
}

int Trackout_CloseFile(TrackoutExport *handle)
{
    return GuardedExport(__func__, kFail, [&] {
        if (!handle)
            return kFail;
        // Ownership is taken first, so the export is deleted when the lambda returns; Stop waits
        // for the export thread and finishes the file before that happens.
        std::unique_ptr<TrackoutExport> owned(handle);
        owned->work.Stop();
        return kOk;
    });
}

int Trackout_ExportFile(TrackoutExport *handle, int kind, const char path[TROUT_PATH_BYTES])
{
    return GuardedExport(__func__, kFail, [&] {
        return handle && path ? handle->work.ExportFile(kind, path) : kFail;
    });
}

int Trackout_GetFilePath(TrackoutExport *handle, char *path, int size)
{
    return GuardedExport(__func__, kFail, [&] {
        if (!handle || !path || size <= 0)
            return kFail;
        const std::string &chosen = handle->work.FilePath();
        // The buffer must hold the path and its NUL: "a.kml" needs a size of 6 or more. Before any
        // export the path is empty, and only the NUL is copied.
        if (chosen.size() >= size_t(size))
            return kFail;
        std::memcpy(path, chosen.c_str(), chosen.size() + 1);
        return kOk;
    });
}

int Trackout_SetBFrameCallBack(TrackoutExport *handle, void *user, TrackoutSampleCallBack callback)
{
    return GuardedExport(__func__, kFail, [&] {
        return handle ? handle->work.SetSampleCallBack(user, callback) : kFail;
    });
}

int Trackout_SetEndCallBack(TrackoutExport *handle, void *user, TrackoutEndCallBack callback)
{
    return GuardedExport(__func__, kFail, [&] {
        return handle ? handle->work.SetEndCallBack(user, callback) : kFail;
    });
}

int Trackout_Start(TrackoutExport *handle, int startMs, int endMs)
{
    return GuardedExport(__func__, kFail,
                         [&] { return handle ? handle->work.Start(startMs, endMs) : kFail; });
}

int Trackout_Stop(TrackoutExport *handle)
{
    return GuardedExport(__func__, kFail, [&] {
        if (!handle)
            return kFail;
        // Blocks until the export thread has ended, then finishes the file; the handle stays valid
        // until Trackout_CloseFile.
        handle->work.Stop();
        return kOk;
    });
}

} // extern "C"
