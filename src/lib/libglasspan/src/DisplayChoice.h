// The library-wide choice between the GPU and the software displayer for
// draw handles opened from now on. Written by GLASSPAN_Initialize,
// GLASSPAN_SetDdrawMode and a failing GPU draw on any channel thread.
#pragma once

namespace glasspan
{

// GPU off for CORVANE_SOFTWARE_VIDEO=1, without usable EGL, and on a CPU
// rasterizer unless CORVANE_GPU_VIDEO=1 keeps it; otherwise on.
void ChooseDisplay();
void SetGpuOff(bool off);
bool IsGpuOff();
void SetSoftwareForced(bool forced);
// The mode a handle opened now gets (0 GPU, 1 software).
int ModeForNewHandle();

} // namespace glasspan
