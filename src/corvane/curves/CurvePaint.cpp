/*
 * Draws the marker on a curve's newest point and single transparent lines of text.
 */
#include "corvane/curves/CurvePaint.h"

#include "corvane/foundation/DrawHelpers.h"

#include <QPainter>

void DrawPointMarker(QPainter &p, int x, int y)
{
    // save and restore keep the grey pen from carrying into the caller's later drawing.
    p.save();
    p.setPen(ColorFromRef(kCurveGridColour));
    FillRoundRect(p, x - 4, y - 4, x + 4, y + 4, 6, 6, RGB(100, 140, 250));
    p.restore();
}

void DrawTextLine(QPainter &p, int left, int top, int right, int bottom, const QString &text,
                  int alignment)
{
    // An empty text draws nothing.
    if (text.isEmpty())
        return;
    p.drawText(RectFromEdges(left, top, right, bottom), alignment | Qt::TextSingleLine, text);
}
