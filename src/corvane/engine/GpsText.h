// Texts made from status records: speed with its unit, position (corrected
// for the map when the settings ask), compass direction, alarm event names
// and the HTML bubble shown beside the vehicle on the map.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QString>

// Eight sectors of 45 degrees, sector 0 centred on north.
int DirectionSector(int course);
QString DirectionText(int course);
// speed in tenths of the unit: "123.4 km/h", " mp/h" for unit 2, " kn" for 3.
QString FormatSpeed(int speedTenths, int unit);
// 0 without a fix (texts untouched); else 1 and "%.07f" texts.
int FormatGpsPosition(const GpsInfo *gps, QString &longitude, QString &latitude);
// The name of an alarm event; inputName is the configured name of an input.
QString EventTypeName(int code, const QString &inputName);
QString EventTypeNameA(int code, const char *inputName);
// The vehicle bubble: six labelled lines. Texts from record files are escaped.
QString MakeStatusBubble(const GpsInfo *gps, const IoStatusInfo *status, const SYSTEMTIME &time,
                         const QString &driver);
