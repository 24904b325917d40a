// What the video panel needs from the main window around it.
#pragma once

class CGMap;
class QObject;
class QRect;

class IPanelVideoOwner
{
public:
    virtual ~IPanelVideoOwner() = default;

    // Leaves full screen or closes; true when the key was used.
    virtual bool OnEscape() = 0;
    // Receiver of the keys the panel does not use itself.
    virtual QObject *GetKeyReceiver() = 0;
    // The top bar's File and Video tabs in global coordinates; false while
    // the top bar is hidden.
    virtual bool GetTabRects(QRect *fileTab, QRect *videoTab) const = 0;
    // The map shown in the panel's map frame (may be null).
    virtual CGMap *GetMap() = 0;
};
