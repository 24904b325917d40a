#include "XImagePresenter.h"

#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace glasspan
{
namespace
{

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
    }
    WindowInfo info;
    if (!QueryWindow(display, window, info) || info.width <= 0 || info.height <= 0 || !info.visual)
        return false;
    if (m_gc && m_gcWindow != window) {
        XFreeGC(display, m_gc);
        m_gc = nullptr;
    }
    if (!m_gc) {
        m_gc = XCreateGC(display, window, 0, nullptr);
        m_gcWindow = window;
        XSync(display, False);
    }
    if (m_image && m_width == info.width && m_height == info.height && m_visualId == info.visualId)
        return true;
    FreeImage();
    return MakeImage(info);
}

bool XImagePresenter::MakeImage(const WindowInfo &info)
{
    Display *display = m_connection->display();
    if (info.visual->c_class != TrueColor || (info.depth != 24 && info.depth != 32))
        return false;
    if (m_shmAvailable) {
        m_image = XShmCreateImage(display, info.visual, info.depth, ZPixmap, nullptr, &m_shm,
                                  info.width, info.height);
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
        m_image = XCreateImage(display, info.visual, info.depth, ZPixmap, 0, nullptr, info.width,
                               info.height, 32, 0);
        if (!m_image)
            return false;
        m_image->data =
            static_cast<char *>(calloc(size_t(m_image->bytes_per_line), size_t(info.height)));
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
    m_width = info.width;
    m_height = info.height;
    m_visualId = info.visualId;
    m_packing.redShift = LowestBit(info.visual->red_mask);
    m_packing.greenShift = LowestBit(info.visual->green_mask);
    m_packing.blueShift = LowestBit(info.visual->blue_mask);
    return true;
}

void XImagePresenter::Put(Window window)
{
    if (!m_image || !m_gc || !m_connection)
        return;
    Display *display = m_connection->display();
    if (m_usingShm)
        XShmPutImage(display, window, m_gc, m_image, 0, 0, 0, 0, m_width, m_height, False);
    else
        XPutImage(display, window, m_gc, m_image, 0, 0, 0, 0, m_width, m_height);
    // The next picture is written into the same memory: wait for the server.
    XSync(display, False);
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
    m_visualId = 0;
}

void XImagePresenter::Release()
{
    FreeImage();
    if (m_gc && m_connection && m_connection->display()) {
        XFreeGC(m_connection->display(), m_gc);
        m_gc = nullptr;
        m_gcWindow = 0;
    }
}

} // namespace glasspan
