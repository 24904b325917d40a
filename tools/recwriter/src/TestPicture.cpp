/*
 * Draws one synthetic YUV 4:2:0 video picture in three stages. First comes the background:
 * TexturedBackground's, or flat grey luma with the channel's chroma. Then come three lines of
 * seven-segment text written into luma only: the channel, the date, and the time to the
 * millisecond. Last, DrawBlockRow adds its row. Pen holds the picture and the sizes derived from
 * its height and width, and it turns each character into clipped filled rectangles.
 */
#include "TestPicture.h"

#include "TexturedBackground.h"
#include "recwriter/BlockRow.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace recwriter
{
namespace
{

constexpr uint8_t kBackgroundLuma = 60;
constexpr uint8_t kTextLuma = 235;

// Segment bits: a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
// f (top left), g (middle).
enum : uint8_t { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

// Characters not listed get no segments, so Char draws nothing for them but still advances by a
// full digit width.
uint8_t SegmentsOf(char ch)
{
    switch (ch) {
    case '0':
        return A | B | C | D | E | F;
    case '1':
        return B | C;
    case '2':
        return A | B | D | E | G;
    case '3':
        return A | B | C | D | G;
    case '4':
        return B | C | F | G;
    case '5':
        return A | C | D | F | G;
    case '6':
        return A | C | D | E | F | G;
    case '7':
        return A | B | C;
    case '8':
        return A | B | C | D | E | F | G;
    case '9':
        return A | B | C | D | F | G;
    case '-':
        return G;
    case 'C':
        return A | D | E | F;
    case 'H':
        return B | C | E | F | G;
    default:
        return 0;
    }
}

struct Pen {
    const PlanarPicture &pic;
    int height; // digit height
    int width;  // digit width
    int thick;

    void Fill(int x, int y, int w, int h) const
    {
        // Clamping both corners to the picture cuts rectangles that run off an edge; one lying
        // wholly outside clamps to zero width or less, and max turns that into an empty fill.
        const int x0 = std::clamp(x, 0, pic.width);
        const int x1 = std::clamp(x + w, 0, pic.width);
        const int y0 = std::clamp(y, 0, pic.height);
        const int y1 = std::clamp(y + h, 0, pic.height);
        for (int row = y0; row < y1; ++row)
            std::memset(pic.plane[0] + static_cast<ptrdiff_t>(row) * pic.stride[0] + x0, kTextLuma,
                        static_cast<size_t>(std::max(0, x1 - x0)));
    }

    // Draws one character at (x, y) and returns the advance.
    int Char(int x, int y, char ch) const
    {
        const int t = thick;
        if (ch == ':') {
            Fill(x + t, y + height / 4, t, t);
            Fill(x + t, y + 3 * height / 4 - t, t, t);
            return 3 * t;
        }
        if (ch == '.') {
            Fill(x + t, y + height - t, t, t);
            return 3 * t;
        }
        if (ch == ' ')
            return width / 2 + 2 * t;
        const uint8_t s = SegmentsOf(ch);
        const int half = height / 2;
        if (s & A)
            Fill(x, y, width, t);
        if (s & B)
            Fill(x + width - t, y, t, half + t / 2);
        if (s & C)
            Fill(x + width - t, y + half - t / 2, t, height - half + t / 2);
        if (s & D)
            Fill(x, y + height - t, width, t);
        if (s & E)
            Fill(x, y + half - t / 2, t, height - half + t / 2);
        if (s & F)
            Fill(x, y, t, half + t / 2);
        if (s & G)
            Fill(x, y + half - t / 2, width, t);
        return width + 2 * t;
    }

    void Text(int x, int y, const char *text) const
    {
        for (const char *p = text; *p; ++p)
            x += Char(x, y, *p);
    }
};

// Chroma per channel so that the channels are told apart at a glance.
void ChannelChroma(int channel, uint8_t *u, uint8_t *v)
{
    static const uint8_t kU[8] = {150, 100, 90, 170, 128, 110, 160, 140};
    static const uint8_t kV[8] = {100, 160, 110, 150, 170, 90, 128, 140};
    *u = kU[channel % 8];
    *v = kV[channel % 8];
}

} // namespace

void DrawTestPicture(const PlanarPicture &picture, int channel, int64_t stampUs, PictureKind kind)
{
    const int w = picture.width;
    const int h = picture.height;
    uint8_t u, v;
    ChannelChroma(channel, &u, &v);
    if (kind == PictureKind::Textured) {
        DrawTexturedBackground(picture, channel, stampUs, u, v);
    } else {
        for (int row = 0; row < h; ++row)
            std::memset(picture.plane[0] + static_cast<ptrdiff_t>(row) * picture.stride[0],
                        kBackgroundLuma, static_cast<size_t>(w));
        // Chroma planes are half size rounded up, so an odd width such as 1919 still gets 960
        // samples per chroma row.
        for (int row = 0; row < (h + 1) / 2; ++row) {
            std::memset(picture.plane[1] + static_cast<ptrdiff_t>(row) * picture.stride[1], u,
                        static_cast<size_t>((w + 1) / 2));
            std::memset(picture.plane[2] + static_cast<ptrdiff_t>(row) * picture.stride[2], v,
                        static_cast<size_t>((w + 1) / 2));
        }
    }

    // At 1920x1080 the digits are min(135, 230) = 135 high and 67 wide, with 15-unit strokes; the
    // floor of 8 takes over once h < 64 or w < 67.
    const int digitHeight = std::max(8, std::min(h / 8, w * 12 / 100));
    const Pen pen{picture, digitHeight, digitHeight / 2, std::max(2, digitHeight / 9)};
    const DateTime t = FromStamp(stampUs);
    const int ms = static_cast<int>((stampUs / 1000) % 1000);
    char line[32];
    const int margin = pen.thick * 2;
    // With 135-high digits and 15-unit strokes, the margin is 30 and the three lines start at y =
    // 30, 210 and 390.
    const int lineStep = digitHeight + 3 * pen.thick;
    // Channels count from zero here, so channel 0 shows as CH01.
    std::snprintf(line, sizeof line, "CH%02d", channel + 1);
    pen.Text(margin, margin, line);
    std::snprintf(line, sizeof line, "%04d-%02d-%02d", t.year, t.month, t.day);
    pen.Text(margin, margin + lineStep, line);
    std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, ms);
    pen.Text(margin, margin + 2 * lineStep, line);

    // The block row is drawn last, so it overwrites any text or background in the rows it covers.
    DrawBlockRow(picture.plane[0], picture.stride[0], w, h, stampUs, channel);
}

} // namespace recwriter
