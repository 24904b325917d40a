/*
 * Collects free helpers that take Windows-style RECT, POINT and COLORREF values, converted through
 * RefToQColor. They draw with a QPainter, lay out controls along a parent's bottom, store and look
 * up integer data in combo boxes, and build rounded window regions. Right and bottom edges are
 * treated as exclusive throughout.
 */
#include "uiskin/DrawHelpers.h"

#include "uiskin/SkinColor.h"

#include <QComboBox>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <vector>

void FillRectColor(QPainter *painter, const RECT *rect, COLORREF color)
{
    if (!painter || !rect)
        return;
    painter->fillRect(
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
        RefToQColor(color));
}

void DrawLineColor(QPainter *painter, POINT from, POINT to, COLORREF color)
{
    if (!painter)
        return;
    // Bresenham walk that stops before the end point, as a GDI line does.
    const QColor c = RefToQColor(color);
    int x = from.x, y = from.y;
    const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int err = dx + dy;
    // From (0,0) to (3,1) this plots (0,0), (1,0) and (2,1), then stops on reaching (3,1); equal
    // end points draw nothing.
    while (x != to.x || y != to.y) {
        painter->fillRect(x, y, 1, 1, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void FillGradientV(QPainter *painter, const RECT *rect, COLORREF top, COLORREF bottom)
{
    if (!painter || !rect)
        return;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return;
    const QColor a = RefToQColor(top), b = RefToQColor(bottom);
    for (int row = 0; row < height; ++row) {
        // t runs from 0 on the top row to 1 on the bottom; with 3 rows, red from 0 to 255 gives 0,
        // 128 and 255, and a single row takes the top colour.
        const double t = height > 1 ? static_cast<double>(row) / (height - 1) : 0.0;
        const QColor c(static_cast<int>(std::lround(a.red() + (b.red() - a.red()) * t)),
                       static_cast<int>(std::lround(a.green() + (b.green() - a.green()) * t)),
                       static_cast<int>(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
        painter->fillRect(rect->left, rect->top + row, width, 1, c);
    }
}

void CenterCtrlsRow(QWidget *const *controls, int count, QWidget *parent, int bottomMargin)
{
    if (!controls || count <= 0 || !parent)
        return;
    const int gap = count == 2 ? 30 : (count == 3 ? 15 : 5);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        // A null control stops the layout before anything moves.
        if (!controls[i])
            return;
        total += controls[i]->width() + gap;
    }
    // total counts one gap per control, so adding one gap back leaves the controls plus count-1
    // gaps; for example, a 300-wide parent with two 80-wide controls gives total 220, start 55,
    // and x values 55 and 165.
    const int start = (parent->width() + gap - total) / 2;
    if (start <= 0)
        return;
    int x = start;
    for (int i = 0; i < count; ++i) {
        QWidget *control = controls[i];
        control->move(x, parent->height() - bottomMargin - control->height());
        x += control->width() + gap;
    }
}

void CenterCtrlsAtBottom(QWidget *parent, std::initializer_list<QWidget *> controls)
{
    // The vector gives CenterCtrlsRow the contiguous array it indexes.
    std::vector<QWidget *> list(controls);
    CenterCtrlsRow(list.data(), static_cast<int>(list.size()), parent, 12);
}

void MoveWindowTo(int x, int y, QWidget *window)
{
    if (window)
        window->move(x, y);
}

void ComboInsertItem(QComboBox *combo, int index, const QString &text, qlonglong itemData)
{
    if (combo)
        combo->insertItem(index, text, QVariant(itemData));
}

void ComboAddItem(QComboBox *combo, const QString &text, qlonglong itemData)
{
    if (combo)
        combo->addItem(text, QVariant(itemData));
}

int ComboFindItemData(QComboBox *combo, qlonglong value, BOOL select)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        // toLongLong gives 0 for data that cannot convert, so a value of 0 also matches items that
        // carry no data.
        if (combo->itemData(i).toLongLong() == value) {
            if (select)
                combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

QRegion MakeRoundRectRegion(int left, int top, int right, int bottom, int cornerWidth,
                            int cornerHeight)
{
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return QRegion();
    // Each radius is half the corner size, clamped to the rectangle; rows is the count of rounded
    // rows at each end, and a radius below 1 or no rows gives a plain rectangle.
    const double rx = std::min(cornerWidth, width) / 2.0;
    const double ry = std::min(cornerHeight, height) / 2.0;
    const int rows = static_cast<int>(std::ceil(ry));
    if (rx < 1.0 || rows < 1)
        return QRegion(left, top, width, height);
    // The middle band lies between the rounded rows and has zero height when the rectangle is
    // shorter than both corners.
    QRegion region(left, top + rows, width, std::max(0, height - 2 * rows));
    for (int i = 0; i < rows && i < height; ++i) {
        // Distance of this row's upper quarter from the corner's centre line.
        const double dy = (ry - i - 0.25) / ry;
        const double inside = dy >= 1.0 ? 0.0 : std::sqrt(1.0 - dy * dy);
        // For 6 x 6 corners rx and ry are 3 and rows is 3, and the insets come out as 2, 1 and 0.
        const int inset = static_cast<int>(std::lround(rx - rx * inside));
        const int rowWidth = std::max(0, width - 2 * inset);
        region += QRegion(left + inset, top + i, rowWidth, 1);
        // The mirrored bottom row is added only when it lies below the top rows, so a short
        // rectangle does not get a row twice.
        if (height - 1 - i >= rows)
            region += QRegion(left + inset, bottom - 1 - i, rowWidth, 1);
    }
    return region;
}

void ApplyRoundRegion(QWidget *window)
{
    if (!window)
        return;
    // Adding 1 to the width and height covers the last pixel column and row, since right and
    // bottom are exclusive.
    window->setMask(MakeRoundRectRegion(0, 0, window->width() + 1, window->height() + 1, 6, 6));
}
