// Fixture of the display tests: a private Xvfb (a program built with
// GLASSPAN_TEST_XVFB_NO_SHM runs it without MIT-SHM), the library's display choice
// reset to "GPU on, software not forced", and handles of either mode.
#pragma once

#include "TestWindow.h"
#include "XvfbServer.h"
#include "glasspan_api.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace glasspan_test
{

class DisplayFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitXThreads();
        XvfbOptions options;
#ifdef GLASSPAN_TEST_XVFB_NO_SHM
        options.shm = false;
#endif
        const XvfbServer &server = SharedXvfb(options);
        if (server.GetState() == XvfbServer::State::Absent)
            GTEST_SKIP() << "no X server for display tests: " << server.Reason();
        ASSERT_EQ(server.GetState(), XvfbServer::State::Running) << server.Reason();
        unsetenv("CORVANE_SOFTWARE_VIDEO");
        // The test server renders with llvmpipe: keep the OpenGL ES displayer.
        setenv("CORVANE_GPU_VIDEO", "1", 1);
        GLASSPAN_SetDdrawMode(0);
        GLASSPAN_Initialize();
    }

    void TearDown() override
    {
        for (DrawHandle *handle : m_handles)
            GLASSPAN_DWCloseDraw(handle);
        GLASSPAN_SetDdrawMode(0);
    }

    // The handle is opaque; its mode shows in a call only the GPU displayer
    // offers (removing the selected mosaic when none is selected changes
    // nothing).
    static int ModeOf(DrawHandle *handle)
    {
        return GLASSPAN_DWUpdateMosaics(handle, 0) == 0 ? GLASSPAN_MODE_GPU
                                                        : GLASSPAN_MODE_SOFTWARE;
    }

    // A handle of the mode asked for; null when the GPU is not available.
    DrawHandle *Open(int mode)
    {
        GLASSPAN_SetDdrawMode(mode == GLASSPAN_MODE_SOFTWARE ? 1 : 0);
        DrawHandle *handle = nullptr;
        const int rc = GLASSPAN_DWOpenDraw(&handle);
        GLASSPAN_SetDdrawMode(0);
        if (rc != 0 || !handle)
            return nullptr;
        if (ModeOf(handle) != mode) {
            GLASSPAN_DWCloseDraw(handle);
            return nullptr;
        }
        m_handles.push_back(handle);
        return handle;
    }

    // Forgets a handle the test closed itself.
    void Forget(DrawHandle *handle)
    {
        std::erase(m_handles, handle);
    }

    static int Draw(DrawHandle *handle, const TestPicture &picture, uint32_t timeLow = 0)
    {
        return GLASSPAN_DWDrawYUV420(handle, picture.y.data(), picture.width, picture.u.data(),
                                     picture.v.data(), picture.width / 2, 0, timeLow, 0);
    }

    std::vector<DrawHandle *> m_handles;
};

// Sample colours as (Y, U, V).
inline constexpr uint8_t kRed[3] = {82, 90, 240};
inline constexpr uint8_t kGreen[3] = {145, 54, 34};
inline constexpr uint8_t kBlue[3] = {41, 240, 110};
inline constexpr uint8_t kGrey[3] = {160, 128, 128};
inline constexpr uint8_t kBlack[3] = {16, 128, 128};

} // namespace glasspan_test
