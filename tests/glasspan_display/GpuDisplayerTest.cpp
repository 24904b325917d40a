// Behaviour particular to the GPU displayer: its Init rules, zoom, what
// survives re-initialisation, and the switch to software after a failed draw.
#include "DisplayFixture.h"

namespace glasspan_test
{
namespace
{

class GpuDisplayerTest : public DisplayFixture
{
protected:
    DrawHandle *OpenGpu()
    {
        DrawHandle *handle = Open(GLASSPAN_MODE_GPU);
        if (!handle)
            ADD_FAILURE() << "no EGL on the test server";
        return handle;
    }
};

TEST_F(GpuDisplayerTest, InitRulesDecideWhetherTheNextDrawWorks)
{
    const TestPicture picture = TestPicture::Flat(320, 240, kGrey);
    struct Case {
        const char *name;
        int width, height;
        int expected;
    } cases[] = {
        {"no size", 0, 0, GLASSPAN_GPU_NOT_READY},
        {"width 16", 16, 240, GLASSPAN_GPU_NOT_READY},
        {"height 16", 320, 16, GLASSPAN_GPU_NOT_READY},
        {"negative", -320, 240, GLASSPAN_GPU_NOT_READY},
        {"real size", 320, 240, 0},
    };
    TestWindow window(320, 240);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GLASSPAN_Initialize();
        DrawHandle *handle = OpenGpu();
        ASSERT_NE(handle, nullptr);
        GLASSPAN_DWSetHwnd(handle, window.id());
        EXPECT_EQ(GLASSPAN_DWInitDraw(handle, c.width, c.height, 0), 0);
        EXPECT_EQ(Draw(handle, picture), c.expected);
    }
}

// A failed Init must not make a retry with the same size a no-op.
TEST_F(GpuDisplayerTest, RetryAfterFailedInitWithSameSize)
{
    DrawHandle *handle = OpenGpu();
    ASSERT_NE(handle, nullptr);
    const TestPicture picture = TestPicture::Flat(320, 240, kGrey);
    // No window yet: the context cannot be made.
    EXPECT_EQ(GLASSPAN_DWInitDraw(handle, 320, 240, 0), 0);
    EXPECT_EQ(Draw(handle, picture), GLASSPAN_GPU_NOT_READY);

    TestWindow window(320, 240);
    GLASSPAN_DWSetHwnd(handle, window.id());
    EXPECT_EQ(GLASSPAN_DWInitDraw(handle, 320, 240, 0), 0);
    EXPECT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(160, 120), ExpectedRgb(kGrey)));
}

// Zoom 2 at the window point (250, 250) shows the top-left quarter; zoom,
// mirror and OSD survive a new Init with another size.
TEST_F(GpuDisplayerTest, ZoomShowsAQuarterAndSurvivesInit)
{
    DrawHandle *handle = OpenGpu();
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    GLASSPAN_DWSetHwnd(handle, window.id());
    EXPECT_EQ(GLASSPAN_DWSetZoom(handle, 250, 250, 200), 0);
    GLASSPAN_DWInitDraw(handle, 320, 240, 0);
    const Rgb red = ExpectedRgb(kRed);
    for (int size : {320, 640}) {
        SCOPED_TRACE(size);
        const TestPicture picture =
            TestPicture::Quadrants(size, size * 3 / 4, kRed, kGreen, kBlue, kGrey);
        GLASSPAN_DWInitDraw(handle, picture.width, picture.height, 0);
        ASSERT_EQ(Draw(handle, picture), 0);
        ASSERT_TRUE(window.Capture());
        EXPECT_TRUE(Near(window.At(5, 5), red));
        EXPECT_TRUE(Near(window.At(314, 234), red));
    }

    // Zoom off again: the four quadrants come back.
    EXPECT_EQ(GLASSPAN_DWSetZoom(handle, 0, 0, 1), 0);
    const TestPicture picture = TestPicture::Quadrants(640, 480, kRed, kGreen, kBlue, kGrey);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(314, 234), ExpectedRgb(kGrey)));
}

// Pan while zoomed moves the visible part once the drag ends.
TEST_F(GpuDisplayerTest, PanMovesZoomedView)
{
    DrawHandle *handle = OpenGpu();
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 320, 240, 0);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 1, 500, 500), 1) << "no pan while zoom is off";
    GLASSPAN_DWSetZoom(handle, 250, 250, 2);
    // Drag from the window's bottom-right to its top-left: the view moves by
    // half a window, i.e. a quarter of the picture, to the bottom-right.
    EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 1, 1000, 1000), 0);
    EXPECT_EQ(GLASSPAN_DWSetOffsetEnd(handle, 0, 0), 0);
    EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 0, 0, 0), 0);
    EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 0, 0, 0), 0); // ending twice applies once
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    // Origin (500, 500) per mille: the grey quarter fills the window.
    EXPECT_TRUE(Near(window.At(5, 5), ExpectedRgb(kGrey)));
    EXPECT_TRUE(Near(window.At(314, 234), ExpectedRgb(kGrey)));
}

// A mosaic greys out detail: a one-pixel dot inside a mosaicked cell is gone.
TEST_F(GpuDisplayerTest, MosaicsAreStoredSelectedAndRemoved)
{
    DrawHandle *handle = OpenGpu();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GLASSPAN_DWSetRClickPt(handle, 100, 100), 1) << "nothing stored yet";
    EXPECT_EQ(GLASSPAN_DWSetMosaics(handle, RECT{600, 600, 400, 400}), 0) << "corners put in order";
    EXPECT_EQ(GLASSPAN_DWSetMosaics(handle, RECT{100, 100, 100, 400}), 1) << "empty";
    EXPECT_EQ(GLASSPAN_DWSetMosaics(handle, RECT{0, 0, 500, 500}), 0);
    EXPECT_EQ(GLASSPAN_DWUpdateMosaics(handle, 1), 0);

    TestWindow window(320, 240);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 320, 240, 0);
    TestPicture picture = TestPicture::Flat(320, 240, kBlack);
    picture.y[size_t(20) * 320 + 21] = 235; // inside the mosaic, not a cell corner
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(21, 20), Rgb{0, 0, 0}));

    EXPECT_EQ(GLASSPAN_DWSetRClickPt(handle, 100, 100), 0);
    EXPECT_EQ(GLASSPAN_DWUpdateMosaics(handle, 0), 0);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_GT(window.At(21, 20).r, 200);
}

// After a GPU draw fails, that handle stays GPU, handles opened later use
// the software displayer, and only a new Initialize turns the GPU back on.
TEST_F(GpuDisplayerTest, FailedDrawSwitchesLaterHandlesToSoftware)
{
    DrawHandle *handle = OpenGpu();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);
    const TestPicture picture = TestPicture::Flat(320, 240, kGrey);
    {
        TestWindow window(320, 240);
        GLASSPAN_DWSetHwnd(handle, window.id());
        GLASSPAN_DWInitDraw(handle, 320, 240, 0);
        ASSERT_EQ(Draw(handle, picture), 0);
    } // the window is destroyed under the displayer
    EXPECT_EQ(Draw(handle, picture), GLASSPAN_GPU_DRAW_FAILED);
    EXPECT_EQ(ModeOf(handle), GLASSPAN_MODE_GPU);
    EXPECT_EQ(GLASSPAN_IsSupport(), 0);

    DrawHandle *later = nullptr;
    ASSERT_EQ(GLASSPAN_DWOpenDraw(&later), 0);
    EXPECT_EQ(ModeOf(later), GLASSPAN_MODE_SOFTWARE);
    EXPECT_EQ(GLASSPAN_DWCloseDraw(later), 0);

    GLASSPAN_Initialize();
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);
    ASSERT_EQ(GLASSPAN_DWOpenDraw(&later), 0);
    EXPECT_EQ(ModeOf(later), GLASSPAN_MODE_GPU);
    EXPECT_EQ(GLASSPAN_DWCloseDraw(later), 0);
}

} // namespace
} // namespace glasspan_test
