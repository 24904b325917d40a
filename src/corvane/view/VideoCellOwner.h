// What a video cell asks of the playback view that owns it.
#pragma once

#include "reelfmt_api.h"

#include <QImage>

class IVideoCellOwner
{
public:
    virtual ~IVideoCellOwner() = default;

    virtual bool IsOpen() const = 0;
    // The engine's picture size of a channel; false while it reports none.
    virtual bool GetChannelVideoSize(int channel, int *width, int *height) = 0;
    // Zoom and pan of a channel's picture (thousandths of the picture).
    virtual void SetZoom(int channel, int x, int y, int percent) = 0;
    virtual void SetOffsetStart(int channel, int on, int x, int y) = 0;
    virtual void SetOffsetEnd(int channel, int x, int y) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsMirrored(int channel) const = 0;
    virtual bool AreAllMirrored() const = 0;
    // The record that plays (or was asked for last); null with an empty list.
    virtual const FileGroupEx *GetCurrentRecord() const = 0;
    // The empty cell's picture ("video_bk.jpg").
    virtual QImage GetVideoBackground() const = 0;

    virtual void SelectCell(int n) = 0;
    virtual void OnCellDblClk(int n) = 0;
    virtual void ToggleMirror(int n) = 0;
    virtual void ToggleMirrorAll() = 0;
    virtual void RefitCells() = 0;
    // A view window the engine draws into was uncovered: the engine draws
    // its picture again (the window system keeps nothing of it).
    virtual void RedrawPictures() = 0;
    virtual void SetLayout1() = 0;
    virtual void SetLayout4() = 0;
    virtual void SetLayout9() = 0;
    virtual void ShowConfigDialog() = 0;
    virtual void ToggleFullScreen() = 0;
    // The layout of the main window depends on a setting that changed.
    virtual void NotifyLayoutChanged() = 0;
    virtual void PostDeleteChannelFile(int command) = 0;
    virtual void PostCopyChannelFile(int command) = 0;
};
