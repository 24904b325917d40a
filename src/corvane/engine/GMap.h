// The map of the main window and of the report: one map of the map layer
// with at most one track and one vehicle.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QString>

struct KartuMap;

class CGMap
{
public:
    CGMap() = default;
    // Does not free the map: its owner calls FreeMap while the window lives.
    virtual ~CGMap() = default;
    CGMap(const CGMap &) = delete;
    CGMap &operator=(const CGMap &) = delete;

    // True when the map exists. parent: the window id of the host widget.
    bool InitMap(int mapType, uintptr_t parent, int zoom, const QString &longitude,
                 const QString &latitude, const QString &typeList);
    // The marker callback gets this wrapper as its context.
    void SetMapMarkerCB(void (*callback)(int, const char16_t *, int, int, void *));
    // Asks the layer with whatever handle is held.
    bool IsLoadComplete() const;
    // The map-type picker shows when "MapType.ini" offers more than one type.
    void ShowToolbar();
    void SetCenter(const QString &longitude, const QString &latitude);
    // Accepted and kept nowhere: the map layer takes no page address.
    void SetPageAddress(const QString &address) { Q_UNUSED(address); }
    void MoveWnd();
    void InsertTrack();
    void DeleteTrack();
    void DeleteVehicle();
    void FreeMap();

    // One accepted GPS sample of the main window.
    void UpdateVehicle(int id, const QString &name, const QString &longitude,
                       const QString &latitude, const QString &speed, int direction,
                       const GpsInfo *gps, const IoStatusInfo *status, const SYSTEMTIME &time,
                       const QString &driver);
    // The report's single vehicle.
    void ShowVehicle(int id, const QString &name, const QString &longitude, const QString &latitude,
                     const QString &speed, const QString &driver, int direction);
    // Up to three labelled lines (time, driver, state), one for each given value.
    static QString MakeBubble(const QString &time, const QString &driver, const QString &state);
    // The report's bubble: it has no time, so the driver and the speed.
    static QString MakeReportBubble(const QString &driver, const QString &speed);

    KartuMap *GetHandle() const { return m_pMap; }
    int GetTrackId() const { return m_nTrack; }
    int GetVehicleId() const { return m_nVehicle; }

private:
    // Steps of both vehicle updates: insert when new, move, select when new.
    bool EnsureVehicle(int id, const QString &name);
    void MoveVehicle(const QString &longitude, const QString &latitude, int direction,
                     const QString &speed, const QString &driver, const QString &bubble);

    KartuMap *m_pMap = nullptr;
    int m_nTrack = -1;
    int m_nVehicle = -1;
};
