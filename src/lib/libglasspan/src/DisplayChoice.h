// The library-wide choice between the GPU and the software displayer for
// draw handles opened from now on. Written by GLASSPAN_Initialize,
// GLASSPAN_SetDdrawMode and a failing GPU draw on any channel thread.
#pragma once

#include <string>

namespace glasspan
{

// GPU off for CORVANE_SOFTWARE_VIDEO=1, without usable EGL, and on a CPU
// rasterizer unless CORVANE_GPU_VIDEO=1 keeps it; otherwise on. Without a
// GPU device (below) EGL is not asked unless CORVANE_GPU_VIDEO=1.
void ChooseDisplay();
// Whether the device folder (normally /dev) offers a GPU: a DRM card or
// render node under dri/, or a node of NVIDIA's own driver.
bool GpuDeviceReachable(const std::string &devices);
void SetGpuOff(bool off);
bool IsGpuOff();
void SetSoftwareForced(bool forced);
// The mode a handle opened now gets (0 GPU, 1 software).
int ModeForNewHandle();

} // namespace glasspan
