// YV12 to 24-bit BGR: our converter (vector and scalar paths) against
// libswscale's default unscaled path and libyuv, on the same frames. Reports
// the time per pixel; at start-up it also prints how far the other two
// libraries' pixels are from ours (they use other rounding).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}
#include "core/Yv12ToRgb24.h"

#include <libyuv/convert_argb.h>

namespace
{

// Holds one YV12 picture and its BGR output. The planes are packed with no padding, so each stride
// equals its plane's width.
struct Frame {
    int width, height;
    std::vector<uint8_t> y, u, v, out;

    Frame(int w, int h) : width(w), height(h)
    {
        // Luma is width × height bytes; U and V are each a quarter of that. At 704x576 that is
        // 405,504 luma bytes and 101,376 per chroma plane.
        y.resize(static_cast<size_t>(w) * h);
        u.resize(static_cast<size_t>(w / 2) * (h / 2));
        v.resize(u.size());
        // Three bytes per output pixel, packed, so the output stride is width × 3.
        out.resize(static_cast<size_t>(w) * h * 3);
        // Smooth gradients with noise, like camera pictures.
        std::mt19937 rng(static_cast<uint32_t>(w * 31 + h));
        // The luma ramp rises along the diagonal. r + c is at most w + h − 2, so the ramp term
        // stays at or below 218. With up to 8 of noise, the largest value is 16 + 218 + 8 = 242,
        // which fits a byte.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                y[static_cast<size_t>(r) * w + c] =
                    static_cast<uint8_t>(16 + (r + c) * 219 / (w + h) + rng() % 9);
        // Chroma falls in 96..159, around the neutral 128, so colours stay moderate.
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(96 + rng() % 64);
            v[i] = static_cast<uint8_t>(96 + rng() % 64);
        }
    }
};

// Caches one frame per size, so every benchmark at a size converts the same content and filling
// the planes stays outside the timed loops. The frames sit behind unique_ptr, so references
// returned earlier stay valid when the vector grows.
Frame &FrameOf(int w, int h)
{
    static std::vector<std::unique_ptr<Frame>> frames;
    for (auto &f : frames)
        if (f->width == w && f->height == h)
            return *f;
    frames.push_back(std::make_unique<Frame>(w, h));
    return *frames.back();
}

void SetPixelCounter(benchmark::State &state, const Frame &f)
{
    // The per-iteration value is the pixel count, marked as a rate and then inverted. The counter
    // therefore reads as seconds per pixel rather than pixels per second.
    state.counters["time_per_px"] = benchmark::Counter(
        static_cast<double>(f.width) * f.height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Ours(benchmark::State &state)
{
    Frame &f = FrameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Yv12ToRgb24(f.out.data(), f.width, f.y.data(), f.u.data(), f.v.data(), f.width, f.width / 2,
                    f.width, f.height);
        // Keeps the compiler from treating the writes into out as dead.
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, f);
}

template <ConvertPath path> void OursOn(benchmark::State &state)
{
    // A forced path the processor lacks is skipped and reports no time.
    if (!ConvertPathAvailable(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    Frame &f = FrameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Yv12ToRgb24On(path, f.out.data(), f.width, f.y.data(), f.u.data(), f.v.data(), f.width,
                      f.width / 2, f.width, f.height);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, f);
}

// Frees the context on every return path, including the early ones.
struct SwsDeleter {
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// The context made the way a caller that asks for nothing special makes it.
SwsPtr MakeSws(const Frame &f)
{
    // Input and output have the same size, so no scaling takes place.
    return SwsPtr(sws_getContext(f.width, f.height, AV_PIX_FMT_YUV420P, f.width, f.height,
                                 AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
}

void RunSws(SwsContext *sws, Frame &f)
{
    const uint8_t *src[3] = {f.y.data(), f.u.data(), f.v.data()};
    const int srcStride[3] = {f.width, f.width / 2, f.width / 2};
    uint8_t *dst[1] = {f.out.data()};
    const int dstStride[1] = {f.width * 3};
    sws_scale(sws, src, srcStride, 0, f.height, dst, dstStride);
}

void Swscale(benchmark::State &state)
{
    Frame &f = FrameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The context is built outside the timed loop, so only the conversion is measured.
    SwsPtr sws = MakeSws(f);
    if (!sws) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    for (auto _ : state) {
        RunSws(sws.get(), f);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, f);
}

// libyuv's "RGB24" is blue, green, red in memory, as ours.
void RunLibyuv(Frame &f)
{
    libyuv::I420ToRGB24(f.y.data(), f.width, f.u.data(), f.width / 2, f.v.data(), f.width / 2,
                        f.out.data(), f.width * 3, f.width, f.height);
}

void Libyuv(benchmark::State &state)
{
    Frame &f = FrameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        RunLibyuv(f);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, f);
}

// Converts one frame with ours, keeps a copy, then lets each library overwrite f.out and compares
// byte by byte.
void PrintDifferences()
{
    Frame f(704, 576);
    Yv12ToRgb24(f.out.data(), f.width, f.y.data(), f.u.data(), f.v.data(), f.width, f.width / 2,
                f.width, f.height);
    // The copy is needed because both later runs write into the same f.out.
    const std::vector<uint8_t> ours = f.out;
    auto report = [&](const char *name) {
        int maxDiff = 0;
        size_t differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(int(ours[i]) - int(f.out[i]));
            maxDiff = std::max(maxDiff, d);
            // Counts every byte that differs at all; maxDiff is the largest difference in any
            // single channel byte.
            differing += d != 0;
        }
        std::fprintf(stderr, "%-9s vs ours at 704x576: %.1f%% of bytes differ, max %d\n", name,
                     100.0 * differing / ours.size(), maxDiff);
    };
    // If the libswscale context cannot be made, its line is left out.
    if (SwsPtr sws = MakeSws(f)) {
        RunSws(sws.get(), f);
        report("libswscale");
    }
    RunLibyuv(f);
    report("libyuv");
    std::fprintf(stderr, "our converter takes the %s path\n", ConvertPathName(BestConvertPath()));
}

void Sizes(benchmark::internal::Benchmark *b)
{
    // Each pair reaches the benchmarks as state.range(0) and state.range(1).
    b->Args({352, 288})->Args({704, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Ours)->Apply(Sizes);
BENCHMARK(OursOn<ConvertPath::Ssse3>)->Apply(Sizes);
BENCHMARK(OursOn<ConvertPath::Scalar>)->Apply(Sizes);
BENCHMARK(Swscale)->Apply(Sizes);
BENCHMARK(Libyuv)->Apply(Sizes);

} // namespace

int main(int argc, char **argv)
{
    // Runs before the benchmarks and writes to stderr, so the benchmark table on stdout stays
    // separate.
    PrintDifferences();
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
