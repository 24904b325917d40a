// The GL objects of the GPU displayer: three luma-format textures for the
// YV12 planes, a shader converting to RGB (the same BT.601 studio-range
// coefficients as the CPU converter), and an RGBA overlay for OSD text. All
// calls need the displayer's context current.
#pragma once

#include "platform/wintypes.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <vector>

namespace glasspan
{

class GlesPictureRenderer
{
public:
    GlesPictureRenderer() = default;
    ~GlesPictureRenderer() = default; // Release() with the context current
    GlesPictureRenderer(const GlesPictureRenderer &) = delete;
    GlesPictureRenderer &operator=(const GlesPictureRenderer &) = delete;

    // Compiles the programs and makes textures for a picture size.
    bool Create(int width, int height);
    void Release();
    // Drops the object names without GL calls, for a context that is gone.
    void Forget();

    // Uploads a YV12 picture at pitch == width: Y rows, then V, then U.
    bool UploadPicture(const uint8_t *yv12);
    // Uploads the OSD overlay (width x height RGBA, straight alpha).
    bool UploadOverlay(const uint8_t *rgba);

    // Clears the window to black, then draws the picture stretched onto dest,
    // without filtering, and blends the overlay over the given parts of the
    // picture only (picture pixels; they must not overlap). dest in window
    // pixels, top-left origin; an empty dest means the whole window.
    bool Draw(int windowWidth, int windowHeight, const RECT &dest,
              const std::vector<RECT> &overlayParts);

private:
    GLuint m_pictureProgram = 0;
    GLuint m_overlayProgram = 0;
    GLuint m_textures[4] = {0, 0, 0, 0}; // Y, U, V, overlay
    int m_width = 0;
    int m_height = 0;
};

} // namespace glasspan
