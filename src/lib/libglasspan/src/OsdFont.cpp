/*
 * Draws UTF-8 text into a Canvas with a FreeType face that fontconfig picks. Create resolves the
 * font file and sizes the face so a text row is the asked cell height. It keeps the ascender and
 * line height in Impl, which owns the FreeType library and face and frees them when destroyed.
 * Draw decodes code points and takes each glyph from Impl's cache, rendering it on a miss. It
 * blends or writes the glyph's coverage into the canvas and returns the union of the visible glyph
 * boxes.
 */
#include "OsdFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace glasspan
{
namespace
{

constexpr int kDefaultCellHeight = 16;
// Rendered glyphs kept per font; the set starts again when it is full.
constexpr size_t kMaxCachedGlyphs = 4096;

// Matches a fontconfig name to a font file and a face index; index is 0 when the match gives none.
bool FindFontFile(const char *family, std::string &path, int &index)
{
    static std::mutex s_fcLock; // older fontconfig builds are not thread-safe
    std::lock_guard<std::mutex> lock(s_fcLock);
    if (!FcInit())
        return false;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    if (!pattern)
        return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8 *file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        // The string belongs to match, so it is copied before match is destroyed below.
        path = reinterpret_cast<const char *>(file);
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(match);
    return found;
}

// Next code point of UTF-8 text; a malformed byte comes out as itself.
uint32_t NextCodePoint(const std::string &text, size_t &pos)
{
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text also comes out as its lead byte, with one byte
    // consumed.
    if (extra == 0 || pos + extra >= text.size()) {
        ++pos;
        return lead;
    }
    // Keeps the payload bits of the lead: 0x1F, 0x0F or 0x07. Example: C3 A9 gives 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[pos + i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded next.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

} // namespace

// A rendered glyph: coverage bytes, rows packed, placed from the pen.
struct RenderedGlyph {
    // left is the offset from the pen to the first column, top the rows from the bitmap's top row
    // down to the baseline, and advance the pen move in whole pixels.
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct OsdFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int lineHeight = 0;
    int ascender = 0;
    // The same text is drawn on every picture: each glyph is rendered once.
    std::unordered_map<uint32_t, RenderedGlyph> glyphs;

    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // The glyph of a code point; one that cannot be rendered is empty and
    // does not advance the pen.
    const RenderedGlyph &Glyph(uint32_t cp)
    {
        const auto found = glyphs.find(cp);
        if (found != glyphs.end())
            return found->second;
        // Clearing invalidates references handed out earlier; Draw uses each glyph before asking
        // for the next.
        if (glyphs.size() >= kMaxCachedGlyphs)
            glyphs.clear();
        // Inserted before loading, so a glyph that fails to load stays cached empty and is not
        // retried.
        RenderedGlyph &glyph = glyphs[cp];
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
            return glyph;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap &bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        // advance.x is 26.6 fixed point; 576 becomes 9 pixels, the fraction dropped.
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
        // pitch is the bitmap's bytes per row; copying row by row packs the rows width bytes
        // apart, and the slot is overwritten by the next load.
        for (int row = 0; row < glyph.rows; ++row)
            std::copy_n(bitmap.buffer + static_cast<long>(row) * bitmap.pitch, glyph.width,
                        glyph.coverage.begin() + static_cast<long>(row) * glyph.width);
        return glyph;
    }
};

OsdFont::OsdFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{
}
OsdFont::~OsdFont() = default;

std::unique_ptr<OsdFont> OsdFont::Create(const char *face, int cellHeight, int averageWidth)
{
    std::string path;
    int index = 0;
    // Any failure returns null; the partly built Impl frees whatever FreeType objects it already
    // holds.
    if (!FindFontFile(face && *face ? face : "sans-serif", path, index))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0)
        return nullptr;
    FT_Face ft = impl->face;
    if (!FT_IS_SCALABLE(ft))
        return nullptr;

    // The height asked for is the cell height (ascender plus descender), not the em size.
    if (cellHeight <= 0)
        cellHeight = kDefaultCellHeight;
    const int units = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    const int cellUnits = std::max(1, ft->ascender - ft->descender);
    // Example: cell 16, 2048 units, ascender 1900 and descender -500 give 16 * 2048 / 2400 = 13
    // pixels per em.
    FT_UInt emHeight = std::max(1, cellHeight * units / cellUnits);
    // Left at 0 when no width is asked, which FreeType takes as the same as the height.
    FT_UInt emWidth = 0;
    if (averageWidth > 0) {
        const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        const int avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
        // Example: width 8 with an xAvgCharWidth of 1000 in 2048 units gives 16; without the OS/2
        // table, half an em is assumed.
        emWidth = std::max(1, averageWidth * units / avgUnits);
    }
    if (FT_Set_Pixel_Sizes(ft, emWidth, emHeight) != 0)
        return nullptr;
    // Size metrics are 26.6 fixed point; the shift gives whole pixels.
    impl->ascender = static_cast<int>(ft->size->metrics.ascender >> 6);
    impl->lineHeight = std::max(
        1, static_cast<int>((ft->size->metrics.ascender - ft->size->metrics.descender) >> 6));
    return std::unique_ptr<OsdFont>(new OsdFont(std::move(impl)));
}

int OsdFont::LineHeight() const
{
    return m_impl->lineHeight;
}

RECT OsdFont::Draw(const Canvas &canvas, int x, int top, const std::string &text,
                   COLORREF colour) const
{
    RECT covered = {0, 0, 0, 0};
    if (!canvas.bits || canvas.width <= 0 || canvas.height <= 0)
        return covered;
    Impl &impl = *m_impl;
    const uint8_t red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    long penX = x;
    // The baseline starts one ascender below top, so the tallest glyphs reach the given top.
    long baseline = static_cast<long>(top) + impl.ascender;
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t cp = NextCodePoint(text, pos);
        if (cp == '\n') {
            penX = x;
            baseline += impl.lineHeight;
            continue;
        }
        if (cp == '\r')
            continue;
        const RenderedGlyph &glyph = impl.Glyph(cp);
        const long left = penX + glyph.left;
        const long rowTop = baseline - glyph.top;
        const long x0 = std::max<long>(0, left), y0 = std::max<long>(0, rowTop);
        const long x1 = std::min<long>(canvas.width, left + glyph.width);
        const long y1 = std::min<long>(canvas.height, rowTop + glyph.rows);
        if (x0 < x1 && y0 < y1) {
            // covered stays empty until a glyph shows, so the first visible box is taken as it is
            // and later ones widen it.
            const bool first = covered.right <= covered.left;
            covered.left = first ? x0 : std::min<long>(covered.left, x0);
            covered.top = first ? y0 : std::min<long>(covered.top, y0);
            covered.right = first ? x1 : std::max<long>(covered.right, x1);
            covered.bottom = first ? y1 : std::max<long>(covered.bottom, y1);
        }
        for (int row = 0; row < glyph.rows; ++row) {
            const long py = rowTop + row;
            if (py < 0 || py >= canvas.height)
                continue;
            const uint8_t *src = glyph.coverage.data() + static_cast<long>(row) * glyph.width;
            uint8_t *line = canvas.bits + py * canvas.stride;
            for (int col = 0; col < glyph.width; ++col) {
                const long px = left + col;
                const unsigned alpha = src[col];
                if (alpha == 0 || px < 0 || px >= canvas.width)
                    continue;
                if (canvas.format != CanvasFormat::Rgba32) {
                    uint8_t *p = line + px * (canvas.format == CanvasFormat::Bgr24 ? 3 : 4);
                    // Blends by coverage: alpha 128 over a byte of 0 with blue 255 gives 128.
                    p[0] = static_cast<uint8_t>((p[0] * (255 - alpha) + blue * alpha) / 255);
                    p[1] = static_cast<uint8_t>((p[1] * (255 - alpha) + green * alpha) / 255);
                    p[2] = static_cast<uint8_t>((p[2] * (255 - alpha) + red * alpha) / 255);
                } else {
                    uint8_t *p = line + px * 4;
                    // The overlay takes the colour outright and keeps the larger alpha where
                    // glyphs overlap.
                    p[0] = red;
                    p[1] = green;
                    p[2] = blue;
                    p[3] = std::max<uint8_t>(p[3], static_cast<uint8_t>(alpha));
                }
            }
        }
        // The pen moves even for glyphs outside the canvas; an unrenderable glyph has advance 0.
        penX += glyph.advance;
    }
    return covered;
}

} // namespace glasspan
