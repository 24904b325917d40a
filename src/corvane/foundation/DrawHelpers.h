// Drawing shortcuts on a QPainter. Rectangles are given as left, top,
// right, bottom with right and bottom exclusive; colours are COLORREF values
// (0x00BBGGRR). Each call leaves the painter's pen, brush and background as
// it found them.
#pragma once

#include "platform/wintypes.h"

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;
class QColor;

QColor ColorFromRef(COLORREF colour);

// The desktop's general font at height pixels and weight (400 normal, 700 bold).
QFont CreateUiFont(int height, int weight);

void FillSolidRect(QPainter &p, int left, int top, int right, int bottom, COLORREF colour);
// 1-pixel outline, inside not filled.
void DrawRectFrame(QPainter &p, int left, int top, int right, int bottom, COLORREF colour);
// Filled with the colour, outlined with the painter's current pen.
void FillRoundRect(QPainter &p, int left, int top, int right, int bottom, int cornerWidth,
                   int cornerHeight, COLORREF colour);
void DrawRoundRectFrame(QPainter &p, int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight, COLORREF colour);
// Small L-shaped marks (arms of 3 pixels) inside the requested corners.
void DrawCornerMarks(QPainter &p, int left, int top, int right, int bottom, COLORREF colour,
                     bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
// Arc of a circle; angles in degrees, counter-clockwise from the x axis.
void DrawArc(QPainter &p, COLORREF colour, int centreX, int centreY, int radius, float startAngle,
             float sweepAngle);

// Width (and height) of text in the painter's font; 0 for an empty text.
int GetTextExtentWidth(const QPainter &p, const QString &text, int *height = nullptr);
// The same in CreateUiFont(fontHeight, 400).
int GetTextExtentWithFont(int fontHeight, const QString &text, int *height = nullptr);
int GetStringWidth(const QPainter &p, const QString &text, int *height = nullptr);

// A picture file at its own size; a null image when it does not load.
QImage LoadBitmapFile(const QString &path);
// The whole picture stretched into the rectangle; nothing when it does not load.
void DrawBitmapFileStretched(QPainter &p, const QString &path, int left, int top, int right,
                             int bottom);

// left + (value - minimum) * width / (maximum - minimum), truncated; 0 when
// minimum is not below maximum, the rectangle is empty or the result is NaN;
// places beyond the int range give INT_MAX or INT_MIN.
int ValueToX(const RECT &rect, double value, double minimum, double maximum);
