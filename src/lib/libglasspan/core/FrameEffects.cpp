/*
 * Builds each displayed frame from a YV12 source. ProcessFrameJob checks the job, copies the three
 * planes into the first work buffer, and pixelates the mosaic rectangles there. Zoom, rotation and
 * mirroring then follow in that order; each reads one work buffer, writes the other, and the
 * buffers swap only when the step ran. The latest result is copied whole into the surface. Within
 * every buffer PlanesOf lays out Y, then V, then U, at the surface pitch for Y and half of it for
 * chroma. ComputePresentRects separately gives the source and letterboxed destination rectangles
 * for showing the surface.
 */
#include "core/FrameEffects.h"

#include <algorithm>
#include <cstring>

namespace
{

// One plane of a YV12 picture inside a buffer.
struct PlaneView {
    uint8_t *data;
    int pitch;
    int width;
    int height;
};
struct ConstPlaneView {
    const uint8_t *data;
    int pitch;
    int width;
    int height;
};

// The three planes of a YV12 picture at pitch P inside a buffer: Y, then V,
// then U.
struct Yv12Planes {
    PlaneView y, v, u;
};

Yv12Planes PlanesOf(uint8_t *base, const FrameJob &job)
{
    // Example: pitch 640 and a 640x480 picture. Y takes 307200 bytes, V starts there with pitch
    // 320 and 320x240 samples, and U starts 76800 bytes later at 384000. An odd width or height
    // loses its last chroma column or row to the division.
    const int pitch = job.surfacePitch;
    const int chromaPitch = pitch / 2;
    const int chromaWidth = job.width / 2;
    const int chromaHeight = job.height / 2;
    Yv12Planes planes;
    planes.y = {base, pitch, job.width, job.height};
    uint8_t *v = base + static_cast<size_t>(pitch) * job.height;
    planes.v = {v, chromaPitch, chromaWidth, chromaHeight};
    planes.u = {v + static_cast<size_t>(chromaPitch) * chromaHeight, chromaPitch, chromaWidth,
                chromaHeight};
    return planes;
}

ConstPlaneView AsConst(const PlaneView &p)
{
    return {p.data, p.pitch, p.width, p.height};
}

inline uint8_t *Row(const PlaneView &p, int row)
{
    return p.data + static_cast<ptrdiff_t>(row) * p.pitch;
}
inline const uint8_t *Row(const ConstPlaneView &p, int row)
{
    return p.data + static_cast<ptrdiff_t>(row) * p.pitch;
}

inline int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

void CopyPlane(const ConstPlaneView &src, const PlaneView &dst)
{
    // Only width bytes of each row are copied, so any padding up to the pitch keeps what the
    // buffer held.
    for (int row = 0; row < dst.height; ++row)
        std::memcpy(Row(dst, row), Row(src, row), static_cast<size_t>(dst.width));
}

// Every sample of the rectangle takes the source sample at the top-left
// corner of its cell (cells on the plane's grid from its top-left corner).
void PixelatePlane(const ConstPlaneView &src, const PlaneView &dst, int left, int top, int right,
                   int bottom, int cellWidth, int cellHeight)
{
    // The rectangle is cut to the plane, so a mosaic reaching past an edge stops there.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, dst.width);
    bottom = std::min(bottom, dst.height);
    for (int row = top; row < bottom; ++row) {
        // Cells lie on the plane's grid, not the rectangle's. With cells of 16, column 37 reads
        // column 32, so a read never lies right of or below the sample written.
        const uint8_t *cellRow = Row(src, row / cellHeight * cellHeight);
        uint8_t *out = Row(dst, row);
        for (int col = left; col < right; ++col)
            out[col] = cellRow[col / cellWidth * cellWidth];
    }
}

// Nearest-sample zoom of one plane: output (r, c) takes source
// (y0 + r * num / den, x0 + c * num / den), clamped to the plane so that a
// view at the pan limit never reads past the last row or column. Columns go
// in blocks whose source indexes are computed once, on the stack; output rows
// that come from the same source row as the row above are copies of it.
void ZoomPlane(const ConstPlaneView &src, const PlaneView &dst, int x0, int y0, int num, int den)
{
    // The index table is on the stack, so wide planes are done in blocks of 1024 columns, each
    // block making a pass over all rows.
    constexpr int kBlockColumns = 1024;
    int sourceColumn[kBlockColumns];
    const int lastRow = src.height - 1;
    const int lastCol = src.width - 1;
    const auto step = [num, den](int index) {
        // The 64-bit product avoids overflow. With num 1, den 2 and x0 100, output columns 0, 1
        // and 2 read source columns 100, 100 and 101.
        return static_cast<int>(static_cast<long long>(index) * num / den);
    };
    for (int c0 = 0; c0 < dst.width; c0 += kBlockColumns) {
        const int columns = std::min(kBlockColumns, dst.width - c0);
        for (int k = 0; k < columns; ++k)
            sourceColumn[k] = Clamp(x0 + step(c0 + k), 0, lastCol);
        int previousRow = -1;
        for (int r = 0; r < dst.height; ++r) {
            const int sourceRow = Clamp(y0 + step(r), 0, lastRow);
            uint8_t *out = Row(dst, r) + c0;
            // A row that repeats the previous source row copies the block just written above it
            // instead of gathering again. Row 0 never does, because previousRow starts at -1.
            if (sourceRow == previousRow) {
                std::memcpy(out, out - dst.pitch, static_cast<size_t>(columns));
                continue;
            }
            const uint8_t *in = Row(src, sourceRow);
            for (int k = 0; k < columns; ++k)
                out[k] = in[sourceColumn[k]];
            previousRow = sourceRow;
        }
    }
}

// Turns by 90 (by90 false: 270) degrees, stretched back into the plane's own
// shape with the picture's ratio s = width / height: output (i, j) reads
// source row floor(j / s) from the bottom (90) or top (270) and column
// floor(s * i) from the left (90) or right (270). Both values are never
// negative, so truncation is the floor. Output rows go in blocks so that the
// columns of a block are computed once, on the stack.
void RotatePlane(const ConstPlaneView &src, const PlaneView &dst, double s, bool by90)
{
    // Each block fixes up to 512 output rows, and across holds their source columns. Every output
    // column then fills that block's rows down the pitch.
    constexpr int kBlockRows = 512;
    int across[kBlockRows];
    const int lastRow = src.height - 1;
    const int lastCol = src.width - 1;
    for (int i0 = 0; i0 < dst.height; i0 += kBlockRows) {
        const int rows = std::min(kBlockRows, dst.height - i0);
        for (int k = 0; k < rows; ++k) {
            // Example 640x480, s = 4/3: output row 479 reads column floor(638.67) = 638, and
            // output column 639 reads row floor(479.25) = 479. For 270 degrees the column counts
            // from the right.
            const int column = Clamp(static_cast<int>(s * (i0 + k)), 0, lastCol);
            across[k] = by90 ? column : lastCol - column;
        }
        for (int j = 0; j < dst.width; ++j) {
            const int down = Clamp(static_cast<int>(j / s), 0, lastRow);
            const uint8_t *in = Row(src, by90 ? lastRow - down : down);
            uint8_t *out = dst.data + static_cast<ptrdiff_t>(i0) * dst.pitch + j;
            for (int k = 0; k < rows; ++k)
                out[static_cast<ptrdiff_t>(k) * dst.pitch] = in[across[k]];
        }
    }
}

void Rotate180Plane(const ConstPlaneView &src, const PlaneView &dst)
{
    for (int i = 0; i < dst.height; ++i) {
        // Rows are read from the bottom and each row from its right end.
        const uint8_t *in = Row(src, src.height - 1 - i);
        uint8_t *out = Row(dst, i);
        for (int j = 0; j < dst.width; ++j)
            out[j] = in[src.width - 1 - j];
    }
}

void MirrorLeftRightPlane(const ConstPlaneView &src, const PlaneView &dst)
{
    for (int i = 0; i < dst.height; ++i) {
        const uint8_t *in = Row(src, i);
        uint8_t *out = Row(dst, i);
        for (int j = 0; j < dst.width; ++j)
            out[j] = in[src.width - 1 - j];
    }
}

void MirrorUpDownPlane(const ConstPlaneView &src, const PlaneView &dst)
{
    for (int i = 0; i < dst.height; ++i)
        std::memcpy(Row(dst, i), Row(src, src.height - 1 - i), static_cast<size_t>(dst.width));
}

template <typename PlaneFn>
void ForEachPlane(const FrameJob &job, const uint8_t *src, uint8_t *dst, PlaneFn fn)
{
    // The cast only lets the source share PlanesOf; the source planes are passed on as read-only
    // views.
    const Yv12Planes in = PlanesOf(const_cast<uint8_t *>(src), job);
    const Yv12Planes out = PlanesOf(dst, job);
    fn(AsConst(in.y), out.y);
    fn(AsConst(in.v), out.v);
    fn(AsConst(in.u), out.u);
}

bool JobIsUsable(const FrameJob &job)
{
    const int w = job.width;
    const int h = job.height;
    // The pitch must hold a luma row and each source stride a row of its plane. The work buffers
    // and the surface must hold FrameSurfaceBytes for this height and pitch.
    if (w <= 0 || h <= 0 || job.surfacePitch < w)
        return false;
    if (!job.srcY || !job.srcU || !job.srcV || !job.workBuffer1 || !job.workBuffer2 || !job.surface)
        return false;
    if (job.srcYStride < w || job.srcUStride < w / 2 || job.srcVStride < w / 2)
        return false;
    const size_t need = FrameSurfaceBytes(h, job.surfacePitch);
    return job.workBufferBytes >= need && job.surfaceBytes >= need;
}

int CellSize(int value)
{
    // A zero or negative cell size falls back to kMosaicCell, so PixelatePlane never divides by
    // zero.
    return value > 0 ? value : kMosaicCell;
}

} // namespace

POINT EffectiveZoomOrigin(const FrameJob &job)
{
    // The origin is in thousandths of the picture, kept between 0 and 1000 minus the span ZoomSpan
    // gives. While panning, start minus current is added: origin 200, start 500 and current 450
    // give 250.
    const long long limit = 1000 - ZoomSpan(job.zoomFactor);
    long long x = job.originX;
    long long y = job.originY;
    if (job.panActive) {
        x += static_cast<long long>(job.panStartX) - job.panCurrentX;
        y += static_cast<long long>(job.panStartY) - job.panCurrentY;
    }
    return {static_cast<LONG>(std::clamp(x, 0LL, limit)),
            static_cast<LONG>(std::clamp(y, 0LL, limit))};
}

void CopyPlanes(const FrameJob &job, uint8_t *work)
{
    const Yv12Planes out = PlanesOf(work, job);
    const int cw = job.width / 2;
    const int ch = job.height / 2;
    // Each source plane is read at its own stride and written in the surface layout, with V before
    // U.
    CopyPlane({job.srcY, job.srcYStride, job.width, job.height}, out.y);
    CopyPlane({job.srcV, job.srcVStride, cw, ch}, out.v);
    CopyPlane({job.srcU, job.srcUStride, cw, ch}, out.u);
}

void PixelateRect(const FrameJob &job, uint8_t *work, const RECT &rect)
{
    const Yv12Planes out = PlanesOf(work, job);
    const int cellW = CellSize(job.mosaicCellWidth);
    const int cellH = CellSize(job.mosaicCellHeight);
    const int cw = job.width / 2;
    const int ch = job.height / 2;
    // Values come from the source planes, not from the work buffer.
    PixelatePlane({job.srcY, job.srcYStride, job.width, job.height}, out.y, rect.left, rect.top,
                  rect.right, rect.bottom, cellW, cellH);
    // Chroma takes half the rectangle but the same cell size in samples, so its cells cover twice
    // the picture width and height of luma cells.
    const int left = rect.left / 2;
    const int top = rect.top / 2;
    const int right = rect.right / 2;
    const int bottom = rect.bottom / 2;
    PixelatePlane({job.srcV, job.srcVStride, cw, ch}, out.v, left, top, right, bottom, cellW,
                  cellH);
    PixelatePlane({job.srcU, job.srcUStride, cw, ch}, out.u, left, top, right, bottom, cellW,
                  cellH);
}

void PixelateMosaics(const FrameJob &job, uint8_t *work)
{
    auto pixelate = [&](const RECT &perMille) {
        // Mosaics come in thousandths, are cut to 0..1000 and skipped when empty. For example,
        // left 250 on width 640 becomes pixel 160.
        const int left = std::max<int>(perMille.left, 0);
        const int top = std::max<int>(perMille.top, 0);
        const int right = std::min<int>(perMille.right, 1000);
        const int bottom = std::min<int>(perMille.bottom, 1000);
        if (left >= right || top >= bottom)
            return;
        const auto toPixels = [](int value, int size) {
            return static_cast<LONG>(static_cast<long long>(value) * size / 1000);
        };
        const RECT pixels = {toPixels(left, job.width), toPixels(top, job.height),
                             toPixels(right, job.width), toPixels(bottom, job.height)};
        PixelateRect(job, work, pixels);
    };
    // Order does not matter: every mosaic reads the source with the same cells, so overlapping
    // mosaics write equal values.
    if (job.currentMosaicValid)
        pixelate(job.currentMosaic);
    for (const RECT &rect : job.mosaics)
        pixelate(rect);
}

namespace
{

// Zoom of all three planes: output (r, c) takes source (y0 + r * num / den,
// x0 + c * num / den), chroma with x0 / 2 and y0 / 2.
void ZoomPicture(const FrameJob &job, const uint8_t *src, uint8_t *dst, int num, int den)
{
    const POINT origin = EffectiveZoomOrigin(job);
    // The per-mille origin becomes pixels: width 640 at origin 250 gives x0 160, and chroma starts
    // at 80.
    const int x0 = static_cast<int>(static_cast<long long>(job.width) * origin.x / 1000);
    const int y0 = static_cast<int>(static_cast<long long>(job.height) * origin.y / 1000);
    const Yv12Planes in = PlanesOf(const_cast<uint8_t *>(src), job);
    const Yv12Planes out = PlanesOf(dst, job);
    ZoomPlane(AsConst(in.y), out.y, x0, y0, num, den);
    ZoomPlane(AsConst(in.v), out.v, x0 / 2, y0 / 2, num, den);
    ZoomPlane(AsConst(in.u), out.u, x0 / 2, y0 / 2, num, den);
}

double PictureRatio(const FrameJob &job)
{
    return static_cast<double>(job.width) / static_cast<double>(job.height);
}

} // namespace

void ZoomInteger(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    // Factor f steps 1/f of a source sample per output sample, so 1/f of the picture fills the
    // plane.
    ZoomPicture(job, src, dst, 1, std::max(job.zoomFactor, 1));
}

void ZoomPercent(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    // The factor is read as a percent: 150 steps 100/150 of a sample, so two thirds of the picture
    // fill the plane.
    ZoomPicture(job, src, dst, 100, std::max(job.zoomFactor, 1));
}

void Rotate90(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    const double s = PictureRatio(job);
    ForEachPlane(job, src, dst, [s](const ConstPlaneView &in, const PlaneView &out) {
        RotatePlane(in, out, s, true);
    });
}

void Rotate180(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    ForEachPlane(job, src, dst, Rotate180Plane);
}

void Rotate270(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    const double s = PictureRatio(job);
    ForEachPlane(job, src, dst, [s](const ConstPlaneView &in, const PlaneView &out) {
        RotatePlane(in, out, s, false);
    });
}

void MirrorLeftRight(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    ForEachPlane(job, src, dst, MirrorLeftRightPlane);
}

void MirrorUpDown(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    ForEachPlane(job, src, dst, MirrorUpDownPlane);
}

bool ApplyZoom(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    // Above 100 the factor is a percent, and from 2 to 100 it is an integer multiple. 0, 1 and
    // negative values leave the picture unzoomed.
    if (job.zoomFactor > 100)
        ZoomPercent(job, src, dst);
    else if (job.zoomFactor >= 2)
        ZoomInteger(job, src, dst);
    else
        return false;
    return true;
}

bool ApplyRotation(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    // Only one rotation runs: 90 wins over 180, and 180 over 270.
    if (job.mirrorFlags & kRotate90)
        Rotate90(job, src, dst);
    else if (job.mirrorFlags & kRotate180)
        Rotate180(job, src, dst);
    else if (job.mirrorFlags & kRotate270)
        Rotate270(job, src, dst);
    else
        return false;
    return true;
}

bool ApplyMirror(const FrameJob &job, const uint8_t *src, uint8_t *dst)
{
    // Left-right mirroring wins over up-down; the two never combine.
    if (job.mirrorFlags & kMirrorLeftRight)
        MirrorLeftRight(job, src, dst);
    else if (job.mirrorFlags & kMirrorUpDown)
        MirrorUpDown(job, src, dst);
    else
        return false;
    return true;
}

bool ProcessFrameJob(const FrameJob &job)
{
    if (!JobIsUsable(job))
        return false;
    // current always holds the latest result. A step that ran wrote into other, so the swap makes
    // that buffer current.
    uint8_t *current = job.workBuffer1;
    uint8_t *other = job.workBuffer2;
    CopyPlanes(job, current);
    PixelateMosaics(job, current);
    if (ApplyZoom(job, current, other))
        std::swap(current, other);
    if (ApplyRotation(job, current, other))
        std::swap(current, other);
    if (ApplyMirror(job, current, other))
        std::swap(current, other);
    // The whole buffer, padding included, goes to the surface; JobIsUsable checked that both hold
    // this many bytes.
    std::memcpy(job.surface, current, FrameSurfaceBytes(job.height, job.surfacePitch));
    return true;
}

void ComputePresentRects(const FrameJob &job, RECT *source, RECT *destination)
{
    if (source)
        *source = {0, 0, job.width, job.height};
    if (!destination)
        return;
    *destination = {0, 0, 0, 0};
    const long long cw = job.clientWidth;
    const long long ch = job.clientHeight;
    // Without kKeepAspect, a window, or positive sizes, the destination stays all zero.
    if (!(job.mirrorFlags & kKeepAspect) || !job.window || cw <= 0 || ch <= 0 || job.width <= 0 ||
        job.height <= 0)
        return;
    long long pw = job.width;
    long long ph = job.height;
    // Turned by 90 or 270 degrees, the picture's width and height trade places.
    if (job.mirrorFlags & (kRotate90 | kRotate270))
        std::swap(pw, ph);
    // Cross-multiplying compares the ratios without dividing. Client 800x600 and picture 640x360
    // give 288000 < 384000, so the height used is 450, t is 75, and the result is {0, 75, 800,
    // 525}. Equal ratios leave the zero rectangle.
    if (cw * ph < ch * pw) {
        const long long t = (ch - cw * ph / pw) / 2;
        *destination = {0, static_cast<LONG>(t), static_cast<LONG>(cw), static_cast<LONG>(ch - t)};
    } else if (cw * ph > ch * pw) {
        // The client is wider than the picture, so bars of width l go on the left and right.
        const long long l = (cw - ch * pw / ph) / 2;
        *destination = {static_cast<LONG>(l), 0, static_cast<LONG>(cw - l), static_cast<LONG>(ch)};
    }
}
