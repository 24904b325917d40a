// Free drawing and layout helpers shared by every skinned window.
#pragma once

#include "platform/wintypes.h"

#include <QRegion>
#include <QString>
#include <QVariant>
#include <initializer_list>

class QComboBox;
class QPainter;
class QWidget;

// Solid fill of rect.
void FillRectColor(QPainter *painter, const RECT *rect, COLORREF color);
// A 1-pixel line from one point towards the other; the end point is not drawn.
void DrawLineColor(QPainter *painter, POINT from, POINT to, COLORREF color);
// Vertical gradient: the top row in top, the bottom row in bottom.
// Nothing for a null painter or an empty rect.
void FillGradientV(QPainter *painter, const RECT *rect, COLORREF top, COLORREF bottom);

// Places the controls as one row along the parent's bottom (margin 12).
void CenterCtrlsAtBottom(QWidget *parent, std::initializer_list<QWidget *> controls);
// Gap 30 for two controls, 15 for three, 5 otherwise; nothing moves when the
// row does not fit into the parent.
void CenterCtrlsRow(QWidget *const *controls, int count, QWidget *parent, int bottomMargin);
// Moves the window to (x, y) in its parent's coordinates keeping its size.
void MoveWindowTo(int x, int y, QWidget *window);

void ComboInsertItem(QComboBox *combo, int index, const QString &text, qlonglong itemData);
void ComboAddItem(QComboBox *combo, const QString &text, qlonglong itemData);
// Index of the first item whose data equals value (selected when select), or -1.
int ComboFindItemData(QComboBox *combo, qlonglong value, BOOL select);

// The region of the rectangle (right and bottom exclusive) with rounded
// corners of cornerWidth x cornerHeight.
QRegion MakeRoundRectRegion(int left, int top, int right, int bottom, int cornerWidth,
                            int cornerHeight);
// The window's shape becomes its client rectangle, one pixel larger to the
// right and bottom, with 6 x 6 corners.
void ApplyRoundRegion(QWidget *window);
