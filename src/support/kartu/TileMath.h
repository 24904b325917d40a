// Web-Mercator arithmetic of 256-pixel XYZ tiles.
#pragma once

#include <QPointF>

namespace kartu
{

constexpr int kTileSize = 256;
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 19;
constexpr double kMaxLatitude = 85.05112878;

// World pixel of a coordinate at zoom (the world is 256 x 2^zoom pixels wide).
QPointF ProjectToWorld(double longitude, double latitude, int zoom);
// Longitude (x) and latitude (y) of a world pixel.
QPointF WorldToCoordinate(const QPointF &world, int zoom);
int ClampZoom(int zoom);
// Tiles per side at zoom.
int TileCount(int zoom);

} // namespace kartu
