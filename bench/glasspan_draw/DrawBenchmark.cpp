// One GPU and one software draw of a 704 x 576 picture, into a window of the
// picture's size and into a larger one that needs scaling. Set
// LIBGL_ALWAYS_SOFTWARE=1 to measure Mesa's llvmpipe.
#include "TestWindow.h"
#include "XvfbServer.h"
#include "glasspan_api.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr int kWidth = 704;
constexpr int kHeight = 576;

void DrawPicture(benchmark::State &state, int mode)
{
    const XvfbServer &server = SharedXvfb();
    if (server.GetState() != XvfbServer::State::Running) {
        state.SkipWithError(("no X server: " + server.Reason()).c_str());
        return;
    }
    // The OpenGL ES row measures that displayer even on a CPU rasterizer.
    setenv("CORVANE_GPU_VIDEO", "1", 1);
    GLASSPAN_Initialize();
    GLASSPAN_SetDdrawMode(mode == GLASSPAN_MODE_SOFTWARE ? 1 : 0);
    DrawHandle *handle = nullptr;
    // Only the GPU displayer accepts pan calls.
    const bool gpu =
        GLASSPAN_DWOpenDraw(&handle) == 0 && GLASSPAN_DWSetOffsetEnd(handle, 0, 0) == 0;
    if (!handle || gpu != (mode == GLASSPAN_MODE_GPU)) {
        state.SkipWithError("displayer not available");
        return;
    }
    const int windowWidth = static_cast<int>(state.range(0));
    const int windowHeight = windowWidth * kHeight / kWidth;
    glasspan_test::TestWindow window(windowWidth, windowHeight);
    const uint8_t a[3] = {82, 90, 240}, b[3] = {145, 54, 34}, c[3] = {41, 240, 110},
                  d[3] = {160, 128, 128};
    const auto picture = glasspan_test::TestPicture::Quadrants(kWidth, kHeight, a, b, c, d);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, kWidth, kHeight, 0);
    GLASSPAN_DWSetOSDText(handle, 0, "2026-12-14 08:00:00  CH1", 10, 10, 0, 0x00FFFFFF);
    GLASSPAN_DWSetOSDText(handle, 1, "87.5 km/h", 10, 40, 1, 0x0000FFFF);
    for (auto _ : state) {
        const int rc = GLASSPAN_DWDrawYUV420(handle, picture.y.data(), kWidth, picture.u.data(),
                                             picture.v.data(), kWidth / 2, 0, 0, 0);
        if (rc != 0) {
            state.SkipWithError("draw failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    GLASSPAN_DWCloseDraw(handle);
    GLASSPAN_SetDdrawMode(0);
}

void BM_GpuDraw704x576(benchmark::State &state)
{
    DrawPicture(state, GLASSPAN_MODE_GPU);
}
void BM_SoftwareDraw704x576(benchmark::State &state)
{
    DrawPicture(state, GLASSPAN_MODE_SOFTWARE);
}

BENCHMARK(BM_GpuDraw704x576)->Arg(704)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareDraw704x576)
    ->Arg(704)
    ->Arg(1280)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
