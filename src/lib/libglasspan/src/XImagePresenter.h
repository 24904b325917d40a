// Puts 32-bit pixels into an X window over the displayer's own connection:
// a shared-memory image where MIT-SHM is offered, a plain XImage otherwise.
// The window's size comes from its configure events, so a draw asks the
// server nothing. Shared-memory images come in a pair: a picture is made in
// one while the server may still be reading the other, and an image is
// written again only once the server has said, by its completion event, that
// it has read it.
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

    // Makes the images of the window's current size (kept while the size
    // stays) and waits until the one to write next is no longer read by the
    // server. False when there is no display, the window is gone or its
    // visual is not a 32-bit true-colour one.
    bool Begin(Window window);
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t *pixels() const;
    int stridePixels() const;
    const PixelPacking &packing() const { return m_packing; }
    // Shows the image in the window. A shared-memory put returns once it is
    // sent: the next Begin writes the other image. Streaming stores into
    // pixels() are finished first.
    void Put();
    // Frees the image and the window's graphics context.
    void Release();

private:
    bool Watch(Window window);
    void TakeEvents();
    bool WaitUntilRead(int index);
    bool MakeImages();
    XImage *MakeSharedImage(XShmSegmentInfo &shm);
    void FreeImage();

    std::unique_ptr<XConnection> m_connection;
    bool m_shmAvailable = false;
    bool m_shmChecked = false;
    int m_completionType = -1;
    WindowWatch m_watch;
    int m_depth = 0;
    Visual *m_visual = nullptr;
    GC m_gc = nullptr;

    // With shared memory every entry is used, else only the first.
    static constexpr int kImages = 2;
    XImage *m_images[kImages] = {};
    XShmSegmentInfo m_shm[kImages] = {};
    bool m_beingRead[kImages] = {};
    int m_back = 0; // the image the next picture is made in
    bool m_usingShm = false;
    int m_width = 0;
    int m_height = 0;
    PixelPacking m_packing;
};

} // namespace glasspan
