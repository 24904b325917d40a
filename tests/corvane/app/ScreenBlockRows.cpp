/*
 * Reads the block rows drawn into the bottom strip of pictures shown on an X display. It walks the
 * window tree for viewable windows at least the configured size, grabs only the bottom strip of
 * each, and scales it back to the picture's own size as luma. It then hands that luma to the
 * recording writer's block-row decoder, which yields a stamp and a channel. The window list is
 * kept between reads and walked again every walkEvery reads, or after any window fails to decode.
 * Read returns only the decoded rows, while ReadAll keeps a zeroed entry for each failure.
 */
#include "ScreenBlockRows.h"

#include "recwriter/BlockRow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace
{
struct Area {
    int x, y, w, h;
};
} // namespace

struct ScreenBlockRows::Impl {
    Options options;
    Display *display = nullptr;
    std::vector<Area> areas;
    // Counts calls to ReadAll, so every walkEvery-th read walks the tree again.
    unsigned reads = 0;
    // A window that did not read may have moved or changed its size since
    // the tree was walked: the next read walks it again.
    bool walkNext = true;
    // Reused between reads; only the rows from the block area down are filled, and the rest stay
    // zero.
    std::vector<uint8_t> luma;

    void Collect(Window window, int x, int y, int screenWidth, int screenHeight)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
                continue;
            // A child's x and y are relative to its parent, so the parent's offset is added, plus
            // the border to reach the content area.
            const int cx = x + a.x + a.border_width, cy = y + a.y + a.border_width;
            // Clipped at the screen edge so the later grab stays inside the root window; XGetImage
            // fails on areas that run past it.
            const int w = std::min(a.width, screenWidth - cx);
            const int h = std::min(a.height, screenHeight - cy);
            // With skipScreenWide, windows as wide as the screen (such as a desktop) are left out.
            if (cx >= 0 && cy >= 0 && w >= options.minWidth && h >= options.minHeight &&
                !(options.skipScreenWide && w >= screenWidth))
                areas.push_back({cx, cy, w, h});
            // Children are walked even when their parent was skipped, so a small picture inside a
            // screen-wide window is still found.
            Collect(children[i], cx, cy, screenWidth, screenHeight);
        }
        if (children)
            XFree(children);
    }

    // The picture's row shown at this row of a window of the given height.
    int RowInWindow(int row, int windowHeight) const
    {
        // Scales linearly: with pictureHeight 720 and a window 360 high, row 700 of the picture is
        // row 350 of the window.
        return row * windowHeight / options.pictureHeight;
    }

    // Grabs only the strip of the block rows: a small grab is a quick one.
    bool ReadArea(Window root, const Area &a, ShownBlockRow *out)
    {
        const int width = options.pictureWidth, height = options.pictureHeight;
        // Starts two rows above the block area, so a little rounding in the scaling cannot cut its
        // top off.
        const int blockTop = height - recwriter::kBlockAreaHeight - 2;
        const int top = RowInWindow(blockTop, a.h);
        XImage *strip = XGetImage(display, root, a.x, a.y + top, unsigned(a.w), unsigned(a.h - top),
                                  AllPlanes, ZPixmap);
        if (!strip)
            return false;
        luma.assign(size_t(width) * size_t(height), 0);
        for (int row = blockTop; row < height; ++row) {
            // Clamped because the integer scaling can land one row past the strip's last line.
            const int y = std::clamp(RowInWindow(row, a.h) - top, 0, strip->height - 1);
            uint8_t *line = luma.data() + size_t(row) * size_t(width);
            for (int col = 0; col < width; ++col) {
                // Sampling is nearest-neighbour, and the pixel is read as 8-bit red, green and
                // blue in the low three bytes.
                const unsigned long p = XGetPixel(strip, col * a.w / width, y);
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF),
                          blue = int(p & 0xFF);
                // BT.601 studio-range luma: white (255,255,255) gives 56228/256 + 16 = 235, and
                // black gives 16.
                line[col] = uint8_t((66 * red + 129 * green + 25 * blue + 128) / 256 + 16);
            }
        }
        XDestroyImage(strip);
        return recwriter::DecodeBlockRow(luma.data(), width, width, height, &out->stamp,
                                         &out->channel);
    }
};

ScreenBlockRows::ScreenBlockRows(const std::string &display, const Options &options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = options;
    // Kept at least 1, so the modulo in ReadAll never divides by zero.
    m_impl->options.walkEvery = std::max(1u, options.walkEvery);
    // The display is opened only when the picture is taller than the block area plus two rows,
    // which keeps blockTop above zero; otherwise Ready stays false.
    if (options.pictureWidth > 0 && options.pictureHeight > recwriter::kBlockAreaHeight + 2)
        m_impl->display = XOpenDisplay(display.c_str());
}

ScreenBlockRows::~ScreenBlockRows()
{
    if (m_impl->display)
        XCloseDisplay(m_impl->display);
}

bool ScreenBlockRows::Ready() const
{
    return m_impl->display != nullptr;
}

std::vector<ShownBlockRow> ScreenBlockRows::Read()
{
    std::vector<ShownBlockRow> shown = ReadAll();
    std::erase_if(shown, [](const ShownBlockRow &row) { return !row.readable; });
    return shown;
}

std::vector<ShownBlockRow> ScreenBlockRows::ReadAll()
{
    std::vector<ShownBlockRow> shown;
    Impl &d = *m_impl;
    if (!d.display)
        return shown;
    const Window root = DefaultRootWindow(d.display);
    // On the first call both the count (0) and walkNext start the walk.
    if (d.reads++ % d.options.walkEvery == 0 || d.walkNext) {
        d.walkNext = false;
        d.areas.clear();
        const int screen = DefaultScreen(d.display);
        d.Collect(root, 0, 0, DisplayWidth(d.display, screen), DisplayHeight(d.display, screen));
    }
    for (const Area &a : d.areas) {
        ShownBlockRow row;
        row.readable = d.ReadArea(root, a, &row);
        if (!row.readable) {
            // Failed entries are zeroed, and the tree is walked again on the next read in case the
            // window moved.
            row = ShownBlockRow{0, 0, 0, 0, 0, 0, false};
            d.walkNext = true;
        }
        row.x = a.x;
        row.y = a.y;
        row.width = a.w;
        row.height = a.h;
        shown.push_back(row);
    }
    return shown;
}
