// The user's view settings of one displayer: mirror flags, zoom factor and
// origin, pan, the mosaic being drawn, the stored mosaics, the right-click
// selection and the split mode. The UI thread changes them through the
// operations below while the drawing thread copies them into each FrameJob;
// every operation takes the object's own lock (a leaf lock: nothing is called
// out while it is held), so a picture always sees one consistent set.
//
// All x, y and rectangle arguments are per mille (0..1000) of the window as
// the user sees it; they are mapped to per mille of the picture with
// MapViewPoint / MapViewRect at the current origin, zoom factor and flags.
//
// Lifecycle: made with zoom off, no mosaics, no selection, flags 0; the
// settings survive the displayer's Free and Init.
#pragma once

#include "core/FrameJob.h"
#include "platform/wintypes.h"

#include <mutex>
#include <vector>

// Result codes shared with the displayer.
constexpr int kEffectsNoChange = 0x2FFE;

class FrameEffectsState
{
public:
    FrameEffectsState() = default;
    FrameEffectsState(const FrameEffectsState &) = delete;
    FrameEffectsState &operator=(const FrameEffectsState &) = delete;

    void SetMirrorMode(int flags);
    int MirrorMode() const;

    // Zoom towards the window point (x, y). A factor that is a multiple of 100
    // from 100 up is divided by 100; 1 or below turns the zoom off; 2..8 and
    // 101..799 are taken (8 when already 8 changes nothing); anything else is
    // ignored. The new origin centres the mapped point, clamped to the picture.
    // Always returns kEffectsNoChange (the export reports 0).
    int SetZoom(int x, int y, int factor);

    // Pan while zoomed. start != 0 begins a drag at the point (result 0; 1 when
    // the zoom is off); start == 0 ends an active drag and moves the stored
    // origin by the drag (result 0). A new start drops the earlier drag's shift.
    int SetOffsetStart(int start, int x, int y);
    // Moves the active drag to the point; result 0.
    int SetOffsetEnd(int x, int y);

    // The mosaic being drawn: both corners mapped and put in order. Result 0
    // when it is a valid rectangle (left < right and top < bottom), else 1.
    int SetMosaics(int left, int top, int right, int bottom);
    // Selects the first stored mosaic that holds the mapped point. Result 0
    // when one was hit, else 1 (selection -1).
    int SetRClickPt(int x, int y);
    // add != 0: stores the current mosaic when valid, then clears it.
    // add == 0: removes the selected stored mosaic; selection -1. Result 0.
    int UpdateMosaics(int add);

    void SplitScreen(int mode);

    // Copies every setting into the job (mirror flags, pan, zoom, origin, the
    // current mosaic and its flag, the stored list, cell size, right-click
    // point, selection, split mode). Reuses the job's list storage.
    void FillFrameJob(FrameJob &job) const;

    // Read-outs for the displayer and tests.
    int ZoomFactor() const;
    POINT ZoomOrigin() const;
    bool PanActive() const;
    std::vector<RECT> StoredMosaics() const;
    int SelectedMosaic() const;
    RECT CurrentMosaic(bool *valid) const;

private:
    POINT MapLocked(int x, int y) const;
    void EndPanLocked();

    mutable std::mutex m_lock;
    int m_mirrorFlags = 0;               // m_lock
    int m_zoomFactor = kZoomOff;         // m_lock
    int m_originX = 0;                   // m_lock
    int m_originY = 0;                   // m_lock
    int m_panActive = 0;                 // m_lock
    POINT m_panStart = {0, 0};           // m_lock
    POINT m_panCurrent = {0, 0};         // m_lock
    RECT m_currentMosaic = {0, 0, 0, 0}; // m_lock
    int m_currentMosaicValid = 0;        // m_lock
    std::vector<RECT> m_mosaics;         // m_lock
    POINT m_rightClick = {0, 0};         // m_lock
    int m_selectedMosaic = -1;           // m_lock
    int m_splitMode = 0;                 // m_lock
};
