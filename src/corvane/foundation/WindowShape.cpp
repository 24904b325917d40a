/*
 * Fits a centred rectangle of a chosen aspect ratio inside a box and moves a widget there. It also
 * shapes widgets with a rounded-rectangle mask painted into a 1-bit bitmap. SetClientRoundRegion
 * turns the widget's inclusive rect into the exclusive right/bottom that SetWindowRoundRegion
 * takes.
 */
#include "corvane/foundation/WindowShape.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include <QWidget>

QRect KeepAspectRect(int left, int top, int right, int bottom, int mode)
{
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0)
        return QRect();
    if (mode == 1)
        return QRect(left, top, width, height);
    double ratio = static_cast<double>(height) / width;
    if (mode == 2)
        ratio = 0.5625;
    else if (mode == 3)
        ratio = 0.75;
    double w = width;
    double h = height;
    // If the box is taller than the ratio, the rectangle keeps the full width and loses height;
    // otherwise it keeps the full height. Example: box 0,0,1920,1200 in mode 2 gives 1200/1920 =
    // 0.625 > 0.5625, so h = 1080 and y = (1200-1080)/2 = 60, which yields (0,60,1920,1080).
    if (static_cast<double>(height) / width > ratio)
        h = width * ratio;
    else
        w = height / ratio;
    const int x = static_cast<int>(left + (width - w) / 2);
    const int y = static_cast<int>(top + (height - h) / 2);
    return QRect(x, y, static_cast<int>(w), static_cast<int>(h));
}

void MoveWindowKeepAspect(QWidget *window, int left, int top, int right, int bottom, int mode)
{
    if (!window)
        return;
    const QRect rect = KeepAspectRect(left, top, right, bottom, mode);
    if (rect.isEmpty())
        return;
    window->setGeometry(rect);
    window->update();
}

void SetWindowRoundRegion(QWidget *window, int left, int top, int right, int bottom,
                          int cornerWidth, int cornerHeight)
{
    if (!window || right <= left || bottom <= top)
        return;
    // The bitmap is at least right x bottom, so the whole rounded rectangle fits even when it
    // reaches past the widget's current size. Pixels left as color0 are cut away and color1 pixels
    // are kept.
    QBitmap mask(window->size().expandedTo(QSize(right, bottom)));
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(QRect(left, top, right - left, bottom - top), cornerWidth / 2.0,
                                cornerHeight / 2.0);
    }
    window->setMask(QRegion(mask));
    window->update();
}

void SetClientRoundRegion(QWidget *window, int cornerWidth, int cornerHeight)
{
    if (!window)
        return;
    const QRect r = window->rect();
    // QRect's right() and bottom() are inclusive, hence the +1 to make them exclusive.
    SetWindowRoundRegion(window, r.left(), r.top(), r.right() + 1, r.bottom() + 1, cornerWidth,
                         cornerHeight);
}
