/*
 * Maps a window per mille point to picture per mille by undoing mirror, then rotation, then zoom;
 * MapViewRect maps both corners and reorders them.
 */
#include "core/ViewMapping.h"

#include "core/FrameJob.h"

#include <algorithm>

void MapViewPoint(int originX, int originY, int factor, int flags, POINT *point)
{
    if (!point)
        return;
    int x = point->x;
    int y = point->y;
    // The picture is mirrored last, so the mirror is undone first.
    if (flags & kMirrorLeftRight)
        x = 1000 - x;
    else if (flags & kMirrorUpDown)
        y = 1000 - y;

    // E.g. at 90 degrees window (1000, 0) becomes (0, 0).
    if (flags & kRotate90) {
        const int turnedX = y;
        y = 1000 - x;
        x = turnedX;
    } else if (flags & kRotate180) {
        x = 1000 - x;
        y = 1000 - y;
    } else if (flags & kRotate270) {
        const int turnedX = 1000 - y;
        y = x;
        x = turnedX;
    }

    // Scales down, then adds the origin: factor 4, origin 375, x 500 gives 375 + 125 = 500.
    // Percentages multiply in long long so x * 100 cannot overflow; factor 1 leaves the point
    // unchanged.
    if (factor >= 2 && factor <= 100) {
        x = originX + x / factor;
        y = originY + y / factor;
    } else if (factor > 100) {
        x = originX + static_cast<int>(static_cast<long long>(x) * 100 / factor);
        y = originY + static_cast<int>(static_cast<long long>(y) * 100 / factor);
    }
    point->x = x;
    point->y = y;
}

void MapViewRect(int originX, int originY, int factor, int flags, RECT *rect)
{
    if (!rect)
        return;
    POINT topLeft = {rect->left, rect->top};
    POINT bottomRight = {rect->right, rect->bottom};
    MapViewPoint(originX, originY, factor, flags, &topLeft);
    MapViewPoint(originX, originY, factor, flags, &bottomRight);
    rect->left = std::min(topLeft.x, bottomRight.x);
    rect->right = std::max(topLeft.x, bottomRight.x);
    rect->top = std::min(topLeft.y, bottomRight.y);
    rect->bottom = std::max(topLeft.y, bottomRight.y);
}
