#include "XImagePresenter.h"

#include "StreamingStores.h"

#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace glasspan
{
namespace
{

// Longest wait for the server to finish a put; a window destroyed under us
// sends no completion, only its destroy event or an error.
constexpr std::chrono::milliseconds kCompletionTimeout{250};

// Attaches a shared segment anywhere in the address space.
char *AttachSegment(int shmid, size_t size)
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer does not see shmat: a segment placed where a
    // finished thread's stack was would keep that thread's accesses in its
    // shadow and every picture drawn into it would be taken for a race. An
    // anonymous mapping, which it does see, takes the place first and the
    // segment replaces it.
    void *place = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (place == MAP_FAILED)
        return reinterpret_cast<char *>(-1);
    void *attached = shmat(shmid, place, SHM_REMAP);
    if (attached == reinterpret_cast<void *>(-1))
        munmap(place, size);
    return static_cast<char *>(attached);
#else
    (void)size;
    return static_cast<char *>(shmat(shmid, nullptr, 0));
#endif
}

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
    const XImage *image = m_images[m_back];
    return image ? reinterpret_cast<uint32_t *>(image->data) : nullptr;
}

int XImagePresenter::stridePixels() const
{
    const XImage *image = m_images[m_back];
    return image ? image->bytes_per_line / 4 : 0;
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
        TakeEvents();
    }
    if (m_watch.gone() || m_watch.width() <= 0 || m_watch.height() <= 0)
        return false;
    if (!m_images[0] || m_width != m_watch.width() || m_height != m_watch.height()) {
        FreeImage();
        return MakeImages();
    }
    if (m_beingRead[m_back] && !WaitUntilRead(m_back)) {
        // No word from the server (a window destroyed under us sends none):
        // it reads nothing more of this image.
        m_beingRead[m_back] = false;
        return !m_watch.gone();
    }
    return true;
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

void XImagePresenter::TakeEvents()
{
    Display *display = m_connection->display();
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == m_completionType) {
            const auto &done = reinterpret_cast<const XShmCompletionEvent &>(event);
            for (int i = 0; i < kImages; ++i)
                if (m_images[i] && done.shmseg == m_shm[i].shmseg)
                    m_beingRead[i] = false;
            continue;
        }
        m_watch.Handle(event);
    }
}

bool XImagePresenter::WaitUntilRead(int index)
{
    Display *display = m_connection->display();
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + kCompletionTimeout;
    for (;;) {
        TakeEvents();
        if (!m_beingRead[index])
            return true;
        if (m_watch.gone())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable = {ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

XImage *XImagePresenter::MakeSharedImage(XShmSegmentInfo &shm)
{
    Display *display = m_connection->display();
    XImage *image = XShmCreateImage(display, m_visual, m_depth, ZPixmap, nullptr, &shm,
                                    m_watch.width(), m_watch.height());
    if (!image)
        return nullptr;
    bool attached = false;
    const size_t size = size_t(image->bytes_per_line) * image->height;
    shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm.shmid >= 0) {
        shm.shmaddr = AttachSegment(shm.shmid, size);
        // Marked for removal now so that the segment goes with the process.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (shm.shmaddr != reinterpret_cast<char *>(-1)) {
            image->data = shm.shmaddr;
            shm.readOnly = False;
            attached = XShmAttach(display, &shm);
        }
    }
    if (!attached) {
        if (shm.shmaddr && shm.shmaddr != reinterpret_cast<char *>(-1))
            shmdt(shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        shm = {};
        return nullptr;
    }
    return image;
}

bool XImagePresenter::MakeImages()
{
    Display *display = m_connection->display();
    const int width = m_watch.width(), height = m_watch.height();
    if (m_shmAvailable) {
        bool made = true;
        for (int i = 0; i < kImages && made; ++i)
            made = (m_images[i] = MakeSharedImage(m_shm[i])) != nullptr;
        if (made) {
            XSync(display, False);
            m_usingShm = true;
        } else {
            FreeImage();
            m_shmAvailable = false; // plain images from now on
        }
    }
    if (!m_images[0]) {
        XImage *image =
            XCreateImage(display, m_visual, m_depth, ZPixmap, 0, nullptr, width, height, 32, 0);
        if (!image)
            return false;
        image->data = static_cast<char *>(calloc(size_t(image->bytes_per_line), size_t(height)));
        if (!image->data) {
            XDestroyImage(image);
            return false;
        }
        m_images[0] = image;
    }
    if (m_images[0]->bits_per_pixel != 32) {
        FreeImage();
        return false;
    }
    m_back = 0;
    m_width = width;
    m_height = height;
    return true;
}

void XImagePresenter::Put()
{
    XImage *image = m_images[m_back];
    if (!image || !m_gc || m_watch.gone())
        return;
    Display *display = m_connection->display();
    // The picture was written with streaming stores: they must land before
    // the server is asked to read it.
    FinishStreaming();
    if (m_usingShm) {
        XShmPutImage(display, m_watch.window(), m_gc, image, 0, 0, 0, 0, m_width, m_height, True);
        XFlush(display);
        m_beingRead[m_back] = true;
        m_back = (m_back + 1) % kImages;
    } else {
        XPutImage(display, m_watch.window(), m_gc, image, 0, 0, 0, 0, m_width, m_height);
        XSync(display, False);
    }
}

void XImagePresenter::FreeImage()
{
    Display *display = m_connection ? m_connection->display() : nullptr;
    bool detached = false;
    for (XShmSegmentInfo &shm : m_shm)
        if (shm.shmaddr && display) {
            XShmDetach(display, &shm);
            detached = true;
        }
    // Detached after the puts sent before: once the server has answered the
    // sync it reads neither segment any more.
    if (detached)
        XSync(display, False);
    for (int i = 0; i < kImages; ++i) {
        XImage *image = m_images[i];
        if (!image)
            continue;
        if (m_shm[i].shmaddr) {
            shmdt(m_shm[i].shmaddr);
            image->data = nullptr;
        }
        XDestroyImage(image); // frees a calloc'ed data block too
        m_images[i] = nullptr;
        m_shm[i] = {};
        m_beingRead[i] = false;
    }
    m_usingShm = false;
    m_back = 0;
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
