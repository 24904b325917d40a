#include "DisplayChoice.h"

#include "EglWindowContext.h"
#include "glasspan_api.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <string>

namespace glasspan
{
namespace
{

std::atomic<int> g_gpuOff{0};
std::atomic<int> g_softwareForced{0};

bool EnvironmentSays(const char *name)
{
    const char *value = getenv(name);
    return value && strcmp(value, "1") == 0;
}

// Mesa's CPU rasterizers run the shaders on the processor: there the
// software displayer is several times cheaper.
bool IsSoftwareRasterizer(std::string renderer)
{
    std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char *name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

// Whether the folder holds an entry whose name starts with one of the
// prefixes.
bool HoldsEntry(const std::string &folder, std::initializer_list<const char *> prefixes)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = readdir(dir)) {
        for (const char *prefix : prefixes)
            if (strncmp(entry->d_name, prefix, strlen(prefix)) == 0)
                found = true;
        if (found)
            break;
    }
    closedir(dir);
    return found;
}

} // namespace

bool GpuDeviceReachable(const std::string &devices)
{
    return HoldsEntry(devices + "/dri", {"card", "renderD"}) || HoldsEntry(devices, {"nvidia"});
}

void ChooseDisplay()
{
    if (EnvironmentSays("CORVANE_SOFTWARE_VIDEO")) {
        g_gpuOff = 1;
        return;
    }
    const bool keepGpu = EnvironmentSays("CORVANE_GPU_VIDEO");
    // Without a GPU device, EGL can only offer a CPU rasterizer; asking it
    // would load the driver and its compiler just to learn that.
    if (!keepGpu && !GpuDeviceReachable("/dev")) {
        g_gpuOff = 1;
        return;
    }
    std::string renderer;
    const bool gpu = ProbeEgl(renderer) && (!IsSoftwareRasterizer(renderer) || keepGpu);
    g_gpuOff = gpu ? 0 : 1;
}

void SetGpuOff(bool off)
{
    g_gpuOff = off ? 1 : 0;
}
bool IsGpuOff()
{
    return g_gpuOff.load() != 0;
}
void SetSoftwareForced(bool forced)
{
    g_softwareForced = forced ? 1 : 0;
}

int ModeForNewHandle()
{
    return g_gpuOff.load() || g_softwareForced.load() ? GLASSPAN_MODE_SOFTWARE : GLASSPAN_MODE_GPU;
}

} // namespace glasspan
