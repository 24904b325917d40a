// OSD text drawn with FreeType into a picture-sized pixel buffer; the face
// is found through fontconfig, which substitutes a close match. Each glyph is
// rendered once and kept, as the same text is drawn on every picture. A font
// is used by one thread at a time (its displayer's draw lock).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glasspan
{

enum class CanvasFormat {
    Bgr24,  // blue, green, red; text is blended onto the picture
    Bgrx32, // blue, green, red, unused; blended like Bgr24
    Rgba32, // red, green, blue, alpha; an overlay that starts transparent
};

struct Canvas {
    uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes
    CanvasFormat format = CanvasFormat::Bgr24;
};

class OsdFont
{
public:
    // cellHeight: pixel height of a text row (0: the default of 16);
    // averageWidth: average character width in pixels (0: the face's own).
    // Null when no usable face is found.
    static std::unique_ptr<OsdFont> Create(const char *face, int cellHeight, int averageWidth);
    ~OsdFont();
    OsdFont(const OsdFont &) = delete;
    OsdFont &operator=(const OsdFont &) = delete;

    int LineHeight() const;
    // Draws UTF-8 text with its top-left at (x, top); each line feed starts a
    // new row one LineHeight() lower. Whatever falls outside the canvas is cut.
    // Returns the canvas area the glyphs cover (empty when none is visible).
    RECT Draw(const Canvas &canvas, int x, int top, const std::string &text, COLORREF colour) const;

private:
    struct Impl;
    explicit OsdFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace glasspan
