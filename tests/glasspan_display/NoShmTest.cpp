// The software displayer on a server without MIT-SHM falls back to plain
// XPutImage. This file is built into its own test program, whose Xvfb runs
// with the extension switched off.
#include "DisplayFixture.h"

namespace glasspan_test
{
namespace
{

class NoShmTest : public DisplayFixture
{
};

TEST_F(NoShmTest, SoftwareDrawWithoutSharedMemory)
{
    DrawHandle *handle = Open(GLASSPAN_MODE_SOFTWARE);
    ASSERT_NE(handle, nullptr);
    TestWindow window(320, 240);
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    GLASSPAN_DWSetHwnd(handle, window.id());
    GLASSPAN_DWInitDraw(handle, 320, 240, 0);
    GLASSPAN_DWSetMirrorMode(handle, GLASSPAN_MIRROR_LEFT_RIGHT);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(Draw(handle, picture), 0);
    ASSERT_TRUE(window.Capture());
    EXPECT_TRUE(Near(window.At(40, 40), ExpectedRgb(kGreen)));
    EXPECT_TRUE(Near(window.At(280, 200), ExpectedRgb(kBlue)));
}

} // namespace
} // namespace glasspan_test
