/*
 * Keeps the user's view settings behind one mutex and turns every window-space input into picture
 * per mille through MapLocked before storing it. Zoom and pan share the origin: SetZoom centres it
 * on the mapped point, SetOffsetStart and SetOffsetEnd record a drag, and ending the drag folds
 * (start - current) into the origin. Mosaics pass through a current rectangle set by SetMosaics,
 * kept by UpdateMosaics(1), chosen by SetRClickPt and dropped by UpdateMosaics(0). FillFrameJob
 * copies the whole set under the same lock.
 */
#include "core/FrameEffectsState.h"

#include "core/ViewMapping.h"

#include <algorithm>

namespace
{

// True exactly for the factors SetZoom can store besides off: 2..8 and 101..799.
bool ZoomIsOn(int factor)
{
    return (factor >= 2 && factor <= kZoomIntegerMax) ||
           (factor >= kZoomPercentMin && factor <= kZoomPercentMax);
}

// Points come per mille of the window; anything far outside is held to a
// range where the mapping and origin arithmetic cannot overflow.
int HoldNear(int value)
{
    constexpr int kFar = 1000000;
    return std::clamp(value, -kFar, kFar);
}

// Takes long long so origin plus drag shift is clamped before narrowing; e.g. factor 4 gives span
// 250, so the origin stays in 0..750, and span 1000 allows only 0.
int ClampOrigin(long long value, int span)
{
    return static_cast<int>(std::clamp<long long>(value, 0, 1000 - span));
}

} // namespace

// The caller already holds m_lock; maps with the current origin, factor and flags.
POINT FrameEffectsState::MapLocked(int x, int y) const
{
    POINT point = {HoldNear(x), HoldNear(y)};
    MapViewPoint(m_originX, m_originY, m_zoomFactor, m_mirrorFlags, &point);
    return point;
}

void FrameEffectsState::SetMirrorMode(int flags)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_mirrorFlags = flags;
}

int FrameEffectsState::MirrorMode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mirrorFlags;
}

int FrameEffectsState::SetZoom(int x, int y, int factor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // 200 becomes 2 and 300 becomes 3, while 250 stays a percentage; 100 becomes 1 and so turns
    // the zoom off.
    if (factor >= 100 && factor % 100 == 0)
        factor /= 100;
    if (factor <= 1) {
        // Origin 0 is the only value ClampOrigin allows at span 1000.
        m_zoomFactor = kZoomOff;
        m_originX = 0;
        m_originY = 0;
        return kEffectsNoChange;
    }
    if (factor > kZoomIntegerMax && (factor < kZoomPercentMin || factor > kZoomPercentMax))
        return kEffectsNoChange;
    // Without this early return a repeated zoom at 8 would move the origin to the new point.
    if (factor == kZoomIntegerMax && m_zoomFactor == kZoomIntegerMax)
        return kEffectsNoChange;
    const int span = ZoomSpan(factor);
    // Mapped with the old origin and factor, so it is the picture point under the cursor; e.g.
    // zoom off, point (500, 500), factor 4: span 250, origin (375, 375).
    const POINT mapped = MapLocked(x, y);
    m_originX = ClampOrigin(mapped.x - span / 2, span);
    m_originY = ClampOrigin(mapped.y - span / 2, span);
    m_zoomFactor = factor;
    return kEffectsNoChange;
}

// Dragging right (current > start) lowers the origin, so the picture follows the pointer; e.g.
// origin 300, start 500, current 560 gives 240.
void FrameEffectsState::EndPanLocked()
{
    const int span = ZoomSpan(m_zoomFactor);
    m_originX =
        ClampOrigin(static_cast<long long>(m_originX) + m_panStart.x - m_panCurrent.x, span);
    m_originY =
        ClampOrigin(static_cast<long long>(m_originY) + m_panStart.y - m_panCurrent.y, span);
    m_panActive = 0;
}

int FrameEffectsState::SetOffsetStart(int start, int x, int y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (start) {
        if (!ZoomIsOn(m_zoomFactor))
            return 1;
        const POINT mapped = MapLocked(x, y);
        m_panActive = start;
        m_panStart = mapped;
        m_panCurrent = mapped;
        return 0;
    }
    // An end without an active drag leaves the origin alone.
    if (m_panActive)
        EndPanLocked();
    return 0;
}

int FrameEffectsState::SetOffsetEnd(int x, int y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_panActive)
        m_panCurrent = MapLocked(x, y);
    return 0;
}

int FrameEffectsState::SetMosaics(int left, int top, int right, int bottom)
{
    std::lock_guard<std::mutex> guard(m_lock);
    RECT rect = {HoldNear(left), HoldNear(top), HoldNear(right), HoldNear(bottom)};
    MapViewRect(m_originX, m_originY, m_zoomFactor, m_mirrorFlags, &rect);
    m_currentMosaic = rect;
    // MapViewRect has already ordered the corners, so only a zero width or height is invalid; the
    // rectangle is stored either way.
    m_currentMosaicValid = (rect.left < rect.right && rect.top < rect.bottom) ? 1 : 0;
    return m_currentMosaicValid ? 0 : 1;
}

int FrameEffectsState::SetRClickPt(int x, int y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rightClick = MapLocked(x, y);
    // Cleared first so a miss leaves no stale selection; the first stored rectangle that holds the
    // point wins, right and bottom edges excluded.
    m_selectedMosaic = -1;
    for (size_t i = 0; i < m_mosaics.size(); ++i) {
        const RECT &r = m_mosaics[i];
        if (r.left <= m_rightClick.x && m_rightClick.x < r.right && r.top <= m_rightClick.y &&
            m_rightClick.y < r.bottom) {
            m_selectedMosaic = static_cast<int>(i);
            break;
        }
    }
    return m_selectedMosaic >= 0 ? 0 : 1;
}

int FrameEffectsState::UpdateMosaics(int add)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (add) {
        // An invalid current mosaic is dropped, but still cleared.
        if (m_currentMosaicValid)
            m_mosaics.push_back(m_currentMosaic);
        m_currentMosaic = {0, 0, 0, 0};
        m_currentMosaicValid = 0;
    } else {
        // The range check keeps a stale or -1 selection from erasing anything.
        if (m_selectedMosaic >= 0 && m_selectedMosaic < static_cast<int>(m_mosaics.size()))
            m_mosaics.erase(m_mosaics.begin() + m_selectedMosaic);
        m_selectedMosaic = -1;
    }
    return 0;
}

void FrameEffectsState::SplitScreen(int mode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_splitMode = mode;
}

void FrameEffectsState::FillFrameJob(FrameJob &job) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    job.mirrorFlags = m_mirrorFlags;
    job.panActive = m_panActive;
    job.panStartX = m_panStart.x;
    job.panStartY = m_panStart.y;
    job.panCurrentX = m_panCurrent.x;
    job.panCurrentY = m_panCurrent.y;
    job.zoomFactor = m_zoomFactor;
    job.originX = m_originX;
    job.originY = m_originY;
    job.currentMosaic = m_currentMosaic;
    job.currentMosaicValid = m_currentMosaicValid;
    // assign reuses the job's existing capacity.
    job.mosaics.assign(m_mosaics.begin(), m_mosaics.end());
    job.mosaicCellWidth = kMosaicCell;
    job.mosaicCellHeight = kMosaicCell;
    job.rightClickPoint = m_rightClick;
    job.selectedMosaic = m_selectedMosaic;
    job.splitMode = m_splitMode;
}

int FrameEffectsState::ZoomFactor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_zoomFactor;
}

POINT FrameEffectsState::ZoomOrigin() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_originX, m_originY};
}

bool FrameEffectsState::PanActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_panActive != 0;
}

std::vector<RECT> FrameEffectsState::StoredMosaics() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so no reference into the locked data escapes.
    return m_mosaics;
}

int FrameEffectsState::SelectedMosaic() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_selectedMosaic;
}

RECT FrameEffectsState::CurrentMosaic(bool *valid) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (valid)
        *valid = m_currentMosaicValid != 0;
    return m_currentMosaic;
}
