// The software frame effects against a plain model of each stage written from
// the effects' definitions: planes as separate arrays, no pitch, no buffer
// reuse, divisions written out.
#include "core/FrameEffects.h"

#include "core/FrameJob.h"
#include "core/ViewMapping.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// A single plane stored row by row with no padding, unlike the pitched buffers the library works
// on.
struct Plane {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Plane() = default;
    // Size is computed in size_t, so width * height cannot overflow int.
    Plane(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
    uint8_t &at(int r, int c) { return px[static_cast<size_t>(r) * w + c]; }
    uint8_t at(int r, int c) const { return px[static_cast<size_t>(r) * w + c]; }
};

struct Picture {
    Plane y, u, v;
};

// The same seed always gives the same picture. Chroma planes are half size by integer division, so
// a 70 x 38 picture gets 35 x 19 chroma.
Picture RandomPicture(int w, int h, uint32_t seed)
{
    Picture p{Plane(w, h), Plane(w / 2, h / 2), Plane(w / 2, h / 2)};
    std::mt19937 rng(seed);
    for (Plane *plane : {&p.y, &p.u, &p.v})
        for (auto &s : plane->px)
            s = static_cast<uint8_t>(rng());
    return p;
}

// ---- the model ----

struct Settings {
    // Bits as the model reads them: 0x01 mirrors left-right and 0x10 top-bottom; 0x04, 0x02 and
    // 0x08 are the 90, 180 and 270 degree turns; 0x20 does not touch the pixels.
    int flags = 0;
    int factor = 1;
    int originX = 0, originY = 0;
    // Pan positions are in the 0..1000 space; the model adds start minus current to the origin.
    bool pan = false;
    int panStartX = 0, panStartY = 0, panCurX = 0, panCurY = 0;
    // The mosaic being drawn counts only when currentValid is set; stored ones always count.
    bool currentValid = false;
    RECT current = {0, 0, 0, 0};
    std::vector<RECT> stored;
};

// The visible width in the 0..1000 space: the whole picture below factor 2, 100000 / f for a
// percentage above 100, else 1000 / f. For example 3 gives 333, 150 gives 666 and 701 gives 142.
int Span(int f)
{
    return f < 2 ? 1000 : (f > 100 ? 100000 / f : 1000 / f);
}

// Cuts the rectangle to 0..1000 and skips it if empty or reversed, then scales it to pixels by
// integer division. Each pixel takes the top-left sample of its 16-pixel cell, with cells aligned
// to the plane's corner rather than the rectangle. Chroma uses 16-sample cells in its own
// half-size plane. Reads always come from src, so overlapping rectangles do not pixelate twice.
void ModelPixelate(const Picture &src, Picture &out, RECT r)
{
    const int left = std::max<int>(r.left, 0), top = std::max<int>(r.top, 0);
    const int right = std::min<int>(r.right, 1000), bottom = std::min<int>(r.bottom, 1000);
    if (left >= right || top >= bottom)
        return;
    const int w = src.y.w, h = src.y.h;
    const int l = left * w / 1000, t = top * h / 1000, rr = right * w / 1000, b = bottom * h / 1000;
    for (int y = t; y < b; ++y)
        for (int x = l; x < rr; ++x)
            out.y.at(y, x) = src.y.at(y / 16 * 16, x / 16 * 16);
    for (int y = t / 2; y < std::min(b / 2, src.u.h); ++y)
        for (int x = l / 2; x < std::min(rr / 2, src.u.w); ++x) {
            out.u.at(y, x) = src.u.at(y / 16 * 16, x / 16 * 16);
            out.v.at(y, x) = src.v.at(y / 16 * 16, x / 16 * 16);
        }
}

// An integer factor repeats each source sample f times; above 100 the step is 100 / f per output
// pixel. Example: at 150 percent, output column 150 reads 150 * 100 / 150 = 100. Indices past the
// last row or column repeat the last one.
Plane ModelZoomPlane(const Plane &in, int x0, int y0, int f)
{
    Plane out(in.w, in.h);
    for (int r = 0; r < in.h; ++r)
        for (int c = 0; c < in.w; ++c) {
            const int sr = f > 100 ? y0 + r * 100 / f : y0 + r / f;
            const int sc = f > 100 ? x0 + c * 100 / f : x0 + c / f;
            out.at(r, c) = in.at(std::min(sr, in.h - 1), std::min(sc, in.w - 1));
        }
    return out;
}

// The turned picture keeps the input's width and height, stretched by s = width / height. 0x04 is
// tested before 0x02, and a plane with neither bit takes the third branch. Every index is clamped
// into the plane.
Plane ModelTurnPlane(const Plane &in, int flags, double s)
{
    Plane out(in.w, in.h);
    for (int i = 0; i < in.h; ++i)
        for (int j = 0; j < in.w; ++j) {
            int sr, sc;
            if (flags & 0x04) {
                sr = in.h - 1 - static_cast<int>(std::floor(j / s));
                sc = static_cast<int>(std::floor(s * i));
            } else if (flags & 0x02) {
                sr = in.h - 1 - i;
                sc = in.w - 1 - j;
            } else {
                sr = static_cast<int>(std::floor(j / s));
                sc = in.w - 1 - static_cast<int>(std::floor(s * i));
            }
            out.at(i, j) = in.at(std::clamp(sr, 0, in.h - 1), std::clamp(sc, 0, in.w - 1));
        }
    return out;
}

// 0x01 is checked first, so with 0x11 only the left-right mirror is applied.
Plane ModelMirrorPlane(const Plane &in, int flags)
{
    Plane out(in.w, in.h);
    for (int i = 0; i < in.h; ++i)
        for (int j = 0; j < in.w; ++j)
            out.at(i, j) = (flags & 0x01) ? in.at(i, in.w - 1 - j) : in.at(in.h - 1 - i, j);
    return out;
}

// Order of stages: mosaics on the untouched source, then zoom, then a turn, then a mirror. The
// current mosaic goes before the stored ones; since both read src, the order does not change the
// result.
Picture Model(const Picture &src, const Settings &s)
{
    Picture p = src;
    if (s.currentValid)
        ModelPixelate(src, p, s.current);
    for (const RECT &r : s.stored)
        ModelPixelate(src, p, r);
    // Factor 1 turns zoom off, so a pan given with it is ignored.
    if (s.factor >= 2) {
        const int span = Span(s.factor);
        int ox = s.originX, oy = s.originY;
        if (s.pan) {
            ox += s.panStartX - s.panCurX;
            oy += s.panStartY - s.panCurY;
        }
        // A pan past either edge is held at 0 or 1000 minus the span, just as a plain origin is.
        ox = std::clamp(ox, 0, 1000 - span);
        oy = std::clamp(oy, 0, 1000 - span);
        // The origin is turned into pixels once on the luma grid; chroma halves that pixel origin,
        // not the 0..1000 one.
        const int x0 = src.y.w * ox / 1000, y0 = src.y.h * oy / 1000;
        p = {ModelZoomPlane(p.y, x0, y0, s.factor), ModelZoomPlane(p.u, x0 / 2, y0 / 2, s.factor),
             ModelZoomPlane(p.v, x0 / 2, y0 / 2, s.factor)};
    }
    // 0x0E is any turn bit, and 0x11 below is any mirror bit.
    if (s.flags & 0x0E) {
        const double ratio = static_cast<double>(src.y.w) / src.y.h;
        p = {ModelTurnPlane(p.y, s.flags, ratio), ModelTurnPlane(p.u, s.flags, ratio),
             ModelTurnPlane(p.v, s.flags, ratio)};
    }
    if (s.flags & 0x11)
        p = {ModelMirrorPlane(p.y, s.flags), ModelMirrorPlane(p.u, s.flags),
             ModelMirrorPlane(p.v, s.flags)};
    return p;
}

// ---- running the library ----

struct EffectsRun {
    std::vector<uint8_t> srcY, srcU, srcV, work1, work2, surface;
    FrameJob job;
    int pitch;

    // Source rows get stride padding filled with 0xEE, and the work and surface buffers are filled
    // with 0xCD, so a read past the picture or an unwritten byte shows up as a mismatch.
    EffectsRun(const Picture &p, const Settings &s, int pitchPad = 6, int stridePad = 3)
    {
        const int w = p.y.w, h = p.y.h;
        pitch = w + pitchPad;
        const int ys = w + stridePad, cs = w / 2 + stridePad;
        srcY.assign(static_cast<size_t>(ys) * h, 0xEE);
        // At least one chroma row, so that a picture one row high still gets a buffer.
        srcU.assign(static_cast<size_t>(cs) * std::max(h / 2, 1), 0xEE);
        // V starts as a copy of U's filler and then gets its own rows copied in below.
        srcV = srcU;
        for (int r = 0; r < h; ++r)
            std::copy_n(&p.y.px[r * w], w, &srcY[r * ys]);
        for (int r = 0; r < h / 2; ++r) {
            std::copy_n(&p.u.px[r * (w / 2)], w / 2, &srcU[r * cs]);
            std::copy_n(&p.v.px[r * (w / 2)], w / 2, &srcV[r * cs]);
        }
        const size_t workBytes = FrameWorkBufferBytes(w, h, pitch);
        work1.assign(workBytes, 0xCD);
        work2.assign(workBytes, 0xCD);
        surface.assign(FrameSurfaceBytes(h, pitch), 0xCD);
        job.width = w;
        job.height = h;
        job.workBuffer1 = work1.data();
        job.workBuffer2 = work2.data();
        job.workBufferBytes = workBytes;
        job.mirrorFlags = s.flags;
        job.zoomFactor = s.factor;
        job.originX = s.originX;
        job.originY = s.originY;
        job.panActive = s.pan;
        job.panStartX = s.panStartX;
        job.panStartY = s.panStartY;
        job.panCurrentX = s.panCurX;
        job.panCurrentY = s.panCurY;
        job.currentMosaic = s.current;
        job.currentMosaicValid = s.currentValid;
        job.mosaics = s.stored;
        job.srcY = srcY.data();
        job.srcYStride = ys;
        job.srcU = srcU.data();
        job.srcUStride = cs;
        job.srcV = srcV.data();
        job.srcVStride = cs;
        job.surfacePitch = pitch;
        job.surface = surface.data();
        job.surfaceBytes = surface.size();
    }

    // Y, then V, then U at pitch P and P / 2.
    Picture Result() const
    {
        // Chroma pitch is pitch / 2 rounded down; with the default padding a 70-wide picture has
        // pitch 76 and chroma pitch 38.
        const int w = job.width, h = job.height, cp = pitch / 2;
        Picture out{Plane(w, h), Plane(w / 2, h / 2), Plane(w / 2, h / 2)};
        for (int r = 0; r < h; ++r)
            std::copy_n(&surface[r * pitch], w, &out.y.px[r * w]);
        const uint8_t *v = surface.data() + pitch * h;
        const uint8_t *u = v + cp * (h / 2);
        for (int r = 0; r < h / 2; ++r) {
            std::copy_n(v + r * cp, w / 2, &out.v.px[r * (w / 2)]);
            std::copy_n(u + r * cp, w / 2, &out.u.px[r * (w / 2)]);
        }
        return out;
    }
};

// ASSERT, so a test stops at the first plane that differs.
void ExpectSamePicture(const Picture &got, const Picture &want)
{
    ASSERT_EQ(got.y.px, want.y.px) << "Y plane";
    ASSERT_EQ(got.u.px, want.u.px) << "U plane";
    ASSERT_EQ(got.v.px, want.v.px) << "V plane";
}

// Every flag combination with every kind of zoom, origin and pan on a few
// picture shapes (wide, odd chroma width, tall).
TEST(ProcessFrameJob, EveryEffectCombinationMatchesTheModel)
{
    const std::pair<int, int> sizes[] = {{96, 72}, {70, 38}, {36, 90}};
    // Includes sets where bits compete (0x06, 0x0E, 0x11) and sets with 0x20, which must not
    // change the pixels.
    const int flagSets[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x11, 0x06,
                            0x0E, 0x05, 0x09, 0x12, 0x14, 0x18, 0x21, 0x3F};
    struct Zoom {
        int factor, originX, originY;
        bool pan;
        int dx, dy;
    } zooms[] = {
        {1, 0, 0, false, 0, 0},         {2, 250, 250, false, 0, 0},
        {2, 500, 500, false, 0, 0},     {3, 667, 667, false, 0, 0},
        {6, 834, 834, false, 0, 0},     {7, 858, 100, false, 0, 0},
        {8, 875, 875, false, 0, 0},     {101, 9, 9, false, 0, 0},
        {150, 0, 0, false, 0, 0},       {150, 334, 334, false, 0, 0},
        {333, 700, 0, false, 0, 0},     {701, 858, 858, false, 0, 0},
        {799, 875, 875, false, 0, 0},   {2, 250, 250, true, 40, -90},
        {4, 100, 700, true, -500, 500}, {250, 300, 300, true, 999, 999},
        {1, 0, 0, true, 100, 100},
    };
    // Each size gets its own seed.
    uint32_t seed = 11;
    for (auto [w, h] : sizes) {
        const Picture src = RandomPicture(w, h, seed++);
        for (int flags : flagSets) {
            for (const Zoom &z : zooms) {
                SCOPED_TRACE(testing::Message()
                             << w << "x" << h << " flags 0x" << std::hex << flags << std::dec
                             << " zoom " << z.factor << " at " << z.originX << "," << z.originY
                             << " pan " << z.pan << " " << z.dx << "," << z.dy);
                Settings s;
                s.flags = flags;
                s.factor = z.factor;
                s.originX = z.originX;
                s.originY = z.originY;
                s.pan = z.pan;
                // panCurX = 500 - dx makes start minus current equal to dx. For example, factor 4
                // at (100, 700) with (-500, 500) gives (-400, 1200), held at (0, 750).
                s.panStartX = 500;
                s.panStartY = 500;
                s.panCurX = 500 - z.dx;
                s.panCurY = 500 - z.dy;
                EffectsRun run(src, s);
                // ASSERT stops the whole sweep at the first failing combination, and the trace
                // names it.
                ASSERT_TRUE(ProcessFrameJob(run.job));
                ExpectSamePicture(run.Result(), Model(src, s));
            }
        }
    }
}

TEST(ProcessFrameJob, MosaicsMatchTheModel)
{
    struct Case {
        const char *name;
        bool currentValid;
        RECT current;
        std::vector<RECT> stored;
    } cases[] = {
        {"current only", true, {100, 100, 400, 300}, {}},
        {"current invalid is skipped", false, {100, 100, 400, 300}, {}},
        {"stored list", false, {}, {{0, 0, 510, 510}, {600, 50, 990, 400}}},
        {"overlapping and both", true, {300, 300, 700, 700}, {{0, 0, 1000, 1000}}},
        {"partly outside the picture", true, {-200, 900, 120, 1400}, {{950, -5, 1200, 30}}},
        {"empty and reversed", false, {}, {{500, 500, 500, 800}, {700, 100, 600, 200}}},
        {"tiny", true, {0, 0, 1, 1}, {{999, 999, 1000, 1000}}},
    };
    // 100 x 66 gives 50 x 33 chroma, an odd chroma height.
    const Picture src = RandomPicture(100, 66, 3);
    for (const Case &c : cases) {
        // Mosaics are placed in picture coordinates before any turn or mirror, so the model's
        // result must still hold under a mirror and a turn.
        for (int flags : {0x00, 0x01, 0x04}) {
            SCOPED_TRACE(testing::Message() << c.name << " flags " << flags);
            Settings s;
            s.flags = flags;
            s.currentValid = c.currentValid;
            s.current = c.current;
            s.stored = c.stored;
            EffectsRun run(src, s);
            ASSERT_TRUE(ProcessFrameJob(run.job));
            ExpectSamePicture(run.Result(), Model(src, s));
        }
    }
}

TEST(ProcessFrameJob, MosaicOnCifPixelatesTheExpectedArea)
{
    // 510 * 352 / 1000 = 179 and 510 * 288 / 1000 = 146, so columns 0..178 and rows 0..145 are
    // pixelated.
    const Picture src = RandomPicture(352, 288, 21);
    Settings s;
    s.stored = {{0, 0, 510, 510}};
    EffectsRun run(src, s);
    ASSERT_TRUE(ProcessFrameJob(run.job));
    const Picture out = run.Result();
    for (int r = 0; r < 146; ++r) {
        // Columns 176..178 take column 176 of the cell row; 179 is untouched.
        for (int c = 176; c <= 178; ++c)
            ASSERT_EQ(out.y.at(r, c), src.y.at(r / 16 * 16, 176));
        ASSERT_EQ(out.y.at(r, 179), src.y.at(r, 179));
    }
    // Row 146 is the first row past the rectangle and must match the source.
    for (int c = 0; c < 179; ++c)
        ASSERT_EQ(out.y.at(146, c), src.y.at(146, c));
}

TEST(ProcessFrameJob, ZoomExamples)
{
    // Zoom 2 at (250, 250) on 704 x 576: source columns 176..527, rows 144..431, doubled.
    const Picture big = RandomPicture(704, 576, 8);
    Settings two;
    two.factor = 2;
    two.originX = two.originY = 250;
    EffectsRun runTwo(big, two);
    ASSERT_TRUE(ProcessFrameJob(runTwo.job));
    const Picture zoomed = runTwo.Result();
    // 704 * 250 / 1000 = 176 and 576 * 250 / 1000 = 144; output column 703 reads 176 + 351 = 527
    // and row 575 reads 144 + 287 = 431.
    for (int r : {0, 1, 575})
        for (int c : {0, 1, 2, 703})
            ASSERT_EQ(zoomed.y.at(r, c), big.y.at(144 + r / 2, 176 + c / 2)) << r << "," << c;

    // Zoom 150 at (0, 0): output column 150 takes source column 100.
    Settings percent;
    percent.factor = 150;
    EffectsRun runPercent(big, percent);
    ASSERT_TRUE(ProcessFrameJob(runPercent.job));
    EXPECT_EQ(runPercent.Result().y.at(0, 150), big.y.at(0, 100));
}

// At the pan limit some zoom factors would reach one past the last column and
// row; those samples repeat the last column and row of the picture instead.
TEST(ProcessFrameJob, ZoomAtThePanLimitStaysInsideThePicture)
{
    const int w = 704, h = 576;
    Picture src = RandomPicture(w, h, 4);
    for (int r = 0; r < h; ++r)
        src.y.at(r, w - 1) = 0x11; // a value the work buffer's padding does not hold
    for (int c = 0; c < w; ++c)
        src.y.at(h - 1, c) = 0x11;
    // For factor 7 the origin is 858: 704 * 858 / 1000 = 604, and 604 + 703 / 7 = 704; for rows,
    // 494 + 575 / 7 = 576. Both are one past the last index, as the comment above says.
    for (int factor : {6, 7, 701}) {
        SCOPED_TRACE(factor);
        Settings s;
        s.factor = factor;
        // Span gives each factor's largest origin: 834 for 6, and 858 for both 7 and 701.
        s.originX = s.originY = 1000 - Span(factor);
        EffectsRun run(src, s);
        ASSERT_TRUE(ProcessFrameJob(run.job));
        const Picture out = run.Result();
        for (int r = 0; r < h; ++r)
            ASSERT_EQ(out.y.at(r, w - 1), 0x11) << "row " << r;
        for (int c = 0; c < w; ++c)
            ASSERT_EQ(out.y.at(h - 1, c), 0x11) << "column " << c;
        ExpectSamePicture(out, Model(src, s));
    }
}

TEST(ProcessFrameJob, RefusesUnusableJobs)
{
    const Picture src = RandomPicture(32, 16, 1);
    // Each case spoils one field of an otherwise usable job.
    struct Case {
        const char *name;
        void (*spoil)(FrameJob &);
    } cases[] = {
        {"pitch below width", [](FrameJob &j) { j.surfacePitch = j.width - 2; }},
        {"no surface", [](FrameJob &j) { j.surface = nullptr; }},
        {"surface too small", [](FrameJob &j) { j.surfaceBytes -= 1; }},
        {"work buffer too small", [](FrameJob &j) { j.workBufferBytes = 10; }},
        {"no source plane", [](FrameJob &j) { j.srcV = nullptr; }},
        {"stride below width", [](FrameJob &j) { j.srcYStride = j.width - 1; }},
        {"zero size", [](FrameJob &j) { j.height = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EffectsRun run(src, Settings{});
        c.spoil(run.job);
        // A refused job must leave the surface exactly as it was filled.
        const auto before = run.surface;
        EXPECT_FALSE(ProcessFrameJob(run.job));
        EXPECT_EQ(run.surface, before);
    }
}

// Expected values: 640 x 480 scaled to height 900 is 1200 wide, leaving margins of 200. Turned it
// is 675 wide, so the left margin is (1600 - 675) / 2 = 462. 704 x 576 in 400 x 600 is 327 high,
// so the top margin is 136.
TEST(ComputePresentRects, LetterboxRectangles)
{
    struct Case {
        int width, height, flags, clientW, clientH;
        bool window;
        RECT want;
    } cases[] = {
        // 4:3 in 16:9: equal side margins.
        {640, 480, 0x20, 1600, 900, true, {200, 0, 1400, 900}},
        // Turned by 90 degrees the margins follow the 3:4 shape.
        {640, 480, 0x24, 1600, 900, true, {462, 0, 1138, 900}},
        {640, 480, 0x28, 1600, 900, true, {462, 0, 1138, 900}},
        // A 180-degree turn keeps the shape.
        {640, 480, 0x22, 1600, 900, true, {200, 0, 1400, 900}},
        // Wide picture in a tall window: top and bottom margins.
        {704, 576, 0x20, 400, 600, true, {0, 136, 400, 464}},
        // Same shape: empty, as without keep-aspect, no window or empty client.
        {640, 480, 0x20, 800, 600, true, {0, 0, 0, 0}},
        {640, 480, 0x00, 1600, 900, true, {0, 0, 0, 0}},
        {640, 480, 0x20, 1600, 900, false, {0, 0, 0, 0}},
        {640, 480, 0x20, 0, 900, true, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << c.flags
                                        << " in " << c.clientW << "x" << c.clientH);
        FrameJob job;
        job.width = c.width;
        job.height = c.height;
        job.mirrorFlags = c.flags;
        // Any nonzero value stands for a window here; 0 stands for none.
        job.window = c.window ? 0x400001 : 0;
        job.clientWidth = c.clientW;
        job.clientHeight = c.clientH;
        RECT source, destination;
        ComputePresentRects(job, &source, &destination);
        EXPECT_EQ(source.left, 0);
        EXPECT_EQ(source.right, c.width);
        // The top of the source rectangle is not checked.
        EXPECT_EQ(source.bottom, c.height);
        EXPECT_EQ(destination.left, c.want.left);
        EXPECT_EQ(destination.top, c.want.top);
        EXPECT_EQ(destination.right, c.want.right);
        EXPECT_EQ(destination.bottom, c.want.bottom);
        if (destination.right > destination.left) { // equal margins
            // Equal margins: left plus right equals the client width, for example 200 + 1400 =
            // 1600.
            EXPECT_EQ(destination.left + destination.right, c.clientW);
        }
    }
}

// Mirrors are undone first, then the turn, then the zoom. For example 0x04 maps (x, y) to (y, 1000
// - x), and 0x08 maps it to (1000 - y, x). Zoom adds the origin to the point divided by the
// factor: 100 + 1000 / 3 = 433. At 150 percent it adds point * 100 / 150, so 300 gives 200.
TEST(MapViewPoint, Table)
{
    struct Case {
        int ox, oy, factor, flags;
        POINT in, want;
    } cases[] = {
        {0, 0, 1, 0x00, {100, 300}, {100, 300}},
        {0, 0, 1, 0x01, {100, 300}, {900, 300}},
        {0, 0, 1, 0x10, {100, 300}, {100, 700}},
        {0, 0, 1, 0x11, {100, 300}, {900, 300}}, // left-right wins
        {0, 0, 1, 0x04, {100, 300}, {300, 900}},
        {0, 0, 1, 0x02, {100, 300}, {900, 700}},
        {0, 0, 1, 0x08, {100, 300}, {700, 100}},
        {0, 0, 1, 0x06, {100, 300}, {300, 900}}, // 90 wins over 180
        {0, 0, 1, 0x0A, {100, 300}, {900, 700}}, // 180 wins over 270
        {0, 0, 1, 0x05, {100, 300}, {300, 100}}, // mirror undone first, then the turn
        {250, 250, 2, 0x00, {500, 500}, {500, 500}},
        {250, 250, 2, 0x01, {100, 300}, {700, 400}},
        {100, 200, 3, 0x00, {1000, 1000}, {433, 533}},
        {0, 0, 150, 0x00, {300, 600}, {200, 400}},
        {334, 334, 150, 0x02, {0, 0}, {1000, 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "f " << c.factor << " flags " << c.flags << " ("
                                        << c.in.x << "," << c.in.y << ")");
        POINT p = c.in;
        MapViewPoint(c.ox, c.oy, c.factor, c.flags, &p);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
    }
}

// Both corners are mapped and then put back in order. For example a left-right mirror turns
// 100..300 into 900..700, which is returned as 700..900.
TEST(MapViewRect, CornersComeBackInOrder)
{
    struct Case {
        int flags;
        RECT in, want;
    } cases[] = {
        {0x00, {100, 200, 300, 400}, {100, 200, 300, 400}},
        {0x01, {100, 200, 300, 400}, {700, 200, 900, 400}},
        {0x10, {100, 200, 300, 400}, {100, 600, 300, 800}},
        {0x02, {100, 200, 300, 400}, {700, 600, 900, 800}},
        {0x04, {100, 200, 300, 400}, {200, 700, 400, 900}},
        {0x08, {100, 200, 300, 400}, {600, 100, 800, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        RECT r = c.in;
        // Origin 0 with factor 1 leaves only the flags acting.
        MapViewRect(0, 0, 1, c.flags, &r);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

// A point the user picks in the window must land on the picture content shown
// there, whatever the turn, mirror and zoom: the picture is a grid of flat
// blocks, and each probe compares the block drawn under the window point with
// the block MapViewPoint names.
TEST(MapViewPoint, PointsLandOnTheContentShownThere)
{
    const int w = 200, h = 120, blocks = 10;
    Picture src{Plane(w, h), Plane(w / 2, h / 2), Plane(w / 2, h / 2)};
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            src.y.at(r, c) = static_cast<uint8_t>((r * blocks / h) * blocks + c * blocks / w);
    struct View {
        int factor, ox, oy;
    } views[] = {{1, 0, 0}, {2, 250, 100}, {4, 600, 300}, {150, 200, 334}};
    for (int flags : {0x00, 0x01, 0x10, 0x02, 0x04, 0x08, 0x05, 0x09, 0x14, 0x18, 0x12}) {
        for (const View &view : views) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " zoom " << view.factor);
            Settings s;
            s.flags = flags;
            s.factor = view.factor;
            s.originX = view.ox;
            s.originY = view.oy;
            EffectsRun run(src, s);
            ASSERT_TRUE(ProcessFrameJob(run.job));
            const Picture out = run.Result();
            int probes = 0;
            // Probes sit at the centres of a 10 x 10 grid of window points.
            for (int wy = 50; wy < 1000; wy += 100) {
                for (int wx = 50; wx < 1000; wx += 100) {
                    POINT p = {wx, wy};
                    MapViewPoint(view.ox, view.oy, view.factor, flags, &p);
                    // Skip probes near a block border, where rounding decides.
                    const double bx = p.x * blocks / 1000.0, by = p.y * blocks / 1000.0;
                    if (std::fabs(bx - std::round(bx)) < 0.15 ||
                        std::fabs(by - std::round(by)) < 0.15)
                        continue;
                    // The block value MapViewPoint's point should see; the drawn pixel is read at
                    // the window point scaled to the output size.
                    const int want = static_cast<int>(by) * blocks + static_cast<int>(bx);
                    EXPECT_EQ(out.y.at(wy * h / 1000, wx * w / 1000), want)
                        << "window (" << wx << "," << wy << ") -> (" << p.x << "," << p.y << ")";
                    ++probes;
                }
            }
            // More than 20 of the 100 probes must fall clear of block borders, so the test cannot
            // pass by skipping nearly all of them.
            EXPECT_GT(probes, 20);
        }
    }
}

} // namespace
