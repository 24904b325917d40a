// An OpenGL ES 2 context drawing into one X11 window through EGL, over a
// private X connection. The context is made current only for the span of a
// call (Bind ... Unbind) so that whichever thread draws next can take it.
#pragma once

#include "WindowWatch.h"
#include "X11Common.h"

#include <EGL/egl.h>
#include <memory>
#include <string>

namespace glasspan
{

class EglWindowContext
{
public:
    EglWindowContext() = default;
    ~EglWindowContext();
    EglWindowContext(const EglWindowContext &) = delete;
    EglWindowContext &operator=(const EglWindowContext &) = delete;

    // Creates display, context and window surface. False (and nothing kept)
    // when any step fails, e.g. no X display, no EGL or no such window.
    bool Create(Window window);
    void Destroy();
    bool IsCreated() const { return m_surface != EGL_NO_SURFACE; }

    // Makes the context current on the calling thread. False when that fails;
    // *contextLost tells a lost context from any other failure.
    bool Bind(bool *contextLost);
    void Unbind();
    bool SwapBuffers();

    // The window's current size, kept from its configure events; false when
    // the window is gone.
    bool WindowSize(int &width, int &height);
    Window window() const { return m_watch.window(); }

private:
    std::unique_ptr<XConnection> m_connection;
    WindowWatch m_watch;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
};

// Whether EGL with OpenGL ES 2 windows can be had on the X display at all.
// When it can, renderer receives the GL_RENDERER text of a throw-away
// context (empty when that context cannot be made).
bool ProbeEgl(std::string &renderer);

} // namespace glasspan
