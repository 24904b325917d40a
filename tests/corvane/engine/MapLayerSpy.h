// What the program's map wrappers ask of the map layer. The engine tests link
// with the linker's --wrap of these names: the track and vehicle calls are
// counted and passed on to the layer; the two coordinate corrections are
// replaced by stand-ins that move the coordinates (the layer's own give them
// back unchanged), so a test sees which correction ran.
#pragma once

struct MapLayerCalls {
    int deleteTrack = 0;
    int selectVehicle = 0;
    int fix = 0;
    int convert = 0;
    int convertKind = -1;
    int convertMode = -1;
};

// Reset by the tests that read it.
MapLayerCalls &MapLayerSpy();

// The stand-ins' shifts in degrees (longitude, latitude).
constexpr double kFixShiftLon = 0.001;
constexpr double kFixShiftLat = 0.002;
constexpr double kConvertShiftLon = 0.01;
constexpr double kConvertShiftLat = -0.02;
