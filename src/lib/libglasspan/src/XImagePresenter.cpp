#include "XImagePresenter.h"

#include "StreamingStores.h"

#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace glasspan
{
namespace
{

// Longest wait for the server to finish a put; a window destroyed under us
// sends no completion, only its destroy event or an error.
constexpr std::chrono::milliseconds kCompletionTimeout{250};

int LowestBit(unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

XImagePresenter::~XImagePresenter()
{
    Release();
}

uint32_t *XImagePresenter::pixels() const
{
    return m_image ? reinterpret_cast<uint32_t *>(m_image->data) : nullptr;
}

int XImagePresenter::stridePixels() const
{
    return m_image ? m_image->bytes_per_line / 4 : 0;
}

bool XImagePresenter::Begin(Window window)
{
    if (!m_connection)
        m_connection = std::make_unique<XConnection>();
    Display *display = m_connection->display();
    if (!display || !window)
        return false;
    if (!m_shmChecked) {
        m_shmChecked = true;
        m_shmAvailable = XShmQueryExtension(display);
        if (m_shmAvailable)
            m_completionType = XShmGetEventBase(display) + ShmCompletion;
    }
    if (window != m_watch.window()) {
        if (!Watch(window))
            return false;
    } else {
        m_watch.TakeEvents();
    }
    if (m_watch.gone() || m_watch.width() <= 0 || m_watch.height() <= 0)
        return false;
    if (m_image && m_width == m_watch.width() && m_height == m_watch.height())
        return true;
    FreeImage();
    return MakeImage();
}

bool XImagePresenter::Watch(Window window)
{
    Release();
    Display *display = m_connection->display();
    WindowInfo info;
    if (!m_watch.Start(display, window, info))
        return false;
    if (!info.visual || info.visual->c_class != TrueColor ||
        (info.depth != 24 && info.depth != 32)) {
        m_watch.Stop();
        return false;
    }
    m_depth = info.depth;
    m_visual = info.visual;
    m_packing.redShift = LowestBit(info.visual->red_mask);
    m_packing.greenShift = LowestBit(info.visual->green_mask);
    m_packing.blueShift = LowestBit(info.visual->blue_mask);
    m_gc = XCreateGC(display, window, 0, nullptr);
    return m_gc != nullptr;
}

bool XImagePresenter::WaitForCompletion()
{
    Display *display = m_connection->display();
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + kCompletionTimeout;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == m_completionType &&
                reinterpret_cast<XShmCompletionEvent &>(event).drawable == m_watch.window())
                return true;
            m_watch.Handle(event);
            if (m_watch.gone())
                return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable = {ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

bool XImagePresenter::MakeImage()
{
    Display *display = m_connection->display();
    const int width = m_watch.width(), height = m_watch.height();
    if (m_shmAvailable) {
        m_image =
            XShmCreateImage(display, m_visual, m_depth, ZPixmap, nullptr, &m_shm, width, height);
        if (m_image) {
            m_shm.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_image->height,
                                 IPC_CREAT | 0600);
            if (m_shm.shmid >= 0) {
                m_shm.shmaddr = static_cast<char *>(shmat(m_shm.shmid, nullptr, 0));
                // Marked for removal now so that the segment goes with the process.
                shmctl(m_shm.shmid, IPC_RMID, nullptr);
                if (m_shm.shmaddr != reinterpret_cast<char *>(-1)) {
                    m_image->data = m_shm.shmaddr;
                    m_shm.readOnly = False;
                    if (XShmAttach(display, &m_shm)) {
                        XSync(display, False);
                        m_usingShm = true;
                    }
                }
            }
            if (!m_usingShm) {
                if (m_shm.shmaddr && m_shm.shmaddr != reinterpret_cast<char *>(-1))
                    shmdt(m_shm.shmaddr);
                m_image->data = nullptr;
                XDestroyImage(m_image);
                m_image = nullptr;
                m_shm = {};
                m_shmAvailable = false; // e.g. a remote server: plain images from now on
            }
        }
    }
    if (!m_image) {
        m_image =
            XCreateImage(display, m_visual, m_depth, ZPixmap, 0, nullptr, width, height, 32, 0);
        if (!m_image)
            return false;
        m_image->data =
            static_cast<char *>(calloc(size_t(m_image->bytes_per_line), size_t(height)));
        if (!m_image->data) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
    }
    if (m_image->bits_per_pixel != 32) {
        FreeImage();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void XImagePresenter::Put()
{
    if (!m_image || !m_gc || m_watch.gone())
        return;
    Display *display = m_connection->display();
    // The picture was written with streaming stores: they must land before
    // the server is asked to read it.
    FinishStreaming();
    if (m_usingShm) {
        // The next picture is written into the same memory: wait until the
        // server has read this one.
        XShmPutImage(display, m_watch.window(), m_gc, m_image, 0, 0, 0, 0, m_width, m_height, True);
        WaitForCompletion();
    } else {
        XPutImage(display, m_watch.window(), m_gc, m_image, 0, 0, 0, 0, m_width, m_height);
        XSync(display, False);
    }
}

void XImagePresenter::FreeImage()
{
    if (!m_image)
        return;
    Display *display = m_connection ? m_connection->display() : nullptr;
    if (m_usingShm) {
        if (display) {
            XShmDetach(display, &m_shm);
            XSync(display, False);
        }
        shmdt(m_shm.shmaddr);
        m_image->data = nullptr;
        m_shm = {};
        m_usingShm = false;
    }
    XDestroyImage(m_image); // frees a calloc'ed data block too
    m_image = nullptr;
    m_width = m_height = 0;
}

void XImagePresenter::Release()
{
    FreeImage();
    Display *display = m_connection ? m_connection->display() : nullptr;
    if (display && m_gc)
        XFreeGC(display, m_gc);
    m_gc = nullptr;
    m_watch.Stop();
    m_visual = nullptr;
}

} // namespace glasspan
