/*
 * Drives a real X window for the display tests and reads back what was drawn into it. The
 * constructor opens the display named by DISPLAY, creates a window whose background is the
 * sentinel, and blocks until the server reports it mapped; Resize and Destroy sync with the server
 * before returning. Capture copies the whole window into m_pixels, which At then reads, so At
 * means something only after a successful Capture. TestPicture builds YV12 planes whose quadrants
 * each hold one (Y, U, V) colour, and ExpectedRgb converts one such colour with the library's C
 * converter for comparison.
 */
#include "TestWindow.h"

#include "glasspan_api.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace glasspan_test
{

void InitXThreads()
{
    XInitThreads();
}

TestWindow::TestWindow(int width, int height) : m_width(width), m_height(height)
{
    m_display = XOpenDisplay(nullptr);
    // On failure m_window stays 0, so ok() reports false and the destructor does nothing.
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, width, height, 0,
                                   0, kSentinel);
    // StructureNotifyMask is what makes the server send MapNotify; the loop drops other events
    // until the window is mapped, since images of an unmapped window cannot be read.
    XSelectInput(m_display, m_window, StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XEvent event;
    do {
        XNextEvent(m_display, &event);
    } while (event.type != MapNotify);
    XSync(m_display, False);
}

TestWindow::~TestWindow()
{
    Destroy();
    if (m_display)
        XCloseDisplay(m_display);
}

// Expects an open window; the sync makes the new size take effect before the next Capture reads
// m_width by m_height pixels.
void TestWindow::Resize(int width, int height)
{
    XResizeWindow(m_display, m_window, width, height);
    XSync(m_display, False);
    m_width = width;
    m_height = height;
}

void TestWindow::Destroy()
{
    if (m_display && m_window) {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }
    // Zeroing m_window makes a second call, including the destructor's, do nothing.
    m_window = 0;
}

bool TestWindow::Capture(int probeX, int probeY)
{
    // A negative probe means the centre: a 64x48 window is probed at (32, 24).
    if (probeX < 0)
        probeX = m_width / 2;
    if (probeY < 0)
        probeY = m_height / 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        XSync(m_display, False);
        XImage *image = XGetImage(m_display, m_window, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        m_pixels.resize(size_t(m_width) * m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                m_pixels[size_t(y) * m_width + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        XDestroyImage(image);
        // Only the low 24 bits are compared with the sentinel; the probe must lie inside the
        // window.
        if ((m_pixels[size_t(probeY) * m_width + probeX] & 0xFFFFFF) != kSentinel) {
            XClearWindow(m_display, m_window);
            XSync(m_display, False);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Rgb TestWindow::At(int x, int y) const
{
    // Red is taken from bits 16-23, green from bits 8-15 and blue from bits 0-7.
    const uint32_t p = m_pixels[size_t(y) * m_width + x];
    return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

TestPicture TestPicture::Quadrants(int width, int height, const uint8_t tl[3], const uint8_t tr[3],
                                   const uint8_t bl[3], const uint8_t br[3])
{
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.y.resize(size_t(width) * height);
    // Chroma planes are half size each way, rounded down; each chroma sample takes the colour at
    // luma position (2x, 2y), so for width 5 chroma column 1 lies at x = 2, already in the right
    // half.
    picture.u.resize(size_t(width / 2) * (height / 2));
    picture.v.resize(picture.u.size());
    auto colour = [&](int x, int y) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        return bottom ? (right ? br : bl) : (right ? tr : tl);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.y[size_t(y) * width + x] = colour(x, y)[0];
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            picture.u[size_t(y) * (width / 2) + x] = colour(x * 2, y * 2)[1];
            picture.v[size_t(y) * (width / 2) + x] = colour(x * 2, y * 2)[2];
        }
    return picture;
}

TestPicture TestPicture::Flat(int width, int height, const uint8_t yuv[3])
{
    return Quadrants(width, height, yuv, yuv, yuv, yuv);
}

Rgb ExpectedRgb(const uint8_t yuv[3])
{
    // A 2x2 block of one Y with a single U and V; bgr has 12 bytes, room for 2x2 pixels of 3
    // bytes, and the first pixel's bytes are read in reverse order into r, g and b.
    uint8_t y[4] = {yuv[0], yuv[0], yuv[0], yuv[0]};
    uint8_t bgr[12] = {};
    GLASSPAN_yv12_to_rgb24_c(bgr, 2, y, &yuv[1], &yuv[2], 2, 1, 2, 2);
    return Rgb{bgr[2], bgr[1], bgr[0]};
}

bool Near(const Rgb &a, const Rgb &b, int tolerance)
{
    // Each channel may differ by at most tolerance: (100, 50, 0) and (104, 46, 3) are near at the
    // default of 4.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace glasspan_test
