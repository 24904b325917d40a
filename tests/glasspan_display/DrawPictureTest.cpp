// Both displayers draw known pictures into a real X window; the window is
// read back and checked for colours, bars, zoom with pan, mirror and turns.
#include "DisplayFixture.h"

#include <functional>

namespace glasspan_test
{
namespace
{

class DrawPictureTest : public DisplayFixture, public ::testing::WithParamInterface<int>
{
protected:
    // Open gives null when the handle's mode differs from the one asked for. A missing software
    // handle only stops the test at the caller's ASSERT_NE, while a missing GPU handle is also
    // counted as a failure, since the test server is expected to offer EGL.
    DrawHandle *OpenOrSkip()
    {
        DrawHandle *handle = Open(GetParam());
        if (!handle && GetParam() == GLASSPAN_MODE_GPU)
            ADD_FAILURE() << "no EGL on the test server";
        return handle;
    }
};

// Names each instantiation Gpu or Software, so a failing test shows which displayer it ran on.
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

    // The expected colours come from the same YUV samples the picture is built from, so the checks
    // follow the library's colour conversion as ExpectedRgb models it.
    const Rgb red = ExpectedRgb(kRed), green = ExpectedRgb(kGreen), blue = ExpectedRgb(kBlue),
              grey = ExpectedRgb(kGrey);
    // Each case gives the colour expected in each window corner: left-right swaps red with green
    // and blue with grey, up-down swaps the rows, and the 180 turn swaps each corner with its
    // opposite.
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
    // Heights are three quarters of the width, 240, 360 and 150, so the picture is drawn at its
    // own size, larger and smaller.
    for (const int windowWidth : {320, 480, 200}) {
        window.Resize(windowWidth, windowWidth * 3 / 4);
        // Sample points sit an eighth of the width and a sixth of the height inside the edges,
        // well within each quadrant; at 320 x 240 they are x 40 and 279, y 40 and 199.
        const int left = window.width() / 8, right = window.width() - 1 - left;
        const int top = window.height() / 6, bottom = window.height() - 1 - top;
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << "window " << windowWidth << ", flags " << c.flags);
            // The flags stay set until the next call, so each case replaces the last one before
            // its own draw.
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
    // Fitting 704 x 576 to a height of 300 gives a width of 704 * 300 / 576 = 366.7, kept as 366;
    // (400 - 366) / 2 = 17, so columns 17 to 382 are picture and 0 to 16 and 383 to 399 are bars.
    TestWindow window(400, 300);
    const TestPicture picture = TestPicture::Flat(704, 576, kGrey);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 704, 576, 0);
    GLASSPAN_DWSetMirrorMode(handle, GLASSPAN_KEEP_ASPECT);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    const Rgb black{0, 0, 0}, grey = ExpectedRgb(kGrey);
    // The picture fills the full height, so the top, middle and bottom rows all show the same
    // bars.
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
    // Both points lie outside the first 160 x 120 window: grey in the bottom-right quadrant and
    // green in the top-right show the picture was scaled to the new size.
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

    // The picture is drawn one to one in a window of its own size, so picture rows are window
    // rows: counted from the bottom, y 100 puts the top at 480 - 100 = 380.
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
        // The bounds start past the picture's edges; bottom stays -1 when no near-white pixel is
        // found.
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
        // The text must start no higher than its place, end within 60 rows of it and begin within
        // 10 columns of x 100.
        EXPECT_GE(top, c.expectedTop);
        EXPECT_LT(bottom, c.expectedTop + 60);
        EXPECT_GE(left, 100);
        EXPECT_LT(left, 110);
    }

    // An empty text empties the line.
    GLASSPAN_DWSetOSDText(handle, 2, "", 0, 0, 0, 0);
    ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    // The point (120, 400) lies in the text of the bottom-counted case, rows 380 onward from x
    // 100, so black there means the line was cleared.
    EXPECT_TRUE(Near(window.At(120, 400), Rgb{0, 0, 0}));
}

// 8 x 8 blocks of 40 x 30 pixels, each of its own colour, on 320 x 240.
constexpr int kBlockWidth = 40, kBlockHeight = 30;
// Luma rises by 20 per column from 40 and U by 16 per row from 64, while V stays at kGrey's 128.
// Chroma is set only at even pixels, and block sizes 40 and 30 are even, so each chroma sample
// lies wholly inside one block.
TestPicture Blocks()
{
    TestPicture picture = TestPicture::Flat(320, 240, kGrey);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int column = x / kBlockWidth, row = y / kBlockHeight;
            picture.y[size_t(y) * picture.width + x] = uint8_t(40 + 20 * column);
            if (x % 2 == 0 && y % 2 == 0)
                picture.u[size_t(y / 2) * (picture.width / 2) + x / 2] = uint8_t(64 + 16 * row);
        }
    return picture;
}

// Uses the same formula as Blocks: column 2, row 3 gives Y 80, U 112, V 128.
Rgb BlockColour(int column, int row)
{
    const uint8_t yuv[3] = {uint8_t(40 + 20 * column), uint8_t(64 + 16 * row), 128};
    return ExpectedRgb(yuv);
}

// Zoom and pan show the same part of the picture in both modes: each window
// pixel shows the block of the picture pixel the zoom puts there (pixels
// near a block's edge are left out, as the two paths round differently).
TEST_P(DrawPictureTest, ZoomAndPanShowTheirPartOfThePicture)
{
    DrawHandle *handle = OpenOrSkip();
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    const TestPicture picture = Blocks();
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, picture.width, picture.height, 0);

    // The shown field is the picture rectangle expected to fill the window; mirrored makes window
    // x run from the picture's right.
    struct Case {
        const char *name;
        std::function<void()> set;
        RECT shown; // picture pixels
        bool mirrored;
    };
    // The expected rectangles centre the view on a point in thousandths of the window and hold it
    // inside the picture. At 150 %, 320 / 1.5 = 213 and 240 / 1.5 = 160, centred at (53, 40).
    const Case cases[] = {
        {"2 at the top-left quarter",
         [&] { GLASSPAN_DWSetZoom(handle, 250, 250, 200); },
         {0, 0, 160, 120},
         false},
        {"150 % around the centre",
         [&] { GLASSPAN_DWSetZoom(handle, 500, 500, 150); },
         {53, 40, 53 + 213, 40 + 160},
         false},
        {"8 held at the bottom-right limit",
         [&] { GLASSPAN_DWSetZoom(handle, 1000, 1000, 8); },
         {280, 210, 320, 240},
         false},
        {"799 % at the top-left",
         [&] { GLASSPAN_DWSetZoom(handle, 0, 0, 799); },
         {0, 0, 40, 30},
         false},
        {"a finished drag moves the view",
         [&] {
             // Dragging the whole window from bottom-right to top-left at zoom 2 moves the 160 x
             // 120 view by 160 x 120 picture pixels, from the top-left quarter to the bottom-right
             // one.
             GLASSPAN_DWSetZoom(handle, 250, 250, 2);
             EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 1, 1000, 1000), 0);
             EXPECT_EQ(GLASSPAN_DWSetOffsetEnd(handle, 0, 0), 0);
             EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 0, 0, 0), 0);
         },
         {160, 120, 320, 240},
         false},
        {"a drag shows while it lasts",
         [&] {
             // An unfinished drag to the window's middle moves the view by half as much, 80 x 60
             // picture pixels.
             GLASSPAN_DWSetZoom(handle, 250, 250, 2);
             EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 1, 1000, 1000), 0);
             EXPECT_EQ(GLASSPAN_DWSetOffsetEnd(handle, 500, 500), 0);
         },
         {80, 60, 240, 180},
         false},
        {"mirrored, the window's left point is the picture's right",
         [&] {
             // The zoom point 250 counts from the window's left, which shows the picture's right
             // half, so the view is columns 160 to 320.
             GLASSPAN_DWSetMirrorMode(handle, GLASSPAN_MIRROR_LEFT_RIGHT);
             GLASSPAN_DWSetZoom(handle, 250, 250, 2);
         },
         {160, 0, 320, 120},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case: end any drag, zoom 1 and no mirror, so no case inherits the
        // previous view.
        GLASSPAN_DWSetOffsetStart(handle, 0, 0, 0);
        GLASSPAN_DWSetZoom(handle, 0, 0, 1);
        GLASSPAN_DWSetMirrorMode(handle, 0);
        EXPECT_EQ(GLASSPAN_DWSetOffsetStart(handle, 1, 500, 500), 1) << "no pan while zoom is off";
        c.set();
        ASSERT_EQ(Draw(handle, picture), 0);
        ASSERT_TRUE(window.Capture());
        const int shownWidth = c.shown.right - c.shown.left;
        const int shownHeight = c.shown.bottom - c.shown.top;
        int checked = 0;
        // The grid steps 7 pixels from (2, 1) and maps each window pixel back to a picture pixel
        // in proportion to the shown rectangle.
        for (int y = 1; y < window.height(); y += 7)
            for (int x = 2; x < window.width(); x += 7) {
                const int across = c.mirrored ? window.width() - 1 - x : x;
                // Tracing the 150 % case at x 51: 53 + 51 * 213 / 320 = 53 + 33 = 86, which is in
                // block column 2, 6 pixels from its edge, so it is checked.
                const int px = c.shown.left + across * shownWidth / window.width();
                const int py = c.shown.top + y * shownHeight / window.height();
                const int inX = px % kBlockWidth, inY = py % kBlockHeight;
                // Pixels within 2 of a block edge are skipped, since the two displayers round the
                // scaling differently.
                if (inX < 2 || inX > kBlockWidth - 3 || inY < 2 || inY > kBlockHeight - 3)
                    continue;
                ++checked;
                const Rgb expected = BlockColour(px / kBlockWidth, py / kBlockHeight);
                const Rgb seen = window.At(x, y);
                if (!Near(seen, expected)) {
                    ADD_FAILURE() << "window (" << x << ", " << y << ") shows " << seen.r << ","
                                  << seen.g << "," << seen.b << ", not block (" << px / kBlockWidth
                                  << ", " << py / kBlockHeight << ")";
                    // Only the inner loop ends, so a wrong view reports at most one mismatch per
                    // sampled row.
                    break;
                }
            }
        // Requires over 200 checked points, so a case cannot pass with every sample skipped.
        EXPECT_GT(checked, 200);
    }
}

// Every test runs once per displayer, under the names from ModeName.
INSTANTIATE_TEST_SUITE_P(Modes, DrawPictureTest,
                         ::testing::Values(GLASSPAN_MODE_GPU, GLASSPAN_MODE_SOFTWARE), ModeName);

} // namespace
} // namespace glasspan_test
