// Mapping of the user's points from per mille of the window, as seen, to per
// mille of the picture, undoing mirror, rotation and zoom in that order (the
// reverse of the order in which the frame effects apply them).
#pragma once

#include "platform/wintypes.h"

// (originX, originY): top-left of the visible part, per mille of the picture;
// factor: zoom factor (1, 2..8, 101..799); flags: mirror flags.
void MapViewPoint(int originX, int originY, int factor, int flags, POINT *point);

// Maps both corners and puts them back in order (left <= right, top <= bottom),
// since a mirror or a turn swaps them.
void MapViewRect(int originX, int originY, int factor, int flags, RECT *rect);
