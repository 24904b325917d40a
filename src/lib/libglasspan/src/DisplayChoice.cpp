#include "DisplayChoice.h"

#include "EglWindowContext.h"
#include "glasspan_api.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace glasspan
{
namespace
{

std::atomic<int> g_gpuOff{0};
std::atomic<int> g_softwareForced{0};

bool SoftwareRequested()
{
    const char *value = getenv("CORVANE_SOFTWARE_VIDEO");
    return value && strcmp(value, "1") == 0;
}

} // namespace

void ChooseDisplay()
{
    if (SoftwareRequested() || !EglAvailable()) {
        g_gpuOff = 1;
        return;
    }
    g_gpuOff = 0;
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
