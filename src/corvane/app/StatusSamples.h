// The status samples of the playing recording. On the engine's threads each
// status record is split into its GPS, G-sensor and I/O blocks, and copies of
// them are posted to the main window. On the main thread the samples feed the
// speed, I/O and G-sensor curves, give speed, unit and direction to the
// playback view, and move the vehicle on the map; the map work happens at most
// once per [MAP] CARTIMEOUT milliseconds, the curves take every sample.
//
// The main window owns one and hands it the sample messages it receives.
#pragma once

#include "clipturn_api.h"
#include "platform/wintypes.h"

#include <QString>
#include <functional>
#include <optional>

class CDlgCurve;
class CDlgVideo;
class CGMap;
class QEvent;
class QObject;

class CStatusSamples
{
public:
    using TickSource = std::function<DWORD()>;

    // The map throttle starts at the tick of construction.
    explicit CStatusSamples(TickSource tick = nullptr);

    void SetCurves(CDlgCurve *curves) { m_pCurves = curves; }
    void SetView(CDlgVideo *view) { m_pView = view; }
    void SetMap(CGMap *map) { m_pMap = map; }
    // Shows the view's I/O alarm and status OSD lines for a status sample.
    void SetStatusLines(std::function<void(const IoStatusInfo &)> show)
    {
        m_showStatusLines = std::move(show);
    }

    // The engine's status-record callback; user is the QObject that receives
    // the sample messages (the main window). Engine threads.
    static void StatusRecordProc(int channel, const GpsStatusRecord *record, int length,
                                 uint32_t timeLow, uint32_t timeHigh, void *user);
    // Posts a copy of each block of the record that lies wholly within its
    // length bytes: a GPS block only with a fix, a G-sensor block only with a
    // scale. A block cut off by the length ends the record. Any thread.
    static void PostStatusRecord(QObject *receiver, const GpsStatusRecord *record, int length,
                                 INT64 stamp);

    // Handles a GPS, G-sensor or I/O sample message; false for any other event.
    bool HandleSample(const QEvent *event);
    void OnGpsSample(const GpsInfo &gps, INT64 stamp);
    void OnSensorSample(const GSensorInfo &sensor, INT64 stamp);
    void OnStatusSample(const IoStatusInfo &status, INT64 stamp);

    // The map layer has started: the position that came before it shows now.
    void OnMapStarted();

    // A search starts: no I/O status is known (first byte 0xFF).
    void ResetIoStatus();

    short GetLastSpeed() const { return m_nLastSpeed; }
    int GetLastSpeedUnit() const { return m_nLastSpeedUnit; }
    const IoStatusInfo &GetLastIoStatus() const { return m_lastIoStatus; }

private:
    void UpdateMapPosition(const GpsInfo &gps);
    void UpdateMapVehicle(const QString &longitude, const QString &latitude, const GpsInfo &gps);
    void SetMapCentre(const QString &longitude, const QString &latitude);

    TickSource m_tick;
    CDlgCurve *m_pCurves = nullptr;
    CDlgVideo *m_pView = nullptr;
    CGMap *m_pMap = nullptr;
    std::function<void(const IoStatusInfo &)> m_showStatusLines;
    short m_nLastSpeed = 0; // GpsInfo speed field, hundredths of the unit
    int m_nLastSpeedUnit = 0;
    DWORD m_dwLastMapTick = 0;
    IoStatusInfo m_lastIoStatus{};
    // The last position due on the map while the map was not started yet.
    std::optional<GpsInfo> m_unmappedGps;
};
