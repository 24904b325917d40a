// What the map draws over its tiles: tracks and vehicles.
#pragma once

#include <QPointF>
#include <QString>
#include <vector>

struct MapTrack {
    // Points as fractions of the world (0..1 on both axes), projected once.
    std::vector<QPointF> points;
    size_t drawn = 0; // points shown; the rest wait for the next draw call
};

struct MapVehicle {
    QString name;
    QPointF world; // fraction of the world
    bool placed = false;
    int direction = 0; // sector 0..7, 0 north, clockwise
    QString speed;
    QString driver;
    QString bubble;
};

// Fraction of the world of a coordinate (zoom-free).
QPointF WorldFraction(double longitude, double latitude);
