// One thread draws while another changes OSD text, zoom, pan, mosaics,
// mirror flags and the play rectangle, as the UI does during playback. Run
// under ThreadSanitizer to catch unguarded shared state.
#include "DisplayFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace glasspan_test
{
namespace
{

class ConcurrentSettingsTest : public DisplayFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(ConcurrentSettingsTest, DrawWhileSettingsChange)
{
    DrawHandle *handle = Open(GetParam());
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    const TestPicture picture = TestPicture::Quadrants(352, 288, kRed, kGreen, kBlue, kGrey);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 352, 288, 0);

    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    int missedRemovals = 0; // the settings thread's, read after it ends
    std::thread settings([&] {
        bool stored = false;
        for (int i = 0; !done.load(); ++i) {
            // The mosaic of the last round is selected and removed before the
            // view it was stored in changes: the stored list stays at one,
            // however many rounds pass during a slow draw (each draw
            // pixelates every stored mosaic).
            if (i % 2 == 0) {
                const int hit = GLASSPAN_DWSetRClickPt(handle, 200, 200);
                missedRemovals += stored && hit != 0;
                GLASSPAN_DWUpdateMosaics(handle, 0);
                stored = false;
            }
            char text[32];
            snprintf(text, sizeof text, "frame %d", i);
            GLASSPAN_DWSetOSDText(handle, i % 6, text, 10, 20, i & 1, RGB(255, 255, 0));
            GLASSPAN_DWSetZoom(handle, 500, 500, i % 3 == 0 ? 1 : 2);
            GLASSPAN_DWSetMirrorMode(handle,
                                     i % 2 ? GLASSPAN_MIRROR_LEFT_RIGHT : GLASSPAN_KEEP_ASPECT);
            GLASSPAN_DWSetOffsetStart(handle, 1, 600, 600);
            GLASSPAN_DWSetOffsetEnd(handle, 400, 400);
            GLASSPAN_DWSetOffsetStart(handle, 0, 0, 0);
            if (i % 2) {
                stored = GLASSPAN_DWSetMosaics(handle, RECT{100, 100, 300, 300}) == 0;
                GLASSPAN_DWUpdateMosaics(handle, 1);
            }
            const RECT rect = {10, 10, 200, 200};
            GLASSPAN_DWSetPlayRect(handle, i % 2 ? &rect : nullptr);
            // Relaxed: the count paces the draws and orders nothing, so the
            // sanitizer sees only the library's own synchronisation.
            rounds.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Each draw waits for a whole round of settings after the one before, so
    // settings and draws interleave on a machine of any speed.
    auto drawAfterRound = [&](int frame) {
        const int seen = rounds.load(std::memory_order_relaxed);
        while (rounds.load(std::memory_order_relaxed) == seen)
            std::this_thread::yield();
        return Draw(handle, picture, frame);
    };
    int failures = 0;
    for (int frame = 0; frame < 60; ++frame)
        failures += drawAfterRound(frame) != 0;
    // Init and draws also come from other threads (seeks, redraws).
    std::thread other([&] {
        GLASSPAN_DWInitDraw(handle, 352, 288, 0);
        for (int frame = 0; frame < 20; ++frame)
            failures += drawAfterRound(frame) != 0;
    });
    other.join();
    done = true;
    settings.join();
    EXPECT_EQ(missedRemovals, 0);
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConcurrentSettingsTest,
                         ::testing::Values(GLASSPAN_MODE_GPU, GLASSPAN_MODE_SOFTWARE),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == GLASSPAN_MODE_GPU ? "Gpu"
                                                                                : "Software");
                         });

} // namespace
} // namespace glasspan_test
