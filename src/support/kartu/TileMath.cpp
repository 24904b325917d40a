/*
 * Converts between WGS-84 degrees and Web-Mercator world pixels, where each side of the world is
 * 256 × 2^zoom pixels and zoom is first clamped to 1..19.
 */
#include "TileMath.h"

#include <algorithm>
#include <cmath>

namespace kartu
{

int ClampZoom(int zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int TileCount(int zoom)
{
    // Zoom 0 counts as 1, giving 2; zoom 25 counts as 19.
    return 1 << ClampZoom(zoom);
}

QPointF ProjectToWorld(double longitude, double latitude, int zoom)
{
    const double size = static_cast<double>(kTileSize) * TileCount(zoom);
    // Clamping keeps y finite; for example, at zoom 1 the point (0, 0) gives (256, 256), the
    // centre of a 512-pixel world.
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * size;
    return QPointF(x, y);
}

QPointF WorldToCoordinate(const QPointF &world, int zoom)
{
    const double size = static_cast<double>(kTileSize) * TileCount(zoom);
    const double longitude = world.x() / size * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * world.y() / size;
    const double latitude = 180.0 / M_PI * std::atan(std::sinh(n));
    return QPointF(longitude, latitude);
}

} // namespace kartu
