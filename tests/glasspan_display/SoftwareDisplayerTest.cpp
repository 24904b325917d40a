// Behaviour particular to the software displayer: play rectangle, the
// owner's DisplayCallBack, explicit destinations and enabling.
#include "DisplayFixture.h"

#include <cstring>

namespace glasspan_test
{
namespace
{

class SoftwareDisplayerTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (IsSkipped())
            return;
        m_handle = Open(GLASSPAN_MODE_SOFTWARE);
        ASSERT_NE(m_handle, nullptr);
    }
    DrawHandle *m_handle = nullptr;
};

TEST_F(SoftwareDisplayerTest, PlayRectangleCutsTheSource)
{
    TestWindow window(320, 240);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    GLASSPAN_DWSetHwnd(m_handle, window.id());
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    const Rgb red = ExpectedRgb(kRed), grey = ExpectedRgb(kGrey);

    struct Case {
        const char *name;
        RECT rect;
        const RECT *pointer;
        int expectedResult;
        Rgb bottomRight; // what the window's bottom-right corner shows
    };
    static const RECT topLeftQuarter = {0, 0, 159, 119};
    static const RECT reachesRightEdge = {0, 0, 320, 119};
    static const RECT reversed = {159, 0, 0, 119};
    static const RECT upsideDown = {0, 119, 159, 0};
    const Case cases[] = {
        {"top-left quarter", {}, &topLeftQuarter, 0, red},
        {"right equal to the width shows all", {}, &reachesRightEdge, 0, grey},
        {"quarter again", {}, &topLeftQuarter, 0, red},
        {"NULL shows all", {}, nullptr, 0, grey},
        {"quarter once more", {}, &topLeftQuarter, 0, red},
        {"left above right is refused", {}, &reversed, 1, grey},
        {"top below bottom is refused", {}, &upsideDown, 1, grey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GLASSPAN_DWSetPlayRect(m_handle, c.pointer), c.expectedResult);
        ASSERT_EQ(Draw(m_handle, picture), 0);
        ASSERT_TRUE(window.Capture());
        EXPECT_TRUE(Near(window.At(315, 235), c.bottomRight));
    }
}

// A rectangle stored for a larger picture must not be read past a smaller one.
TEST_F(SoftwareDisplayerTest, PlayRectangleOfAnEarlierLargerPicture)
{
    TestWindow window(320, 240);
    GLASSPAN_DWSetHwnd(m_handle, window.id());
    GLASSPAN_DWInitDraw(m_handle, 704, 576, 0);
    const RECT large = {0, 0, 600, 400};
    EXPECT_EQ(GLASSPAN_DWSetPlayRect(m_handle, &large), 0);
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    ASSERT_EQ(Draw(m_handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(315, 235), ExpectedRgb(kGrey)));
}

struct CallbackRecord {
    int calls = 0;
    int index = -1;
    int pictureWidth = 0, pictureHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    uint32_t timeLow = 0, timeHigh = 0;
    int flags = 0;
    bool sawOsd = false;
};

void PaintGreenCorner(int32_t index, HDC dc, int32_t pw, int32_t ph, uint32_t timeLow,
                      uint32_t timeHigh, int32_t ww, int32_t wh, int32_t flags, void *user)
{
    auto *record = static_cast<CallbackRecord *>(user);
    auto *context = static_cast<GlasspanDrawContext *>(dc);
    ++record->calls;
    record->index = index;
    record->pictureWidth = pw;
    record->pictureHeight = ph;
    record->windowWidth = ww;
    record->windowHeight = wh;
    record->timeLow = timeLow;
    record->timeHigh = timeHigh;
    record->flags = flags;
    // The OSD (white text in the bottom half) is drawn before the callback.
    for (int y = ph / 2; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if (context->bits[y * context->stride + x * context->bytesPerPixel] > 200)
                record->sawOsd = true;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t *p = context->bits + y * context->stride + x * context->bytesPerPixel;
            p[0] = 0;
            p[1] = 255;
            p[2] = 0;
        }
}

TEST_F(SoftwareDisplayerTest, DisplayCallBackDrawsOnThePictureAfterTheOsd)
{
    TestWindow window(640, 480);
    const TestPicture picture = TestPicture::Flat(320, 240, kBlack);
    CallbackRecord record;
    GLASSPAN_DWSetHwnd(m_handle, window.id());
    GLASSPAN_DWSetIndex(m_handle, 7);
    GLASSPAN_DWSetDisplayCB(m_handle, &record, PaintGreenCorner);
    GLASSPAN_DWSetOSDText(m_handle, 0, "OSD", 10, 60, 1, RGB(255, 255, 255));
    GLASSPAN_DWSetMirrorMode(m_handle, GLASSPAN_MIRROR_LEFT_RIGHT);
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    ASSERT_EQ(GLASSPAN_DWDrawYUV420(m_handle, picture.y.data(), 320, picture.u.data(),
                                    picture.v.data(), 160, 0, 0x12345678u, 0x9u),
              0);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.index, 7);
    EXPECT_EQ(record.pictureWidth, 320);
    EXPECT_EQ(record.pictureHeight, 240);
    EXPECT_EQ(record.windowWidth, 640);
    EXPECT_EQ(record.windowHeight, 480);
    EXPECT_EQ(record.timeLow, 0x12345678u);
    EXPECT_EQ(record.timeHigh, 0x9u);
    EXPECT_EQ(record.flags, GLASSPAN_MIRROR_LEFT_RIGHT);
    EXPECT_TRUE(record.sawOsd);
    // The corner block is scaled and mirrored with the picture: top right.
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(620, 20), Rgb{0, 255, 0}));
    EXPECT_TRUE(Near(window.At(20, 20), Rgb{0, 0, 0}));
}

// Scaled down without a callback, only the picture rows that show are made:
// after a black picture, a flipped quadrant picture shows on every row.
TEST_F(SoftwareDisplayerTest, EveryRowOfAPictureScaledDown)
{
    TestWindow window(200, 150);
    const TestPicture black = TestPicture::Flat(320, 240, kBlack);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    GLASSPAN_DWSetHwnd(m_handle, window.id());
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    ASSERT_EQ(Draw(m_handle, black), 0);
    // Read, so that the capture below waits for the second picture: a draw
    // returns before the server has shown its picture.
    ASSERT_TRUE(window.Capture());
    GLASSPAN_DWSetMirrorMode(m_handle, GLASSPAN_FLIP_UP_DOWN);
    ASSERT_EQ(Draw(m_handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    // Blue over red at the left, grey over green at the right; the rows
    // beside the middle are left out.
    for (int y = 0; y < 150; ++y) {
        if (y >= 73 && y <= 76)
            continue;
        SCOPED_TRACE(::testing::Message() << "row " << y);
        const bool top = y < 75;
        EXPECT_TRUE(Near(window.At(50, y), ExpectedRgb(top ? kBlue : kRed)));
        EXPECT_TRUE(Near(window.At(150, y), ExpectedRgb(top ? kGrey : kGreen)));
    }
}

void CountDraws(int32_t, HDC, int32_t, int32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                void *user)
{
    ++*static_cast<int *>(user);
}

// In a window of the picture's size the picture is made in the shown image
// itself: what the callback paints shows at the same place.
TEST_F(SoftwareDisplayerTest, DisplayCallBackAtOneToOne)
{
    TestWindow window(320, 240);
    const TestPicture picture = TestPicture::Flat(320, 240, kBlack);
    CallbackRecord record;
    GLASSPAN_DWSetHwnd(m_handle, window.id());
    GLASSPAN_DWSetDisplayCB(m_handle, &record, PaintGreenCorner);
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    ASSERT_EQ(Draw(m_handle, picture), 0);
    EXPECT_EQ(record.windowWidth, 320);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(10, 10), Rgb{0, 255, 0}));
    EXPECT_TRUE(Near(window.At(25, 25), Rgb{0, 0, 0}));
}

// A window destroyed under the displayer sends no completion for a put: the
// draws that follow return at once, and the overlay callback still runs.
TEST_F(SoftwareDisplayerTest, WindowDestroyedUnderTheDisplayer)
{
    const TestPicture picture = TestPicture::Flat(320, 240, kGrey);
    int draws = 0;
    GLASSPAN_DWSetDisplayCB(m_handle, &draws, CountDraws);
    GLASSPAN_DWInitDraw(m_handle, 320, 240, 0);
    {
        TestWindow window(320, 240);
        GLASSPAN_DWSetHwnd(m_handle, window.id());
        ASSERT_EQ(Draw(m_handle, picture), 0);
    }
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Draw(m_handle, picture), 0);
    EXPECT_EQ(draws, 4);
}

TEST_F(SoftwareDisplayerTest, ExplicitDestinationAndEnable)
{
    TestWindow window(400, 300);
    const TestPicture picture = TestPicture::Flat(704, 576, kGrey);
    GLASSPAN_DWInitDraw(m_handle, 704, 576, 0);
    EXPECT_EQ(Draw(m_handle, picture), GLASSPAN_SW_NOT_READY) << "no window yet";

    // A 202 x 152 destination rectangle draws into 200 x 150 at the top left.
    const RECT destination = {50, 50, 252, 202};
    EXPECT_EQ(GLASSPAN_DWSetHwndEx(m_handle, window.id(), &destination, 1), 0);
    ASSERT_EQ(Draw(m_handle, picture), 0);
    ASSERT_TRUE(window.Capture(10, 10));
    EXPECT_TRUE(Near(window.At(199, 149), ExpectedRgb(kGrey)));
    EXPECT_TRUE(Near(window.At(200, 149), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(window.At(199, 150), Rgb{0, 0, 0}));

    // The window's own size again.
    EXPECT_EQ(GLASSPAN_DWAdjustedWnd(m_handle), 0);
    ASSERT_EQ(Draw(m_handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(399, 299), ExpectedRgb(kGrey)));

    EXPECT_EQ(GLASSPAN_DWSetHwndEx(m_handle, window.id(), nullptr, 0), 0);
    EXPECT_EQ(Draw(m_handle, picture), GLASSPAN_SW_NOT_READY) << "disabled";
    EXPECT_EQ(GLASSPAN_DWSetHwndEx(m_handle, window.id(), nullptr, 1), 0);
    EXPECT_EQ(Draw(m_handle, picture), 0);

    // Freeing releases the X image only: drawing goes on.
    EXPECT_EQ(GLASSPAN_DWFreeDraw(m_handle), 0);
    EXPECT_EQ(Draw(m_handle, picture), 0);
}

} // namespace
} // namespace glasspan_test
