// The software frame effects per picture, at the sizes the displayer draws:
// the copy alone, zoom, a turn by 90 degrees, and zoom + mirror + mosaics.
#include "core/FrameEffects.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

// The FrameJob points into this Scene's own vectors, so it is only usable while this Scene lives.
struct Scene {
    int width, height;
    std::vector<uint8_t> y, u, v, work1, work2, surface;
    FrameJob job;

    Scene(int w, int h) : width(w), height(h)
    {
        y.resize(static_cast<size_t>(w) * h);
        u.resize(static_cast<size_t>(w / 2) * (h / 2));
        v.resize(u.size());
        // A fixed seed gives the same random picture on every run and at every effect.
        std::mt19937 rng(7);
        for (auto *plane : {&y, &u, &v})
            for (auto &s : *plane)
                s = static_cast<uint8_t>(rng());
        // Both work buffers get the size FrameWorkBufferBytes gives for this picture.
        work1.resize(FrameWorkBufferBytes(w, h, w));
        work2.resize(work1.size());
        surface.resize(FrameSurfaceBytes(h, w));
        job.width = w;
        job.height = h;
        job.workBuffer1 = work1.data();
        job.workBuffer2 = work2.data();
        job.workBufferBytes = work1.size();
        job.srcY = y.data();
        job.srcYStride = w;
        job.srcU = u.data();
        job.srcUStride = w / 2;
        job.srcV = v.data();
        job.srcVStride = w / 2;
        job.surfacePitch = w;
        job.surface = surface.data();
        job.surfaceBytes = surface.size();
    }
};

enum Effects { kCopy, kZoom, kTurn90, kZoomMirrorMosaics };

void Effects(benchmark::State &state)
{
    // The scene is built outside the timed loop; only ProcessFrameJob is timed.
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FrameJob &job = scene.job;
    switch (state.range(2)) {
    case kZoom:
        job.zoomFactor = 150;
        job.originX = job.originY = 200;
        break;
    case kTurn90:
        job.mirrorFlags = kRotate90;
        break;
    case kZoomMirrorMosaics:
        job.zoomFactor = 2;
        job.originX = job.originY = 250;
        job.mirrorFlags = kMirrorLeftRight;
        job.mosaics = {{100, 100, 300, 300}, {600, 500, 900, 800}};
        break;
    // kCopy leaves the job as the Scene set it, which measures the copy alone.
    default:
        break;
    }
    for (auto _ : state) {
        // Keeps the result from being discarded as unused.
        benchmark::DoNotOptimize(ProcessFrameJob(job));
        benchmark::ClobberMemory();
    }
    state.counters["time_per_px"] = benchmark::Counter(
        static_cast<double>(scene.width) * scene.height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cases(benchmark::internal::Benchmark *b)
{
    // Each effect runs at two sizes, which makes eight cases.
    for (int effects : {kCopy, kZoom, kTurn90, kZoomMirrorMosaics}) {
        b->Args({704, 576, effects});
        b->Args({1920, 1080, effects});
    }
    b->ArgNames({"w", "h", "effects"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Effects)->Apply(Cases);

} // namespace

BENCHMARK_MAIN();
