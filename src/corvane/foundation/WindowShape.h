// Window placement and rounded window masks.
#pragma once

#include <QRect>

class QWidget;

// The rectangle a window takes in the box (right/bottom exclusive): mode 1 the
// box itself; mode 2 16:9, mode 3 4:3, any other mode the box's own ratio,
// as large as fits and centred. An empty rectangle for an empty box.
QRect KeepAspectRect(int left, int top, int right, int bottom, int mode);
// Moves the window there and repaints it; nothing for a null window or an empty box.
void MoveWindowKeepAspect(QWidget *window, int left, int top, int right, int bottom, int mode);

// Shapes the window to a rounded rectangle (corner ellipse width x height).
void SetWindowRoundRegion(QWidget *window, int left, int top, int right, int bottom,
                          int cornerWidth, int cornerHeight);
// The same over the window's whole client area.
void SetClientRoundRegion(QWidget *window, int cornerWidth, int cornerHeight);
