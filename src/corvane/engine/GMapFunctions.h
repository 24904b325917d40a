// Free functions over the map layer: the map-type list the toolbar offers,
// the map's language, and the coordinate corrections for the map.
#pragma once

#include <QString>

// The VALUEs of "MapType.ini" as "%d" joined by ","; "0,1,3" without entries.
QString GetMapTypeList();
// Hands the language's name to the map layer when it has one.
void InitMapLanguage();
int FixGpsPosition(double longitude, double latitude, double *outLongitude, double *outLatitude);
int ConvertGpsPosition(int kind, double longitude, double latitude, int mode, double *outLongitude,
                       double *outLatitude);
