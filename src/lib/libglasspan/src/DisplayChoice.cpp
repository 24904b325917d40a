#include "DisplayChoice.h"

#include "EglWindowContext.h"
#include "glasspan_api.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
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

} // namespace

void ChooseDisplay()
{
    std::string renderer;
    const bool gpu = !EnvironmentSays("CORVANE_SOFTWARE_VIDEO") && ProbeEgl(renderer) &&
                     (!IsSoftwareRasterizer(renderer) || EnvironmentSays("CORVANE_GPU_VIDEO"));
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
