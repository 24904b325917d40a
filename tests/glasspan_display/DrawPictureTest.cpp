// Both displayers draw known pictures into a real X window; the window is
// read back and checked for colours, bars, zoom, mirror and turns.
#include "DisplayFixture.h"

namespace glasspan_test
{
namespace
{

class DrawPictureTest : public DisplayFixture, public ::testing::WithParamInterface<int>
{
protected:
    DrawHandle *OpenOrSkip()
    {
        DrawHandle *handle = Open(GetParam());
        if (!handle && GetParam() == GLASSPAN_MODE_GPU)
            ADD_FAILURE() << "no EGL on the test server";
        return handle;
    }
};

std::string ModeName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == GLASSPAN_MODE_GPU ? "Gpu" : "Software";
}

// Quadrant picture (red, green / blue, grey) in a window of the same size,
// a larger and a smaller one: the mirror flags hold at every scale.
TEST_P(DrawPictureTest, QuadrantColoursAndMirrorFlags)
{
    DrawHandle *handle = OpenOrSkip();
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    ASSERT_TRUE(window.ok());
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    ASSERT_EQ(GLASSPAN_DWSetHwnd(handle, window.id()), 0);
    ASSERT_EQ(GLASSPAN_DWInitDraw(handle, 320, 240, 0), 0);

    const Rgb red = ExpectedRgb(kRed), green = ExpectedRgb(kGreen), blue = ExpectedRgb(kBlue),
              grey = ExpectedRgb(kGrey);
    struct Case {
        int flags;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, red, green, blue, grey},
        {GLASSPAN_MIRROR_LEFT_RIGHT, green, red, grey, blue},
        {GLASSPAN_FLIP_UP_DOWN, blue, grey, red, green},
        {GLASSPAN_ROTATE_180, grey, blue, green, red},
        // One mirror applies, left-right before up-down.
        {GLASSPAN_MIRROR_LEFT_RIGHT | GLASSPAN_FLIP_UP_DOWN, green, red, grey, blue},
    };
    for (const int windowWidth : {320, 480, 200}) {
        window.Resize(windowWidth, windowWidth * 3 / 4);
        const int left = window.width() / 8, right = window.width() - 1 - left;
        const int top = window.height() / 6, bottom = window.height() - 1 - top;
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << "window " << windowWidth << ", flags " << c.flags);
            ASSERT_EQ(GLASSPAN_DWSetMirrorMode(handle, c.flags), 0);
            ASSERT_EQ(Draw(handle, picture), 0);
            ASSERT_TRUE(window.Capture());
            EXPECT_TRUE(Near(window.At(left, top), c.topLeft));
            EXPECT_TRUE(Near(window.At(right, top), c.topRight));
            EXPECT_TRUE(Near(window.At(left, bottom), c.bottomLeft));
            EXPECT_TRUE(Near(window.At(right, bottom), c.bottomRight));
        }
    }
}

// A 704 x 576 picture with keep-aspect in a 400 x 300 window: 366 columns of
// picture from x 17, black bars beside it.
TEST_P(DrawPictureTest, KeepAspectLetterbox)
{
    DrawHandle *handle = OpenOrSkip();
    ASSERT_NE(handle, nullptr);
    TestWindow window(400, 300);
    const TestPicture picture = TestPicture::Flat(704, 576, kGrey);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 704, 576, 0);
    GLASSPAN_DWSetMirrorMode(handle, GLASSPAN_KEEP_ASPECT);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    const Rgb black{0, 0, 0}, grey = ExpectedRgb(kGrey);
    for (int y : {0, 150, 299}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(Near(window.At(0, y), black));
        EXPECT_TRUE(Near(window.At(16, y), black));
        EXPECT_TRUE(Near(window.At(17, y), grey));
        EXPECT_TRUE(Near(window.At(382, y), grey));
        EXPECT_TRUE(Near(window.At(383, y), black));
        EXPECT_TRUE(Near(window.At(399, y), black));
    }

    // Without keep-aspect the picture fills the window.
    GLASSPAN_DWSetMirrorMode(handle, 0);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(0, 150), grey));
    EXPECT_TRUE(Near(window.At(399, 150), grey));
}

// The picture follows the window's size from one draw to the next.
TEST_P(DrawPictureTest, FollowsWindowResize)
{
    DrawHandle *handle = OpenOrSkip();
    ASSERT_NE(handle, nullptr);
    TestWindow window(160, 120);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 320, 240, 0);
    ASSERT_EQ(Draw(handle, picture), 0);
    window.Resize(480, 360);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture(470, 350));
    EXPECT_TRUE(Near(window.At(470, 350), ExpectedRgb(kGrey)));
    EXPECT_TRUE(Near(window.At(250, 10), ExpectedRgb(kGreen)));
}

// OSD text lands at its picture position, counted from the top or the bottom.
TEST_P(DrawPictureTest, OsdTextAtItsPlace)
{
    DrawHandle *handle = OpenOrSkip();
    ASSERT_NE(handle, nullptr);
    TestWindow window(640, 480);
    const TestPicture picture = TestPicture::Flat(640, 480, kBlack);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 640, 480, 0);

    struct Case {
        int fromBottom;
        int y;
        int expectedTop;
    } cases[] = {{0, 200, 200}, {1, 100, 380}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fromBottom);
        ASSERT_EQ(
            GLASSPAN_DWSetOSDText(handle, 2, "HHHH", 100, c.y, c.fromBottom, RGB(255, 255, 255)),
            0);
        ASSERT_EQ(Draw(handle, picture), 0);
        ASSERT_TRUE(window.Capture());
        int top = 480, bottom = -1, left = 640;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgb p = window.At(x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                }
            }
        ASSERT_GE(bottom, 0) << "no OSD text drawn";
        EXPECT_GE(top, c.expectedTop);
        EXPECT_LT(bottom, c.expectedTop + 60);
        EXPECT_GE(left, 100);
        EXPECT_LT(left, 110);
    }

    // An empty text empties the line.
    GLASSPAN_DWSetOSDText(handle, 2, "", 0, 0, 0, 0);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(120, 400), Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawPictureTest,
                         ::testing::Values(GLASSPAN_MODE_GPU, GLASSPAN_MODE_SOFTWARE), ModeName);

} // namespace
} // namespace glasspan_test
