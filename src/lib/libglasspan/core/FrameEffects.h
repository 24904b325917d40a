// The software frame effects of the GL displayer: a decoded picture goes
// through mosaics, zoom with pan, rotation and mirror into a YV12 surface.
// Each stage reads one work buffer and writes the other; nothing is allocated
// per picture. All functions are pure and may run on any thread; a job must
// not be shared between threads while it is processed.
#pragma once

#include "core/FrameJob.h"
#include "platform/wintypes.h"

// Runs the whole pipeline (CopyPlanes, PixelateMosaics, ApplyZoom,
// ApplyRotation, ApplyMirror) and copies the result into job.surface in one
// piece of FrameSurfaceBytes bytes. Returns false, touching nothing, when the
// job is not usable: a null plane or buffer, a size that is not positive, a
// pitch below the width, a stride below its plane's width, or work buffers or
// a surface smaller than FrameSurfaceBytes (allocate FrameWorkBufferBytes).
bool ProcessFrameJob(const FrameJob &job);

// Source and destination rectangles for presenting the surface in the window.
// source = (0, 0, width, height). The destination is empty (present the whole
// picture over the whole client area) unless keep-aspect is set, the window
// exists and its client area is not empty; then it is the largest centred
// rectangle of the picture's shape (turned by 90 or 270 degrees when those
// flags are set), with integer margins.
void ComputePresentRects(const FrameJob &job, RECT *source, RECT *destination);

// The stages, for tests and for callers that need one step. They assume a job
// that ProcessFrameJob would accept. Each writes every sample of the planes it
// produces; buffers hold the surface layout (Y at pitch P, then V and U at
// pitch P / 2).
void CopyPlanes(const FrameJob &job, uint8_t *work);
void PixelateMosaics(const FrameJob &job, uint8_t *work);
// rect in picture pixels, clipped to the picture by the caller.
void PixelateRect(const FrameJob &job, uint8_t *work, const RECT &rect);
// Each stage chooses its operation from the job: zoom factor above 100 ->
// ZoomPercent, 2..100 -> ZoomInteger; rotation 0x04 -> Rotate90, else 0x02 ->
// Rotate180, else 0x08 -> Rotate270; mirror 0x01 -> MirrorLeftRight, else
// 0x10 -> MirrorUpDown. They return true when they wrote dst (false: nothing
// to do at these settings, dst untouched).
bool ApplyZoom(const FrameJob &job, const uint8_t *src, uint8_t *dst);
bool ApplyRotation(const FrameJob &job, const uint8_t *src, uint8_t *dst);
bool ApplyMirror(const FrameJob &job, const uint8_t *src, uint8_t *dst);

// The operations, each from a whole YV12 picture src to dst (both laid out
// as the surface). Zooms take nearest samples, integer: source (y0 + r / f,
// x0 + c / f); percentage: (y0 + r * 100 / p, x0 + c * 100 / p); the origin is
// EffectiveZoomOrigin and source indexes are clamped to the plane. The turns
// by 90 and 270 degrees stretch the turned picture back into width x height
// with s = width / height as a double, in every plane.
void ZoomInteger(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void ZoomPercent(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void Rotate90(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void Rotate180(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void Rotate270(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void MirrorLeftRight(const FrameJob &job, const uint8_t *src, uint8_t *dst);
void MirrorUpDown(const FrameJob &job, const uint8_t *src, uint8_t *dst);

// The visible origin for this picture: the stored one, shifted by the pan
// while a pan is active, clamped to 0..1000 - span.
POINT EffectiveZoomOrigin(const FrameJob &job);
