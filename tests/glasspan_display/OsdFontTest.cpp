// OSD text rendering without X: glyphs drawn from the kept renderings match
// the first rendering, glyph for glyph.
#include "OsdFont.h"

#include <gtest/gtest.h>
#include <vector>

namespace glasspan
{
namespace
{

struct TestCanvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(200 * 40 * 4, 0);
    Canvas canvas{pixels.data(), 200, 40, 200 * 4, CanvasFormat::Bgrx32};
};

TEST(OsdFontTest, KeptGlyphsDrawLikeTheFirstRendering)
{
    const auto font = OsdFont::Create("sans-serif", 0, 0);
    if (!font)
        GTEST_SKIP() << "no font";
    const std::string text = "Wi 1.5 km/h \xC3\xA9";
    const COLORREF white = RGB(255, 255, 255);
    TestCanvas first, again;
    const RECT firstArea = font->Draw(first.canvas, 4, 4, text, white);
    const RECT againArea = font->Draw(again.canvas, 4, 4, text, white);
    EXPECT_GT(firstArea.right - firstArea.left, 40);
    EXPECT_EQ(first.pixels, again.pixels);
    EXPECT_EQ(againArea.left, firstArea.left);
    EXPECT_EQ(againArea.right, firstArea.right);

    // Each code point keeps its own glyph: a wide and a narrow one differ.
    TestCanvas wide, narrow;
    const RECT wideArea = font->Draw(wide.canvas, 0, 0, "WWWW", white);
    const RECT narrowArea = font->Draw(narrow.canvas, 0, 0, "iiii", white);
    EXPECT_GT(wideArea.right - wideArea.left, 2 * (narrowArea.right - narrowArea.left));
}

} // namespace
} // namespace glasspan
