/*
 * Wraps common QPainter drawing over Windows-style rectangles with exclusive right and bottom
 * edges. The outline helpers share OnePixelPen and subtract one from width and height so the
 * outline stays inside the exclusive edges; every shape helper first drops an empty or inverted
 * rectangle. The text helpers measure with QFontMetrics, either in the painter's font or in a font
 * built by CreateUiFont, and ValueToX maps a value range onto a rectangle's width.
 */
#include "corvane/foundation/DrawHelpers.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
QPen OnePixelPen(COLORREF colour)
{
    QPen pen(ColorFromRef(colour));
    pen.setWidth(1);
    // A cosmetic pen stays one device pixel wide whatever transform the painter has.
    pen.setCosmetic(true);
    return pen;
}
} // namespace

QColor ColorFromRef(COLORREF colour)
{
    // COLORREF keeps red in its lowest byte, which the GetRValue, GetGValue and GetBValue macros
    // take apart.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

QFont CreateUiFont(int height, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The pixel size is at least 1, and the weight is clamped into 1 to 1000, the range QFont's
    // weight accepts.
    font.setPixelSize(std::max(1, height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    return font;
}

void FillSolidRect(QPainter &p, int left, int top, int right, int bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    p.fillRect(QRect(left, top, right - left, bottom - top), ColorFromRef(colour));
}

void DrawRectFrame(QPainter &p, int left, int top, int right, int bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(OnePixelPen(colour));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel outline of a QRect spans width + 1 pixels, so left 0 and right 10 give a width of
    // 9 and a frame covering pixels 0 to 9.
    p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    p.restore();
}

void FillRoundRect(QPainter &p, int left, int top, int right, int bottom, int cornerWidth,
                   int cornerHeight, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    p.save();
    p.setBrush(ColorFromRef(colour));
    // The corner sizes are diameters, while the rounded rect wants radii, hence the halving.
    p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), cornerWidth / 2.0,
                      cornerHeight / 2.0);
    p.restore();
}

void DrawRoundRectFrame(QPainter &p, int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    p.save();
    p.setPen(OnePixelPen(colour));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), cornerWidth / 2.0,
                      cornerHeight / 2.0);
    p.restore();
}

void DrawCornerMarks(QPainter &p, int left, int top, int right, int bottom, COLORREF colour,
                     bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    // Each mark is a 3-by-1 and a 1-by-3 strip from the corner; FillSolidRect skips any strip that
    // turns out empty.
    if (topLeft) {
        FillSolidRect(p, left, top, left + 3, top + 1, colour);
        FillSolidRect(p, left, top, left + 1, top + 3, colour);
    }
    if (topRight) {
        FillSolidRect(p, right - 3, top, right, top + 1, colour);
        FillSolidRect(p, right - 1, top, right, top + 3, colour);
    }
    if (bottomLeft) {
        FillSolidRect(p, left, bottom - 1, left + 3, bottom, colour);
        FillSolidRect(p, left, bottom - 3, left + 1, bottom, colour);
    }
    if (bottomRight) {
        FillSolidRect(p, right - 3, bottom - 1, right, bottom, colour);
        FillSolidRect(p, right - 1, bottom - 3, right, bottom, colour);
    }
}

void DrawArc(QPainter &p, COLORREF colour, int centreX, int centreY, int radius, float startAngle,
             float sweepAngle)
{
    if (radius <= 0)
        return;
    p.save();
    p.setPen(OnePixelPen(colour));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centreX - radius, centreY - radius, 2.0 * radius, 2.0 * radius),
              static_cast<int>(startAngle * 16.0f), static_cast<int>(sweepAngle * 16.0f));
    p.restore();
}

int GetTextExtentWidth(const QPainter &p, const QString &text, int *height)
{
    // The height is cleared first, so an empty text leaves 0 in it too.
    if (height)
        *height = 0;
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(p.font());
    if (height)
        *height = metrics.height();
    return metrics.horizontalAdvance(text);
}

int GetTextExtentWithFont(int fontHeight, const QString &text, int *height)
{
    if (height)
        *height = 0;
    if (text.isEmpty())
        return 0;
    // A new font is made on every call.
    const QFontMetrics metrics(CreateUiFont(fontHeight, 400));
    if (height)
        *height = metrics.height();
    return metrics.horizontalAdvance(text);
}

int GetStringWidth(const QPainter &p, const QString &text, int *height)
{
    return GetTextExtentWidth(p, text, height);
}

QImage LoadBitmapFile(const QString &path)
{
    QImage image;
    image.load(path);
    return image;
}

void DrawBitmapFileStretched(QPainter &p, const QString &path, int left, int top, int right,
                             int bottom)
{
    // The file is loaded again on every draw.
    const QImage image = LoadBitmapFile(path);
    if (image.isNull() || right <= left || bottom <= top)
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(left, top, right - left, bottom - top), image);
    p.restore();
}

int ValueToX(const RECT &rect, double value, double minimum, double maximum)
{
    const double width = static_cast<double>(rect.right) - rect.left;
    if (!(minimum < maximum) || width <= 0 || rect.bottom <= rect.top)
        return 0;
    // The code divides by units per pixel: left 10, right 110 and a range of 0 to 50 give 0.5 per
    // pixel, so value 25 lands at 10 + 25 / 0.5 = 60.
    const double x = rect.left + (value - minimum) / ((maximum - minimum) / width);
    // A NaN or a place beyond the int range has no int; converting it would
    // be undefined.
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}
