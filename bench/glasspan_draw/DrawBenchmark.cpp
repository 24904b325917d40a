// Cost of one draw of a 704 x 576 picture through each displayer, into a
// window of a private Xvfb, against its peer measured in the same run: an
// XShmPutImage of a ready picture of the window's size, waited for by its
// completion event. Rounds of each alternate so that machine load hits both
// alike; the medians and their ratio are printed. Set LIBGL_ALWAYS_SOFTWARE=1
// to measure Mesa's llvmpipe for the OpenGL ES row. The CPU column is this
// process's CPU time per draw; the rest of a draw is spent waiting for the X
// server. An argument keeps only the rows whose name contains it ("software").
#include "TestWindow.h"
#include "XvfbServer.h"
#include "glasspan_api.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace
{

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kRounds = 7;
constexpr int kPerRound = 100;

using Clock = std::chrono::steady_clock;

double ProcessCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds per call over one round: wall time (-1 when a call failed)
// and this process's CPU time, which leaves out the X server's.
struct RoundTime {
    double wallMs = -1;
    double cpuMs = 0;
};

RoundTime TimeRound(const std::function<bool()> &call)
{
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuMs();
    for (int i = 0; i < kPerRound; ++i)
        if (!call())
            return {};
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kPerRound,
            (ProcessCpuMs() - cpuStart) / kPerRound};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peer: a ready picture of the window's size put into the window over a
// connection of its own.
class ShmPut
{
public:
    ShmPut(unsigned long window, int width, int height)
        : m_window(window), m_width(width), m_height(height)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            return;
        m_completion = XShmGetEventBase(m_display) + ShmCompletion;
        const int screen = DefaultScreen(m_display);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_shm, width,
                                  height);
        if (!m_image)
            return;
        m_shm.shmid =
            shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * height, IPC_CREAT | 0600);
        m_shm.shmaddr = static_cast<char *>(shmat(m_shm.shmid, nullptr, 0));
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        m_image->data = m_shm.shmaddr;
        std::fill_n(reinterpret_cast<uint32_t *>(m_image->data),
                    size_t(m_image->bytes_per_line / 4) * height, 0x00808080u);
        m_shm.readOnly = False;
        XShmAttach(m_display, &m_shm);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        XSync(m_display, False);
        m_ok = true;
    }
    ~ShmPut()
    {
        if (m_ok) {
            XShmDetach(m_display, &m_shm);
            XFreeGC(m_display, m_gc);
            XSync(m_display, False);
            shmdt(m_shm.shmaddr);
            m_image->data = nullptr;
        }
        if (m_image)
            XDestroyImage(m_image);
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_ok; }
    bool Put()
    {
        XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, m_width, m_height, True);
        XEvent event;
        XIfEvent(
            m_display, &event,
            [](Display *, XEvent *e, XPointer type) {
                return e->type == *reinterpret_cast<int *>(type) ? True : False;
            },
            reinterpret_cast<XPointer>(&m_completion));
        return true;
    }

private:
    Display *m_display = nullptr;
    unsigned long m_window = 0;
    int m_width = 0;
    int m_height = 0;
    XImage *m_image = nullptr;
    XShmSegmentInfo m_shm = {};
    GC m_gc = nullptr;
    int m_completion = -1;
    bool m_ok = false;
};

struct Row {
    const char *name;
    int mode;
    int windowWidth;
};

} // namespace

int main(int argc, char **argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    const XvfbServer &server = SharedXvfb();
    if (server.GetState() != XvfbServer::State::Running) {
        fprintf(stderr, "no X server: %s\n", server.Reason().c_str());
        return 1;
    }
    glasspan_test::InitXThreads();
    // The OpenGL ES row measures that displayer even on a CPU rasterizer.
    setenv("CORVANE_GPU_VIDEO", "1", 1);
    GLASSPAN_Initialize();

    const uint8_t a[3] = {82, 90, 240}, b[3] = {145, 54, 34}, c[3] = {41, 240, 110},
                  d[3] = {160, 128, 128};
    const auto picture = glasspan_test::TestPicture::Quadrants(kWidth, kHeight, a, b, c, d);
    const Row rows[] = {
        {"software 704x576 1:1", GLASSPAN_MODE_SOFTWARE, 704},
        {"software 704x576 to 1280x1047", GLASSPAN_MODE_SOFTWARE, 1280},
        {"software 704x576 to 400x327", GLASSPAN_MODE_SOFTWARE, 400},
        {"OpenGL ES 704x576 1:1", GLASSPAN_MODE_GPU, 704},
        {"OpenGL ES 704x576 to 1280x1047", GLASSPAN_MODE_GPU, 1280},
    };
    printf("%-32s %10s %10s %14s %7s\n", "draw (two OSD lines)", "ms/draw", "CPU ms", "XShmPut ms",
           "ratio");
    for (const Row &row : rows) {
        if (std::string(row.name).find(only) == std::string::npos)
            continue;
        const int windowHeight = row.windowWidth * kHeight / kWidth;
        glasspan_test::TestWindow window(row.windowWidth, windowHeight);
        ShmPut peer(window.id(), row.windowWidth, windowHeight);
        GLASSPAN_SetDdrawMode(row.mode == GLASSPAN_MODE_SOFTWARE ? 1 : 0);
        DrawHandle *handle = nullptr;
        GLASSPAN_DWOpenDraw(&handle);
        GLASSPAN_SetDdrawMode(0);
        // Only the OpenGL ES displayer accepts pan calls.
        const bool gpu = handle && GLASSPAN_DWSetOffsetEnd(handle, 0, 0) == 0;
        if (!handle || !peer.ok() || gpu != (row.mode == GLASSPAN_MODE_GPU)) {
            printf("%-32s not available\n", row.name);
            GLASSPAN_DWCloseDraw(handle);
            continue;
        }
        GLASSPAN_DWSetHwnd(handle, window.id());
        GLASSPAN_DWInitDraw(handle, kWidth, kHeight, 0);
        GLASSPAN_DWSetOSDText(handle, 0, "2026-12-14 08:00:00  CH1", 10, 10, 0, 0x00FFFFFF);
        GLASSPAN_DWSetOSDText(handle, 1, "87.5 km/h", 10, 40, 1, 0x0000FFFF);
        const auto draw = [&] {
            return GLASSPAN_DWDrawYUV420(handle, picture.y.data(), kWidth, picture.u.data(),
                                         picture.v.data(), kWidth / 2, 0, 0, 0) == 0;
        };
        const auto put = [&] { return peer.Put(); };
        draw(); // first draw makes the image and the font
        std::vector<double> drawMs, drawCpuMs, putMs;
        bool failed = false;
        for (int round = 0; round < kRounds && !failed; ++round) {
            const RoundTime drawTime = TimeRound(draw);
            drawMs.push_back(drawTime.wallMs);
            drawCpuMs.push_back(drawTime.cpuMs);
            putMs.push_back(TimeRound(put).wallMs);
            failed = drawMs.back() < 0;
        }
        GLASSPAN_DWCloseDraw(handle);
        if (failed) {
            printf("%-32s draw failed\n", row.name);
            continue;
        }
        const double drawMedian = Median(drawMs), putMedian = Median(putMs);
        printf("%-32s %10.3f %10.3f %14.3f %7.2f\n", row.name, drawMedian, Median(drawCpuMs),
               putMedian, drawMedian / putMedian);
    }
    return 0;
}
