/*
 * Draws the application's icons with QPainter on a 100 x 100 layout grid. DrawGlyph saves the
 * painter and maps that grid onto the largest square centred in the box. It turns on antialiasing
 * and sets a filled brush with no pen; the helpers and cases draw on that state, and some switch
 * to stroked pens. Holes such as the lens, the gear's hub or the film's frame come from odd-even
 * fill of nested shapes. restore at the end returns the caller's painter state.
 */
#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace
{

// All shapes are laid out on a 100 x 100 grid.
QPolygonF Poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// Uses whatever pen and brush are current, so each caller decides between filled and outlined.
void Triangle(QPainter &p, double x0, double y0, double x1, double y1, double x2, double y2)
{
    p.drawPolygon(Poly({{x0, y0}, {x1, y1}, {x2, y2}}));
}

// The lens is a ring of radius 24 around (42, 42). Its handle starts at (60, 60), about where the
// ring crosses the diagonal (42 + 24/√2 ≈ 59). The minus bar is 8 wide, and plus adds the vertical
// bar.
void Magnifier(QPainter &p, const QColor &c, bool plus)
{
    QPen pen(c, 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(42, 42), 24, 24);
    p.drawLine(QPointF(60, 60), QPointF(84, 84));
    pen.setWidth(8);
    p.setPen(pen);
    p.drawLine(QPointF(31, 42), QPointF(53, 42));
    if (plus)
        p.drawLine(QPointF(42, 31), QPointF(42, 53));
}

// Lays out n x n rounded cells over 76 units, from 12 to 88. For n = 2 the gap is 8 and the cells
// are 34 wide at 12 and 54. For n = 3 the gap is 6 and the cells are about 21.3 wide.
void Grid(QPainter &p, const QColor &c, int n)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double gap = n == 1 ? 0 : (n == 2 ? 8 : 6);
    const double size = (76 - gap * (n - 1)) / n;
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col)
            p.drawRoundedRect(QRectF(12 + col * (size + gap), 12 + r * (size + gap), size, size), 4,
                              4);
}

void Speaker(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(Poly({{10, 36}, {28, 36}, {52, 14}, {52, 86}, {28, 64}, {10, 64}}));
}

void Gear(QPainter &p, const QColor &c)
{
    QPainterPath path;
    const int teeth = 8;
    // Sixteen arcs' end points alternate between radius 40 and 31, each spanning 22.5 degrees
    // around its angle, so the outline makes eight flat-topped teeth; the hub circle becomes a
    // hole under odd-even fill.
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * M_PI / teeth;
        const double r = (i % 2 == 0) ? 40 : 31;
        const double a0 = angle - M_PI / teeth / 2, a1 = angle + M_PI / teeth / 2;
        const QPointF p0(50 + r * std::cos(a0), 50 + r * std::sin(a0));
        const QPointF p1(50 + r * std::cos(a1), 50 + r * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(QPointF(50, 50), 13, 13);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

} // namespace

void DrawGlyph(QPainter &p, Glyph glyph, const QRectF &box, const QColor &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double side = std::min(box.width(), box.height());
    // For a 200 x 100 box at the origin, the side is 100, the scale is 1 and the grid's origin
    // moves to x = 50, which centres the glyph.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 100.0, side / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Stroke pen for FullScreen and ClipMark; round joins keep the bracket corners smooth.
    const QPen line(c, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    switch (glyph) {
    case Glyph::Play:
        Triangle(p, 30, 18, 30, 82, 82, 50);
        break;
    case Glyph::Pause:
        p.drawRoundedRect(QRectF(26, 18, 17, 64), 3, 3);
        p.drawRoundedRect(QRectF(57, 18, 17, 64), 3, 3);
        break;
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(22, 22, 56, 56), 5, 5);
        break;
    case Glyph::Slower:
        Triangle(p, 48, 24, 48, 76, 12, 50);
        Triangle(p, 86, 24, 86, 76, 50, 50);
        break;
    case Glyph::Faster:
        Triangle(p, 14, 24, 14, 76, 50, 50);
        Triangle(p, 52, 24, 52, 76, 88, 50);
        break;
    case Glyph::PriorSection:
        p.drawRect(QRectF(16, 22, 10, 56));
        Triangle(p, 80, 22, 80, 78, 30, 50);
        break;
    case Glyph::NextSection:
        p.drawRect(QRectF(74, 22, 10, 56));
        Triangle(p, 20, 22, 20, 78, 70, 50);
        break;
    case Glyph::Capture:
    case Glyph::Camera: {
        // Under odd-even fill the 17-radius lens circle cuts a hole in the body, and the 9-radius
        // disc drawn afterwards sits inside it, leaving a ring.
        QPainterPath body;
        body.addRoundedRect(QRectF(10, 30, 80, 52), 8, 8);
        body.addRect(QRectF(34, 20, 32, 14));
        body.addEllipse(QPointF(50, 56), 17, 17);
        body.setFillRule(Qt::OddEvenFill);
        p.drawPath(body);
        p.drawEllipse(QPointF(50, 56), 9, 9);
        break;
    }
    case Glyph::Convert:
    case Glyph::Film: {
        // The inner 40 x 56 rectangle and the eight 7 x 9 sprocket rectangles become holes in the
        // rounded square; Convert then fills a triangle inside the inner hole.
        QPainterPath strip;
        strip.addRoundedRect(QRectF(14, 14, 72, 72), 6, 6);
        strip.addRect(QRectF(30, 22, 40, 56));
        for (int i = 0; i < 4; ++i) {
            strip.addRect(QRectF(18, 20 + i * 16, 7, 9));
            strip.addRect(QRectF(75, 20 + i * 16, 7, 9));
        }
        strip.setFillRule(Qt::OddEvenFill);
        p.drawPath(strip);
        if (glyph == Glyph::Convert)
            Triangle(p, 42, 38, 42, 62, 61, 50);
        break;
    }
    case Glyph::Gps: {
        QPainterPath pin;
        // The pin runs up the left side from its tip at (50, 92), then clockwise from 180 degrees
        // over the top half of a 60-wide circle, and back down to the tip. The 12-radius circle
        // becomes its hole.
        pin.moveTo(50, 92);
        pin.cubicTo(36, 68, 20, 56, 20, 38);
        pin.arcTo(QRectF(20, 8, 60, 60), 180, -180);
        pin.cubicTo(80, 56, 64, 68, 50, 92);
        pin.addEllipse(QPointF(50, 38), 12, 12);
        pin.setFillRule(Qt::OddEvenFill);
        p.drawPath(pin);
        break;
    }
    case Glyph::Report: {
        QPainterPath page;
        // The page's top-right corner is cut from (62, 10) to (82, 30), and the three bars become
        // holes under odd-even fill.
        page.moveTo(20, 10);
        page.lineTo(62, 10);
        page.lineTo(82, 30);
        page.lineTo(82, 90);
        page.lineTo(20, 90);
        page.closeSubpath();
        for (int i = 0; i < 3; ++i)
            page.addRect(QRectF(31, 42 + i * 14, 40, 6));
        page.setFillRule(Qt::OddEvenFill);
        p.drawPath(page);
        break;
    }
    case Glyph::Window1:
        // An outline, so that it does not read as "stop".
        p.setPen(QPen(c, 10));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(17, 17, 66, 66), 6, 6);
        break;
    case Glyph::Window4:
        Grid(p, c, 2);
        break;
    case Glyph::Window9:
        Grid(p, c, 3);
        break;
    case Glyph::FullScreen:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // Draws four L brackets with 22-unit arms, one in each corner.
        p.drawPolyline(Poly({{16, 38}, {16, 16}, {38, 16}}));
        p.drawPolyline(Poly({{62, 16}, {84, 16}, {84, 38}}));
        p.drawPolyline(Poly({{84, 62}, {84, 84}, {62, 84}}));
        p.drawPolyline(Poly({{38, 84}, {16, 84}, {16, 62}}));
        break;
    case Glyph::ZoomIn:
        Magnifier(p, c, true);
        break;
    case Glyph::ZoomOut:
        Magnifier(p, c, false);
        break;
    case Glyph::ClipMark:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(Poly({{34, 16}, {18, 16}, {18, 84}, {34, 84}}));
        p.drawPolyline(Poly({{66, 16}, {82, 16}, {82, 84}, {66, 84}}));
        // The pen is cleared before the triangle, so the triangle is filled without the thick
        // outline widening it.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        Triangle(p, 40, 34, 40, 66, 64, 50);
        break;
    case Glyph::Sound:
        Speaker(p, c);
        p.setPen(QPen(c, 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: each arc spans -60 to +60 degrees, facing
        // right, away from the speaker.
        p.drawArc(QRectF(40, 30, 30, 40), -60 * 16, 120 * 16);
        p.drawArc(QRectF(36, 14, 50, 72), -60 * 16, 120 * 16);
        break;
    case Glyph::SoundOff:
        Speaker(p, c);
        p.setPen(QPen(c, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(64, 34), QPointF(90, 66));
        p.drawLine(QPointF(90, 34), QPointF(64, 66));
        break;
    case Glyph::Minimise:
        p.drawRect(QRectF(26, 60, 48, 9));
        break;
    case Glyph::Maximise:
        p.setPen(QPen(c, 8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(26, 26, 48, 48));
        break;
    case Glyph::Restore:
        p.setPen(QPen(c, 7));
        p.setBrush(Qt::NoBrush);
        // The back window shows only its top and right edges as a polyline, behind the full front
        // rectangle.
        p.drawPolyline(Poly({{38, 28}, {74, 28}, {74, 62}}));
        p.drawRect(QRectF(26, 40, 36, 34));
        break;
    case Glyph::Close:
        p.setPen(QPen(c, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(30, 30), QPointF(70, 70));
        p.drawLine(QPointF(70, 30), QPointF(30, 70));
        break;
    case Glyph::Settings:
        Gear(p, c);
        break;
    case Glyph::Folder: {
        QPainterPath folder;
        folder.moveTo(10, 24);
        folder.lineTo(40, 24);
        folder.lineTo(48, 32);
        folder.lineTo(90, 32);
        folder.lineTo(90, 80);
        folder.lineTo(10, 80);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Glyph::Info:
        p.drawEllipse(QPointF(50, 50), 46, 46);
        // The dot and stem are white whatever c is, drawn over the disc in c; the pen is still the
        // one cleared in the setup.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(50, 28), 7, 7);
        p.drawRoundedRect(QRectF(43, 42, 14, 38), 4, 4);
        break;
    case Glyph::ArrowLeft:
        Triangle(p, 66, 20, 66, 80, 30, 50);
        break;
    case Glyph::ArrowRight:
        Triangle(p, 34, 20, 34, 80, 70, 50);
        break;
    case Glyph::ArrowUp:
        Triangle(p, 20, 66, 80, 66, 50, 30);
        break;
    case Glyph::ArrowDown:
        Triangle(p, 20, 34, 80, 34, 50, 70);
        break;
    case Glyph::TriangleRight:
        Triangle(p, 30, 14, 30, 86, 80, 50);
        break;
    case Glyph::TriangleDown:
        Triangle(p, 14, 30, 86, 30, 50, 80);
        break;
    case Glyph::Logo:
        p.drawEllipse(QPointF(50, 50), 46, 46);
        p.setBrush(Qt::white);
        Triangle(p, 38, 28, 38, 72, 74, 50);
        break;
    }
    p.restore();
}
