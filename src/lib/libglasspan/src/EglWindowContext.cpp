/*
 * Sets up and tears down an EGL display, OpenGL ES 2 context and window surface for one X11
 * window, and offers a one-off probe of whether EGL works on the X display. Create opens an X
 * connection when none is held yet, starts the window watch, initialises EGL, picks a config that
 * matches the window's visual and builds the context and surface. A failure after the watch starts
 * ends in Destroy or Stop, so no half-made state is kept. The context is left not current after
 * Create, and Bind and Unbind bracket each use on the calling thread. WindowSize reads sizes that
 * the watch gathered from the window's events.
 */
#include "EglWindowContext.h"

#include <GLES2/gl2.h>
#include <vector>

namespace glasspan
{
namespace
{

// Window-capable, ES 2-renderable configs with at least 8 bits each of red, green and blue. Both
// Create and ProbeEgl use this list, so the probe tests the same requirement.
const EGLint kConfigAttributes[] = {EGL_SURFACE_TYPE,
                                    EGL_WINDOW_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};

// A config whose native visual is the window's, else the first that fits.
bool ChooseConfig(EGLDisplay display, VisualID visualId, EGLConfig &chosen)
{
    EGLint count = 0;
    // The first call only counts the matching configs so the vector can be sized. Zero matches
    // means there is no usable config.
    if (!eglChooseConfig(display, kConfigAttributes, nullptr, 0, &count) || count <= 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    // count is rewritten with how many configs were actually returned, which bounds the loop
    // below.
    if (!eglChooseConfig(display, kConfigAttributes, configs.data(), count, &count) || count <= 0)
        return false;
    // This is the fallback when no config reports the window's visual id.
    chosen = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint nativeVisual = 0;
        // A failing attribute query just skips that config.
        if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &nativeVisual) &&
            static_cast<VisualID>(nativeVisual) == visualId) {
            chosen = configs[i];
            break;
        }
    }
    return true;
}

} // namespace

EglWindowContext::~EglWindowContext()
{
    Destroy();
}

bool EglWindowContext::Create(Window window)
{
    // Destroy runs first, so a second Create never keeps the earlier display, context or surface.
    Destroy();
    if (!window)
        return false;
    // The connection survives Destroy and is reused by later Creates.
    if (!m_connection)
        m_connection = std::make_unique<XConnection>();
    Display *x = m_connection->display();
    if (!x)
        return false;
    WindowInfo info;
    // The watch supplies the window's visual id used to pick the config. A false here stops Create
    // before any EGL state exists.
    if (!m_watch.Start(x, window, info))
        return false;
    m_display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    // m_display is cleared by hand and only the watch is stopped, so no EGL call is made on a
    // display that failed to initialise.
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) {
        m_display = EGL_NO_DISPLAY;
        m_watch.Stop();
        return false;
    }
    EGLConfig config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // From here m_display is set, so Destroy undoes everything, including eglTerminate.
    if (!eglBindAPI(EGL_OPENGL_ES_API) || !ChooseConfig(m_display, info.visualId, config)) {
        Destroy();
        return false;
    }
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT) {
        Destroy();
        return false;
    }
    m_surface = eglCreateWindowSurface(m_display, config, static_cast<EGLNativeWindowType>(window),
                                       nullptr);
    if (m_surface == EGL_NO_SURFACE) {
        Destroy();
        return false;
    }
    // A brief bind lets the swap interval apply to this surface. A failed bind does not fail
    // Create; it only leaves the default interval.
    if (eglMakeCurrent(m_display, m_surface, m_surface, m_context)) {
        // Pictures are paced by the player's clock, not by the display.
        eglSwapInterval(m_display, 0);
        // The context is left unbound so that whichever thread draws next can take it through
        // Bind.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return true;
}

void EglWindowContext::Destroy()
{
    // Each release is guarded by its handle and every handle is reset at the end, so calling this
    // on an object never created, or already destroyed, does nothing harmful.
    m_watch.Stop();
    if (m_display != EGL_NO_DISPLAY) {
        // The context is released on this thread before the surface and context are destroyed.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        // The X connection stays open for the next Create.
        eglTerminate(m_display);
    }
    m_surface = EGL_NO_SURFACE;
    m_context = EGL_NO_CONTEXT;
    m_display = EGL_NO_DISPLAY;
}

bool EglWindowContext::Bind(bool *contextLost)
{
    // The flag is cleared first, so callers see false on every early return, including when
    // nothing was created.
    if (contextLost)
        *contextLost = false;
    if (!IsCreated())
        return false;
    if (eglMakeCurrent(m_display, m_surface, m_surface, m_context))
        return true;
    // eglGetError is read straight after the failed call, since a later EGL call would replace the
    // error.
    if (contextLost)
        *contextLost = eglGetError() == EGL_CONTEXT_LOST;
    return false;
}

void EglWindowContext::Unbind()
{
    if (m_display != EGL_NO_DISPLAY)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglWindowContext::SwapBuffers()
{
    if (!IsCreated())
        return false;
    // The result is returned only after the X sync, which runs whether or not the swap worked.
    const bool swapped = eglSwapBuffers(m_display, m_surface);
    // The picture is on the screen when the draw returns, as after a present.
    XSync(m_connection->display(), False);
    return swapped;
}

bool EglWindowContext::WindowSize(int &width, int &height)
{
    if (!IsCreated())
        return false;
    // Pending events are taken first, so the size reflects any resize since the last call. The
    // size is written even when the window is gone.
    m_watch.TakeEvents();
    width = m_watch.width();
    height = m_watch.height();
    return !m_watch.gone();
}

namespace
{

// GL_RENDERER of an OpenGL ES 2 context on a 1 x 1 pixel buffer. Whatever
// EGL state the calling thread had is put back.
std::string QueryRenderer(EGLDisplay display)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A single config is enough. When no pbuffer-capable ES 2 config exists, the name comes back
    // empty.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return {};
    // These are saved before any change, so the caller's current context and API come back at the
    // end, even when the throw-away context cannot be made.
    const EGLenum previousApi = eglQueryAPI();
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);

    std::string renderer;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // Either object may be missing; each one is destroyed below only if it was made.
    if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE &&
        eglMakeCurrent(display, surface, surface, context)) {
        if (const GLubyte *text = glGetString(GL_RENDERER))
            renderer = reinterpret_cast<const char *>(text);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    // When there was no earlier display, the thread was unbound, which the release above already
    // left it.
    if (previousDisplay != EGL_NO_DISPLAY)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    eglBindAPI(previousApi);
    return renderer;
}

} // namespace

bool ProbeEgl(std::string &renderer)
{
    renderer.clear();
    // The probe uses a connection of its own, not one held by any EglWindowContext.
    XConnection connection;
    if (!connection)
        return false;
    EGLDisplay display =
        eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(connection.display()));
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return false;
    EGLint count = 0;
    // This is the same attribute list Create uses, but no window visual is matched.
    const bool usable =
        eglChooseConfig(display, kConfigAttributes, nullptr, 0, &count) && count > 0;
    if (usable)
        renderer = QueryRenderer(display);
    // The display is terminated whether or not the renderer query worked.
    eglTerminate(display);
    return usable;
}

} // namespace glasspan
