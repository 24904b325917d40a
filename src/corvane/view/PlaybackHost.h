// The playback view's two outside partners: the main window (map, curves,
// thumbnail strip, full screen, status records) and the tools (conversion,
// capture, report, GPS export, clip marks, OSD lines 2 and 3). Both are
// optional: without them the calls that need them do nothing.
#pragma once

#include "clipturn_api.h"

#include <QImage>

class QObject;
class CDlgVideo;

class IPlaybackHost
{
public:
    virtual ~IPlaybackHost() = default;

    // Receiver of the layout-changed and channel-file messages.
    virtual QObject *GetMainWindow() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual bool IsMaximized() const = 0;
    virtual QImage GetVideoBackground() const = 0;
    // The modal system settings; true when confirmed.
    virtual bool ShowSystemSettings() = 0;

    // A recording opened: centre the map on its first position.
    virtual void CenterMapOnFirstGps(CDlgVideo *view) = 0;
    // Brings the Video tab up at once, its windows on the screen, so that the
    // engine's first pictures are drawn where they show.
    virtual void ShowVideoPanel() = 0;
    virtual void OnFileOpened(const FileInfo &info) = 0;
    virtual void OnPlayStopped() = 0;
    // The first pictures of an open are on the screen, or did not all come
    // in time: work that start-up put behind them can run.
    virtual void OnFirstPicturesShown() {}
    // Status records of the playing recording go here (engine threads).
    virtual BFrameCallBack GetStatusCallback() const = 0;
    virtual void *GetStatusUser() = 0;

    virtual void SelectPickerItem(int n) = 0;
    virtual void SetSensorDay(const FileInfo &info) = 0;
    virtual void ClearSensor() = 0;
    // A seek: the speed and I/O curves drop points after this second of the day.
    virtual void RemoveCurvesAfter(int secondOfDay) = 0;
    virtual void DeleteMapTrack() = 0;
};

class IPlaybackTools
{
public:
    virtual ~IPlaybackTools() = default;

    // Commands 1118 (conversion), 1119 (capture), 1120 (report), 1126 (GPS
    // export) and 1194 (clip mark).
    virtual void OnCommand(int id) = 0;
    virtual void ShowDriverOSD() = 0;
    virtual void ShowPlateOSD() = 0;
    virtual bool IsConverting() const = 0;
};
