// Small painting pieces the curve drawers and curve windows share.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

#include "platform/wintypes.h"

#include <QRect>
#include <QString>

class QPainter;

// The marker on the newest point of a curve: an 8 x 8 rounded square filled
// light blue with a grey border, centred on (x, y).
void DrawPointMarker(QPainter &p, int x, int y);

// The grey of axes, grid lines and marker borders.
constexpr COLORREF kCurveGridColour = RGB(174, 174, 174);

inline QRect RectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// One line of text in the rectangle with Qt alignment flags, transparent.
void DrawTextLine(QPainter &p, int left, int top, int right, int bottom, const QString &text,
                  int alignment);
