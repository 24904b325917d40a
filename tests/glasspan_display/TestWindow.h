// An X window for one display test, and reading its pixels back.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

// Kept free of Xlib's macros, which clash with GoogleTest's names.
struct _XDisplay;

namespace glasspan_test
{

// Makes Xlib thread-safe; before any other X call of the test process.
void InitXThreads();

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Background of a fresh window, a colour no picture in the tests has.
constexpr unsigned long kSentinel = 0x00FF00FF;

class TestWindow
{
public:
    TestWindow(int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    bool ok() const { return m_window != 0; }
    HWND id() const { return m_window; }
    void Resize(int width, int height);
    void Destroy();

    // Reads the window; waits (up to 2 s) until the probe pixel is no longer
    // the sentinel, as the displayer's server requests may still be queued
    // (a draw returns once its picture is sent). Then the window is painted
    // with the sentinel again, so that the next capture waits for the next
    // draw rather than reading this one's picture.
    bool Capture(int probeX = -1, int probeY = -1);
    Rgb At(int x, int y) const;
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    _XDisplay *m_display = nullptr;
    unsigned long m_window = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// YV12 planes of a test picture, each quadrant of one colour.
struct TestPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
    // Quadrants: top-left, top-right, bottom-left, bottom-right as (Y, U, V).
    static TestPicture Quadrants(int width, int height, const uint8_t tl[3], const uint8_t tr[3],
                                 const uint8_t bl[3], const uint8_t br[3]);
    static TestPicture Flat(int width, int height, const uint8_t yuv[3]);
};

// What the CPU converter gives for one (Y, U, V) sample.
Rgb ExpectedRgb(const uint8_t yuv[3]);
bool Near(const Rgb &a, const Rgb &b, int tolerance = 4);

} // namespace glasspan_test
