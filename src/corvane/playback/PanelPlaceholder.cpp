/*
 * Fills the whole widget light grey and draws a rounded grey frame along its edge each time it is
 * painted.
 */
#include "corvane/playback/PanelPlaceholder.h"

#include "corvane/foundation/DrawHelpers.h"

#include <QPainter>

CPanelPlaceholder::CPanelPlaceholder(QWidget *parent) : QWidget(parent)
{
}

void CPanelPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FillSolidRect(p, 0, 0, width(), height(), RGB(242, 242, 242));
    DrawRoundRectFrame(p, 0, 0, width(), height(), 8, 8, RGB(127, 127, 127));
}
