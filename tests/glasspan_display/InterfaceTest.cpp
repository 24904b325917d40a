// The exported interface: result codes for NULL handles, handles without a
// displayer, calls not offered by a handle's mode, and the display choice.
#include "DisplayFixture.h"

#include <functional>

namespace glasspan_test
{
namespace
{

using HandleCall = std::function<int(DrawHandle *)>;

// Pairs a label, used by SCOPED_TRACE and by the name lookup in ModeSpecificCallsOnTheOtherMode,
// with a call that takes only the handle, so each exported per-handle function can be driven from
// one loop.
struct NamedCall {
    const char *name;
    HandleCall call;
};

// The cases table below finds entries here by name, so a name there must match one here exactly or
// that case stops at ASSERT_NE.
std::vector<NamedCall> EveryHandleCall()
{
    // These are static so the lambdas, which capture nothing, can still refer to storage that
    // lives past each call.
    static uint8_t plane[64] = {};
    static int32_t value = 0;
    static const RECT rect = {0, 0, 1, 1};
    return {
        {"CloseDraw", [](DrawHandle *h) { return GLASSPAN_DWCloseDraw(h); }},
        {"SetHwnd", [](DrawHandle *h) { return GLASSPAN_DWSetHwnd(h, 0); }},
        {"SetHwndEx", [](DrawHandle *h) { return GLASSPAN_DWSetHwndEx(h, 0, nullptr, 1); }},
        {"SetIndex", [](DrawHandle *h) { return GLASSPAN_DWSetIndex(h, 1); }},
        {"SetDisplayCB",
         [](DrawHandle *h) { return GLASSPAN_DWSetDisplayCB(h, nullptr, nullptr); }},
        {"SetDecCB", [](DrawHandle *h) { return GLASSPAN_DWSetDecCB(h, nullptr, nullptr); }},
        {"InitDraw", [](DrawHandle *h) { return GLASSPAN_DWInitDraw(h, 8, 8, 0); }},
        {"FreeDraw", [](DrawHandle *h) { return GLASSPAN_DWFreeDraw(h); }},
        {"AdjustedWnd", [](DrawHandle *h) { return GLASSPAN_DWAdjustedWnd(h); }},
        {"DrawYUV420",
         [](DrawHandle *h) {
             // One buffer serves as the Y, U and V planes, with strides 8 and 4; on handles never
             // given a window the cases table expects each mode's own not-ready code here.
             return GLASSPAN_DWDrawYUV420(h, plane, 8, plane, plane, 4, 0, 0, 0);
         }},
        {"SetOSDText", [](DrawHandle *h) { return GLASSPAN_DWSetOSDText(h, 0, "x", 0, 0, 0, 0); }},
        {"SetPlayRect", [](DrawHandle *h) { return GLASSPAN_DWSetPlayRect(h, &rect); }},
        {"SetZoom", [](DrawHandle *h) { return GLASSPAN_DWSetZoom(h, 0, 0, 2); }},
        {"SetMirrorMode", [](DrawHandle *h) { return GLASSPAN_DWSetMirrorMode(h, 1); }},
        {"SetColorParams", [](DrawHandle *h) { return GLASSPAN_SetColorParams(h, 0, 0, 0, 0, 0); }},
        {"GetColorParams",
         [](DrawHandle *h) { return GLASSPAN_GetColorParams(h, &value, &value, &value, &value); }},
        {"SetMosaics",
         [](DrawHandle *h) {
             // A non-empty rectangle with its corners in order, so a refusal cannot come from its
             // shape; the GPU tests show that an empty one is refused.
             return GLASSPAN_DWSetMosaics(h, RECT{0, 0, 10, 10});
         }},
        {"SetRClickPt", [](DrawHandle *h) { return GLASSPAN_DWSetRClickPt(h, 0, 0); }},
        {"UpdateMosaics", [](DrawHandle *h) { return GLASSPAN_DWUpdateMosaics(h, 1); }},
        {"SetOffsetStart", [](DrawHandle *h) { return GLASSPAN_DWSetOffsetStart(h, 0, 0, 0); }},
        {"SetOffsetEnd", [](DrawHandle *h) { return GLASSPAN_DWSetOffsetEnd(h, 0, 0); }},
        {"SplitScreen", [](DrawHandle *h) { return GLASSPAN_SplitScreen(h, 1); }},
    };
}

// Adds nothing to DisplayFixture; m_handles and Forget, used below, come from it.
class InterfaceTest : public DisplayFixture
{
};

TEST_F(InterfaceTest, NullHandles)
{
    // Even CloseDraw and FreeDraw are run on nullptr; SCOPED_TRACE names the call that gave
    // another result.
    for (const NamedCall &c : EveryHandleCall()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(nullptr), 1);
    }
    // OpenDraw is checked with a NULL out-pointer rather than a NULL handle.
    EXPECT_EQ(GLASSPAN_DWOpenDraw(nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVOpenWave(nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVCloseWave(nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVSetWaveFormat(nullptr, nullptr, 0), 1);
    EXPECT_EQ(GLASSPAN_WVSetWriteWaveCB(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVPlayWave(nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVStopWave(nullptr), 1);
    EXPECT_EQ(GLASSPAN_WVPauseWave(nullptr, 1), 1);
    EXPECT_EQ(GLASSPAN_WVSetVolume(nullptr, 50), 1);
    EXPECT_EQ(GLASSPAN_WVFlushWave(nullptr), 1);
    EXPECT_EQ(GLASSPAN_UnInitialize(), 1);
}

// What each mode answers for the calls the other mode offers, on handles that
// were never given a window or a size.
TEST_F(InterfaceTest, ModeSpecificCallsOnTheOtherMode)
{
    // Expected result of each call on a fresh GPU handle and a fresh software handle.
    // SetColorParams, GetColorParams and SetRClickPt answer 1 on both, SetMosaics and
    // UpdateMosaics answer 0 on GPU but 1 on software, and DrawYUV420 gives each mode its own
    // not-ready code.
    struct Case {
        const char *name;
        int gpu;
        int software;
    } cases[] = {
        {"SetHwndEx", 0, 0},      {"SetIndex", 0, 0},
        {"SetDisplayCB", 0, 0},   {"SetDecCB", 0, 0},
        {"FreeDraw", 0, 0},       {"AdjustedWnd", 0, 0},
        {"SetPlayRect", 0, 0},    {"SetZoom", 0, 0},
        {"SetMirrorMode", 0, 0},  {"SetColorParams", 1, 1},
        {"GetColorParams", 1, 1}, {"SetMosaics", 0, 1},
        {"SetRClickPt", 1, 1},    {"UpdateMosaics", 0, 1},
        {"SetOffsetStart", 0, 0}, {"SetOffsetEnd", 0, 0},
        {"SplitScreen", 0, 0},    {"SetOSDText", 0, 0},
        {"InitDraw", 0, 0},       {"DrawYUV420", GLASSPAN_GPU_NOT_READY, GLASSPAN_SW_NOT_READY},
    };
    const std::vector<NamedCall> calls = EveryHandleCall();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Names are compared through std::string because comparing the two const char pointers
        // would test addresses, not text.
        const auto found = std::find_if(calls.begin(), calls.end(), [&](const NamedCall &n) {
            return std::string(n.name) == c.name;
        });
        ASSERT_NE(found, calls.end());
        GLASSPAN_Initialize(); // a failed GPU draw switched the GPU off
        // A new pair of handles for each case, so a call such as CloseDraw or FreeDraw in one case
        // cannot leave changed state for the next.
        DrawHandle *gpu = Open(GLASSPAN_MODE_GPU);
        DrawHandle *software = Open(GLASSPAN_MODE_SOFTWARE);
        ASSERT_NE(gpu, nullptr);
        ASSERT_NE(software, nullptr);
        EXPECT_EQ(found->call(gpu), c.gpu);
        EXPECT_EQ(found->call(software), c.software);
    }
}

// Each change of choice is undone and Initialize is called again, so IsSupport is back at 1 before
// the next step starts.
TEST_F(InterfaceTest, DisplayChoice)
{
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);
    DrawHandle *handle = nullptr;

    // Forcing the software displayer affects handles opened later only.
    ASSERT_EQ(GLASSPAN_DWOpenDraw(&handle), 0);
    m_handles.push_back(handle);
    // SetDdrawMode returns 0 and leaves IsSupport at 1: it changes which displayer new handles get
    // without marking the GPU unsupported.
    EXPECT_EQ(GLASSPAN_SetDdrawMode(1), 0);
    EXPECT_EQ(ModeOf(handle), GLASSPAN_MODE_GPU);
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);
    ASSERT_EQ(GLASSPAN_DWOpenDraw(&handle), 0);
    m_handles.push_back(handle);
    EXPECT_EQ(ModeOf(handle), GLASSPAN_MODE_SOFTWARE);
    // Reset so that the environment steps below run with the forced mode off.
    GLASSPAN_SetDdrawMode(0);

    // The environment asks for software video, which wins over CORVANE_GPU_VIDEO.
    setenv("CORVANE_SOFTWARE_VIDEO", "1", 1);
    // Initialize still succeeds when it settles on software; only IsSupport and the mode of new
    // handles show the choice.
    EXPECT_EQ(GLASSPAN_Initialize(), 0);
    EXPECT_EQ(GLASSPAN_IsSupport(), 0);
    ASSERT_EQ(GLASSPAN_DWOpenDraw(&handle), 0);
    m_handles.push_back(handle);
    EXPECT_EQ(ModeOf(handle), GLASSPAN_MODE_SOFTWARE);
    unsetenv("CORVANE_SOFTWARE_VIDEO");
    EXPECT_EQ(GLASSPAN_Initialize(), 0);
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);

    // No X server to initialise EGL on.
    const std::string display = getenv("DISPLAY");
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(GLASSPAN_Initialize(), 0);
    EXPECT_EQ(GLASSPAN_IsSupport(), 0);
    setenv("DISPLAY", display.c_str(), 1);
    // Restoring DISPLAY and initialising again brings support back, so the earlier failure does
    // not stick.
    EXPECT_EQ(GLASSPAN_Initialize(), 0);
    EXPECT_EQ(GLASSPAN_IsSupport(), 1);
}

// Matches the DisplayCallBack signature and uses only the user pointer, which must point at an
// int; each call adds one.
void CountCall(int32_t, HDC, int32_t, int32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t,
               void *user)
{
    ++*static_cast<int *>(user);
}

// The test server's OpenGL ES is Mesa's llvmpipe, a CPU rasterizer: handles
// draw in software unless CORVANE_GPU_VIDEO=1 keeps the OpenGL ES displayer.
// Only the software displayer calls the DisplayCallBack.
TEST_F(InterfaceTest, CpuRasterizerChoosesTheSoftwareDisplayer)
{
    // keepGpu sets or clears CORVANE_GPU_VIDEO before Initialize; support and mode are what
    // IsSupport and the opened handle must report; callbacks is the expected count of
    // DisplayCallBack calls for one draw.
    struct Case {
        const char *name;
        bool keepGpu;
        int support;
        int mode;
        int callbacks;
    } cases[] = {
        {"llvmpipe", false, 0, GLASSPAN_MODE_SOFTWARE, 1},
        {"CORVANE_GPU_VIDEO=1", true, 1, GLASSPAN_MODE_GPU, 0},
    };
    const TestPicture picture = TestPicture::Quadrants(320, 240, kRed, kGreen, kBlue, kGrey);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window(320, 240);
        // Set or cleared explicitly in each case, so the first case does not depend on the
        // environment the test started with.
        if (c.keepGpu)
            setenv("CORVANE_GPU_VIDEO", "1", 1);
        else
            unsetenv("CORVANE_GPU_VIDEO");
        ASSERT_EQ(GLASSPAN_Initialize(), 0);
        EXPECT_EQ(GLASSPAN_IsSupport(), c.support);
        DrawHandle *handle = nullptr;
        ASSERT_EQ(GLASSPAN_DWOpenDraw(&handle), 0);
        m_handles.push_back(handle);
        EXPECT_EQ(ModeOf(handle), c.mode);

        int callbacks = 0;
        GLASSPAN_DWSetHwnd(handle, window.id());
        // The user pointer comes before the function; CountCall adds to callbacks through it.
        GLASSPAN_DWSetDisplayCB(handle, &callbacks, CountCall);
        GLASSPAN_DWInitDraw(handle, 320, 240, 0);
        ASSERT_EQ(Draw(handle, picture), 0);
        EXPECT_EQ(callbacks, c.callbacks);
        ASSERT_TRUE(window.Capture());
        // This point lies in the bottom-right quarter, grey in the quadrant picture, so both
        // displayers must show the same picture there.
        EXPECT_TRUE(Near(window.At(280, 200), ExpectedRgb(kGrey)));
        // Closed inside the loop, then passed to Forget since it was pushed to m_handles above.
        GLASSPAN_DWCloseDraw(handle);
        Forget(handle);
    }
}

} // namespace
} // namespace glasspan_test
