// Puts 32-bit pixels into an X window over the displayer's own connection:
// a shared-memory image where MIT-SHM is offered, a plain XImage otherwise.
// The window's size comes from its configure events, so a draw asks the
// server nothing; a shared-memory put is waited for by its completion event.
#pragma once

#include "SoftwareBlit.h"
#include "WindowWatch.h"
#include "X11Common.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cstdint>
#include <memory>

namespace glasspan
{

class XImagePresenter
{
public:
    XImagePresenter() = default;
    ~XImagePresenter();
    XImagePresenter(const XImagePresenter &) = delete;
    XImagePresenter &operator=(const XImagePresenter &) = delete;

    // Makes an image of the window's current size (kept while the size
    // stays). False when there is no display, the window is gone or its
    // visual is not a 32-bit true-colour one.
    bool Begin(Window window);
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t *pixels() const;
    int stridePixels() const;
    const PixelPacking &packing() const { return m_packing; }
    // Shows the image in the window; returns once the server has read it.
    // Streaming stores into pixels() are finished first.
    void Put();
    // Frees the image and the window's graphics context.
    void Release();

private:
    bool Watch(Window window);
    bool WaitForCompletion();
    bool MakeImage();
    void FreeImage();

    std::unique_ptr<XConnection> m_connection;
    bool m_shmAvailable = false;
    bool m_shmChecked = false;
    int m_completionType = -1;
    WindowWatch m_watch;
    int m_depth = 0;
    Visual *m_visual = nullptr;
    GC m_gc = nullptr;

    XImage *m_image = nullptr;
    XShmSegmentInfo m_shm = {};
    bool m_usingShm = false;
    int m_width = 0;
    int m_height = 0;
    PixelPacking m_packing;
};

} // namespace glasspan
