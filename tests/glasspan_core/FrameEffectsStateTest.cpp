/*
 * These tests cover the settings object that the UI thread writes and the drawing thread copies
 * into a FrameJob through FillFrameJob. Points, origins and rectangles are all given in a 0..1000
 * space over the picture. The zoom tests send window points through SetZoom and read back the
 * factor and origin. Pan runs as SetOffsetStart(1), then SetOffsetEnd, then SetOffsetStart(0).
 * Mosaics run as SetMosaics, then UpdateMosaics(1) to store and SetRClickPt with UpdateMosaics(0)
 * to remove. The last tests try extreme points and concurrent use with ProcessFrameJob.
 */
#include "core/FrameEffectsState.h"

#include "core/FrameEffects.h"

#include <atomic>
#include <climits>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// Compares the factor and both origin coordinates in the 0..1000 space; EXPECT rather than ASSERT,
// so every mismatch of a step is reported.
void ExpectZoom(const FrameEffectsState &state, int factor, int x, int y)
{
    EXPECT_EQ(state.ZoomFactor(), factor);
    EXPECT_EQ(state.ZoomOrigin().x, x);
    EXPECT_EQ(state.ZoomOrigin().y, y);
}

TEST(FrameEffectsState, SetZoomTable)
{
    // One SetZoom at window point (x, y) asking for factor, then the factor and origin expected
    // after it; the steps of a case run in order on one state.
    struct Step {
        int x, y, factor;
        int wantFactor, wantX, wantY;
    };
    // The expected origins are the point minus half the span, kept within 0..1000 minus the span:
    // factor 2 spans 500, so 500 - 250 = 250; factor 8 spans 125, so 500 - 62 = 438; factor 4 at
    // 1000 gives 875, cut to 750; 150 percent spans 666, so 0 - 333 becomes 0.
    struct Case {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"200 means 2, centred", {{500, 500, 200, 2, 250, 250}}},
        {"percentage at the corner", {{0, 0, 150, 150, 0, 0}}},
        {"clamped at the far corner", {{1000, 1000, 4, 4, 750, 750}}},
        {"900 is refused", {{500, 500, 2, 2, 250, 250}, {100, 100, 900, 2, 250, 250}}},
        {"above 799 refused", {{500, 500, 800, 8, 438, 438}, {0, 0, 850, 8, 438, 438}}},
        {"8 twice changes nothing", {{500, 500, 8, 8, 438, 438}, {0, 0, 8, 8, 438, 438}}},
        {"1 turns zoom off", {{500, 500, 3, 3, 334, 334}, {10, 10, 1, 1, 0, 0}}},
        {"100 turns zoom off", {{500, 500, 3, 3, 334, 334}, {10, 10, 100, 1, 0, 0}}},
        {"0 and negative turn zoom off", {{500, 500, 5, 5, 400, 400}, {10, 10, -7, 1, 0, 0}}},
        // Zooming again maps the point through the current view.
        {"zoom within a zoom", {{500, 500, 2, 2, 250, 250}, {0, 0, 4, 4, 125, 125}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case, so the first step of each case starts with zoom off.
        FrameEffectsState state;
        for (const Step &s : c.steps) {
            // Accepted and refused requests alike return kEffectsNoChange.
            EXPECT_EQ(state.SetZoom(s.x, s.y, s.factor), kEffectsNoChange);
            ExpectZoom(state, s.wantFactor, s.wantX, s.wantY);
        }
    }
}

TEST(FrameEffectsState, ZoomFollowsTheMirror)
{
    FrameEffectsState state;
    state.SetMirrorMode(0x01);
    state.SetZoom(100, 300, 2); // the point is at picture x 900
    // 900 - 250 = 650 is past 1000 - 500, so x is held at 500; y is 300 - 250 = 50.
    ExpectZoom(state, 2, 500, 50);
}

TEST(FrameEffectsState, PanMovesTheOriginOnceWhenItEnds)
{
    FrameEffectsState state;
    // Pan needs a zoom, so SetOffsetStart returns 1 and no pan becomes active.
    EXPECT_EQ(state.SetOffsetStart(1, 500, 500), 1) << "no pan without zoom";
    EXPECT_FALSE(state.PanActive());

    state.SetZoom(500, 500, 2); // origin 250, 250
    EXPECT_EQ(state.SetOffsetStart(1, 500, 500), 0);
    EXPECT_EQ(state.SetOffsetEnd(300, 600), 0); // dragged left and down
    FrameJob job;
    state.FillFrameJob(job);
    EXPECT_EQ(job.panActive, 1);
    // The window drag is divided by the factor 2: x goes from 500 to 300, so the origin gains 100
    // and reaches 350; y goes from 500 to 600, so it loses 50 and reaches 200.
    EXPECT_EQ(EffectiveZoomOrigin(job).x, 350);
    EXPECT_EQ(EffectiveZoomOrigin(job).y, 200);

    // A start flag of 0 ends the drag and folds its shift into the stored origin.
    EXPECT_EQ(state.SetOffsetStart(0, 0, 0), 0);
    ExpectZoom(state, 2, 350, 200);
    EXPECT_EQ(state.SetOffsetStart(0, 0, 0), 0); // ending twice applies the shift once
    ExpectZoom(state, 2, 350, 200);

    // A drag past the edge is clamped.
    state.SetOffsetStart(1, 0, 0);
    // A shift of -500 each way from (350, 200) goes below zero, so both coordinates end at 0.
    state.SetOffsetEnd(1000, 1000);
    state.SetOffsetStart(0, 0, 0);
    ExpectZoom(state, 2, 0, 0);

    // A new start drops the earlier drag's shift.
    state.SetOffsetStart(1, 500, 500);
    state.SetOffsetEnd(0, 0);
    // Starting again resets the drag to no movement, so ending it leaves the origin at 0.
    state.SetOffsetStart(1, 500, 500);
    state.SetOffsetStart(0, 0, 0);
    ExpectZoom(state, 2, 0, 0);
}

TEST(FrameEffectsState, MosaicsAcceptedThroughMirrorsAndTurns)
{
    // No effect, each mirror, each turn and one mirror with a turn.
    for (int flags : {0x00, 0x01, 0x10, 0x02, 0x04, 0x08, 0x05}) {
        SCOPED_TRACE(flags);
        FrameEffectsState state;
        state.SetMirrorMode(flags);
        EXPECT_EQ(state.SetMosaics(100, 200, 300, 400), 0);
        bool valid = false;
        const RECT r = state.CurrentMosaic(&valid);
        EXPECT_TRUE(valid);
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
        // Width plus height stays 200 + 200 under every flag, since a turn only swaps the two
        // sides.
        EXPECT_EQ(r.right - r.left + r.bottom - r.top, 400);
    }
}

TEST(FrameEffectsState, MosaicListLifecycle)
{
    FrameEffectsState state;
    EXPECT_EQ(state.SetRClickPt(500, 500), 1) << "nothing stored";
    EXPECT_EQ(state.SelectedMosaic(), -1);

    // A zero-width rectangle is refused with 1.
    EXPECT_EQ(state.SetMosaics(300, 300, 300, 600), 1) << "empty rectangle";
    state.UpdateMosaics(1);
    EXPECT_TRUE(state.StoredMosaics().empty()) << "an invalid mosaic is not stored";

    EXPECT_EQ(state.SetMosaics(100, 100, 400, 400), 0);
    state.UpdateMosaics(1);
    EXPECT_EQ(state.SetMosaics(300, 300, 600, 600), 0);
    state.UpdateMosaics(1);
    bool valid = true;
    state.CurrentMosaic(&valid);
    EXPECT_FALSE(valid) << "storing clears the current mosaic";
    ASSERT_EQ(state.StoredMosaics().size(), 2u);

    EXPECT_EQ(state.SetRClickPt(350, 350), 0);
    EXPECT_EQ(state.SelectedMosaic(), 0) << "the first hit wins";
    // 400 is the first rectangle's right and bottom edge, so only the second one holds the point.
    EXPECT_EQ(state.SetRClickPt(400, 400), 0) << "right and bottom edges are outside";
    EXPECT_EQ(state.SelectedMosaic(), 1);
    // UpdateMosaics(0) removes the selected rectangle and resets the selection to -1.
    state.UpdateMosaics(0);
    EXPECT_EQ(state.SelectedMosaic(), -1);
    ASSERT_EQ(state.StoredMosaics().size(), 1u);
    EXPECT_EQ(state.StoredMosaics()[0].left, 100);

    state.UpdateMosaics(0); // nothing selected: nothing removed
    EXPECT_EQ(state.StoredMosaics().size(), 1u);

    FrameJob job;
    state.SplitScreen(4);
    state.FillFrameJob(job);
    EXPECT_EQ(job.mosaics.size(), 1u);
    EXPECT_EQ(job.splitMode, 4);
    // After SplitScreen(4) the job carries split mode 4 and a mosaic cell width of 16.
    EXPECT_EQ(job.mosaicCellWidth, 16);
}

// Points far outside the window (a drag that left it) must not overflow the
// origin arithmetic; the origin stays inside the picture.
TEST(FrameEffectsState, ExtremePointsKeepTheOriginInside)
{
    FrameEffectsState state;
    state.SetMirrorMode(0x01);
    // Factor 3 spans 333, so a valid origin lies in 0..667 on both axes.
    state.SetZoom(INT_MAX, INT_MIN, 3);
    EXPECT_EQ(state.ZoomFactor(), 3);
    state.SetOffsetStart(1, INT_MIN, INT_MAX);
    state.SetOffsetEnd(INT_MAX, INT_MIN);
    FrameJob job;
    state.FillFrameJob(job);
    const POINT during = EffectiveZoomOrigin(job);
    EXPECT_TRUE(during.x >= 0 && during.x <= 667 && during.y >= 0 && during.y <= 667);
    state.SetOffsetStart(0, 0, 0);
    const POINT after = state.ZoomOrigin();
    EXPECT_TRUE(after.x >= 0 && after.x <= 667 && after.y >= 0 && after.y <= 667);
    // Even a rectangle spanning the whole int range is accepted with 0.
    EXPECT_EQ(state.SetMosaics(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
}

// The UI thread changes the settings while the drawing thread copies them
// into jobs and draws; run under the thread sanitizer this shows no race, and
// every job sees a zoom origin inside the picture.
TEST(FrameEffectsState, SettingsChangeWhileDrawing)
{
    FrameEffectsState state;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; i < 2000; ++i) {
            // i & 0x3F runs through every combination of the six flag bits; the factors are 2..8
            // and 150 percent.
            state.SetMirrorMode(i & 0x3F);
            state.SetZoom(i % 1000, (i * 7) % 1000, (i % 3) ? 2 + i % 7 : 150);
            state.SetOffsetStart(1, 500, 500);
            state.SetOffsetEnd(i % 1000, 999 - i % 1000);
            state.SetMosaics(i % 500, 100, 500 + i % 500, 900);
            // Every fifth pass stores the current mosaic; the others leave it current.
            state.UpdateMosaics(i % 5 == 0);
            if (i % 50 == 0)
                state.SetOffsetStart(0, 0, 0);
        }
        done = true;
    });
    const int w = 64, h = 48, pitch = 64;
    // U and V share one buffer, a quarter of the Y size.
    std::vector<uint8_t> y(w * h, 1), c(w * h / 4, 2);
    std::vector<uint8_t> work1(FrameWorkBufferBytes(w, h, pitch)), work2(work1.size());
    std::vector<uint8_t> surface(FrameSurfaceBytes(h, pitch));
    FrameJob job;
    int draws = 0;
    // Keeps drawing until the UI thread is done and at least 10 frames are drawn, so frames are
    // checked even if the UI thread ends first.
    while (!done || draws < 10) {
        state.FillFrameJob(job);
        job.width = w;
        job.height = h;
        job.workBuffer1 = work1.data();
        job.workBuffer2 = work2.data();
        job.workBufferBytes = work1.size();
        job.srcY = y.data();
        job.srcYStride = w;
        job.srcU = job.srcV = c.data();
        job.srcUStride = job.srcVStride = w / 2;
        job.surfacePitch = pitch;
        job.surface = surface.data();
        job.surfaceBytes = surface.size();
        ASSERT_TRUE(ProcessFrameJob(job));
        const POINT origin = EffectiveZoomOrigin(job);
        ASSERT_GE(origin.x, 0);
        // ZoomSpan gives the visible width in the 0..1000 space, so the largest origin is 1000
        // minus that.
        ASSERT_LE(origin.x, 1000 - ZoomSpan(job.zoomFactor));
        ++draws;
    }
    ui.join();
}

} // namespace
